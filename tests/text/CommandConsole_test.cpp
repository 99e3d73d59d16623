/*
 * Drives the command console as a platform would, with typed characters, key presses and frame
 * updates, and compares the text it prints. A listener collects that text in a static transcript,
 * which the helper enter clears, fills by running one line and returns. The tests cover the
 * command table and its switchable groups, line handlers, the history, the clipboard and the
 * overlay's toggle key. A second fixture adds a folder tree for the directory commands and the
 * limits set on remote input.
 */
#include "FakeFont.h"
#include "support/SizedGlView.h"
#include "support/TempFolders.h"

#include "graphics/banks/SpriteSheet.h"
#include "platform/audio/cp_sound.h"
#include "platform/display/cp_display.h"
#include "platform/files/cp_path.h"
#include "platform/input/cp_clipboard.h"
#include "text/console/CommandConsole.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// The console's standard prompt and error text. A command given the wrong number of parameters
// prints kWrong first, then the ordinary error and the prompt.
const std::string kReady = "\nREADY.\n";
const std::string kSyntax = "\n?SYNTAX ERROR\n";
const std::string kWrong = "WRONG NUMBER OF PARAMETERS\n";

// A console of 40 columns and 20 rows without a sheet, fed with typed events; everything it
// prints is collected as its transcript.
class ConsoleTest : public ::testing::Test {
protected:
    // Static because listeners and handlers are functions without an object to refer to. The tests
    // of one process therefore share these strings, and setUpConsole has to empty them.
    static inline std::string transcript;
    static inline std::string handled; // lines the test's handlers saw
    static void listen(const char* text) { transcript += text; }

    void SetUp() override { setUpConsole(40, 20); }

    // Apart from SetUp so that a test can start over with another grid size.
    void setUpConsole(int columns, int rows)
    {
        // The width and height are in pixels, so they follow from the 8 x 16 cells: 40 columns and
        // 20 rows make 320 x 320.
        console.Init(0, 0, columns * 8, rows * 16, 8, 16, columns, 1.0, rows, &font, false);
        console.SetWrap(true);
        console.SetKeyInput(true);
        console.SetLineInput(true);
        console.AddPrintListener(listen);
        console.SetHelpCommand(true);
        // Emptied last, so nothing printed while setting up is left in it.
        transcript.clear();
        handled.clear();
    }

    static CP_EVENT key(int code, int mods = 0)
    {
        CP_EVENT e = {};
        e.type = CP_EVENT_KEYDOWN;
        e.code = code;
        e.mods = mods;
        return e;
    }

    // As the platform sends a typed character: code 0, the character in place of x and y.
    static CP_EVENT character(uint32_t c)
    {
        CP_EVENT e = {};
        e.type = CP_EVENT_CHAR;
        cp_setEventChar(e, c);
        return e;
    }

    void type(const std::string& text)
    {
        // Each byte becomes one character event, which suits ASCII only; the unsigned type keeps
        // bytes above 127 from turning negative.
        for (unsigned char c : text)
            console.HandleEvent(character(c));
    }

    // Types the line on the cursor row, presses Enter and runs a frame; what it printed.
    std::string enter(const std::string& line)
    {
        // Cleared before typing so that the result is the answer to this line alone. Typed
        // characters are not printed text and do not show up in it.
        transcript.clear();
        type(line);
        console.HandleEvent(key(CP_KEY_RETURN));
        // The answer is read only after a frame, since Update belongs to the path from an entered
        // line to its result.
        console.Update(0.016);
        return transcript;
    }

    // Declared before the console, and so destroyed after it, because the console is given a
    // pointer to it.
    FakeFont font;
    CommandConsole console;
};

} // namespace

TEST_F(ConsoleTest, AnswersEveryLineWithThePromptAndUnhandledOnesWithTheError)
{
    struct Case {
        const char* line;
        std::string expected;
    };
    // The system commands are still off, so SETVSYNC or ECHO counts as an unknown word whatever
    // follows it. CLS and HELP are known and complain about the number of parameters first. HELP
    // finds a command's name in any case.
    const Case cases[] = {
        {"CLS 1", kWrong + kSyntax + kReady},
        {"FROBNICATE", kSyntax + kReady},
        {"??", kSyntax + kReady},
        {"SETVSYNC maybe", kSyntax + kReady},
        {"SETFULLSCREEN ON", kSyntax + kReady},
        {"SETWAVE 01", kSyntax + kReady},
        {"GETIP", kSyntax + kReady}, // system commands are off
        {"HELP NOSUCH", "UNKNOWN HELP COMMAND\n" + kSyntax + kReady},
        {"HELP A B", kWrong + kSyntax + kReady},
        {"HELP cls", "Clear the text from the console\n" + kReady},
        {"ECHO", kSyntax + kReady}, // ECHO is a system command
        {"ECHO %s%n", kSyntax + kReady},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(enter(c.line), c.expected);
    }
    console.SetSystemCommands(true);
    // The same words are now commands. Switches take values such as on, 1 and FALSE in any case,
    // but not "01" or "maybe". ECHO drops the blanks before its text and prints percent signs as
    // they are, without treating the text as a format.
    const Case system[] = {
        {"SETVSYNC on", "VSYNC ON\n" + kReady},
        {"setmusic 1", "MUSIC ON\n" + kReady},
        {"SETWAVE FALSE", "WAVE OFF\n" + kReady},
        {"SETWAVE 01", kSyntax + kReady},
        {"SETVSYNC maybe", kSyntax + kReady},
        {"SETFULLSCREEN ON", kSyntax + kReady},
        {"GETVSYNC", "OFF\n" + kReady}, // no display: nothing waits for one
        {"GETOS 1", kWrong + kSyntax + kReady},
        {"ECHO    hello world", "hello world" + kReady},
        {"ECHO", kReady},
        {"ECHO %s%n %x", "%s%n %x" + kReady},
        {"SETDRIVER voodoo", "ERROR: UNKNOWN GRAPHICS DRIVER\n" + kReady},
    };
    for (const Case& c : system) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(enter(c.line), c.expected);
    }
    // The flags show that the commands did more than print: music is on from "setmusic 1", and
    // wave is off from "SETWAVE FALSE", which the rejected "SETWAVE 01" did not change.
    EXPECT_TRUE(cp_getMusicFlag());
    EXPECT_FALSE(cp_getWaveFlag());
    // The flag belongs to the process, not to the console, so it is put back for the tests that
    // follow.
    cp_setWaveFlag(true);
}

TEST_F(ConsoleTest, ClsClearsTheScreenInAnyCase)
{
    enter("ECHO ignored");
    for (const char* line : {"cls", "Cls", "CLS"}) {
        SCOPED_TRACE(line);
        // Puts text on the grid that only a real clear can remove.
        console.Print("some text\n");
        EXPECT_EQ(enter(line), kReady);
        // The prompt is the only text left: a blank row, then READY.
        EXPECT_EQ(console.GetBufferLine(0), "");
        EXPECT_EQ(console.GetBufferLine(1), "READY.");
        // After the clear the prompt starts at (0, 0): its first new line leads to row 1, READY.
        // stands there, and its last new line leads to row 2.
        EXPECT_EQ(console.GetCursorRow(), 2);
    }
}

// Entering a blank row does not even bring a new prompt.
TEST_F(ConsoleTest, BlankRowsPrintNothingAndStayOutOfTheHistory)
{
    EXPECT_EQ(enter(""), "");
    EXPECT_EQ(enter("    "), "");
    EXPECT_TRUE(console.GetHistory().empty());
}

TEST_F(ConsoleTest, LineHandlersSeeEveryLineAndStopTheErrorText)
{
    console.AddLineHandler(
        [](const char* line) {
            handled += std::string("[first ") + line + "]";
            return std::string(line) == "MINE";
        },
        false);
    // The last argument puts this handler ahead of the one added earlier, so it sees the line
    // first. Returning false passes the line on.
    console.AddLineHandler(
        [](const char* line) {
            handled += std::string("[front ") + line + "]";
            return false;
        },
        true);
    // MINE is no command, yet no error is printed, because a handler answered true.
    EXPECT_EQ(enter("MINE"), kReady);
    EXPECT_EQ(handled, "[front MINE][first MINE]");
    // Handled by a handler: the interpreter never sees CLS here.
    console.AddLineHandler([](const char* line) { return std::string(line) == "CLS"; }, false);
    enter("CLS");
    EXPECT_EQ(console.GetBufferLine(1), "READY.");
}

TEST_F(ConsoleTest, HelpListsTheTableWithPaddedNames)
{
    console.AddCommand("GETSCREENSIZE", "screen", "screen\n");
    // Names are padded to 15 columns: CLS gets 12 blanks, GETSCREENSIZE 2 and HELP 11. The added
    // command appears in its place by name, not at the end.
    const std::string list = "For more information on a specific command, type HELP command-name\n"
                             "CLS" + std::string(12, ' ') + "Clear the text from the console\n"
                             "GETSCREENSIZE  screen\n"
                             "HELP" + std::string(11, ' ') + "provides help information for debug console commands\n";
    EXPECT_EQ(enter("HELP"), list + kReady);
    EXPECT_EQ(enter("?"), list + kReady);
    // A lower-case name sorts after the capitals, so it must come right after HELP.
    console.AddCommand("zlower", "after the capitals", "");
    EXPECT_NE(enter("HELP").find("HELP" + std::string(11, ' ') + "provides help information for debug console "
                                                                 "commands\nzlower"),
              std::string::npos);
}

// SETVSYNC asks the display, and GETVSYNC tells what the display has: a desktop that refuses
// to sync leaves it off, whatever the command printed.
TEST_F(ConsoleTest, VsyncCommandsAskTheDisplayAndTellWhatItHas)
{
    TempFolders folders;
    console.SetSystemCommands(true);
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "a display that refuses" : "a display that syncs");
        // Made anew on each pass, so the second display does not start with the sync state of the
        // first.
        SyncingGlView view(320, 200, refuses);
        cp_setGLView(&view);
        EXPECT_EQ(enter("SETVSYNC ON"), "VSYNC ON\n" + kReady);
        // The parentheses are needed: + binds tighter than ?:, so without them the prompt would
        // join only the second text.
        EXPECT_EQ(enter("GETVSYNC"), (refuses ? "OFF\n" : "ON\n") + kReady);
        EXPECT_EQ(enter("SETVSYNC off"), "VSYNC OFF\n" + kReady);
        EXPECT_EQ(enter("GETVSYNC"), "OFF\n" + kReady);
        // The display layer holds a pointer to the local view, so it must be cleared before the
        // view goes out of scope at the end of the pass.
        cp_setGLView(nullptr);
    }
}

TEST_F(ConsoleTest, TheCommandGroupsFillTheTable)
{
    EXPECT_TRUE(console.HasCommand("HELP"));
    // System commands are absent until their group is switched on.
    EXPECT_FALSE(console.HasCommand("GETIP"));
    console.SetSystemCommands(true);
    console.SetFileCommands(true);
    for (const char* name : {"GETIP", "GETSCREENSIZE", "GETOS", "GETDRIVERS", "GETDRIVER", "SETDRIVER", "GETVSYNC",
                             "SETVSYNC", "SETFULLSCREEN", "SETDESKTOPRES", "SETMUSIC", "SETWAVE", "ECHO", "CD", "DIR",
                             "LS", "MKDIR"})
        EXPECT_TRUE(console.HasCommand(name)) << name;
    EXPECT_EQ(enter("HELP setmusic"),
              "Turns music on//off\n\nSETMUSIC TRUE   Turns on music playback\nSETMUSIC FALSE  Turns off music "
              "playback\n" + kReady);
    // Switching a group off takes its commands out of the table again, and even HELP is then an
    // unknown word.
    console.SetSystemCommands(false);
    console.SetHelpCommand(false);
    EXPECT_FALSE(console.HasCommand("ECHO"));
    EXPECT_EQ(enter("HELP"), kSyntax + kReady);
}

TEST_F(ConsoleTest, HistoryKeepsTheLast1024LinesAndRecallsThem)
{
    // Enters 1025 lines, one more than the history holds, so "ECHO 0" must drop out. ECHO is no
    // command here, which shows that lines are kept whether or not they succeed.
    for (int i = 0; i <= 1024; ++i)
        enter("ECHO " + std::to_string(i));
    ASSERT_EQ(console.GetHistory().size(), 1024u);
    EXPECT_EQ(console.GetHistory().front(), "ECHO 1");
    EXPECT_EQ(console.GetHistory().back(), "ECHO 1024");
    transcript.clear();
    // The first step back recalls the newest line.
    console.HandleEvent(key(CP_KEY_UP, CP_MOD_LCONTROL));
    EXPECT_EQ(console.GetBufferLine(console.GetCursorRow()), "ECHO 1024");
    // 1100 steps are more than the 1023 left, so the recall must stop at the oldest line instead
    // of wrapping round.
    for (int i = 0; i < 1100; ++i)
        console.HandleEvent(key(CP_KEY_UP, CP_MOD_LCONTROL));
    EXPECT_EQ(console.GetBufferLine(console.GetCursorRow()), "ECHO 1");
    // From the oldest of 1024 lines, 1023 steps lead to the newest. Alt works like control here.
    for (int i = 0; i < 1023; ++i)
        console.HandleEvent(key(CP_KEY_DOWN, CP_MOD_LALT));
    EXPECT_EQ(console.GetBufferLine(console.GetCursorRow()), "ECHO 1024");
    // One step past the newest line gives an empty row.
    console.HandleEvent(key(CP_KEY_DOWN, CP_MOD_RCONTROL));
    EXPECT_EQ(console.GetBufferLine(console.GetCursorRow()), "");
}

TEST_F(ConsoleTest, EnteredLinesAndPastesAreBounded)
{
    // Wide enough for 1499 letters to stay on one row, so that the limit on the line's length is
    // what cuts them.
    setUpConsole(1500, 4);
    type(std::string(1499, 'A'));
    // Types nothing more; it only presses Enter on the row filled above.
    enter("");
    ASSERT_EQ(console.GetHistory().size(), 1u);
    EXPECT_EQ(console.GetHistory()[0], std::string(1023, 'A'));

    // A pasted tab becomes four blanks that count towards the limit of 1023 characters, which
    // leaves room for 1019 letters.
    cp_setClipboardText(("\t" + std::string(3000, 'p')).c_str());
    // The row is noted before the paste, which may move the cursor.
    const int row = console.GetCursorRow();
    console.HandleEvent(key('V', CP_MOD_LCONTROL));
    EXPECT_EQ(console.GetBufferLine(row), "    " + std::string(1019, 'p'));
    console.HandleEvent(key('C', CP_MOD_LCONTROL));
    EXPECT_FALSE(cp_getClipboardText().empty());
}

TEST_F(ConsoleTest, PromptAndErrorTextArePrintedAsTheyAre)
{
    // Percent signs in the prompt and the error text must come out unchanged, so neither text may
    // be used as a format string.
    console.SetPrompt("\n100% %s %n\n");
    console.SetErrorText("\n?%d%%\n");
    EXPECT_EQ(enter("NOTHING"), "\n?%d%%\n\n100% %s %n\n");
}

TEST_F(ConsoleTest, CharactersTheFontsLackAreNotTypedNorConsumed)
{
    font.missing.insert('#');
    // An event whose character the font lacks is reported as not handled, so it stays free for
    // others.
    EXPECT_FALSE(console.HandleEvent(character('#')));
    EXPECT_TRUE(console.HandleEvent(character('x')));
    // The text follows the 'x' typed above. The literal is split because 'c' is a hex digit and
    // would otherwise join the escape.
    console.TypeText("a#b\xFF" "c");
    EXPECT_EQ(console.GetBufferLine(console.GetCursorRow()), "xab");
    CP_EVENT escape = key(CP_KEY_ESCAPE);
    // Escape has no meaning to the console and is left for others as well.
    EXPECT_FALSE(console.HandleEvent(escape));
}

TEST_F(ConsoleTest, TypedSpacesSeparateACommandsArguments)
{
    type("SAVE out.xml");
    EXPECT_EQ(console.GetBufferLine(console.GetCursorRow()), "SAVE out.xml");
    console.HandleEvent(key(CP_KEY_RETURN));
    console.Update(0.016);
    console.SetSystemCommands(true);
    // The blank must reach ECHO as a separator between its words, and not as an empty cell that
    // ends the line.
    EXPECT_EQ(enter("ECHO a b"), "a b" + kReady);
    console.TypeText("x y");
    EXPECT_EQ(console.GetBufferLine(console.GetCursorRow()), "x y");
}

TEST_F(ConsoleTest, TheToggleKeysCharacterNeverTypes)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 240, 64));
    // Tab is passed as the toggle key because it also produces a character, which the console must
    // swallow.
    console.InitOverlay(sheet, 0, 0, 320, 240, &font, nullptr, 1.0, 10, 40, CP_KEY_TAB, CP_KEY_TAB, "Test");
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        console.SetOpen(open);
        const int row = console.GetCursorRow();
        const std::string before = console.GetBufferLine(row);
        // The character counts as handled in both states, yet neither the row's text nor the
        // cursor may change.
        EXPECT_TRUE(console.HandleOverlayEvent(character('\t')));
        EXPECT_EQ(console.GetBufferLine(row), before);
        EXPECT_EQ(console.GetCursorColumn(), int(before.size()));
    }
}

// ---- directories ----

class ConsoleFilesTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it initialises the console whose file options are set
        // below.
        ConsoleTest::SetUp();
        namespace fs = std::filesystem;
        // Creates "tree" as well as "sub", so the files can be written next.
        fs::create_directories(folders.Save("tree/sub"));
        writeTextFile(folders.Save("tree/readme.txt"), "x");
        writeTextFile(folders.Save("top.txt"), "x");
        console.SetFileCommands(true);
        console.SetPathKind(CP_PATH_SAVE);
        // The root directory is where "CD -default" leads. It does not move the current directory,
        // so the first DIR still lists the top of the save folder.
        console.SetRootDir(CP_PATH_SAVE, "tree");
    }

    TempFolders folders;
};

TEST_F(ConsoleFilesTest, ChangesAndListsDirectories)
{
    struct Case {
        const char* line;
        std::string expected;
    };
    // The lines form one session, and each starts in the directory the line before it left, so
    // their order matters. Listings show folders before files, and "." and ".." only below the
    // top. CD alone returns to the top, and a failed CD is followed by "-default", so that MKDIR
    // works inside "tree".
    const Case cases[] = {
        {"DIR", "\nDirectory: [SAVE]:\\.\n\ntree <DIR>\ntop.txt\n" + kReady},
        {"CD tree", "Directory: [SAVE]:\\tree\n" + kReady},
        {"LS", "\nDirectory: [SAVE]:\\tree\n\n.\n..\nsub <DIR>\nreadme.txt\n" + kReady},
        {"CD sub", "Directory: [SAVE]:\\tree/sub\n" + kReady},
        {"cd ..", "Directory: [SAVE]:\\tree\n" + kReady},
        {"CD .", "Directory: [SAVE]:\\tree\n" + kReady},
        {"CD", "Directory: [SAVE]:\\\n" + kReady},
        {"CD nothere", "The system cannot find the path specified.\n" + kReady},
        {"CD -default", "Directory: [SAVE]:\\tree\n" + kReady},
        {"DIR 1", kWrong + kSyntax + kReady},
        {"MKDIR made", "Created directory.\n" + kReady},
        {"MKDIR ../escape", "Can not create directory.\n" + kReady},
        {"MKDIR", kWrong + kSyntax + kReady},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(enter(c.line), c.expected);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folders.Save("tree/made")));
    // "../escape" would have landed beside "tree", still inside the save folder, and is refused
    // all the same.
    EXPECT_FALSE(std::filesystem::exists(folders.Save("escape")));
}

TEST_F(ConsoleFilesTest, StaysInsideTheSaveAndResourceFolders)
{
    // These names would lead out of the permitted folders; each must be refused and leave the path
    // kind as it was.
    for (const char* line : {"CD -home", "CD -root", "CD -desktop", "CD -docs"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(enter(line), "The system cannot find the path specified.\n" + kReady);
        EXPECT_EQ(console.GetPathKind(), CP_PATH_SAVE);
    }
    EXPECT_EQ(enter("CD -data"), "Directory: [DATA]:\\\n" + kReady);
    // The name of a folder kind is matched in any case, like the commands.
    EXPECT_EQ(enter("cd -SAVE"), "Directory: [SAVE]:\\\n" + kReady);
    // A kind from elsewhere (a stored setting) lists nothing.
    console.SetPathKind(CP_PATH_ROOT);
    // The header is still printed for such a kind, but an error takes the place of the list.
    EXPECT_EQ(enter("DIR"), "\nDirectory: [ROOT]:\\.\n\nThe system cannot find the path specified.\n" + kReady);
}

TEST_F(ConsoleFilesTest, RemoteInputCannotReachFilesOrLocalOnlyHandlers)
{
    // The last argument marks the handler as one for local input only. It accepts every line, so
    // any line that reaches it would appear in handled.
    console.AddLineHandler(
        [](const char* line) {
            handled += line;
            return true;
        },
        false, true);
    console.SetRemoteInput(true);
    EXPECT_EQ(enter("DIR"), "DIRECTORY COMMANDS ARE NOT AVAILABLE TO REMOTE INPUT\n" + kReady);
    EXPECT_EQ(enter("MKDIR remote"), "DIRECTORY COMMANDS ARE NOT AVAILABLE TO REMOTE INPUT\n" + kReady);
    // Both remote lines were refused without being offered to the local-only handler.
    EXPECT_EQ(handled, "");
    EXPECT_FALSE(std::filesystem::exists(folders.Save("remote")));
    console.SetRemoteInput(false);
    // With local input restored the handler sees the line and accepts it, which is why an unknown
    // word gets only the prompt.
    EXPECT_EQ(enter("RUN"), kReady);
    EXPECT_EQ(handled, "RUN");
}
