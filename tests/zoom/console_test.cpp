// The interface's console commands: documents in the console's folder, the visual-debug word,
// the Lua command line and the id table.
#include "ZoomFixture.h"

#include "platform/files/cp_path.h"

#include <filesystem>

namespace {

// Each test types lines through Command and checks three things: the returned number, the text
// logged since the last NewLog call, and the interface's state. A bare NewLog call discards
// earlier output, so that a later exact comparison sees one command's text alone. State carries
// from line to line within a test, so the order of the commands matters.
class ZoomConsoleTest : public ZoomTest {
protected:
    void SetUp() override
    {
        ZoomTest::SetUp();
        // Without this even a known command returns 0, as the id table test shows by setting it
        // back to 0.
        zoom->SetConsoleCommands(1);
        // Joined in front of the typed name, so "menu.xml" reads zoom/menu.xml under the data
        // folder that cspath selects.
        zoom->SetConfigValue("cwdir", "zoom");
        zoom->SetConfigValue("cspath", "CP_PATH_DATA");
    }
    // Returns 1 when the line was taken, even if its work then failed, and 0 when it was not;
    // failures of the work show only in the log.
    int Command(const std::string& line) { return zoom->ExecuteConsoleCommand(line.c_str()); }
};

} // namespace

TEST_F(ZoomConsoleTest, LoadAddAndReloadReadFromTheConsoleFolder)
{
    WriteDataFile("zoom/menu.xml", document(R"(<OBJECT id="menu"/>)"));
    WriteDataFile("zoom/extra.xml", document(R"(<OBJECT id="extra"/>)"));
    EXPECT_EQ(Command("LoAd menu.xml"), 1);
    EXPECT_NE(zoom->LookUpById("menu"), nullptr) << Log();
    EXPECT_EQ(zoom->GetConfigValue("reload", ""), "menu.xml");
    EXPECT_TRUE(zoom->TakeReloadRequest());
    EXPECT_EQ(Command("ADD extra.xml"), 1);
    EXPECT_NE(zoom->LookUpById("menu"), nullptr) << "ADD keeps what is loaded";
    EXPECT_NE(zoom->LookUpById("extra"), nullptr);
    EXPECT_EQ(zoom->GetConfigValue("reload", ""), "extra.xml");
    // ADD replaced the remembered name, so this reads extra.xml alone and menu is gone.
    EXPECT_EQ(Command("RELOAD"), 1);
    EXPECT_NE(zoom->LookUpById("extra"), nullptr);
    EXPECT_EQ(zoom->LookUpById("menu"), nullptr) << "RELOAD resets first";

    NewLog();
    // Known words with the wrong number of arguments: LOAD and SAVE want one, the others here
    // none. Each returns 0 and logs one line, hence six.
    for (const char* line : {"load", "LOAD a b", "RELOAD x", "save", "IDLOOKUP x", "zoomlua now"})
        EXPECT_EQ(Command(line), 0) << line;
    std::string sixTimes;
    for (int i = 0; i < 6; ++i)
        sixTimes += "WRONG NUMBER OF PARAMETERS\n";
    EXPECT_EQ(NewLog(), sixTimes);
    EXPECT_EQ(Command("LOAD missing.xml"), 1);
    EXPECT_NE(NewLog().find("load command failed.\n"), std::string::npos);
    EXPECT_EQ(zoom->Root().GetChildren().size(), 0u) << "reset before the failed load";
    EXPECT_EQ(Command("LOAD ../escape.xml"), 1);
    EXPECT_NE(NewLog().find("leaves the console folder"), std::string::npos);
    EXPECT_EQ(Command("UNKNOWN"), 0);

    zoom->SetConfigValue("cwdir", "zoom/");
    EXPECT_EQ(Command("LOAD menu.xml"), 1);
    EXPECT_NE(zoom->LookUpById("menu"), nullptr) << "no second separator";
}

TEST_F(ZoomConsoleTest, SaveReportsWhetherTheFileWasWritten)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="kept" x="4"/>)")));
    // With an empty cwdir the file lands directly in the save folder, where cp_getSystemPath(0,
    // ...) finds it.
    zoom->SetConfigValue("cspath", "CP_PATH_SAVE");
    zoom->SetConfigValue("cwdir", "");
    NewLog();
    EXPECT_EQ(Command("SAVE out.xml"), 1);
    const std::string saved = cp_getSystemPath(0, "out.xml");
    EXPECT_EQ(NewLog(), "Saved to file: " + saved + ".\n");
    EXPECT_NE(readTextFile(saved).find("kept"), std::string::npos);
    EXPECT_EQ(Command("serialize full.xml"), 1);
    EXPECT_NE(NewLog().find("Serialized to file: "), std::string::npos);
    EXPECT_NE(readTextFile(cp_getSystemPath(0, "full.xml")).find("ScriptingPeristence"), std::string::npos);

    // The folder does not exist, so the write fails; the command still returns 1.
    zoom->SetConfigValue("cwdir", "no/such/folder");
    EXPECT_EQ(Command("SAVE out.xml"), 1);
    const std::string failed = NewLog();
    EXPECT_EQ(failed.find("Saved to file"), std::string::npos);
    EXPECT_NE(failed.find("Error: could not write file"), std::string::npos);
}

TEST_F(ZoomConsoleTest, VdebugSetsOrAddsToTheWord)
{
    const struct {
        const char* line;
        uint32_t word;
        int taken;
    } cases[] = {
        {"VDEBUG none", 0, 1},          {"vdebug +NAME", 2, 1},         {"VDEBUG +collider", 0x102, 1},
        {"VDEBUG design", 17039, 1},    {"VDEBUG all", 0xFFFFFFFFu, 1}, {"VDEBUG default", 1, 1},
        {"VDEBUG sideways", 1, 0},      {"VDEBUG", 1, 0},
    };
    // The rows depend on their order: a plus sign adds bits to the word left by the row before, so
    // 2 with 0x100 gives 0x102. A bare name replaces the word: 17039 lacks the 0x100 bit just set.
    // The last two rows are refused and leave 1.
    for (const auto& c : cases) {
        EXPECT_EQ(Command(c.line), c.taken) << c.line;
        EXPECT_EQ(zoom->GetVisualDebugFlags(), c.word) << c.line;
    }
    EXPECT_NE(Log().find("UNKNOWN VDEBUG PARAMETER\n"), std::string::npos);
    zoom->Reset();
    EXPECT_EQ(zoom->GetVisualDebugFlags(), 1u) << "kept across a reset";
}

TEST_F(ZoomConsoleTest, TheLuaCommandLineWaitsForWholeStatements)
{
    EXPECT_EQ(Command("ZOOMLUA"), 1);
    EXPECT_TRUE(zoom->IsConsoleLuaMode());
    NewLog();
    EXPECT_EQ(Command("for i = 1, 3 do"), 1);
    EXPECT_TRUE(zoom->IsPaused()) << "the interface stands still while the statement is typed";
    // Completes the loop held from the line before, which runs as one chunk; print adds no newline
    // here, so the log reads 123.
    EXPECT_EQ(Command("print(i) end"), 1);
    EXPECT_EQ(NewLog(), "123");
    EXPECT_FALSE(zoom->IsPaused());
    EXPECT_EQ(Command("x = 7"), 1);
    EXPECT_EQ(Command("RESET = 1"), 1) << "Lua, not the command";
    EXPECT_EQ(Command("print(x, RESET)"), 1);
    EXPECT_EQ(NewLog(), "71") << "the state was not rebuilt";
    EXPECT_EQ(Command("if true then"), 1);
    // Leaves Lua mode although an if is still open, and keeps that text for the next ZOOMLUA.
    EXPECT_EQ(Command("QUIT()"), 1);
    EXPECT_FALSE(zoom->IsConsoleLuaMode());
    EXPECT_EQ(Command("PAUSE"), 1);
    EXPECT_TRUE(zoom->IsPaused());
    EXPECT_EQ(Command("RESUME"), 1);
    EXPECT_EQ(Command("zoomlua"), 1);
    NewLog();
    EXPECT_EQ(Command("print('kept') end"), 1) << "the unfinished statement was still there";
    EXPECT_EQ(NewLog(), "kept");
    // Only the whole line QUIT() leaves the mode; with anything after it the text goes to Lua, and
    // the line still counts as taken.
    EXPECT_EQ(Command("quit() now"), 1);
    EXPECT_TRUE(zoom->IsConsoleLuaMode()) << "run as Lua";
}

TEST_F(ZoomConsoleTest, IdLookUpListsEveryIdWithItsSerialNumbers)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="twice"/><OBJECT id="twice"/><OBJECT/>)")));
    NewLog();
    EXPECT_EQ(Command("IDLOOKUP"), 1);
    const std::string listed = NewLog();
    EXPECT_EQ(listed.find("==================================\nCurrent id look-up table in memory\n"), 0u);
    const auto& twice = zoom->Root().GetChildren();
    // Both objects share one entry, their serial numbers in document order with a space after
    // each.
    EXPECT_NE(listed.find("\"twice\": " + std::to_string(twice[0]->GetSerialNumber()) + " " +
                          std::to_string(twice[1]->GetSerialNumber()) + " \n"),
              std::string::npos)
        << listed;
    EXPECT_NE(listed.find("\"\": "), std::string::npos) << "objects without an id";

    EXPECT_EQ(Command("cd /"), 0) << "the console's own CD takes the line too";
    zoom->SetConsoleCommands(0);
    EXPECT_EQ(Command("IDLOOKUP"), 0) << "commands off";
}
