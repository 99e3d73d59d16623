// The tool "debug_console": a window view of the debug console. It mirrors everything the
// console prints and echoes every line the console receives into a scrollable, filterable log
// of the last 1024 lines, and has an input line with a history and command-name completion
// whose commands are typed into the real console. Its state lives for the whole process and
// the log keeps filling while the window is closed. Game thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CommandConsole;
struct ImGuiInputTextCallbackData;
struct ImGuiTextFilter;

class DebugConsoleWindow {
public:
    static constexpr size_t kLogLines = 1024;
    static constexpr size_t kInputSize = 512;
    static constexpr size_t kFormatSize = 4080;

    // Id: an invisible widget label ("##" and the entry's number).
    struct Entry {
        std::string id;
        std::string text;
    };

    DebugConsoleWindow();
    ~DebugConsoleWindow();
    DebugConsoleWindow(const DebugConsoleWindow&) = delete;
    DebugConsoleWindow& operator=(const DebugConsoleWindow&) = delete;

    // The console that commands are typed into.
    void SetConsole(CommandConsole* target) { console = target; }
    CommandConsole* GetConsole() const { return console; }

    // Appends the text to the newest entry, starting a new entry after every line end.
    void AddLog(const char* text);
    // One entry holding the whole formatted text, cut at kFormatSize - 1 characters.
    void AddLogf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ClearLog() { log.clear(); }
    // Keeps it in the history and types it into the console followed by Enter.
    void ExecCommand(const char* command);
    // History (Up, Down) and completion (Tab) of the input line; answers 0.
    int InputCallback(ImGuiInputTextCallbackData* data);
    void Draw(bool* open);

    const std::deque<Entry>& GetLog() const { return log; }
    const std::vector<std::string>& GetHistory() const { return history; }
    int GetHistoryPos() const { return historyPos; }
    bool IsLuaMode() const { return luaMode; }
    char* GetInputBuffer() { return inputBuffer; }

private:
    void addEntry(std::string text);
    void drawLog(bool copyPressed);
    void completeWord(ImGuiInputTextCallbackData* data);
    void browseHistory(ImGuiInputTextCallbackData* data, bool up);

    char inputBuffer[kInputSize] = {};
    std::deque<Entry> log;
    unsigned entryCounter = 0;
    std::vector<std::string> history;
    int historyPos = -1;
    std::unique_ptr<ImGuiTextFilter> filter;
    bool autoScroll = true;
    bool scrollToBottom = false;
    bool luaMode = false;
    bool wordWrap = false;
    bool showWhitespace = false;
    float backgroundOpacity = 0.94f;
    CommandConsole* console = nullptr;
};

DebugConsoleWindow& getDebugConsoleWindow();

// The tool's window callback; it also moves the window's two console hooks to the front.
void debugConsoleDBToolCallback(bool* open);
// The window's print listener and line handler on the console (the handler echoes "# " and
// the line, and never takes the line).
void mirrorConsolePrint(const char* text);
bool echoConsoleLine(const char* line);
// Puts both hooks on the console (the line handler at the front), or takes them off.
void attachDebugConsoleWindow(CommandConsole& console);
void detachDebugConsoleWindow(CommandConsole& console);
