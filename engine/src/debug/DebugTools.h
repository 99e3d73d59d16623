// The registry of the developers' tool windows, which users know as "DBTools". Each tool is a
// name, a title and a window callback that takes a pointer to the tool's open flag, so that the
// window's close button clears it. The registry offers a pop-up menu that toggles the flags
// (F1 or the third mouse button), calls the callback of every open tool once per drawn frame
// inside the immediate-mode frame, answers the console command "DBTOOLS" (lists, opens and
// closes tools) and carries a built-in "about" tool.
//
// Tools are kept under their lower-cased name, in byte order: the order of the menu, of drawing
// and of the listing. One process-wide instance (getDebugTools); it stays disabled, taking no
// event and drawing nothing, unless the common services start in debug mode. Game thread only;
// a callback may open tools but must not register or unregister any while the registry draws.
#pragma once

#include "platform/input/cp_event.h"

#include <functional>
#include <map>
#include <string>

class CommandConsole;

class DebugTools {
public:
    using ToolFunction = void (*)(bool* open);
    using ToolFunctor = std::function<void(bool* open)>;

    // Exactly one of function and functor is set.
    struct Tool {
        std::string name;
        bool open = false;
        ToolFunction function = nullptr;
        ToolFunctor functor;
        std::string title; // only the console command's help shows it
        // Called once when a tool drawn in an earlier frame is found closed, however it was
        // closed (its close button, the menu, the console), and at Shutdown while it is open.
        std::function<void()> closed;
        bool drawn = false;
    };

    // The console may be gone by the time the process ends, so destruction leaves it alone:
    // Shutdown is the orderly end.
    DebugTools() = default;
    ~DebugTools() = default;
    DebugTools(const DebugTools&) = delete;
    DebugTools& operator=(const DebugTools&) = delete;

    // Enabled, with only "about" registered; earlier registrations are dropped.
    void Init();
    // Disabled and empty.
    void Shutdown();
    void SetConsole(CommandConsole* console);
    void SetAboutTool(bool on);
    void SetConsoleCommandEnabled(bool on);
    void SetEnabled(bool on);

    // Adds a tool, closed, or replaces one of the same name in any letter case.
    void RegisterTool(const char* name, ToolFunction function, const char* title);
    void RegisterTool(const char* name, ToolFunctor functor, const char* title);
    void UnregisterTool(const char* name);
    // No effect when there is no such tool.
    void SetClosedCallback(const char* name, std::function<void()> closed);
    // Sets the tool's open flag; no effect when there is no such tool.
    void OpenTool(const char* name);
    void RequestMenu();

    // F1 and the third mouse button ask for the menu; true when consumed.
    bool HandleEvent(const CP_EVENT& event);
    // Once per drawn frame, inside the immediate-mode frame.
    void Draw();
    // Answers a line that begins with "DBTOOLS"; true when handled.
    bool ConsoleCommand(const char* line);
    // (Re)installs the console command with a help text that names every tool.
    void RefreshConsoleCommand();
    // After the console was rebuilt.
    void RestoreConsoleCommand();
    void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AboutWindow(bool* open);

    bool IsEnabled() const { return enabled; }
    bool IsMenuRequested() const { return menuRequested; }
    bool IsConsoleCommandEnabled() const { return consoleCommandEnabled; }
    bool IsDemoWindowOpen() const { return demoWindowOpen; }
    const std::map<std::string, Tool>& GetTools() const { return tools; }
    // Null when there is no such tool.
    const Tool* FindTool(const char* name) const;

    // The key of a name: every byte below 128 lower-cased.
    static std::string Key(const char* name);

private:
    void insert(const char* name, Tool tool, const char* title);
    void removeConsoleCommand();

    bool enabled = false;
    bool menuRequested = false;
    std::map<std::string, Tool> tools;
    CommandConsole* console = nullptr;
    bool consoleCommandEnabled = false;
    char message[1024] = {};
    bool demoWindowOpen = false;
};

DebugTools& getDebugTools();
