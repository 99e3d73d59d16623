// The developers' tool windows in the real game, driven by scripted input on a 1280 x 720
// screen with no display: a run with --debug opens, draws and closes them and they take the
// pointer and the keys; a normal run reaches none of them.
#include "debugToolRuns.h"

#include "graphics/particles/ParticleEmitter.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace debug_tool_runs;

// The menu opens at the top left; its items in order, one every 17 pixels.
constexpr int kMenuX = 30;
int menuItemY(int index)
{
    return 39 + 17 * index;
}
// The match viewer, where the build has it, comes before the particle and text editors.
#ifdef KELVADOR_MATCH_VIEWER
constexpr int kMatchViewerItem = 1;
#else
constexpr int kMatchViewerItem = 0;
#endif
enum MenuItem {
    About = 0,
    DebugConsole = 2,
    Hotkeys = 6,
    ParticleEditor = 8 + kMatchViewerItem,
    TextEditor = 14 + kMatchViewerItem
};

Script& openTool(Script& script, int frame, MenuItem item)
{
    return script.Key(frame, "F1").Click(frame + 4, kMenuX, menuItemY(item));
}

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

    // The middle button opens the same menu where the pointer is.
    Script middle;
    middle.Line("20 BUTTONDOWN 0 4 0 0 0 0").Line("21 BUTTONUP 0 4 0 0 0 0").Click(24, kMenuX, menuItemY(About));
    EXPECT_EQ(countChanged(run(middle, 50, true, "middle"), opened, 0, 0, 1279, 719).inside, 0);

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
        .Line("22 BUTTONDOWN 0 4 30 39 0 0")
        .Line("23 BUTTONUP 0 4 30 39 0 0")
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

namespace {

using namespace debug_tool_runs;

// The workbench loads the project of its work folder (here the save folder's "bench", as its
// console configuration says), makes new projects there from the template and refuses a name
// that would leave it.
TEST_F(DebugToolsRun, TheWorkbenchLoadsItsProjectAndMakesNewOnesInItsWorkFolder)
{
    writeTextFile(folders.Save("zoombench_console.cfg"),
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cspath>CP_PATH_SAVE</cspath>\n<cwdir>bench</cwdir>\n");
    writeTextFile(folders.Save("bench/index.xml"), R"(<ZOOM version="1"><SCENE id="s">
        <RECTANGLE id="block" x="0" y="540" width="960" height="540" color="#FF0000FF"/></SCENE></ZOOM>)");
    Script script;
    script.Type(30, "create_project Foo").Key(31, "RETURN").Type(36, "create_project ../Bar").Key(37, "RETURN");
    const std::string events = folders.Temp("bench.events");
    const std::string shot = folders.Temp("bench.png");
    writeTextFile(events, script.Text());
    EXPECT_EQ(runGame("--headless --size 1280x720 --frames 45 --scene ZOOMBENCH --debug --events " + events +
                      " --screenshot " + shot),
              0);
    const std::string project = readTextFile(folders.Save("bench/Foo/Foo.xml"));
    EXPECT_NE(project.find("Foo"), std::string::npos);
    EXPECT_EQ(project.find("template"), std::string::npos);
    EXPECT_TRUE(fileExists(folders.Save("bench/Foo/Foo.lua")));
    EXPECT_FALSE(fs::exists(folders.Save("Bar")));
    EXPECT_FALSE(fs::exists(folders.Save("bench/../Bar")));

    const Picture picture = loadPicture(shot);
    ASSERT_FALSE(picture.pixels.empty());
    const uint8_t* block = picture.At(200, 650);
    EXPECT_GT(block[0], 200) << "the project's red block, under the console";
    EXPECT_LT(block[1], 60);
}

// A size chosen in the device_resolution tool makes a new display of that size, which takes
// every texture with it: nothing draws with a dead texture, and every sheet and font is made
// again as a start at that size makes it. The run to compare with starts at the new size and
// presses the same button, which there keeps the size but goes through the same change: what
// a screen does at any mode change (the title's band starts again, the frame clock restarts)
// happens in both, and the last pictures are the same to the byte. The match switches once its
// camera rests on the overview, which it keeps at the new size, and once while the camera still
// flies in to the overview, whose flight then lands on the new size's overview.
TEST_F(DebugToolsRun, ASizeChosenInTheDeviceToolDrawsWhatAStartAtThatSizeDraws)
{
    const auto choose = [](int frame) {
        Script s; // the tool's "960x640" button (iPhone4/4s)
        s.Command(frame, "DBTOOLS device_resolution").Click(frame + 20, 140, 218);
        s.Command(frame + 40, "DBTOOLS device_resolution");
        return s;
    };
    const struct {
        const char* screen;
        std::string options;
        int chooseAt, frames;
    } runs[] = {
        {"title", " --scene TITLE", 20, 300},
        {"match", localMatchOptions(folders.Temp("match.json")), 100, 220},
        {"match in its first flight", localMatchOptions(folders.Temp("match.json")), 0, 220},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.screen);
        const std::string events = folders.Temp("size.events");
        writeTextFile(events, choose(r.chooseAt).Text());
        const std::string run = " --seed 3 --debug --headless --frames " + std::to_string(r.frames) + r.options +
                                " --events " + events;
        const std::string fresh = folders.Temp("fresh.png"), switched = folders.Temp("switched.png");
        ASSERT_EQ(runGame("--size 960x640" + run + " --screenshot " + fresh), 0);
        EXPECT_EQ(readTextFile(folders.Save("log.txt")).find("Screen art: made again"), std::string::npos)
            << "the same size keeps its art";
        ASSERT_EQ(runGame("--size 1280x720" + run + " --screenshot " + switched), 0);
        const std::string log = readTextFile(folders.Save("log.txt"));
        EXPECT_NE(log.find("H3DOpenGL: started again on a 960 x 640 screen"), std::string::npos) << log;
        EXPECT_NE(log.find("Screen art: made again for a 960 x 640 screen"), std::string::npos);
        EXPECT_EQ(log.find("which is not a live texture"), std::string::npos);
        const Picture drawn = loadPicture(switched), baseline = loadPicture(fresh);
        ASSERT_EQ(drawn.width, 960);
        ASSERT_EQ(drawn.height, 640);
        EXPECT_EQ(countChanged(drawn, baseline, 0, 0, 959, 639).inside, 0);
    }
}

// The wheel over a tool window scrolls its list, and the match behind the window holds still.
TEST_F(DebugToolsRun, TheWheelScrollsTheToolWindowUnderThePointer)
{
    const auto helpWindow = [](int notches) {
        Script script;
        script.Command(20, "dbtools console_help").Line("30 POINTERMOVE 0 0 800 300 0 0");
        for (int frame = 34; notches > 0; frame += 2, notches -= 3)
            script.Line(std::to_string(frame) + " WHEEL 0 0 800 300 0 -3");
        return script;
    };
    const Picture still = run(helpWindow(0), 60, true, "still");
    const Picture scrolled = run(helpWindow(15), 60, true, "scrolled");
    const Changed changed = countChanged(scrolled, still, 500, 25, 1279, 719);
    EXPECT_GT(changed.inside, 20000) << "the commands' rows moved up";
    EXPECT_EQ(changed.outside, 0);
}

// With SCROLL LOCK held the wheel moves the object under the pointer sideways, with the right
// button up and down; with the left button it turns it and with the middle one it scales it.
// Without SCROLL LOCK, or with the console open, the wheel leaves it alone.
TEST_F(DebugToolsRun, TheWorkbenchWheelMovesTurnsAndScalesTheObjectUnderThePointer)
{
    writeTextFile(folders.Save("zoombench_console.cfg"),
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cspath>CP_PATH_SAVE</cspath>\n<cwdir>bench</cwdir>\n");
    // A red square of 200 design units (133 pixels) centred at (700, 500), (467, 333) on the screen.
    writeTextFile(folders.Save("bench/index.xml"), R"(<ZOOM version="1"><SCENE id="s">
        <RECTANGLE id="block" x="600" y="400" width="200" height="200" color="#FF0000FF"/></SCENE></ZOOM>)");
    const auto shoot = [&](const std::string& name, bool scrollLock, bool closeConsole, const char* button, int turn) {
        Script script;
        if (closeConsole)
            script.ConsoleKey(30);
        if (scrollLock)
            script.Line("34 KEYDOWN SCROLLLOCK 0 0 0 0 0");
        script.Line("36 POINTERMOVE 0 0 467 333 0 0");
        // The left button is the touch the mouse makes; the others are buttons of their own.
        if (button)
            script.Line(std::string(button) == "1" ? "38 TOUCHDOWN 256 1 467 333 0 0"
                                                   : std::string("38 BUTTONDOWN 0 ") + button + " 467 333 0 0");
        script.Line("40 WHEEL 0 0 467 333 0 " + std::to_string(turn));
        const std::string events = folders.Temp(name + ".events");
        const std::string shot = folders.Temp(name + ".png");
        writeTextFile(events, script.Text());
        EXPECT_EQ(runGame("--headless --size 1280x720 --frames 50 --scene ZOOMBENCH --debug --events " + events +
                          " --screenshot " + shot),
                  0)
            << name;
        return loadPicture(shot);
    };
    const auto red = [](const Picture& p, int x, int y) {
        const uint8_t* px = p.At(x, y);
        return px[0] > 200 && px[1] < 60 && px[2] < 60;
    };
    const Picture still = shoot("still", false, true, nullptr, 0);
    ASSERT_FALSE(still.pixels.empty());
    ASSERT_TRUE(red(still, 410, 280)) << "the square's top left corner";
    ASSERT_FALSE(red(still, 560, 333)) << "right of the square";
    ASSERT_FALSE(red(still, 385, 333)) << "left of the square";

    const struct {
        const char* name;
        const char* button;
        int turn;
        int x, y;   // red only after the change
        int ox, oy; // red only before it
    } changes[] = {
        {"sideways", nullptr, 10, 560, 333, 405, 333}, // 100 design units to the right
        {"up", "2", 10, 467, 220, 467, 380},          // 100 up
        {"scaled-down", "4", 5, 450, 333, 405, 275},  // half the size about its centre (the menu opens beside it)
        {"turned", "1", 4, 385, 333, 405, 275},       // 45 degrees about its centre
    };
    for (const auto& c : changes) {
        const Picture shot = shoot(c.name, true, true, c.button, c.turn);
        ASSERT_FALSE(shot.pixels.empty()) << c.name;
        EXPECT_TRUE(red(shot, c.x, c.y)) << c.name;
        EXPECT_FALSE(red(shot, c.ox, c.oy)) << c.name;
    }
    EXPECT_EQ(countChanged(shoot("without-scroll-lock", false, true, nullptr, 10), still, 0, 0, 1279, 719).inside, 0);
    EXPECT_EQ(countChanged(shoot("console-open", true, false, nullptr, 10),
                           shoot("console-open-still", true, false, nullptr, 0), 0, 0, 1279, 719)
                  .inside,
              0);
}

// Switching the graphics driver from the console starts the drawing back end again, which
// takes every texture with it, the sprite sheets' pages included: each screen makes its
// pictures again, the pages read from the sprite caches among them, and draws what a run
// without the switch draws.
TEST_F(DebugToolsRun, AGraphicsResetMidRunDrawsWhatARunWithoutOneDraws)
{
    Script reset;
    reset.Command(40, "SETDRIVER opengl");
    const std::string events = folders.Temp("reset.events");
    writeTextFile(events, reset.Text());
    const struct {
        const char* screen;
        std::string options;
        int frames;
    } runs[] = {
        {"intro", "", 100},
        {"title", " --scene TITLE", 150},
        {"shop", " --scene SHOP", 80},
        {"match", localMatchOptions(folders.Temp("match.json")), 80},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.screen);
        const std::string run = "--headless --size 320x200 --seed 3 --debug --frames " + std::to_string(r.frames) + r.options;
        const std::string plain = folders.Temp("plain.png"), afterReset = folders.Temp("reset.png");
        ASSERT_EQ(runGame(run + " --screenshot " + plain), 0);
        ASSERT_EQ(runGame(run + " --events " + events + " --screenshot " + afterReset), 0);
        const std::string log = readTextFile(folders.Save("log.txt"));
        EXPECT_NE(log.find("H3DOpenGL: started again on a 320 x 200 screen"), std::string::npos) << log;
        EXPECT_EQ(log.find("which is not a live texture"), std::string::npos) << log;
        EXPECT_EQ(log.find("cannot be made again"), std::string::npos) << log;
        const Picture drawn = loadPicture(afterReset);
        EXPECT_GT(countPixels(drawn, 0, 0, 319, 199, [](const uint8_t* p, int, int) { return p[0] + p[1] + p[2] > 60; }),
                  2000)
            << "a picture, not a black screen";
        EXPECT_EQ(drawn.pixels, loadPicture(plain).pixels);
    }
}

} // namespace
