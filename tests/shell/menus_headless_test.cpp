// The menus as a player meets them, in the real program run headless on an 800 x 480 screen (so
// the menu sheet's design units are pixels): the intro into the title, a match set up from the
// play menu, the options kept across runs, the sheet viewer's pages.
#include "gameRuns.h"

#include "support/BrowserStub.h"
#include "support/TempFolders.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string key(int frame, const std::string& name)
{
    return std::to_string(frame) + " KEYDOWN " + name + " 0 0 0 0 0\n" + std::to_string(frame + 1) + " KEYUP " +
           name + " 0 0 0 0 0\n";
}

// Typing: the field first emptied, then the letters, three frames apart from the frame on.
std::string typeName(int frame, const std::string& name)
{
    std::string events;
    for (int i = 0; i < 16; ++i, frame += 3)
        events += key(frame, "BACKSPACE");
    for (char c : name) {
        events += key(frame, std::string("'") + c + "'");
        frame += 3;
    }
    return events;
}

// The scene switches of a log, in order.
std::vector<std::string> switches(const std::string& log)
{
    std::vector<std::string> scenes;
    const std::string mark = "Switching to scene ";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        scenes.push_back(log.substr(at + mark.size(), log.find('\n', at) - at - mark.size()));
    return scenes;
}

bool isGold(const uint8_t* p)
{
    return p[0] > 200 && p[1] > 120 && p[1] < 235 && p[2] < 90;
}

// The title's places on an 800 x 480 screen.
constexpr int kPlayX = 400, kPlayY = 289;
// The play menu's: the first mode button, the name field, CONTINUE, the colour and difficulty
// lists' rows right of the middle.
constexpr int kOnePlayerY = 60, kTwoPlayersY = 150;
constexpr int kNameX = 700, kNameY = 150;
constexpr int kContinueY = 410;
constexpr int kNextRowX = 525, kColourRowY = 320, kDifficultyRowY = 255;

// The shapes of screen a player may have: 5:3 (the design's own), 4:3, 16:10 and 16:9.
struct ScreenShape {
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
const ScreenShape kScreenShapes[] = {{800, 600}, {1024, 768}, {1280, 800}, {1280, 720}, {1920, 1080}};

// Where a rectangle of the 800 x 480 design screen falls on a screen of that shape: the design
// screen is as large as fits and centred.
struct ScreenRect {
    int x1, y1, x2, y2;
};
ScreenRect designRectOn(const ScreenShape& shape, double x1, double y1, double x2, double y2)
{
    const double scale = std::min(shape.width / 800.0, shape.height / 480.0);
    const double left = (shape.width - 800 * scale) / 2, top = (shape.height - 480 * scale) / 2;
    return {int(left + x1 * scale), int(top + y1 * scale), int(left + x2 * scale), int(top + y2 * scale)};
}

// The mean column of the pixels of a rectangle for which the test holds; -1 when there are none.
template <typename Test>
double meanColumn(const Picture& picture, const ScreenRect& r, Test test)
{
    double sum = 0;
    int count = 0;
    countPixels(picture, r.x1, r.y1, r.x2, r.y2, [&](const uint8_t* p, int x, int) {
        if (test(p)) {
            sum += x;
            ++count;
        }
        return false;
    });
    return count ? sum / count : -1;
}

bool isBlack(const uint8_t* p)
{
    return p[0] < 6 && p[1] < 6 && p[2] < 6;
}

// The black pixels of the screen's outer frame, two pixels wide.
int blackFramePixels(const Picture& picture)
{
    const int w = picture.width, h = picture.height;
    auto black = [](const uint8_t* p, int, int) { return isBlack(p); };
    return countPixels(picture, 0, 0, w - 1, 1, black) + countPixels(picture, 0, h - 2, w - 1, h - 1, black) +
           countPixels(picture, 0, 0, 1, h - 1, black) + countPixels(picture, w - 2, 0, w - 1, h - 1, black);
}

std::string sceneShot(TempFolders& folders, const std::string& scene, const ScreenShape& shape)
{
    const std::string shot = folders.Temp(scene + shape.Name() + ".png");
    if (runGame("--headless --scene " + scene + " --frames 300 --size " + shape.Name() + " --screenshot " + shot) != 0)
        return "";
    return shot;
}

} // namespace

TEST(Menus, ARunWithNoOptionsPlaysTheIntroAndReachesTheTitle)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string shot = folders.Temp("title.png");
    ASSERT_EQ(runGame("--headless --size 800x480 --frames 520 --screenshot " + shot), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_EQ(switches(log), (std::vector<std::string>{"INTRO2", "TITLE"})) << log;
    const std::string interfaceLog = readTextFile(folders.Save("zoomlog.txt"));
    for (const char* layout : {"zoom\\intro2.xml", "zoom\\title.xml"})
        EXPECT_NE(interfaceLog.find(layout), std::string::npos) << layout;
    EXPECT_EQ(interfaceLog.find("LUA"), std::string::npos) << interfaceLog;
    const Picture title = loadPicture(shot);
    ASSERT_EQ(title.width, 800);
    EXPECT_GT(countPixels(title, 0, 40, 799, 200, [](const uint8_t* p, int, int) { return isGold(p); }), 3000)
        << "the logo has come down";
    EXPECT_GT(countPixels(title, kPlayX - 100, kPlayY - 20, kPlayX + 100, kPlayY + 20,
                          [](const uint8_t* p, int, int) { return isGold(p); }),
              3000)
        << "the play button";
}

TEST(Menus, TheTitleLaysItselfOutOnEveryScreenShape)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    for (const ScreenShape& shape : kScreenShapes) {
        const std::string dimensions = shape.Name();
        const std::string shot = sceneShot(folders, "TITLE", shape);
        ASSERT_FALSE(shot.empty()) << dimensions;
        const Picture picture = loadPicture(shot);
        ASSERT_EQ(picture.width, shape.width);
        const int gold = countPixels(picture, 0, 0, shape.width - 1, shape.height - 1,
                                     [](const uint8_t* p, int, int) { return isGold(p); });
        // The logo and the play button, a good share of the screen either way.
        EXPECT_GT(gold, shape.width * shape.height / 40) << dimensions;
        // The play button stands where the design screen puts it, under the logo in the middle.
        const ScreenRect play = designRectOn(shape, 290, 262, 510, 316);
        const int area = (play.x2 - play.x1 + 1) * (play.y2 - play.y1 + 1);
        EXPECT_GT(countPixels(picture, play.x1, play.y1, play.x2, play.y2,
                              [](const uint8_t* p, int, int) { return isGold(p); }),
                  area / 2)
            << dimensions;
        const ScreenRect playRows = {0, play.y1, shape.width - 1, play.y2};
        EXPECT_NEAR(meanColumn(picture, playRows, isGold), shape.width / 2.0, shape.width / 100.0) << dimensions;
        // The band's copyright line, near the bottom, in white.
        EXPECT_GT(countPixels(picture, 0, shape.height * 3 / 4, shape.width - 1, shape.height - 1,
                              [](const uint8_t* p, int, int) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }),
                  200)
            << dimensions;
    }
}

TEST(Menus, NewsAndMoreGamesFillTheScreenAndCentreOnItsEveryShape)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    for (const char* scene : {"BULLETIN", "MOREGAMES"}) {
        for (const ScreenShape& shape : kScreenShapes) {
            const std::string what = std::string(scene) + " " + shape.Name();
            const std::string shot = sceneShot(folders, scene, shape);
            ASSERT_FALSE(shot.empty()) << what;
            const Picture picture = loadPicture(shot);
            ASSERT_EQ(picture.width, shape.width);
            EXPECT_EQ(blackFramePixels(picture), 0) << what;
            // The heading in gold across the middle, and the back button's light rim round it.
            const ScreenRect heading = designRectOn(shape, 0, 8, 799, 42);
            EXPECT_NEAR(meanColumn(picture, heading, isGold), shape.width / 2.0, shape.width / 100.0) << what;
            const ScreenRect backRows = designRectOn(shape, 0, 430, 799, 470);
            EXPECT_NEAR(meanColumn(picture, {0, backRows.y1, shape.width - 1, backRows.y2},
                                   [](const uint8_t* p) { return p[0] > 120 && p[2] > 170; }),
                        shape.width / 2.0, shape.width / 100.0)
                << what;
        }
    }
}

TEST(Menus, AMatchAgainstTheComputerIsSetUpFromThePlayMenuAndQuitBackToTheTitle)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    // Skip the intro, PLAY, ONE PLAYER; a name; CONTINUE; the next difficulty; CONTINUE; in the
    // shop QUICK PICK; in the match the begin button, then escape twice: pause, and quit.
    std::string events = tapEvents(10, 400, 240) + tapEvents(60, kPlayX, kPlayY) + tapEvents(90, 400, kOnePlayerY) +
                         tapEvents(120, kNameX, kNameY) + typeName(130, "ann") + tapEvents(200, 400, kContinueY) +
                         tapEvents(240, kNextRowX, kDifficultyRowY) + tapEvents(300, 400, kContinueY) + tapEvents(350, 400, 440) +
                         tapEvents(950, 400, 428) + key(1000, "ESCAPE") + key(1030, "ESCAPE");
    const std::string script = folders.Temp("computer.events");
    writeTextFile(script, events);
    ASSERT_EQ(runGame("--headless --size 800x480 --seed 3 --frames 1100 --events " + script), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_EQ(switches(log), (std::vector<std::string>{"INTRO2", "TITLE", "MENU_OLD", "SHOP", "GAME", "TITLE"}))
        << log;
    // The difficulty one up from the default (4, "CPU 5"); the computer in a colour of its own.
    EXPECT_NE(log.find("Menu: starting a match in mode 0: ann (colour 2) against CPU 6 (colour "), std::string::npos)
        << log;
    EXPECT_EQ(log.find("against CPU 6 (colour 2)"), std::string::npos);
    EXPECT_NE(log.find("Game: player 0 has 10 weapons: "), std::string::npos) << "the shop's picks reached the game";
    const std::string settings = readTextFile(folders.Save("kv.cfg"));
    EXPECT_NE(settings.find("player1Name=\"ann\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("cpuDifficulty=\"5\""), std::string::npos) << settings;
}

// The difficulty numbers stand out from the dark list, also those whose shades are the greys
// halfway from blue to red (the default row, 5, is one).
TEST(Menus, TheDifficultyNumbersStandOutFromTheDarkList)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string script = folders.Temp("difficulty.events"), shot = folders.Temp("difficulty.png");
    writeTextFile(script, tapEvents(10, 400, 240) + tapEvents(60, kPlayX, kPlayY) + tapEvents(90, 400, kOnePlayerY) +
                              tapEvents(200, 400, kContinueY));
    ASSERT_EQ(runGame("--headless --size 800x480 --seed 3 --frames 280 --events " + script + " --screenshot " + shot),
              0);
    const Picture picture = loadPicture(shot);
    ASSERT_EQ(picture.width, 800);
    EXPECT_GT(countPixels(picture, 360, 230, 440, 280, [](const uint8_t* p, int, int) { return p[0] + p[1] + p[2] >= 384; }),
              10)
        << "the number in the highlight";
}

TEST(Menus, AHotSeatMatchTakesBothPlayersNamesAndColours)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    // TWO PLAYERS; the first player's name and the next colour (orange); CONTINUE; the second
    // player's name and the colour two rows on (from yellow: the second player's saved orange is
    // taken, so the list starts one on); CONTINUE.
    std::string events = tapEvents(10, 400, 240) + tapEvents(60, kPlayX, kPlayY) + tapEvents(90, 400, kTwoPlayersY) +
                         tapEvents(120, kNameX, kNameY) + typeName(130, "bo") + tapEvents(200, kNextRowX, kColourRowY) +
                         tapEvents(240, 400, kContinueY) + tapEvents(270, kNameX, kNameY) + typeName(280, "cy") +
                         tapEvents(350, kNextRowX, kColourRowY) + tapEvents(390, kNextRowX, kColourRowY) +
                         tapEvents(430, 400, kContinueY);
    const std::string script = folders.Temp("hotseat.events");
    writeTextFile(script, events);
    ASSERT_EQ(runGame("--headless --size 800x480 --seed 3 --frames 470 --events " + script), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_EQ(switches(log), (std::vector<std::string>{"INTRO2", "TITLE", "MENU_OLD", "SHOP"})) << log;
    EXPECT_NE(log.find("Menu: starting a match in mode 1: bo (colour 3) against cy (colour 6)"), std::string::npos)
        << log;
    const std::string settings = readTextFile(folders.Save("kv.cfg"));
    EXPECT_NE(settings.find("player2Name=\"cy\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("player2Color=\"6\""), std::string::npos) << settings;
    EXPECT_NE(readTextFile(folders.Save("engine.cfg")).find("twoPlayerMode"), std::string::npos)
        << "a first run stores the two-player mode";
}

// A name typed quickly and ended by a click on a tank: every letter typed before the click is in
// the name and the tank is picked, whether the click comes among the letters' own frame's events,
// a frame after them (one step a frame: the field once took a letter a step, and the click
// dropped those still waiting), or in a frame of 0.6 s, where the click, over within the frame's
// events, once counted as held for the whole frame and was no tap for the colour list.
TEST(Menus, ANameTypedQuicklyKeepsEveryLetterAndTheClickThatEndsItPicksTheTank)
{
    const struct {
        const char* when;
        int frameMs, clickFrame;
    } cases[] = {
        {"in the letters' frame", 16, 30},
        {"a frame later", 4, 31},
        {"in a frame of 0.6 s", 600, 30},
    };
    for (const auto& c : cases) {
        TempFolders folders;
        unsetenv("KELVADOR_DATA");
        std::string events;
        for (const auto& [frame, x, y] : {std::tuple{10, 400, kOnePlayerY}, {20, kNameX, kNameY}})
            events += std::to_string(frame) + " TOUCHDOWN 256 1 " + std::to_string(x) + " " + std::to_string(y) +
                      " 0 0\n" + std::to_string(frame) + " TOUCHUP 256 1 " + std::to_string(x) + " " +
                      std::to_string(y) + " 0 0\n";
        for (const char* letter : {"'A'", "'N'", "'N'"})
            events += std::string("30 KEYDOWN ") + letter + " 0 0 0 0 0\n30 KEYUP " + letter + " 0 0 0 0 0\n";
        const std::string tank = " 256 1 " + std::to_string(kNextRowX) + " " + std::to_string(kColourRowY) + " 0 0\n";
        events += std::to_string(c.clickFrame) + " TOUCHDOWN" + tank + std::to_string(c.clickFrame) + " TOUCHUP" + tank;
        const std::string script = folders.Temp("name.events");
        writeTextFile(script, events);
        // The list moves to the tank over a third of a second.
        const int frames = c.clickFrame + 500 / c.frameMs + 5;
        ASSERT_EQ(runGame("--headless --size 800x480 --scene MENU_OLD --seed 3 --frames " + std::to_string(frames) +
                          " --frame-ms " + std::to_string(c.frameMs) + " --draw-from " + std::to_string(frames) +
                          " --events " + script),
                  0)
            << c.when;
        const std::string log = readTextFile(folders.Save("log.txt"));
        EXPECT_NE(log.find("Menu: the name of player 1 is PLAYER 1ann\n"), std::string::npos) << c.when << "\n" << log;
        EXPECT_NE(log.find("Menu: the colour list shows colour 3 for player 1"), std::string::npos) << c.when;
    }
}

// Two players never share a colour: when the first player picks the second's colour, the
// second player's list starts one on, and a CONTINUE at once keeps them apart.
TEST(Menus, TheSecondPlayerNeverTakesTheFirstPlayersColour)
{
    struct Case {
        int firstRowTaps; // taps on the next colour for the first player, from red
        const char* expected;
    };
    // The second player's colour starts at orange on a first run.
    for (const Case& c : {Case{1, "PLAYER 1 (colour 3) against PLAYER 2 (colour 4)"},
                          Case{2, "PLAYER 1 (colour 4) against PLAYER 2 (colour 3)"},
                          Case{0, "PLAYER 1 (colour 2) against PLAYER 2 (colour 3)"}}) {
        TempFolders folders;
        unsetenv("KELVADOR_DATA");
        std::string events = tapEvents(10, 400, 240) + tapEvents(60, kPlayX, kPlayY) + tapEvents(90, 400, kTwoPlayersY);
        for (int i = 0; i < c.firstRowTaps; ++i)
            events += tapEvents(160 + 35 * i, kNextRowX, kColourRowY);
        events += tapEvents(240, 400, kContinueY) + tapEvents(300, 400, kContinueY);
        const std::string script = folders.Temp("colours.events");
        writeTextFile(script, events);
        ASSERT_EQ(runGame("--headless --size 800x480 --seed 3 --frames 340 --events " + script), 0);
        const std::string log = readTextFile(folders.Save("log.txt"));
        EXPECT_NE(log.find(c.expected), std::string::npos) << c.expected << "\n" << log;
    }
}

TEST(Menus, EveryButtonOfTheTitleLeadsToItsScreenAndBack)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    // OPTIONS and its back arrow; ABOUT and its back arrow; PLAY and its back arrow; PLAY ONLINE,
    // with no backend configured for this run: its notice, and the title stays.
    std::string events = tapEvents(10, 400, 240) + tapEvents(60, 400, 353) + tapEvents(100, 48, 418) + tapEvents(140, 575, 353) +
                         tapEvents(200, 48, 418) + tapEvents(240, kPlayX, kPlayY) + tapEvents(280, 48, 418) + tapEvents(320, 225, 353);
    const std::string script = folders.Temp("buttons.events");
    writeTextFile(script, events);
    ASSERT_EQ(runGame("--headless --size 800x480 --frames 360 --events " + script), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_EQ(switches(log), (std::vector<std::string>{"INTRO2", "TITLE", "OPTIONS_OLD", "TITLE", "ABOUT", "TITLE",
                                                       "MENU_OLD", "TITLE"}))
        << log;
    EXPECT_NE(log.find("Menus: no backend is configured for online play"), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to reach game service"), std::string::npos) << "the notice, written to the log";
}

// The about screen's privacy and terms links open the maker's pages in the desktop's browser
// (here a stand-in for xdg-open that writes down what it was given).
TEST(Menus, TheAboutScreensLinksOpenInTheBrowser)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    BrowserStub browser(folders);
    const std::string script = folders.Temp("links.events");
    writeTextFile(script, tapEvents(40, 600, 386) + tapEvents(90, 600, 439));
    ASSERT_EQ(runGame("--headless --size 800x480 --scene ABOUT --frames 140 --events " + script), 0);
    EXPECT_EQ(browser.Take(), "https://kelvador.example/mobile_privacy.html\nhttps://kelvador.example/mobile_tos.html\n");
    EXPECT_EQ(readTextFile(folders.Save("log.txt")).find("Restrictions Detected"), std::string::npos);
}

TEST(Menus, OptionsChangeWhatTheySayAndSurviveARestart)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    // The tabbed screen: sound effects off; the volume page, the music bar pressed at 60.
    const std::string tabbed = folders.Temp("tabbed.events");
    writeTextFile(tabbed, tapEvents(20, 610, 410) + tapEvents(50, 165, 165) + tapEvents(80, 440, 150));
    ASSERT_EQ(runGame("--headless --size 800x480 --scene OPTIONS_OLD --frames 120 --events " + tabbed), 0);
    std::string engine = readTextFile(folders.Save("engine.cfg"));
    EXPECT_NE(engine.find("\"wave\": \"0\""), std::string::npos) << engine;
    EXPECT_NE(engine.find("\"musicVolume\": \"60\""), std::string::npos) << engine;
    EXPECT_NE(readTextFile(folders.Save("kv.cfg")).find("musicVolume=\"60\""), std::string::npos);

    // The scripted screen, in a new run: it shows the kept values; music off, the sound-effect
    // volume one step down.
    const std::string scripted = folders.Temp("scripted.events");
    writeTextFile(scripted, tapEvents(20, 250, 98) + tapEvents(50, 297, 60));
    ASSERT_EQ(runGame("--headless --size 800x480 --scene OPTIONS --frames 90 --events " + scripted), 0);
    engine = readTextFile(folders.Save("engine.cfg"));
    EXPECT_NE(engine.find("\"music\": \"0\""), std::string::npos) << engine;
    EXPECT_NE(engine.find("\"waveVolume\": \"90\""), std::string::npos) << engine;
    EXPECT_NE(engine.find("\"musicVolume\": \"60\""), std::string::npos) << "kept across the runs";
    EXPECT_EQ(readTextFile(folders.Save("zoomlog.txt")).find("LUA"), std::string::npos);
}

// A main settings file without settings reads every one as 0, false or empty, and is written
// back so; the local settings fall back to their defaults.
TEST(Menus, BrokenSettingsFilesAreReadWithALogLine)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    writeTextFile(folders.Save("kv.cfg"), "\x01\x02 not settings at all <<<");
    writeTextFile(folders.Save("local.cfg"), "garbage");
    ASSERT_EQ(runGame("--headless --size 800x480 --scene MENU_OLD --frames 30"), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("kv.cfg has no player1Name, reading it as empty"), std::string::npos) << log;
    EXPECT_NE(log.find("local.cfg holds no settings"), std::string::npos) << log;
    const std::string written = readTextFile(folders.Save("kv.cfg"));
    EXPECT_NE(written.find("player1Name=\"\""), std::string::npos) << written;
    EXPECT_NE(written.find("cpuDifficulty=\"0\""), std::string::npos) << written;
}

// The sheet viewer on a screen wider than the menu sheet's 1024-texel pages: each page is drawn
// texel for texel at the top left, "." shows the next one, a held arrow scrolls the page's rows
// past the screen's bottom by whole texels, the screen right of the page stays black, and
// backslash leads to the title.
TEST(Menus, TheSheetViewerShowsItsPagesTexelForTexel)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    constexpr int kWidth = 1280, kHeight = 720, kPage = 1024;
    auto shoot = [&folders](const std::string& name, const std::string& events) {
        const std::string script = folders.Temp(name + ".events"), shot = folders.Temp(name + ".png");
        writeTextFile(script, events);
        EXPECT_EQ(runGame("--headless --size 1280x720 --debug --scene SHEET --frames 40 --events " + script +
                          " --screenshot " + shot),
                  0)
            << name;
        return loadPicture(shot);
    };
    const Picture first = shoot("first", "");
    const Picture second = shoot("second", key(10, "'.'"));
    const Picture scrolled = shoot("scrolled", key(10, "'.'") + "14 KEYDOWN DOWN 0 0 0 0 0\n24 KEYUP DOWN 0 0 0 0 0\n");
    ASSERT_EQ(first.width, kWidth);
    ASSERT_EQ(second.width, kWidth);
    ASSERT_EQ(scrolled.width, kWidth);
    auto lit = [](const uint8_t* p, int, int) { return p[0] + p[1] + p[2] > 60; };
    for (const Picture* page : {&first, &second}) {
        EXPECT_GT(countPixels(*page, 0, 0, kPage - 1, kHeight - 1, lit), kPage * kHeight / 4) << "a page, not black";
        EXPECT_EQ(countPixels(*page, kPage, 0, kWidth - 1, kHeight - 1, lit), 0) << "nothing beside the page";
    }
    EXPECT_NE(first.pixels, second.pixels) << "\".\" shows another page";

    // The scrolled page is the second one moved up by a whole number of arrow steps.
    int shift = 0;
    for (int step = 3; step <= 60 && shift == 0; step += 3) {
        bool same = true;
        for (int y = 0; y + step < kHeight && same; ++y)
            for (int x = 0; x < kPage && same; x += 3)
                same = std::equal(scrolled.At(x, y), scrolled.At(x, y) + 3, second.At(x, y + step));
        if (same)
            shift = step;
    }
    EXPECT_GT(shift, 0) << "the held arrow scrolls the page, texel for texel";

    const std::string script = folders.Temp("back.events");
    writeTextFile(script, key(10, "92"));
    ASSERT_EQ(runGame("--headless --size 1280x720 --debug --scene SHEET --frames 60 --events " + script), 0);
    EXPECT_EQ(switches(readTextFile(folders.Save("log.txt"))), (std::vector<std::string>{"SHEET", "TITLE"}));
}

// QUICK PICK reacts only until the first pick; from then on it is drawn faded, so that it does
// not look as if it could still be pressed.
TEST(Menus, QuickPickIsDrawnFadedOnceItNoLongerReacts)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string script = folders.Temp("pick.events");
    writeTextFile(script, tapEvents(30, 400, 243)); // the list's current row: one pick
    auto brightYellow = [](const uint8_t* p, int, int) { return p[0] > 220 && p[1] > 170 && p[2] < 120; };
    int yellow[2] = {};
    const int frames[2] = {20, 120};
    for (int i = 0; i < 2; ++i) {
        const std::string shot = folders.Temp("shop" + std::to_string(i) + ".png");
        ASSERT_EQ(runGame("--headless --size 800x480 --scene SHOP --seed 3 --events " + script + " --frames " +
                          std::to_string(frames[i]) + " --screenshot " + shot),
                  0);
        const Picture picture = loadPicture(shot);
        ASSERT_EQ(picture.width, 800);
        yellow[i] = countPixels(picture, 290, 410, 510, 470, brightYellow);
    }
    EXPECT_GT(yellow[0], 3000) << "offered before the first pick";
    EXPECT_LT(yellow[1], yellow[0] / 10) << "faded after it";
}
