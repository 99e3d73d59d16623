// The developers' tool windows in the real game, driven by scripted input on a 1280 x 720
// screen with no display: a run with --debug opens, draws and closes them and they take the
// pointer and the keys; a normal run reaches none of them.
#include "gameRuns.h"

#include "graphics/particles/ParticleEmitter.h"
#include "support/TempFolders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Scripted input, built frame by frame.
class Script {
public:
    Script& Key(int frame, const char* key, const char* mods = "0")
    {
        out << frame << " KEYDOWN " << key << " " << mods << " 0 0 0 0\n";
        out << frame + 1 << " KEYUP " << key << " " << mods << " 0 0 0 0\n";
        return *this;
    }
    // As the window sends a typed text: a space is also a key, every character a character.
    Script& Type(int frame, const std::string& text)
    {
        for (const char c : text) {
            if (c == ' ')
                out << frame << " KEYDOWN SPACE 0 0 0 0 0\n";
            out << frame << " CHAR 0 0 " << int(c) << " 0 0 0\n";
        }
        return *this;
    }
    // The pointer there, the button down two frames later and up two frames after that.
    Script& Click(int frame, int x, int y)
    {
        out << frame << " POINTERMOVE 0 0 " << x << " " << y << " 0 0\n";
        out << frame + 2 << " BUTTONDOWN 1 0 " << x << " " << y << " 0 0\n";
        out << frame + 4 << " BUTTONUP 1 0 " << x << " " << y << " 0 0\n";
        return *this;
    }
    Script& Line(const std::string& line)
    {
        out << line << "\n";
        return *this;
    }
    // The debug console overlay opens and closes with Control-TAB.
    Script& ConsoleKey(int frame)
    {
        out << frame << " KEYDOWN TAB LCONTROL 0 0 0 0\n" << frame << " CHAR 9 0 9 0 0 0\n";
        out << frame + 1 << " KEYUP TAB LCONTROL 0 0 0 0\n";
        return *this;
    }
    std::string Text() const { return out.str(); }

private:
    std::ostringstream out;
};

// The menu opens at the top left; its items in order, one every 17 pixels.
constexpr int kMenuX = 30;
int menuItemY(int index)
{
    return 39 + 17 * index;
}
enum MenuItem { About = 0, DebugConsole = 2, Hotkeys = 4, ParticleEditor = 6, TextEditor = 8 };

Script& openTool(Script& script, int frame, MenuItem item)
{
    return script.Key(frame, "F1").Click(frame + 4, kMenuX, menuItemY(item));
}

struct Changed {
    int inside = 0;
    int outside = 0;
};

// Pixels that differ between two pictures, inside and outside a rectangle.
Changed countChanged(const Picture& shot, const Picture& baseline, int x1, int y1, int x2, int y2)
{
    Changed count;
    if (shot.pixels.empty() || shot.width != baseline.width || shot.height != baseline.height) {
        count.inside = count.outside = -1;
        return count;
    }
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            if (std::equal(shot.At(x, y), shot.At(x, y) + 3, baseline.At(x, y)))
                continue;
            (x >= x1 && x <= x2 && y >= y1 && y <= y2 ? count.inside : count.outside)++;
        }
    return count;
}

// Runs of the game in the test's folders, with the build's resource folder. The standard
// folders of the file dialog exist, so that its row of folder buttons is the same everywhere.
class DebugToolsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("KELVADOR_DATA");
        for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_DATA_HOME"}) {
            const char* value = getenv(name);
            saved.push_back({name, value ? value : "", value != nullptr});
        }
        const std::string home = folders.Temp("home");
        for (const char* sub : {"Documents", "Desktop", ".local/share"})
            fs::create_directories(home + "/" + sub);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (home + "/Desktop").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& s : saved) {
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
    }

    // A run of the frames with the script in a match; its last frame as a picture.
    Picture run(const Script& script, int frames, bool debug, const std::string& name)
    {
        const std::string events = folders.Temp(name + ".events");
        const std::string shot = folders.Temp(name + ".png");
        writeTextFile(events, script.Text());
        EXPECT_EQ(runGame("--headless --size 1280x720 --seed 3 --frames " + std::to_string(frames) +
                          localMatchOptions(folders.Temp(name + ".json")) +
                          " --events " + events + " --screenshot " + shot + (debug ? " --debug" : "")),
                  0)
            << name;
        return loadPicture(shot);
    }

    struct SavedVariable {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<SavedVariable> saved;
    TempFolders folders;
};

// The about window's place on the screen.
constexpr int kAboutLeft = 100, kAboutTop = 100, kAboutRight = 557, kAboutBottom = 302;

TEST_F(DebugToolsRun, F1OpensTheMenuWhoseItemOpensAToolThatItsCloseButtonCloses)
{
    const Picture baseline = run(Script(), 50, true, "baseline");
    Script opening;
    openTool(opening, 20, About);
    const Picture opened = run(opening, 50, true, "opened");
    const Changed shown = countChanged(opened, baseline, kAboutLeft, kAboutTop, kAboutRight, kAboutBottom);
    EXPECT_GT(shown.inside, 20000) << "the about window";
    EXPECT_EQ(shown.outside, 0) << "the menu closed and the game saw none of it";

    Script closing;
    openTool(closing, 20, About).Click(34, kAboutRight - 12, kAboutTop + 9);
    const Picture closed = run(closing, 50, true, "closed");
    const Changed gone = countChanged(closed, baseline, 0, 0, 1279, 719);
    EXPECT_EQ(gone.inside, 0) << "its close button closed it";
}

TEST_F(DebugToolsRun, ANormalRunHasNoMenuNoWindowAndNoCommand)
{
    // The typed command's space and its return reach the match, which they begin, in both runs.
    Script matchKeys;
    matchKeys.Line("28 KEYDOWN SPACE 0 0 0 0 0").Key(29, "RETURN");
    const Picture baseline = run(matchKeys, 50, false, "baseline");
    Script tries;
    tries.Key(20, "F1")
        .Line("22 BUTTONDOWN 4 0 30 39 0 0")
        .Line("23 BUTTONUP 4 0 30 39 0 0")
        .ConsoleKey(26)
        .Type(28, "dbtools about")
        .Key(29, "RETURN")
        .ConsoleKey(32);
    const Picture shot = run(tries, 50, false, "tries");
    EXPECT_EQ(countChanged(shot, baseline, 0, 0, 1279, 719).inside, 0);
}

TEST_F(DebugToolsRun, TheConsoleWindowShowsTheConsolesLinesAndTypesIntoIt)
{
    Script opening;
    opening.ConsoleKey(20).Type(24, "dbtools debug_console").Key(25, "RETURN").ConsoleKey(30);
    const Picture console = run(opening, 50, true, "console");

    // The input line at the bottom of the window takes a command for the console.
    Script typing;
    typing.ConsoleKey(20).Type(24, "dbtools debug_console").Key(25, "RETURN").ConsoleKey(30);
    typing.Click(34, 290, 642).Type(40, "dbtools hotkeys").Key(42, "RETURN");
    const Picture typed = run(typing, 50, true, "typed");

    // The shortcut window reaches past the console window's right edge.
    const Changed hotkeys = countChanged(typed, console, 590, 200, 1279, 719);
    EXPECT_GT(hotkeys.inside, 2000) << "the shortcut window opened";
    // The console's lines, the echo of the typed command among them, fill the log.
    const Changed log = countChanged(typed, console, 68, 240, 560, 280);
    EXPECT_GT(log.inside, 200) << "\"# dbtools hotkeys\" and the console's answer";
}

// A new screen size rebuilds the console and drops the interface's font texture: the tools
// must put their command and the console window's listeners back, and draw their text again.
TEST_F(DebugToolsRun, AfterAScreenSizeChangeTheCommandTheTextAndTheConsoleLogStillWork)
{
    const auto script = [](bool resized) {
        Script s;
        if (resized)
            s.Line("18 SYSTEM VIDEO_MODE_CHANGED 0 1280 720 0 0");
        s.ConsoleKey(20).Type(24, "dbtools about").Key(25, "RETURN");
        s.Type(28, "dbtools debug_console").Key(29, "RETURN").ConsoleKey(32);
        return s;
    };
    const Picture plain = run(Script(), 50, true, "plain");
    const Picture unchanged = run(script(false), 50, true, "unchanged");
    const Picture resized = run(script(true), 50, true, "resized");

    // The about window's three lines of text, below its title bar.
    const int textTop = kAboutTop + 25, textBottom = kAboutTop + 75;
    EXPECT_GT(countChanged(resized, plain, kAboutLeft, textTop, kAboutRight, textBottom).inside, 3000)
        << "\"dbtools about\" opened the window after the change";
    EXPECT_EQ(countChanged(resized, unchanged, kAboutLeft, textTop, kAboutRight, textBottom).inside, 0)
        << "its text drawn as before the change";
    // The console window's log, left of the about window, holds the echoes of both commands.
    EXPECT_EQ(countChanged(resized, unchanged, 62, 130, kAboutLeft - 2, 290).inside, 0)
        << "the console window still mirrors the console";
}

TEST_F(DebugToolsRun, TheTextEditorTakesKeysAndSavesThroughTheFileDialog)
{
    Script script;
    openTool(script, 20, TextEditor)
        .Click(32, 300, 300)     // into the text
        .Type(38, "hello tools")
        .Click(40, 36, 39)       // File
        .Click(46, 35, 97)       // Save
        .Click(56, 487, 169)     // the dialog's SAVE folder button
        .Click(62, 675, 561)     // the file name
        .Type(68, "note.txt")
        .Click(70, 544, 584);    // Save
    run(script, 80, true, "editor");
    EXPECT_EQ(readTextFile(folders.Save("note.txt")), "hello tools");
}

TEST_F(DebugToolsRun, TheParticleEditorEditsTheGamesEmitterAndSavesAFileTheGameLoads)
{
    // The zap mine's flare glow is the game's emitter; its pool size is changed on its slider.
    Script editing;
    openTool(editing, 20, ParticleEditor)
        .Click(32, 83, 39)  // Open...
        .Line("38 POINTERMOVE 0 0 100 80 0 0")
        .Click(40, 280, 80) // Open Common Emitter: flare_glow.pex(0)
        .Click(48, 140, 116) // Max Particles
        .Click(54, 155, 39) // Save File
        .Click(64, 487, 169) // SAVE folder
        .Click(70, 544, 584); // Save
    run(editing, 80, true, "edit");
    const std::string saved = folders.Save("flare_glow.pex");
    ASSERT_TRUE(fileExists(saved));
    ParticleEmitter edited;
    ASSERT_TRUE(edited.LoadFromFile(saved.c_str()));
    EXPECT_NE(edited.maxParticles, 60u) << "the slider's value";
    ASSERT_TRUE(edited.texture && edited.texture->loaded) << "the texture travels in the file";

    // The game loads the saved file in place of its own: taken over and saved again, it
    // keeps the edit.
    const std::string exe = KELVADOR_EXE;
    fs::copy(exe.substr(0, exe.rfind('/')) + "/data", folders.Data(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(saved, folders.Data("particles/flare_glow.pex"), fs::copy_options::overwrite_existing);
    fs::remove(saved);
    setenv("KELVADOR_DATA", folders.Data().c_str(), 1);
    Script again;
    openTool(again, 20, ParticleEditor)
        .Click(32, 83, 39)
        .Line("38 POINTERMOVE 0 0 100 80 0 0")
        .Click(40, 280, 80)
        .Click(54, 155, 39)
        .Click(64, 487, 169)
        .Click(70, 544, 584);
    run(again, 80, true, "again");
    ParticleEmitter reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile(saved.c_str()));
    EXPECT_EQ(reloaded.maxParticles, edited.maxParticles);
}

} // namespace
