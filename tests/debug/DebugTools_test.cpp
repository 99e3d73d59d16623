/*
 * Tests the registry of debug tools: named windows that are registered, opened, drawn each frame
 * and closed. Tools can be switched from code, by the DBTOOLS console command or by their own
 * close flag, and all of these act on the same open flag per tool. The fixture joins a registry to
 * a real console, and most tests pass command lines straight to the registry's handler. Drawing
 * tests run ImGui frames, in which small draw functions record their calls in a shared list. The
 * order of setup matters, because Init drops both the tools and the console link.
 */
#include "ConsoleFixture.h"
#include "ImGuiFrame.h"

#include "debug/DebugTools.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Global because drawA and drawB are plain functions and cannot capture anything. SetUp clears it,
// so records do not leak between tests.
std::vector<std::string> g_drawn;

// Ignores the flag, so a tool drawn by this function stays open until something else closes it.
void drawA(bool*)
{
    g_drawn.push_back("a");
}

void drawB(bool*)
{
    g_drawn.push_back("b");
}

// A registry of its own in debug mode, on a real console.
class RegistryTest : public ConsoleFixture {
protected:
    // Init comes before SetConsole since it forgets the console; the other way round the command
    // would be missing in every test.
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        g_drawn.clear();
        tools.Init();
        tools.SetConsole(&console);
        tools.SetConsoleCommandEnabled(true);
    }
    void TearDown() override { tools.Shutdown(); }

    // Lists the tools in the order in which the registry's map is walked, which is also the order
    // the tests expect for drawing and for LS.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& [key, tool] : tools.GetTools())
            result.push_back(tool.name);
        return result;
    }

    // The command as the console's handler gets it; what it printed.
    bool command(const char* line, std::string* printed = nullptr)
    {
        // Without this the output of an earlier command would be taken for the output of this one.
        // The handler is called directly, so no console frame is needed.
        transcript.clear();
        const bool handled = tools.ConsoleCommand(line);
        if (printed)
            *printed = transcript;
        return handled;
    }

    DebugTools tools;
};

TEST_F(RegistryTest, ANameInAnyCaseReplacesTheToolClosed)
{
    tools.RegisterTool("Zoom_Viewer", drawA, "first");
    tools.OpenTool("ZOOM_VIEWER");
    ASSERT_TRUE(tools.FindTool("zoom_viewer")->open);
    // Registering an existing name swaps function and title and closes the tool, even though it
    // was open. The name is compared and kept in lower case.
    tools.RegisterTool("zoom_viewer", drawB, "second");
    const DebugTools::Tool* tool = tools.FindTool("zoom_viewer");
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->name, "zoom_viewer");
    EXPECT_FALSE(tool->open);
    EXPECT_EQ(tool->function, drawB);
    EXPECT_EQ(tool->title, "second");
    EXPECT_EQ(names(), (std::vector<std::string>{"about", "zoom_viewer"}));
}

TEST_F(RegistryTest, ToolsAreKeptInByteOrderOfTheirLowerCaseNames)
{
    // The underscore sorts before the letter l in ASCII, so zoom_viewer comes before
    // zoomlua_mem_watch.
    for (const char* name : {"zoomlua_mem_watch", "Zoom_Help", "debug_console", "zoom_viewer", "console_help"})
        tools.RegisterTool(name, drawA, "t");
    EXPECT_EQ(names(), (std::vector<std::string>{"about", "console_help", "debug_console", "zoom_help", "zoom_viewer",
                                                 "zoomlua_mem_watch"}));
    tools.UnregisterTool("ZOOM_HELP");
    EXPECT_EQ(tools.FindTool("zoom_help"), nullptr);
    tools.OpenTool("no_such_tool"); // no effect, no entry
    EXPECT_EQ(tools.FindTool("no_such_tool"), nullptr);
}

TEST_F(RegistryTest, InitDropsEarlierToolsAndKeepsOnlyAbout)
{
    tools.RegisterTool("early", drawA, "t");
    // A second Init starts over: the early tool is gone, the About tool is registered again and
    // the registry is enabled.
    tools.Init();
    EXPECT_EQ(names(), (std::vector<std::string>{"about"}));
    EXPECT_TRUE(tools.IsEnabled());
    // Init forgets the console: the command is gone with it.
    EXPECT_FALSE(console.HasCommand("DBTOOLS"));
    EXPECT_FALSE(tools.IsConsoleCommandEnabled());
}

TEST_F(RegistryTest, TheConsoleCommand)
{
    tools.RegisterTool("alpha", drawA, "t");
    std::string printed;
    struct Case {
        const char* line;
        bool handled;
        const char* printed;
    };
    // A false result does not mean silence: two parameters print a message and still count as not
    // handled, while an unknown tool prints nothing. Blanks before and between the words are
    // skipped, but a trailing one makes the argument "ls ", which names no tool.
    const Case cases[] = {
        {"DBTOOLS LS", true, "Available debug tools\n---------------------\nabout\nalpha\n"},
        {"  dbtools   ls", true, "Available debug tools\n---------------------\nabout\nalpha\n"},
        {"dbtools ls ", false, ""}, // the trailing blank belongs to the argument
        {"dbtools a b", false, "WRONG NUMBER OF PARAMETERS\n"},
        {"dbtoolsx ls", false, ""},
        {"help", false, ""},
        {"dbtools nosuchtool", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(command(c.line, &printed), c.handled) << c.line;
        EXPECT_EQ(printed, c.printed) << c.line;
    }
}

TEST_F(RegistryTest, TheCommandOpensTheMenuTogglesAndClosesTools)
{
    tools.RegisterTool("alpha", drawA, "t");
    // Without an argument the command asks for the menu and leaves the tools as they are.
    EXPECT_TRUE(command("dbtools"));
    EXPECT_TRUE(tools.IsMenuRequested());
    EXPECT_TRUE(command("dbtools About"));
    EXPECT_TRUE(tools.FindTool("about")->open);
    EXPECT_TRUE(command("DBTools alpha"));
    // The word none closes every open tool, here both about and alpha.
    EXPECT_TRUE(command("dbtools none"));
    EXPECT_FALSE(tools.FindTool("about")->open);
    EXPECT_FALSE(tools.FindTool("alpha")->open);
    // A tool's name toggles it, so the same command twice opens and closes it again.
    EXPECT_TRUE(command("dbtools about"));
    EXPECT_TRUE(command("dbtools about"));
    EXPECT_FALSE(tools.FindTool("about")->open);
}

TEST_F(RegistryTest, AnEmptyRegistryListsOnlyTheHeader)
{
    // The About tool is the one entry that Init adds itself; without it the list has no names.
    tools.SetAboutTool(false);
    std::string printed;
    EXPECT_TRUE(command("dbtools ls", &printed));
    EXPECT_EQ(printed, "Available debug tools\n---------------------\n");
}

TEST_F(RegistryTest, TheCommandIsAbsentAndSilentWhenSwitchedOff)
{
    tools.RegisterTool("alpha", drawA, "Alpha tool.");
    ASSERT_TRUE(console.HasCommand("DBTOOLS"));
    // The command was added in SetUp, before alpha was registered, so its help text has to be
    // rebuilt with each registration.
    const std::string help = console.GetCommands().at("DBTOOLS").longHelp;
    EXPECT_NE(help.find("\nnone - Turns off all tool windows\n"), std::string::npos) << help;
    EXPECT_NE(help.find("about - About DBTools\nalpha - Alpha tool.\n"), std::string::npos) << help;

    tools.SetConsoleCommandEnabled(false);
    EXPECT_FALSE(console.HasCommand("DBTOOLS"));
    // The handler refuses too, not just the console: this call bypasses the console's command
    // table.
    EXPECT_FALSE(command("dbtools"));
    EXPECT_FALSE(tools.IsMenuRequested());
    tools.RegisterTool("beta", drawB, "t"); // a registration does not bring it back
    EXPECT_FALSE(console.HasCommand("DBTOOLS"));

    // After the console was rebuilt the command comes back only while enabled.
    console.Init(0, 0, 480, 480, 8, 16, 60, 1.0, 30, &font, false);
    tools.RestoreConsoleCommand();
    EXPECT_FALSE(console.HasCommand("DBTOOLS"));
    tools.SetConsoleCommandEnabled(true);
    console.Init(0, 0, 480, 480, 8, 16, 60, 1.0, 30, &font, false);
    tools.RestoreConsoleCommand();
    EXPECT_TRUE(console.HasCommand("DBTOOLS"));
}

TEST_F(RegistryTest, TheMenuKeysAreTakenOnlyWhileEnabled)
{
    auto event = [](int32_t type, int32_t code, int32_t mods = 0) {
        CP_EVENT e = {};
        e.type = type;
        e.code = code;
        e.mods = mods;
        return e;
    };
    const CP_EVENT f1 = event(CP_EVENT_KEYDOWN, CP_KEY_F1);
    // A button event names its button in the modifier field.
    const CP_EVENT thirdButton = event(CP_EVENT_BUTTONDOWN, 0, 4);
    EXPECT_TRUE(tools.HandleEvent(f1));
    EXPECT_TRUE(tools.HandleEvent(thirdButton));
    // The third button is the value 4 in the modifier field. Another button, or a 4 in the code
    // field as in the next line, must not open the menu.
    EXPECT_FALSE(tools.HandleEvent(event(CP_EVENT_BUTTONDOWN, 0, 1)));
    EXPECT_FALSE(tools.HandleEvent(event(CP_EVENT_BUTTONDOWN, 4, 0)));
    EXPECT_FALSE(tools.HandleEvent(event(CP_EVENT_KEYUP, CP_KEY_F1)));
    // Switched off, the registry reports the same events as not taken, so the caller can pass them
    // on.
    tools.SetEnabled(false);
    EXPECT_FALSE(tools.HandleEvent(f1));
    EXPECT_FALSE(tools.HandleEvent(thirdButton));
}

TEST_F(RegistryTest, DrawCallsOpenToolsInOrderAndTheirCloseButtonsClearTheFlag)
{
    ImGuiFrame imgui;
    // Registered and opened as b before a, yet drawn as a before b: the name decides, not the
    // order of the calls.
    tools.RegisterTool("b_tool", drawB, "t");
    tools.RegisterTool("a_tool", DebugTools::ToolFunctor([](bool* open) {
                           g_drawn.push_back("functor");
                           *open = false;
                       }),
                       "t");
    tools.OpenTool("b_tool");
    tools.OpenTool("a_tool");
    imgui.Frame([&] { tools.Draw(); });
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"functor", "b"}));
    // The functor wrote false through the pointer it was given, which is how a window's close
    // button reaches the registry.
    EXPECT_FALSE(tools.FindTool("a_tool")->open);

    g_drawn.clear();
    // b_tool is still open here, so the empty list comes from the switch and not from a closed
    // tool.
    tools.SetEnabled(false);
    imgui.Frame([&] { tools.Draw(); });
    EXPECT_TRUE(g_drawn.empty());
}

TEST_F(RegistryTest, TheAboutWindowDrawsAndItsThanksButtonClosesIt)
{
    ImGuiFrame imgui;
    tools.OpenTool("about");
    imgui.Frame([&] { tools.Draw(); });
    EXPECT_TRUE(imgui.WindowExists("About DBTools"));
    // The window's first position and the button's place in it: the last item.
    const ImVec2 thanks = imgui.ItemCentre("About DBTools", "Thanks!", [&] { tools.Draw(); });
    // The click lands on the place found above, so the window must not move between the two calls.
    imgui.Click(thanks, [&] { tools.Draw(); });
    EXPECT_FALSE(tools.FindTool("about")->open);
}

} // namespace

// However a drawn tool closes, its closed callback runs once; a tool never drawn is not told.
TEST_F(RegistryTest, AToolThatWasDrawnIsToldOnceThatItClosed)
{
    ImGuiFrame imgui;
    int closedTimes = 0;
    tools.RegisterTool("watched", drawA, "t");
    // The name is matched in any case. The next line names no registered tool, so its callback has
    // nothing to belong to.
    tools.SetClosedCallback("Watched", [&] { ++closedTimes; });
    tools.SetClosedCallback("nothing", [&] { ++closedTimes; });
    imgui.Frame([&] { tools.Draw(); });
    EXPECT_EQ(closedTimes, 0) << "never drawn";

    tools.OpenTool("watched");
    imgui.Frame([&] { tools.Draw(); });
    // The command closes the tool between two frames, not from inside its draw function. The
    // second frame that follows shows that the callback is not repeated.
    EXPECT_TRUE(command("dbtools watched"));
    imgui.Frame([&] { tools.Draw(); });
    imgui.Frame([&] { tools.Draw(); });
    EXPECT_EQ(closedTimes, 1) << "closed by the console";

    tools.OpenTool("watched");
    imgui.Frame([&] { tools.Draw(); });
    // Shutdown reports a tool that is still open. TearDown calls Shutdown once more after this
    // body has returned and the counter is gone, so the callback must not run again then.
    tools.Shutdown();
    EXPECT_EQ(closedTimes, 2) << "open at the end";
}
