/*
 * Runs console command lines through the common command handler and checks both the text they
 * print and whether they count as handled. A table of static functions stands in for the real
 * console and records the printed text, the added commands and the remote switch. The settings
 * that commands change live in common state, so the fixture puts the links, remote input, time
 * scale and freeze back after each test. Lines within one test build on each other's effects.
 */
#include "CommonFixture.h"

#include "common/commonConsole.h"
#include "common/art/commonDrawing.h"
#include "common/commonInput.h"
#include "common/commonScreenshots.h"
#include "common/commonTranslation.h"
#include "core/Translator.h"
#include "platform/input/cp_input.h"

#include <map>
#include <vector>

namespace {

// A console that records what the common services print and which commands they add.
struct RecordingConsole {
    // The links are plain function pointers without an object, so the records have to be static.
    // Text piles up here until a test clears it.
    static inline std::string printed;
    static inline std::map<std::string, std::string> commands; // name to short help
    static inline bool remote = false;

    static void rebuild(bool) {}
    static void free() {}
    static void print(const char* text) { printed += text; }
    static void addCommand(const char* name, const char* shortHelp, const char*) { commands[name] = shortHelp; }
    static bool isOpen() { return false; }
    static void setOpen(bool) {}
    static void update(double) {}
    static void draw() {}
    static bool handleEvent(const CP_EVENT&) { return false; }
    static void setRemoteInput(bool on) { remote = on; }
    static std::string currentDirectory() { return ""; }
    static int pathKind() { return 0; }
};

// The entries are matched to the links by position. Several share a signature, such as rebuild,
// setOpen and setRemoteInput, so two swapped entries would still compile.
const CommonConsoleLinks kRecording = {
    RecordingConsole::rebuild,      RecordingConsole::free,         RecordingConsole::print,
    RecordingConsole::addCommand,   RecordingConsole::isOpen,       RecordingConsole::setOpen,
    RecordingConsole::update,       RecordingConsole::draw,         RecordingConsole::handleEvent,
    RecordingConsole::setRemoteInput, RecordingConsole::currentDirectory, RecordingConsole::pathKind};

class CommonConsoleTest : public CommonFixture {
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        setCommonConsoleLinks(&kRecording);
        RecordingConsole::printed.clear();
        RecordingConsole::commands.clear();
        // Two languages are enough to switch between; English is at index 0, which is the table
        // loaded below.
        writeTextFile(folders.Data("languages.tr"),
                      "<TRANSLATOR version=\"1\" dataDirectory=\"lang\">"
                      "<LANGUAGE id=\"en\" fileDirectory=\"en\" lookUpTableFilename=\"en.csv\" "
                      "englishName=\"English\" nativeName=\"English\"/>"
                      "<LANGUAGE id=\"de\" fileDirectory=\"de\" lookUpTableFilename=\"de.csv\" "
                      "englishName=\"German\" nativeName=\"Deutsch\"/></TRANSLATOR>\n");
        getCommonTranslator().Load(folders.Data("languages.tr").c_str(), nullptr);
        getCommonTranslator().LoadTable(0, false);
        // Events queued earlier would otherwise be counted by queuedResizes.
        cp_flushInput();
    }
    void TearDown() override
    {
        setCommonConsoleLinks(nullptr);
        setCommonConsoleRemoteInput(false);
        setCommonTimeScale(1.0);
        setCommonFreeze(false);
        CommonFixture::TearDown();
    }

    // What the line printed, and whether it was handled.
    std::pair<std::string, bool> run(const char* line)
    {
        // Cleared first, so the text returned belongs to this line alone.
        RecordingConsole::printed.clear();
        const bool handled = executeCommonConsoleCommand(line);
        return {RecordingConsole::printed, handled};
    }

    // Counts by emptying the event queue, so events of other types are dropped too and a second
    // call in a row gives 0.
    static int queuedResizes()
    {
        int count = 0;
        CP_EVENT e;
        while (cp_getEvent(&e))
            count += e.type == CP_EVENT_SYSTEM && e.code == CP_SYSTEM_VIDEO_MODE_CHANGED;
        return count;
    }
};

} // namespace

TEST_F(CommonConsoleTest, CommandsAnswerTheirLinesAndReportWrongCounts)
{
    const std::string wrong = "WRONG NUMBER OF PARAMETERS\n";
    struct Case {
        const char* line;
        std::string printed;
        bool handled;
    };
    // The order matters, since the getters read what the lines before them set: brightness 2 is
    // cut to 1.00, volume 55.9 becomes 55 and -3 becomes 0. Handled does not mean successful: a
    // bad brightness is reported and handled, while a wrong number of parameters is reported and
    // not handled. The line with %s%n shows that typed text is echoed as it is and not used as a
    // format.
    const Case cases[] = {
        {"getbrightness", "DISPLAY BRIGHTNESS: 0.00\n", true},
        {"SETBRIGHTNESS 2", "", true},
        {"GETBRIGHTNESS", "DISPLAY BRIGHTNESS: 1.00\n", true},
        {"SETBRIGHTNESS 1e", "INVALID BRIGHTNESS SETTING (\"1e\")\n", true},
        {"SETBRIGHTNESS %s%n", "INVALID BRIGHTNESS SETTING (\"%s%n\")\n", true},
        {"SETBRIGHTNESS", wrong, false},
        {"SETWAVEVOLUME 55.9", "", true},
        {"GETWAVEVOLUME", "WAVE VOLUME: 55\n", true},
        {"SETMUSICVOLUME -3", "", true},
        {"GETMUSICVOLUME", "MUSIC VOLUME: 0\n", true},
        {"SETMUSICVOLUME loud", "INVALID MUSIC VOLUME SETTING (\"loud\")\n", true},
        {"GETWAVEVOLUME 1", wrong, false},
        {"GETLANGUAGES", "Total languages available: 2\nEnglish   [native name: English]\nGerman   [native name: "
                         "Deutsch]\n",
         true},
        {"setlanguage GERMAN", "Switching language to: German\n", true},
        {"GETLANGUAGE", "German  [native name: Deutsch]\n", true},
        {"SETLANGUAGE Klingon", "ERROR: UNKNOWN LANGUAGE\n", true},
        {"SETSAFEAREAVIS true", "SWITCHING TO SAFEAREAVIS TRUE\n", true},
        {"SETSAFEAREAVIS 0", "SWITCHING TO SAFEAREAVIS FALSE\n", true},
        {"SETSAFEAREAVIS maybe", "", false},
        {"SETSAFEAREAEMU", wrong, false},
        {"FREEZE", "FREEZE ON\n", true},
        {"FREEZE", "FREEZE OFF\n", true},
        {"FREEZE on", "FREEZE ON\n", true},
        {"FREEZE 0", "FREEZE OFF\n", true},
        {"FREEZE sometimes", "", false},
        {"FREEZE a b", wrong, false},
        {"TIMECONTROL twice", "", false},
        {"SHOWFPS yes", "SHOWING FPS COUNTER\n", true},
        {"SHOWFPS No", "HIDING FPS COUNTER\n", true},
        {"SHOWFPS", wrong, false},
        {"EXPORTSCREENSHOTS", wrong, false},
        {"SETSCREENSIZE 640", wrong, false},
        {"SETSCREENSIZE wide 480", "WIDTH 'wide' IS NOT VALID\n", false},
        {"SETSCREENSIZE 640 tall", "HEIGHT 'tall' IS NOT VALID\n", false},
        {"NOSUCHCOMMAND", "", false},
        {"   ", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto [printed, handled] = run(c.line);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(handled, c.handled);
    }
    // The last accepted SETSAFEAREAVIS was 0, and "maybe" after it changed nothing. The switch to
    // German is still waiting to be taken, even though an unknown language was asked for later.
    EXPECT_FALSE(commonState().pointer.safeAreaVisualiser);
    EXPECT_TRUE(getCommonTranslator().TakeLanguageChanged());
}

// A scale of 20 is kept as given, while -1 is raised to 0 and so stops time instead of running it
// backwards.
TEST_F(CommonConsoleTest, TimeControlHasNoUpperBoundAndNegativeStopsTime)
{
    run("TIMECONTROL 20");
    EXPECT_EQ(getCommonTimeScale(), 20);
    run("TIMECONTROL -1");
    EXPECT_EQ(getCommonTimeScale(), 0);
}

TEST_F(CommonConsoleTest, SafeAreaEmulationQueuesAResizeOnlyWhenItChanges)
{
    // Empties the queue, so that the counts below start from nothing.
    queuedResizes();
    run("SETSAFEAREAEMU TRUE");
    EXPECT_TRUE(isCommonSafeAreaEmulated());
    EXPECT_EQ(queuedResizes(), 1);
    // "1" means the same as TRUE, so the emulation is already on and no resize is queued.
    run("SETSAFEAREAEMU 1");
    EXPECT_EQ(queuedResizes(), 0);
    run("SETSAFEAREAEMU false");
    EXPECT_FALSE(isCommonSafeAreaEmulated());
    EXPECT_EQ(queuedResizes(), 1);
}

TEST_F(CommonConsoleTest, EveryGroupAddsItsCommandsWithTheirHelp)
{
    for (CommonCommandGroup group :
         {CommonCommandGroup::ScreenSize, CommonCommandGroup::Fps, CommonCommandGroup::Gui,
          CommonCommandGroup::Languages, CommonCommandGroup::Levels, CommonCommandGroup::SafeArea,
          CommonCommandGroup::Export})
        addCommonConsoleCommands(group);
    // The map is keyed by name, so a command added by two groups counts once. The size is checked
    // before the lookups below, because looking up a missing name would add an empty entry.
    EXPECT_EQ(RecordingConsole::commands.size(), 19u);
    EXPECT_EQ(RecordingConsole::commands["SETSAFEAREAVIS"], "shows the Safe Area with red tint");
    EXPECT_EQ(RecordingConsole::commands["TIMECONTROL"], "sets game speed multiplier");
}

TEST_F(CommonConsoleTest, RemoteInputCannotExportScreenshots)
{
    readCommonExportScreenshotsList(nullptr);
    // Exporting is switched on, so the refusal below can come only from the remote input.
    setCommonExportScreenshotsEnabled(true);
    setCommonConsoleRemoteInput(true);
    // The switch is also passed on to the console through its link.
    EXPECT_TRUE(RecordingConsole::remote);
    EXPECT_EQ(run("EXPORTSCREENSHOTS shots").first, "EXPORTSCREENSHOTS IS NOT AVAILABLE TO REMOTE INPUT\n");
    EXPECT_FALSE(isCommonExportRunning());
    // The fixture does not reset this switch, so the test does it itself.
    setCommonExportScreenshotsEnabled(false);
}

TEST_F(CommonConsoleTest, WithoutAConsoleLinesGoToTheLog)
{
    setCommonConsoleLinks(nullptr);
    // The %d is in the argument and not in the format, so it must arrive in the log unchanged.
    printfCommonConsole("%s\n", "to the log %d");
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("to the log %d"), std::string::npos);
}
