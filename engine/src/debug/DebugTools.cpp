/*
 * Keeps a map of named tool windows whose open flags the pop-up menu, the console command and
 * OpenTool change, while Draw acts on them once per frame. Event and console code make no
 * immediate-mode calls: they set menuRequested or an open flag, and the next Draw shows the
 * result. The drawn flag remembers what an earlier Draw showed, which is how a closing is noticed.
 * Init clears the console pointer, so SetConsole must follow it, and
 * SetConsoleCommandEnabled(true) then installs the command.
 */
#include "DebugTools.h"

#include "platform/cp_app.h"
#include "platform/cp_assert.h"
#include "platform/display/cp_screen.h"
#include "platform/files/cp_file.h"
#include "text/console/CommandConsole.h"

#include <imgui.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

DebugTools g_debugTools;

constexpr const char* kCommand = "DBTOOLS";
constexpr int kKeyF1 = CP_KEY_F1;
constexpr int kThirdButton = 4;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

DebugTools& getDebugTools()
{
    return g_debugTools;
}

// A null name gives the empty key. Only A to Z change, whatever the locale: "Zoom_Help" and
// "ZOOM_HELP" both become "zoom_help".
std::string DebugTools::Key(const char* name)
{
    std::string key = name ? name : "";
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

void DebugTools::removeConsoleCommand()
{
    if (!console)
        return;
    consoleCommandEnabled = false;
    console->RemoveCommand(kCommand);
}

void DebugTools::Init()
{
    cp_assertGameThread("DebugTools::Init");
    // The command must be removed while the console pointer is still known. Unlike Shutdown, this
    // drops the old tools without calling their closed callbacks.
    removeConsoleCommand();
    tools.clear();
    console = nullptr;
    consoleCommandEnabled = false;
    message[0] = '\0';
    demoWindowOpen = false;
    enabled = true;
    menuRequested = false;
    SetAboutTool(true);
    demoWindowOpen = false;
}

void DebugTools::Shutdown()
{
    cp_assertGameThread("DebugTools::Shutdown");
    // The callbacks live in the map, so they run before it is emptied. A tool that was opened but
    // not yet drawn gets no call.
    for (auto& [key, tool] : tools)
        if (tool.drawn && tool.closed)
            tool.closed();
    removeConsoleCommand();
    tools.clear();
    enabled = menuRequested = false;
    console = nullptr;
    message[0] = '\0';
    demoWindowOpen = false;
}

void DebugTools::SetConsole(CommandConsole* newConsole)
{
    // Only the pointer changes: the command is neither removed from the old console nor installed
    // on the new one until a refresh or restore.
    console = newConsole;
}

void DebugTools::SetAboutTool(bool on)
{
    if (on)
        RegisterTool("about", ToolFunctor([this](bool* open) { AboutWindow(open); }), "About DBTools");
    else
        UnregisterTool("about");
    if (consoleCommandEnabled)
        RefreshConsoleCommand();
}

void DebugTools::SetConsoleCommandEnabled(bool on)
{
    consoleCommandEnabled = on;
    if (on)
        RefreshConsoleCommand();
    else if (console)
        console->RemoveCommand(kCommand);
}

void DebugTools::SetEnabled(bool on)
{
    // The open flags stay as they are, so the same windows come back when drawing is enabled
    // again.
    enabled = on;
}

void DebugTools::insert(const char* name, Tool tool, const char* title)
{
    CP_ASSERT(name && title);
    // The old entry takes its closed callback with it, uncalled, so SetClosedCallback has to
    // follow every registration.
    UnregisterTool(name);
    const std::string key = Key(name);
    tool.name = key;
    tool.open = false;
    tool.title = title;
    tools[key] = std::move(tool);
    RefreshConsoleCommand();
}

void DebugTools::RegisterTool(const char* name, ToolFunction function, const char* title)
{
    Tool tool;
    tool.function = function;
    insert(name, std::move(tool), title);
}

void DebugTools::RegisterTool(const char* name, ToolFunctor functor, const char* title)
{
    Tool tool;
    tool.functor = std::move(functor);
    insert(name, std::move(tool), title);
}

void DebugTools::UnregisterTool(const char* name)
{
    tools.erase(Key(name));
    RefreshConsoleCommand();
}

void DebugTools::SetClosedCallback(const char* name, std::function<void()> closed)
{
    const auto found = tools.find(Key(name));
    if (found != tools.end())
        found->second.closed = std::move(closed);
}

void DebugTools::OpenTool(const char* name)
{
    cp_assertGameThread("DebugTools::OpenTool");
    const auto found = tools.find(Key(name));
    if (found != tools.end())
        found->second.open = true;
}

void DebugTools::RequestMenu()
{
    menuRequested = true;
}

const DebugTools::Tool* DebugTools::FindTool(const char* name) const
{
    // Map entries do not move, so the pointer holds until this tool is unregistered or replaced,
    // or the whole map is cleared.
    const auto found = tools.find(Key(name));
    return found == tools.end() ? nullptr : &found->second;
}

bool DebugTools::HandleEvent(const CP_EVENT& event)
{
    cp_assertGameThread("DebugTools::HandleEvent");
    if (!enabled)
        return false;
    // A button press carries its button in mods, compared as a whole; a key press is judged by
    // code alone, so F1 works with modifiers held.
    if ((event.type == CP_EVENT_BUTTONDOWN && event.mods == kThirdButton) ||
        (event.type == CP_EVENT_KEYDOWN && event.code == kKeyF1)) {
        menuRequested = true;
        return true;
    }
    return false;
}

void DebugTools::Draw()
{
    cp_assertGameThread("DebugTools::Draw");
    if (!enabled)
        return;
    // ImGui::OpenPopup is valid only inside a frame and at the same ID level as BeginPopup, so
    // requests wait in the flag until here.
    if (menuRequested) {
        ImGui::OpenPopup("dbtools");
        menuRequested = false;
    }
    if (ImGui::BeginPopup("dbtools")) {
        ImGui::TextUnformatted("DBTools Menu");
        ImGui::Separator();
        // The menu item flips the open flag itself, and the loop below sees the change in the same
        // frame.
        for (auto& [key, tool] : tools)
            ImGui::MenuItem(tool.name.c_str(), nullptr, &tool.open);
        ImGui::EndPopup();
    }
    // A callback that clears its flag leaves drawn set. The next Draw then finds the tool closed
    // but drawn, calls closed once and resets drawn. A tool opened and closed between two frames
    // gets no call.
    for (auto& [key, tool] : tools) {
        if (!tool.open) {
            if (tool.drawn && tool.closed)
                tool.closed();
            tool.drawn = false;
            continue;
        }
        tool.drawn = true;
        CP_ASSERT(tool.function || tool.functor);
        if (tool.function)
            tool.function(&tool.open);
        else
            tool.functor(&tool.open);
    }
    if (demoWindowOpen) {
        // The demonstration's logging buttons open the log file through the library's own
        // stdio, which would wait on a pipe of that name.
        cp_setAsideSpecialFile(ImGui::GetIO().LogFilename);
        ImGui::SetNextWindowPos(ImVec2(650, 20), ImGuiCond_FirstUseEver);
        ImGui::ShowDemoWindow(&demoWindowOpen);
    }
}

bool DebugTools::ConsoleCommand(const char* line)
{
    if (!consoleCommandEnabled || !line)
        return false;
    const char* p = line;
    while (isBlank(*p))
        ++p;
    const char* wordStart = p;
    while (*p && !isBlank(*p))
        ++p;
    // Only the first 254 characters of the word count.
    const size_t wordLength = std::min<size_t>(size_t(p - wordStart), 254);
    const std::string word(wordStart, wordLength);
    while (isBlank(*p))
        ++p;
    // The argument is the whole rest of the line; the loop below only counts its words. "DBTOOLS"
    // counts 0 and asks for the menu, "DBTOOLS text_editor" counts 1, and "DBTOOLS a b" counts 2
    // and is turned down.
    const std::string argument = p;
    int further = 0;
    for (const char* q = p; *q;) {
        while (isBlank(*q))
            ++q;
        if (!*q)
            break;
        ++further;
        while (*q && !isBlank(*q))
            ++q;
    }
    if (strcasecmp(word.c_str(), "dbtools") != 0)
        return false;
    if (further == 0) {
        menuRequested = true;
        return true;
    }
    if (further > 1) {
        ConsolePrintf("WRONG NUMBER OF PARAMETERS\n");
        return false;
    }
    // "none" and "ls" are tested before the tool names, so a tool registered under either word
    // cannot be toggled from the console.
    if (strcasecmp(argument.c_str(), "none") == 0) {
        for (auto& [key, tool] : tools)
            tool.open = false;
        return true;
    }
    if (strcasecmp(argument.c_str(), "ls") == 0) {
        ConsolePrintf("Available debug tools\n");
        ConsolePrintf("---------------------\n");
        for (const auto& [key, tool] : tools)
            ConsolePrintf("%s\n", tool.name.c_str());
        return true;
    }
    const auto found = tools.find(Key(argument.c_str()));
    if (found == tools.end())
        return false;
    found->second.open = !found->second.open;
    return true;
}

void DebugTools::RefreshConsoleCommand()
{
    // Removing first serves both cases: a changed tool list needs a new help text, and a command
    // that was switched off has to disappear.
    if (console)
        console->RemoveCommand(kCommand);
    if (!consoleCommandEnabled || !console)
        return;
    std::string help = "Access GUI debug tools system\n"
                       "\n"
                       "DBTOOLS [command]\n"
                       "\n"
                       "Commands:\n"
                       "none - Turns off all tool windows\n"
                       "ls - Prints list of all available tools to the console\n";
    for (const auto& [key, tool] : tools)
        help += tool.name + " - " + tool.title + "\n";
    console->AddCommand(kCommand, "Access GUI debug tools system", help.c_str());
}

void DebugTools::RestoreConsoleCommand()
{
    if (!console)
        return;
    if (consoleCommandEnabled)
        RefreshConsoleCommand();
    else
        console->RemoveCommand(kCommand);
}

void DebugTools::ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut to fit the buffer with its terminator.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (console)
        console->Print(message);
}

void DebugTools::AboutWindow(bool* open)
{
    ImGui::SetNextWindowPos(ImVec2(100, 100), ImGuiCond_FirstUseEver);
    // The result of Begin is not needed: End must be called in any case, even for a collapsed
    // window.
    ImGui::Begin("About DBTools", open);
    ImGui::TextUnformatted("DBTools is a visual debugging system that integrates Dear ImGui");
    ImGui::TextUnformatted("to create robust graphical UI tools that can view, tinker,");
    ImGui::TextUnformatted("and modify the state of the game engine in real-time.");
    ImGui::Spacing();
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::TextUnformatted("General Info:");
    ImGui::Text("Screen Size(%dx%d)", cp_getScreenWidth(), cp_getScreenHeight());
    const float rate = ImGui::GetIO().Framerate;
    // At 60 frames per second this shows 1000 / 60 = 16.667 ms.
    ImGui::Text("Application average %.3f ms/frame (%.1f FPS)", 1000.0f / rate, rate);
    // Draw tests this flag after the tool loop, so the demo window appears in the same frame as
    // the click.
    if (ImGui::Button("Dear ImGui Demo Test Window"))
        demoWindowOpen = !demoWindowOpen;
    ImGui::SameLine();
    ImGui::TextUnformatted("example UI layouts");
    ImGui::Separator();
    ImGui::Spacing();
    ImGui::Spacing();
    if (ImGui::Button("Thanks!"))
        *open = !*open;
    ImGui::End();
}
