/*
 * Tests the ImGui window that shows the debug console's output and sends typed commands to it. The
 * log, the history and the input callback are driven directly, without drawing. The completion
 * tests add a real CommandConsole, whose commands supply the candidates and whose answers come
 * back into the log once a frame has run. One test draws the window and clicks its buttons. Most
 * tests use a window of their own, but the mirroring test works on the shared one and must detach
 * it before its console goes away.
 */
#include "ConsoleFixture.h"
#include "ImGuiFrame.h"

#include "debug/console/DebugConsoleWindow.h"
#include "platform/input/cp_clipboard.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drops the ids so that a whole log can be compared as a list of texts.
std::vector<std::string> texts(const DebugConsoleWindow& window)
{
    std::vector<std::string> result;
    for (const auto& entry : window.GetLog())
        result.push_back(entry.text);
    return result;
}

// The input line's callback as the library calls it, on a text with the cursor at its end.
struct InputLine {
    // The callback data points at this object's own buffer, so an InputLine must not be copied or
    // moved: the copy would edit the original's text.
    explicit InputLine(const char* text)
    {
        std::snprintf(buffer, sizeof buffer, "%s", text);
        data.Buf = buffer;
        data.BufSize = int(sizeof buffer);
        data.BufTextLen = int(std::strlen(buffer));
        data.CursorPos = data.SelectionStart = data.SelectionEnd = data.BufTextLen;
    }
    // The event flag selects what the callback does, and the key matters for the history event.
    // Text and cursor carry over from one press to the next, so a series of presses acts like one
    // editing session.
    void press(DebugConsoleWindow& window, ImGuiInputTextFlags event, ImGuiKey key = ImGuiKey_COUNT)
    {
        data.EventFlag = event;
        data.EventKey = key;
        EXPECT_EQ(window.InputCallback(&data), 0);
    }
    char buffer[DebugConsoleWindow::kInputSize] = {};
    ImGuiInputTextCallbackData data;
};

TEST(DebugConsoleLog, PrintedTextIsSplitIntoLinesAndTheNewestIsTheLineBeingBuilt)
{
    DebugConsoleWindow window;
    window.AddLog("a\nb");
    EXPECT_EQ(texts(window), (std::vector<std::string>{"a\n", "b"}));
    // The open line "b" is continued to "bc", and the line break then starts a new, empty open
    // line.
    window.AddLog("c\n");
    EXPECT_EQ(texts(window), (std::vector<std::string>{"a\n", "bc\n", ""}));
    window.AddLogf("x%dy\nz", 7); // one entry, not split
    EXPECT_EQ(texts(window).back(), "x7y\nz");
    // Ids count entries from 1: two finished lines, the empty open line and this formatted entry.
    EXPECT_EQ(window.GetLog().back().id, "##4");
}

TEST(DebugConsoleLog, AFullLogDropsItsOldestLinesAndIdsKeepCounting)
{
    DebugConsoleWindow window;
    for (int i = 1; i <= 1025; ++i)
        window.AddLog(("line " + std::to_string(i) + "\n").c_str());
    ASSERT_EQ(window.GetLog().size(), DebugConsoleWindow::kLogLines);
    EXPECT_EQ(window.GetLog().front().text, "line 3\n");
    EXPECT_EQ(window.GetLog()[window.GetLog().size() - 2].text, "line 1025\n");
    EXPECT_EQ(window.GetLog().back().id, "##1026");
}

TEST(DebugConsoleLog, FormattedTextIsCutToItsBuffer)
{
    DebugConsoleWindow window;
    const std::string longText(5000, 'x');
    window.AddLogf("%s", longText.c_str());
    // One byte of the buffer goes to the closing NUL.
    EXPECT_EQ(window.GetLog().back().text.size(), DebugConsoleWindow::kFormatSize - 1);
}

TEST(DebugConsoleInput, HistoryKeepsOneCopyOfACommandInAnyCase)
{
    DebugConsoleWindow window;
    // Repeating a command moves it to the newest place in its latest spelling: help and ls become
    // ls and help, and HELP then replaces help.
    for (const char* command : {"help", "ls", "help", "HELP"})
        window.ExecCommand(command);
    EXPECT_EQ(window.GetHistory(), (std::vector<std::string>{"ls", "HELP"}));
}

TEST(DebugConsoleInput, UpAndDownBrowseTheHistory)
{
    DebugConsoleWindow window;
    InputLine line("typed");
    line.press(window, ImGuiInputTextFlags_CallbackHistory, ImGuiKey_UpArrow);
    line.press(window, ImGuiInputTextFlags_CallbackHistory, ImGuiKey_DownArrow);
    EXPECT_STREQ(line.buffer, "typed") << "an empty history and no browsing change nothing";
    window.ExecCommand("first");
    window.ExecCommand("second");
    line.press(window, ImGuiInputTextFlags_CallbackHistory, ImGuiKey_UpArrow);
    EXPECT_STREQ(line.buffer, "second");
    line.press(window, ImGuiInputTextFlags_CallbackHistory, ImGuiKey_UpArrow);
    // A third Up has nothing older to show and stays at position 0, the oldest command.
    line.press(window, ImGuiInputTextFlags_CallbackHistory, ImGuiKey_UpArrow);
    EXPECT_STREQ(line.buffer, "first");
    EXPECT_EQ(window.GetHistoryPos(), 0);
    line.press(window, ImGuiInputTextFlags_CallbackHistory, ImGuiKey_DownArrow);
    EXPECT_STREQ(line.buffer, "second");
    // Down past the newest command leaves browsing, marked by position -1, and empties the line.
    // The text typed before browsing does not come back.
    line.press(window, ImGuiInputTextFlags_CallbackHistory, ImGuiKey_DownArrow);
    EXPECT_STREQ(line.buffer, "");
    EXPECT_EQ(window.GetHistoryPos(), -1);
}

class DebugConsoleCompletion : public ConsoleFixture {
protected:
    // The base has to initialise the console before commands can be added. Three names share the
    // beginning SET, while SHOWFPS shares just its first letter with them.
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        for (const char* name : {"SETGUI", "SETLANGUAGE", "SETSCREENSIZE", "SHOWFPS", "DBTOOLS"})
            console.AddCommand(name, "", "");
        window.SetConsole(&console);
    }
    // Declared in the derived class, so it is destroyed before the console that it was given.
    DebugConsoleWindow window;
};

TEST_F(DebugConsoleCompletion, TabExtendsToTheCommonBeginningAndListsTheCandidates)
{
    // Completion works on the word at the cursor and leaves "gui; " alone. The three matches agree
    // up to SET, so "se" grows to that, in the spelling of the command names.
    InputLine line("gui; se");
    line.press(window, ImGuiInputTextFlags_CallbackCompletion);
    EXPECT_STREQ(line.buffer, "gui; SET");
    const std::vector<std::string> log = texts(window);
    EXPECT_EQ(log, (std::vector<std::string>{"Possible matches:\n", "- SETGUI\n", "- SETLANGUAGE\n",
                                            "- SETSCREENSIZE\n", "\n"}));
}

TEST_F(DebugConsoleCompletion, TabCompletesTheOnlyCandidateWithABlank)
{
    InputLine line("dbt");
    line.press(window, ImGuiInputTextFlags_CallbackCompletion);
    EXPECT_STREQ(line.buffer, "DBTOOLS ");
    InputLine none("zz");
    none.press(window, ImGuiInputTextFlags_CallbackCompletion);
    EXPECT_STREQ(none.buffer, "zz");
    // The message quotes the word as typed, and the input stays as it was.
    EXPECT_EQ(texts(window).back(), "No match for \"zz\"!\n");
}

TEST_F(DebugConsoleCompletion, LuaModeTurnsCompletionAndClsOffUntilQuit)
{
    // The kept line shows whether cls worked: in Lua mode the log must still begin with text, and
    // after QUIT() the log must be empty.
    window.AddLog("kept\n");
    window.ExecCommand("ZoomLua");
    EXPECT_TRUE(window.IsLuaMode());
    InputLine line("se");
    line.press(window, ImGuiInputTextFlags_CallbackCompletion);
    EXPECT_STREQ(line.buffer, "se");
    window.ExecCommand("cls");
    EXPECT_NE(texts(window)[0], "");
    window.ExecCommand("QUIT()");
    EXPECT_FALSE(window.IsLuaMode());
    window.ExecCommand("clsx");
    EXPECT_TRUE(window.GetLog().empty()) << "a command beginning with cls clears the window's log";
}

TEST_F(DebugConsoleCompletion, CommandsAreTypedIntoTheConsoleAndEchoed)
{
    attachDebugConsoleWindow(console);
    DebugConsoleWindow& global = getDebugConsoleWindow();
    // The shared window may hold lines from earlier tests, and the checks below count from the
    // first entry.
    global.ClearLog();
    global.ExecCommand("nosuch command");
    // The echo is logged at once, but the console handles the typed line in its update, so its
    // answer needs this frame.
    frame();
    const std::vector<std::string> log = texts(global);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "# nosuch command\n");
    bool syntax = false;
    for (const std::string& l : log)
        syntax = syntax || l.find("?SYNTAX ERROR") != std::string::npos;
    EXPECT_TRUE(syntax) << "the console's answer is mirrored";

    // A cursor left in the middle of a line is moved to a new one first, without a submit.
    console.TypeText("half");
    global.ClearLog();
    global.ExecCommand("help");
    EXPECT_EQ(texts(global)[0], "\n");
    EXPECT_EQ(console.GetCursorColumn(), 0);
    // The window outlives this test and the fixture's console does not, so the link between them
    // must be cut here.
    detachDebugConsoleWindow(console);
}

TEST(DebugConsoleWindowDrawing, CopyPutsEveryShownLineOnTheClipboard)
{
    ImGuiFrame imgui;
    DebugConsoleWindow window;
    window.AddLog("first\nsecond\n");
    bool open = true;
    auto draw = [&] { window.Draw(&open); };
    // Emptied first, so that text left on the clipboard by something else cannot pass for a copy.
    cp_setClipboardText("");
    // The button is located by drawing the window and is then clicked at that place, both through
    // the same draw function.
    imgui.Click(imgui.ItemCentre("DebugConsole", "Copy", draw), draw);
    EXPECT_EQ(cp_getClipboardText(), "first\nsecond\n");
    imgui.Click(imgui.ItemCentre("DebugConsole", "Clear", draw), draw);
    EXPECT_TRUE(window.GetLog().empty());
    EXPECT_TRUE(open);
}

} // namespace
