// The real executable, run as CI runs it: headless, and in a window of SDL's offscreen driver.
#include "debugToolRuns.h"
#include "gameRuns.h"
#include "hostileBulletins.h"

#include "platform/files/cp_png.h"
#include "support/GrowingFile.h"
#include "support/ProcessorLimit.h"
#include "support/RunProgram.h"
#include "support/TempFolders.h"
#include "support/matchHashes.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The screenshot's pixels brighter than mid-grey, counted inside and outside a rectangle.
struct BrightCount {
    int inside = 0;
    int outside = 0;
};

BrightCount countBright(const std::string& shot, int x1, int y1, int x2, int y2)
{
    int w = 0, h = 0, pitch = 0;
    PixelFormat format;
    std::vector<uint8_t> pixels;
    BrightCount count;
    if (!cp_loadPNG(shot.c_str(), w, h, pitch, format, pixels) || format.bitsPerPixel != 32)
        return count;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &pixels[size_t(y * pitch + x * 4)];
            if (p[0] + p[1] + p[2] < 3 * 128)
                continue;
            (x >= x1 && x <= x2 && y >= y1 && y <= y2 ? count.inside : count.outside)++;
        }
    return count;
}

// The pixels that differ between two screenshots of one size, inside and outside a rectangle:
// what an overlay added to the screen of the same run without it.
BrightCount countChanged(const std::string& shot, const std::string& baseline, int x1, int y1, int x2, int y2)
{
    int w = 0, h = 0, pitch = 0, bw = 0, bh = 0, bpitch = 0;
    PixelFormat format, bformat;
    std::vector<uint8_t> pixels, base;
    BrightCount count;
    if (!cp_loadPNG(shot.c_str(), w, h, pitch, format, pixels) ||
        !cp_loadPNG(baseline.c_str(), bw, bh, bpitch, bformat, base) || w != bw || h != bh || pitch != bpitch ||
        format.bitsPerPixel != 32)
        return count;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = size_t(y * pitch + x * 4);
            if (pixels[at] == base[at] && pixels[at + 1] == base[at + 1] && pixels[at + 2] == base[at + 2])
                continue;
            (x >= x1 && x <= x2 && y >= y1 && y <= y2 ? count.inside : count.outside)++;
        }
    return count;
}

} // namespace

// A program is stopped when it computes past its processor time, and one that only waits
// once the wall clock has given it that many times as long.
TEST(RunProgram, GivesTheExitStatusAndKillsWhatRunsTooLong)
{
    EXPECT_EQ(runProgram("/bin/sh", {"-c", "exit 7"}, 10), 7);
    EXPECT_EQ(runProgram("/bin/sh", {"-c", "kill -TERM $$"}, 10), -1);
    EXPECT_EQ(runProgram("/bin/sh", {"-c", "while :; do :; done"}, 1), -1);
    EXPECT_EQ(runProgram("/bin/sleep", {std::to_string(3 * kHangGuardFactor)}, 1), -1);
    EXPECT_EQ(runProgram("/nonexistent/program", {}, 1), -1);
}

TEST(Headless, RunsFramesAndExitsCleanly)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA"); // the resource folder beside the executable
    EXPECT_EQ(runGame("--headless --frames 300"), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("64 bit arch detected"), std::string::npos);
    EXPECT_EQ(log.find("Unable to enter the resource folder"), std::string::npos);
    // The run is paced by game time and stamps its log by that clock: 2024-01-01 00:00 UTC
    // plus at most its 300 frames of 16 ms.
    std::istringstream lines(log);
    int stamped = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 26 || line[4] != '-' || line[7] != '-' || line[13] != ':' || line[25] != ':')
            continue;
        ++stamped;
        EXPECT_EQ(line.substr(0, 18) + line.substr(19, 6), "2024-01-01 00:00:0 +0000") << line;
    }
    EXPECT_GT(stamped, 5);
    // The default engine starts on the null audio device; the common sounds load.
    EXPECT_NE(log.find("Using mixer sfx engine"), std::string::npos);
    EXPECT_EQ(log.find("no audio device"), std::string::npos) << log;
    EXPECT_EQ(log.find("sound effect"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed to open file"), std::string::npos) << log;
    // Every bank and folder start-up opens is there, and each sheet was built from its banks
    // (the window is 1280 pixels wide: the small icons).
    EXPECT_EQ(log.find("Unable to load BankFile"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to open directory"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to encode a sprite bank"), std::string::npos) << log;
    for (const char* cache : {"sprite", "hdsprite", "iconssprite"})
        EXPECT_TRUE(fileExists(folders.Temp(std::string("cache/") + cache + "_1024_1280x720.spritecache"))) << cache;
    // The scripted interface loads its default document at start-up, scripts and all.
    const std::string interfaceLog = readTextFile(folders.Save("zoomlog.txt"));
    EXPECT_NE(interfaceLog.find("Attempting to load config \"zoom\\default.xml\""), std::string::npos)
        << interfaceLog;
    EXPECT_NE(interfaceLog.find("Load completed!"), std::string::npos) << interfaceLog;
    EXPECT_EQ(interfaceLog.find("LUA"), std::string::npos) << interfaceLog;
}

namespace {

// The lines of a log that report a file or folder the program looked for and did not find or
// could not read, or an error. The settings files a first run has not written yet are none of
// these: that they are not there yet is said in plain words.
std::vector<std::string> missingFileLines(const std::string& log)
{
    static const char* const failures[] = {"unable to load", "unable to open", "unable to read", "failed to open",
                                           "failed to read", "failed to load", "not found", "does not exist",
                                           "cannot find", "could not load", "missing", "error"};
    std::vector<std::string> lines;
    std::istringstream text(log);
    for (std::string line; std::getline(text, line);) {
        std::string lower = line;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        bool failed = false;
        for (const char* failure : failures)
            failed = failed || lower.find(failure) != std::string::npos;
        if (failed)
            lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(Headless, AFreshRunFindsEveryFileItOpensForALocalMatch)
{
    TempFolders folders; // nothing saved yet: a first run
    unsetenv("KELVADOR_DATA");
    ASSERT_EQ(runGame("--headless --frames 400 --seed 5" + localMatchOptions(folders.Temp("match.json"))), 0);
    for (const char* name : {"log.txt", "weapscriptlog.txt", "zoomlog.txt"}) {
        const std::string log = readTextFile(folders.Save(name));
        EXPECT_FALSE(log.empty()) << name;
        EXPECT_EQ(missingFileLines(log), std::vector<std::string>{}) << name;
    }
    // Every section of the weapon pack has its reader, and every action a trigger names exists.
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Switching to scene GAME"), std::string::npos);
    EXPECT_EQ(log.find("no reader for"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to find action"), std::string::npos) << log;
}

namespace {

// What a screenshot of a match shows of its terrain and tanks in the rows [top, bottom) of the
// game view, where the sky is the backdrop's dark blue and violet.
struct MatchPicture {
    int columnsWithGround = 0; // columns whose lower part is painted ground
    int groundColours = 0;     // distinct colours of the ground
    int tankPixels = 0;        // red and orange pixels: the two players' tinted hulls
    int tankLeft = 1 << 30, tankRight = -1;
};

bool isSky(const uint8_t* p)
{
    return p[2] >= p[0] && p[2] >= p[1];
}

MatchPicture readMatchPicture(const std::string& shot, int top, int bottom)
{
    int w = 0, h = 0, pitch = 0;
    PixelFormat format;
    std::vector<uint8_t> pixels;
    MatchPicture picture;
    if (!cp_loadPNG(shot.c_str(), w, h, pitch, format, pixels) || format.bitsPerPixel != 32 || h < bottom)
        return picture;
    std::set<uint32_t> colours;
    for (int x = 0; x < w; ++x) {
        int surface = -1, painted = 0;
        for (int y = top; y < bottom; ++y) {
            const uint8_t* p = &pixels[size_t(y * pitch + x * 4)];
            const int r = p[0], g = p[1], b = p[2];
            if (r >= 120 && r > g + 40 && r > b + 60) {
                ++picture.tankPixels;
                picture.tankLeft = std::min(picture.tankLeft, x);
                picture.tankRight = std::max(picture.tankRight, x);
            }
            if (isSky(p))
                continue;
            if (surface < 0)
                surface = y;
            ++painted;
            colours.insert(uint32_t(r << 16 | g << 8 | b));
        }
        // The ground runs from its surface to the bottom with few holes.
        if (surface >= 0 && painted >= (bottom - surface) * 9 / 10)
            ++picture.columnsWithGround;
    }
    picture.groundColours = int(colours.size());
    return picture;
}

// The game view of a 1280 x 720 screen: below the names and scores, above the panel.
constexpr int kViewTop = 100, kPanelTop = 557;

} // namespace

TEST(Headless, ALocalMatchShowsItsTanksOnThePaintedTerrain)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string shot = folders.Temp("match.png");
    ASSERT_EQ(runGame("--headless --frames 300 --size 1280x720 --seed 5 --screenshot " + shot +
                      localMatchOptions(folders.Temp("match.json"))), 0);
    const MatchPicture picture = readMatchPicture(shot, kViewTop, kPanelTop);
    EXPECT_GE(picture.columnsWithGround, 1250) << "ground under nearly every column";
    EXPECT_GE(picture.groundColours, 100) << "the strata are painted, not filled";
    EXPECT_GT(picture.tankPixels, 40);
    EXPECT_LT(picture.tankPixels, 8000) << "only the hulls are red";
    EXPECT_GT(picture.tankRight - picture.tankLeft, 300) << "two tanks, apart";
}

TEST(Headless, TheEngineSettingChoosesOpenALAndNoDeviceMeansSilence)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    writeTextFile(folders.Save("engine.cfg"), "{\"engine\": {\"sfx\": \"openal\"}}\n");
    EXPECT_EQ(runGame("--headless --frames 30"), 0);
    std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Using OpenAL sfx engine"), std::string::npos) << log;
    EXPECT_EQ(missingFileLines(log), std::vector<std::string>{}) << log;

    // Neither audio back end finds a device: the game still runs, and says so once each.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    EXPECT_EQ(runGame("--headless --frames 30"), 0);
    unsetenv("SDL_AUDIODRIVER");
    setenv("ALSOFT_DRIVERS", "null", 1);
    log = readTextFile(folders.Save("log.txt"));
    size_t lines = 0;
    for (size_t at = log.find("no audio device"); at != std::string::npos; at = log.find("no audio device", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << log;
    EXPECT_NE(log.find("music is silent"), std::string::npos);
    EXPECT_NE(log.find("sound effects are silent"), std::string::npos);
}

// The line the match logs at its end with both scores.
std::string finalScores(const std::string& log)
{
    const size_t at = log.find("the match is over");
    return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
}

TEST(Headless, ASeededMatchPlaysTheSameInEveryRun)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("match.json");
    const std::string shells = R"("weapons": "Heavy Shell,Pellet,Heavy Shell,Pellet,Heavy Shell,Pellet,Heavy Shell,Pellet,Heavy Shell,Pellet")";
    writeTextFile(match, R"({"mode": 1, "terrainType": 4, "speed": 200, "quitAtEnd": "true",
                             "player1": {"type": 1, )" + shells + R"(},
                             "player2": {"type": 1, "difficulty": 3, )" + shells + "}}");
    // A small screen: the runs are about the simulation, not the drawing.
    const std::string run = "--headless --frames 20000 --size 160x100 --scene GAME --match " + match + " --seed ";
    std::vector<std::string> runs[2];
    std::string scores[2];
    // Another seed giving another match is the unit tests' to show; here two runs of one seed.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(runGame(run + "99"), 0);
        const std::string log = readTextFile(folders.Save("log.txt"));
        runs[i] = matchHashes(log);
        scores[i] = finalScores(log);
        EXPECT_NE(scores[i], "") << log;
        EXPECT_EQ(log.find("fired invalid weapon"), std::string::npos) << "every shot had its shell";
    }
    EXPECT_EQ(runs[0].size(), 20u);
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(scores[0], scores[1]);
}

namespace {

// A pick the shop logged: "Shop: player P picks NAME (weapon N, row R)", after the time.
struct ShopPick {
    int player = -1;
    std::string name;
    int weapon = -1;
    int row = -1;
};

std::vector<ShopPick> shopPicks(const std::string& log)
{
    std::vector<ShopPick> picks;
    std::istringstream text(log);
    for (std::string line; std::getline(text, line);) {
        const std::string mark = "Shop: player ";
        const size_t at = line.find(mark), name = line.find(" picks "), open = line.rfind(" (weapon ");
        if (at == std::string::npos || name == std::string::npos || open == std::string::npos)
            continue;
        ShopPick pick;
        pick.player = std::atoi(line.c_str() + at + mark.size());
        pick.name = line.substr(name + 7, open - name - 7);
        std::sscanf(line.c_str() + open, " (weapon %d, row %d)", &pick.weapon, &pick.row);
        picks.push_back(pick);
    }
    return picks;
}

// The weapon numbers of the logged offer, in row order.
std::vector<int> shopOffer(const std::string& log)
{
    std::vector<int> offer;
    const size_t at = log.find("Shop: offer ");
    if (at == std::string::npos)
        return offer;
    std::istringstream numbers(log.substr(at + 12, log.find('\n', at) - at - 12));
    for (int n; numbers >> n;)
        offer.push_back(n);
    return offer;
}

// The match file of a person, ANN (player 0), against the computer, CPU.
std::string personAgainstComputer(const TempFolders& folders)
{
    const std::string match = folders.Temp("match.json");
    writeTextFile(match, R"({"mode": 0, "player1": {"name": "ANN", "color": 2, "type": 0},
                             "player2": {"name": "CPU", "color": 3, "type": 1, "difficulty": 2}})");
    return match;
}

int countPicks(const std::vector<ShopPick>& picks, int player)
{
    return int(std::count_if(picks.begin(), picks.end(), [&](const ShopPick& p) { return p.player == player; }));
}

} // namespace

// A person (player 0) against the computer picks in the shop by touch, on an 800 x 480 screen
// where design units are pixels. A tap on the row below the highlight brings that row up and a
// tap on the highlight takes it; a tap on the computer's panel, and quick pick once a pick has
// been made, do nothing; the person's own panel and the turn arrow take the highlighted row.
// The icon reaches the panel only when its flight ends, and the game starts with the weapons
// picked, in the order picked.
TEST(Headless, APersonPicksInTheShopByTouchAndTheGameStartsWithThePicks)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = personAgainstComputer(folders), events = folders.Temp("shop.events");
    std::string script;
    auto tap = [&](int frame, int x, int y) {
        script += std::to_string(frame) + " TOUCHDOWN 256 1 " + std::to_string(x) + " " + std::to_string(y) + " 0 0\n";
        script += std::to_string(frame + 3) + " TOUCHUP 256 1 " + std::to_string(x) + " " + std::to_string(y) + " 0 0\n";
    };
    tap(20, 400, 295);  // the row below the highlight
    tap(60, 400, 241);  // the highlight: the first pick
    tap(320, 695, 240); // the computer's panel, on the person's turn
    tap(340, 400, 440); // quick pick, after the first pick
    tap(700, 107, 240); // the person's own panel
    for (int turn = 0; turn < 8; ++turn)
        tap(960 + 260 * turn, 246, 240); // the turn arrow
    writeTextFile(events, script);
    const std::string run =
        "--headless --size 800x480 --scene SHOP --seed 7 --match " + match + " --events " + events + " --frames ";
    // The panels' first and second rows, where a picked weapon's icon and white name go.
    const int firstRow[2][4] = {{20, 97, 195, 128}, {610, 97, 780, 128}};
    const int secondRow[4] = {20, 135, 195, 165};

    // While the first pick's icon flies, the panel stays empty.
    const std::string flying = folders.Temp("flying.png");
    ASSERT_EQ(runGame(run + "95 --screenshot " + flying), 0);
    std::string log = readTextFile(folders.Save("log.txt"));
    const std::vector<int> offer = shopOffer(log);
    ASSERT_EQ(offer.size(), 20u) << log;
    std::vector<ShopPick> picks = shopPicks(log);
    ASSERT_EQ(picks.size(), 1u) << log;
    EXPECT_EQ(picks[0].player, 0);
    EXPECT_EQ(picks[0].row, 1);
    EXPECT_EQ(picks[0].weapon, offer[1]);
    EXPECT_EQ(countBright(flying, firstRow[0][0], firstRow[0][1], firstRow[0][2], firstRow[0][3]).inside, 0);

    // Once it has landed and the computer has answered, each panel shows one weapon, and the
    // two taps on the person's next turn took nothing.
    const std::string landed = folders.Temp("landed.png");
    ASSERT_EQ(runGame(run + "600 --screenshot " + landed), 0);
    log = readTextFile(folders.Save("log.txt"));
    picks = shopPicks(log);
    EXPECT_EQ(countPicks(picks, 0), 1) << log;
    EXPECT_EQ(countPicks(picks, 1), 1) << log;
    for (const auto& row : firstRow)
        EXPECT_GT(countBright(landed, row[0], row[1], row[2], row[3]).inside, 20) << "a name in the panel at " << row[0];
    EXPECT_EQ(countBright(landed, secondRow[0], secondRow[1], secondRow[2], secondRow[3]).inside, 0);

    // The whole shop: ten picks each, then the game, whose players hold what they picked.
    ASSERT_EQ(runGame(run + "3000"), 0);
    log = readTextFile(folders.Save("log.txt"));
    picks = shopPicks(log);
    ASSERT_EQ(countPicks(picks, 0), 10) << log;
    ASSERT_EQ(countPicks(picks, 1), 10) << log;
    EXPECT_EQ(picks[0].row, 1);
    EXPECT_EQ(picks[0].weapon, offer[1]);
    const size_t game = log.find("Switching to scene GAME");
    ASSERT_NE(game, std::string::npos) << log;
    for (int player = 0; player < 2; ++player) {
        std::string names;
        for (const ShopPick& pick : picks)
            if (pick.player == player)
                names += (names.empty() ? "" : ", ") + pick.name;
        const std::string line = "Game: player " + std::to_string(player) + " has 10 weapons: " + names + "\n";
        EXPECT_NE(log.find(line, game), std::string::npos) << line << log;
    }
}

// The shop's list takes the keyboard and the wheel: Down and Up step through the rows and
// Return takes the highlighted one; the wheel over the list steps a row a notch, away from
// the user to the previous row.
TEST(Headless, APersonPicksInTheShopWithTheArrowKeysReturnAndTheWheel)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = personAgainstComputer(folders), events = folders.Temp("shop.events");
    std::string script;
    auto key = [&](int frame, const char* name) {
        script += std::to_string(frame) + " KEYDOWN " + name + " 0 0 0 0 0\n";
        script += std::to_string(frame + 1) + " KEYUP " + name + " 0 0 0 0 0\n";
    };
    auto wheel = [&](int frame, int turn) {
        script += std::to_string(frame) + " WHEEL 0 0 400 300 0 " + std::to_string(turn) + "\n";
    };
    for (const int frame : {20, 24, 28})
        key(frame, "DOWN");
    key(32, "UP");
    key(40, "RETURN"); // row 2
    script += "100 POINTERMOVE 0 0 400 300 0 0\n";
    wheel(700, -1);
    wheel(704, -1);
    wheel(708, 1);
    key(716, "RETURN"); // row 1
    writeTextFile(events, script);
    ASSERT_EQ(runGame("--headless --size 800x480 --scene SHOP --seed 7 --match " + match + " --events " + events +
                      " --frames 900"),
              0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    const std::vector<int> offer = shopOffer(log);
    ASSERT_EQ(offer.size(), 20u) << log;
    const std::vector<ShopPick> picks = shopPicks(log);
    ASSERT_GE(picks.size(), 3u) << log;
    EXPECT_EQ(picks[0].player, 0);
    EXPECT_EQ(picks[0].row, 2);
    EXPECT_EQ(picks[0].weapon, offer[2]);
    EXPECT_EQ(picks[1].player, 1);
    EXPECT_EQ(picks[2].player, 0);
    EXPECT_EQ(picks[2].row, 1) << log;
}

// The names over the panels read on the black screen in every player colour, the blue and
// the purple too, whose plain colour codes hardly show there.
TEST(Headless, EveryPlayersNameReadsOverItsPanelInTheShop)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("match.json"), shot = folders.Temp("shop.png");
    writeTextFile(match, R"({"mode": 0, "player1": {"name": "ANN", "color": 8, "type": 0},
                             "player2": {"name": "CPU 3", "color": 7, "type": 1, "difficulty": 2}})");
    ASSERT_EQ(runGame("--headless --size 800x480 --scene SHOP --seed 7 --frames 30 --match " + match +
                      " --screenshot " + shot),
              0);
    // The names' line, above the panels' tops at 75.
    for (const int x : {15, 605})
        EXPECT_GT(countBright(shot, x, 40, x + 180, 70).inside, 20) << "the name over the panel at " << x;
}

// The shop at a new screen size is laid out as a shop started at that size: the list, quick
// pick and the back button move with the screen's height, the list keeps its row and the panels
// their picks. The run to compare with starts at the new size and goes through the same change
// at that size, so that what any change does (the frame clock starts again) happens in both.
TEST(Headless, AShopAtANewScreenSizeIsDrawnAsAShopStartedAtThatSize)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = personAgainstComputer(folders);
    const auto key = [](int frame, const char* name) {
        return std::to_string(frame) + " KEYDOWN " + name + " 0 0 0 0 0\n" + std::to_string(frame + 1) + " KEYUP " +
               name + " 0 0 0 0 0\n";
    };
    const struct {
        const char* when;
        std::string input;
        int changeAt, frames;
    } cases[] = {
        {"on the first screen", "", 10, 200},
        // Each side has picked, and the person's list rests three rows down when the size changes.
        {"between picks", key(20, "RETURN") + key(400, "DOWN") + key(404, "DOWN") + key(408, "DOWN"), 420, 560},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        const std::string events = folders.Temp("size.events");
        writeTextFile(events, c.input + std::to_string(c.changeAt) + " SYSTEM VIDEO_MODE_CHANGED 0 960 640 0 0\n");
        const std::string run = " --headless --scene SHOP --seed 7 --match " + match + " --events " + events +
                                " --frames " + std::to_string(c.frames) + " --screenshot ";
        const std::string fresh = folders.Temp("fresh.png"), switched = folders.Temp("switched.png");
        ASSERT_EQ(runGame("--size 960x640" + run + fresh), 0);
        ASSERT_EQ(runGame("--size 1280x720" + run + switched), 0);
        const std::string log = readTextFile(folders.Save("log.txt"));
        ASSERT_NE(log.find("Screen art: made again for a 960 x 640 screen"), std::string::npos) << log;
        const Picture drawn = loadPicture(switched), baseline = loadPicture(fresh);
        ASSERT_EQ(drawn.width, 960);
        ASSERT_EQ(drawn.height, 640);
        EXPECT_EQ(debug_tool_runs::countChanged(drawn, baseline, 0, 0, 959, 639).inside, 0);
    }
}

// Growing the screen past 1920 pixels brings the larger weapon icons and the larger common
// art: the shop's rows, then the match's panel (after quick pick, at the new size's place of
// its button), keep drawing the icons they showed, now the larger ones, through a shrink and a
// growth in the match, as a start at that size draws them; and the changes log no error.
TEST(Headless, WeaponIconsFollowTheScreenAcrossTheLargerIconsFromShopToPanel)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = personAgainstComputer(folders), events = folders.Temp("grow.events");
    const std::string quickPick = "20 TOUCHDOWN 256 1 960 990 0 0\n23 TOUCHUP 256 1 960 990 0 0\n";
    const std::string run = " --headless --scene SHOP --seed 7 --match " + match + " --events " + events +
                            " --frames 480 --draw-from 470 --screenshot ";
    const std::string fresh = folders.Temp("fresh.png"), grown = folders.Temp("grown.png");
    writeTextFile(events, quickPick);
    ASSERT_EQ(runGame("--size 1920x1080" + run + fresh), 0);
    writeTextFile(events, "10 SYSTEM VIDEO_MODE_CHANGED 0 1920 1080 0 0\n" + quickPick +
                              "400 SYSTEM VIDEO_MODE_CHANGED 0 1280 720 0 0\n"
                              "420 SYSTEM VIDEO_MODE_CHANGED 0 1920 1080 0 0\n");
    ASSERT_EQ(runGame("--size 1280x720" + run + grown), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    ASSERT_NE(log.find("Game: player 0 has 10 weapons"), std::string::npos) << log;
    EXPECT_NE(log.find("Screen art: made again for a 1280 x 720 screen"), std::string::npos) << log;
    for (const char* error : {"attempting to reformat", "not a live texture"})
        EXPECT_EQ(log.find(error), std::string::npos) << error;
    const Picture drawn = loadPicture(grown), baseline = loadPicture(fresh);
    ASSERT_EQ(drawn.width, 1920);
    EXPECT_EQ(debug_tool_runs::countChanged(drawn, baseline, 0, 0, 1919, 1079).inside, 0);
}

// Quick pick as the person's first touch: both players pick automatically, twenty picks in a
// few seconds of game time with no other touch, and the game starts with them.
TEST(Headless, QuickPickAsThePersonsFirstTouchPicksForBothAndStartsTheGame)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("match.json"), events = folders.Temp("quick.events");
    writeTextFile(match, R"({"mode": 0, "player1": {"type": 0}, "player2": {"type": 1}})");
    writeTextFile(events, "20 TOUCHDOWN 256 1 400 440 0 0\n23 TOUCHUP 256 1 400 440 0 0\n");
    ASSERT_EQ(runGame("--headless --size 800x480 --scene SHOP --seed 7 --frames 400 --match " + match +
                      " --events " + events),
              0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    const std::vector<ShopPick> picks = shopPicks(log);
    EXPECT_EQ(countPicks(picks, 0), 10) << log;
    EXPECT_EQ(countPicks(picks, 1), 10) << log;
    EXPECT_NE(log.find("Game: player 0 has 10 weapons: "), std::string::npos) << log;
}

namespace {

bool isRed(const uint8_t* p)
{
    return p[0] > 150 && p[1] < 80 && p[2] < 80;
}

bool isCyan(const uint8_t* p)
{
    return p[0] < 80 && p[1] > 150 && p[2] > 150;
}

// The first row of ground from the top of the game view in a column.
int surfaceRow(const Picture& picture, int x)
{
    for (int y = kViewTop; y < kPanelTop; ++y)
        if (!isSky(picture.At(x, y)))
            return y;
    return kPanelTop;
}

// Columns whose surface lies more than 15 pixels below the surface 60 pixels to either side.
int craterColumns(const Picture& picture)
{
    int columns = 0;
    for (int x = 60; x + 60 < picture.width; ++x) {
        const int here = surfaceRow(picture, x);
        columns += here > std::max(surfaceRow(picture, x - 60), surfaceRow(picture, x + 60)) + 15 ? 1 : 0;
    }
    return columns;
}

// The options of a headless hot-seat match on a 1280 x 720 screen in frames of 40 ms, seeded,
// both players with shells, played by the events given; the screenshot's file name follows.
std::string hotSeatRun(const TempFolders& folders, const std::string& name, const std::string& events,
                       const std::string& weapon = "Heavy Shell")
{
    const std::string match = folders.Temp(name + ".json"), script = folders.Temp(name + ".events");
    writeTextFile(match, R"({"mode": 1, "terrainType": 3,
                             "player1": {"type": 0, "color": 2, "weapons": ")" +
                             weapon + R"("}, "player2": {"type": 0, "color": 6, "weapons": ")" + weapon + R"("}})");
    writeTextFile(script, events);
    return "--headless --size 1280x720 --frame-ms 40 --scene GAME --seed 7 --match " + match + " --events " + script +
           " --screenshot ";
}

// A hot-seat match played by touches and keys on a 1280 x 720 screen in frames of 40 ms: the
// begin button ends the overview; two touches at once press the angle button (the first
// touch is the pointer), whose mode the arrow keys turn and return closes; the weapon button
// opens the list, which the arrow keys, escape and return meet; space fires. Player 1's shell
// and player 2's fly, with space pressed and the fire button touched while they do; then both
// players, out of shells, fire nothing until the tenth volley ends the match, and YES asks for
// another.
std::string hotSeatEvents()
{
    std::string events = "30 TOUCHDOWN 256 1 640 640 0 0\n32 TOUCHUP 256 1 640 640 0 0\n"
                         "60 TOUCHDOWN 256 1 883 650 0 0\n60 TOUCHDOWN 257 1 1123 650 0 0\n"
                         "62 TOUCHUP 257 1 1123 650 0 0\n63 TOUCHUP 256 1 883 650 0 0\n"
                         "66 KEYDOWN LEFT 0 0 0 0 0\n67 KEYUP LEFT 0 0 0 0 0\n"
                         "68 KEYDOWN RETURN 0 0 0 0 0\n69 KEYUP RETURN 0 0 0 0 0\n"
                         "72 TOUCHDOWN 256 1 323 650 0 0\n74 TOUCHUP 256 1 323 650 0 0\n";
    int frame = 78;
    for (const char* key : {"DOWN", "UP", "ESCAPE", "LEFT", "RETURN"}) {
        events += std::to_string(frame) + " KEYDOWN " + key + " 0 0 0 0 0\n";
        events += std::to_string(frame + 1) + " KEYUP " + key + " 0 0 0 0 0\n";
        frame += 2;
    }
    auto space = [&events](int at) {
        events += std::to_string(at) + " KEYDOWN SPACE 0 0 0 0 0\n" + std::to_string(at + 1) + " KEYUP SPACE 0 0 0 0 0\n";
    };
    for (int shot : {92, 272}) {
        space(shot);
        space(shot + 10);
        space(shot + 20);
        events += std::to_string(shot + 14) + " TOUCHDOWN 256 1 651 650 0 0\n";
        events += std::to_string(shot + 16) + " TOUCHUP 256 1 651 650 0 0\n";
    }
    for (int shot = 0; shot < 18; ++shot)
        space(452 + 64 * shot);
    events += "1800 TOUCHDOWN 256 1 491 219 0 0\n1802 TOUCHUP 256 1 491 219 0 0\n"; // YES, play again
    return events;
}

} // namespace

// The whole match screen, as a person plays it: screenshots at fixed frames show the panel and
// both tanks, the crater of the first shot, and the question at the end of the match.
TEST(Headless, AHotSeatMatchIsPlayedFromTheOverviewToItsEnd)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string run = hotSeatRun(folders, "hotseat", hotSeatEvents());
    const std::string aiming = folders.Temp("aiming.png"), landed = folders.Temp("landed.png"),
                      end = folders.Temp("end.png");

    ASSERT_EQ(runGame(run + aiming + " --frames 59"), 0);
    const Picture before = loadPicture(aiming);
    ASSERT_EQ(before.width, 1280);
    EXPECT_GT(countPixels(before, 540, 590, 760, 700, [](const uint8_t* p, int, int) { return isRed(p); }), 3000)
        << "the panel's fire button, lit for player 1";
    EXPECT_GT(countPixels(before, 0, kViewTop, 1279, kPanelTop, [](const uint8_t* p, int, int) { return isRed(p); }),
              30)
        << "player 1's tank";
    int redTop = kPanelTop, redBottom = kViewTop;
    countPixels(before, 0, kViewTop, 1279, kPanelTop, [&](const uint8_t* p, int, int y) {
        if (isRed(p))
            redTop = std::min(redTop, y), redBottom = std::max(redBottom, y);
        return false;
    });
    EXPECT_GT(redBottom - redTop, 50) << "the turn arrow in player 1's colour floats over the tank";
    EXPECT_GT(countPixels(before, 0, kViewTop, 1279, kPanelTop, [](const uint8_t* p, int, int) { return isCyan(p); }),
              30)
        << "player 2's tank";

    ASSERT_EQ(runGame(run + landed + " --frames 261"), 0);
    EXPECT_EQ(matchHashes(readTextFile(folders.Save("log.txt"))).size(), 1u) << "one shot, and the turn passed";
    const Picture after = loadPicture(landed);
    ASSERT_EQ(after.pitch, before.pitch);
    // Wherever the camera rests, a crater is where the ground's surface dips well below the
    // surface on both sides of it.
    EXPECT_LT(craterColumns(before), 5) << "flat land before the shot";
    const int crater = craterColumns(after);
    EXPECT_GT(crater, 20) << "ground blown away";

    ASSERT_EQ(runGame(run + end + " --frames 1760"), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("the match is over"), std::string::npos) << log;
    EXPECT_EQ(matchHashes(log).size(), 20u) << "every fire press reached the Game, and none during a shot";
    const Picture last = loadPicture(end);
    EXPECT_GT(countPixels(last, 540, 85, 740, 115, [](const uint8_t* p, int, int) { return p[0] + p[1] + p[2] > 300; }),
              50)
        << "the question at the end of the match";

    // YES, the text under the question, takes a touch and the players go to the shop.
    ASSERT_EQ(runGame(run + end + " --frames 1810"), 0);
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("Switching to scene SHOP"), std::string::npos);
}

namespace {

bool isGreen(const uint8_t* p)
{
    return p[1] > p[0] + 40 && p[1] > p[2] + 40;
}

bool isFlame(const uint8_t* p)
{
    return p[0] > 200 && p[1] > 100 && p[2] < 120;
}

// The sky pixels of the game view's upper part that the backdrop lights, and their summed
// brightness in another picture of the same screen.
struct SkyLight {
    int pixels = 0;
    long lit = 0, other = 0;
};

SkyLight skyLight(const Picture& picture, const Picture& other)
{
    SkyLight light;
    for (int y = kViewTop; y < kViewTop + 200; y += 4)
        for (int x = 0; x < picture.width; x += 8) {
            const uint8_t* p = picture.At(x, y);
            const int brightness = p[0] + p[1] + p[2];
            if (!isSky(p) || brightness <= 20)
                continue;
            ++light.pixels;
            light.lit += brightness;
            const uint8_t* q = other.At(x, y);
            light.other += q[0] + q[1] + q[2];
        }
    return light;
}

} // namespace

// Napalm's flames exist only as glow in the fire layer: where the shell lands they burn in
// that layer's orange over the ground.
TEST(Headless, NapalmFlamesGlowInTheFireLayersColour)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string run = hotSeatRun(folders, "napalm",
                                       "30 TOUCHDOWN 256 1 640 640 0 0\n32 TOUCHUP 256 1 640 640 0 0\n"
                                       "92 KEYDOWN SPACE 0 0 0 0 0\n93 KEYUP SPACE 0 0 0 0 0\n",
                                       "Napalm");
    const std::string burning = folders.Temp("burning.png");
    ASSERT_EQ(runGame(run + burning + " --frames 190"), 0);
    const Picture picture = loadPicture(burning);
    EXPECT_GT(countPixels(picture, 0, kViewTop, 1279, kPanelTop - 1,
                          [](const uint8_t* p, int, int) { return isFlame(p); }),
              300);
}

// Each layer of the match screen owns pixels the layers under it would show: the backdrop lights
// the sky, the terrain covers the backdrop down to the panel, a shell's explosion lies over the
// ground it hits, the panel hides the terrain below its top, and the pause cover darkens the
// whole game view. One scripted hot-seat turn: begin, fire, then a tap on the sky to pause.
TEST(Headless, EachLayerOfTheMatchScreenOwnsItsPixels)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string run = hotSeatRun(folders, "layers",
                                       "30 TOUCHDOWN 256 1 640 640 0 0\n32 TOUCHUP 256 1 640 640 0 0\n"
                                       "92 KEYDOWN SPACE 0 0 0 0 0\n93 KEYUP SPACE 0 0 0 0 0\n"
                                       "262 TOUCHDOWN 256 1 640 200 0 0\n264 TOUCHUP 256 1 640 200 0 0\n");
    const std::string aimingShot = folders.Temp("aiming.png"), blastShot = folders.Temp("blast.png"),
                      pausedShot = folders.Temp("paused.png");
    ASSERT_EQ(runGame(run + aimingShot + " --frames 59"), 0);
    ASSERT_EQ(runGame(run + blastShot + " --frames 176"), 0);
    ASSERT_EQ(runGame(run + pausedShot + " --frames 300"), 0);
    const Picture aiming = loadPicture(aimingShot), blast = loadPicture(blastShot), paused = loadPicture(pausedShot);
    ASSERT_EQ(aiming.width, 1280);
    ASSERT_EQ(blast.pitch, aiming.pitch);
    ASSERT_EQ(paused.pitch, aiming.pitch);

    const SkyLight sky = skyLight(aiming, paused);
    EXPECT_GT(sky.pixels, 1000) << "the backdrop lights the sky";
    EXPECT_GT(countPixels(aiming, 0, kPanelTop - 5, 1279, kPanelTop - 5,
                          [](const uint8_t* p, int, int) { return !isSky(p); }),
              1200)
        << "the terrain covers the backdrop down to the panel";
    EXPECT_GT(countPixels(aiming, 0, kPanelTop - 30, 1279, kPanelTop - 2,
                          [](const uint8_t* p, int, int) { return isGreen(p); }),
              10000);
    EXPECT_EQ(countPixels(aiming, 0, kPanelTop + 2, 1279, kPanelTop + 30,
                          [](const uint8_t* p, int, int) { return isGreen(p); }),
              0)
        << "the panel hides the terrain below its top";

    // The explosion's growing ring, its centre on the surface: beside its lowest row lies
    // ground, beside its highest the sky. Its lower half reaches past the crater into ground
    // that is still there, and shows as fully as its upper half in the sky.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    const int flames = countPixels(blast, 0, kViewTop, 1279, kPanelTop - 1, [&](const uint8_t* p, int x, int y) {
        if (!isFlame(p))
            return false;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        return true;
    });
    ASSERT_GT(flames, 200) << "the shell's explosion";
    EXPECT_FALSE(isSky(blast.At(left - 3, bottom)));
    EXPECT_FALSE(isSky(blast.At(right + 3, bottom)));
    EXPECT_TRUE(isSky(blast.At(left - 3, top)));
    EXPECT_TRUE(isSky(blast.At(right + 3, top)));
    const int centre = top + (right - left) / 2;
    auto flamesIn = [&](int y1, int y2) {
        return countPixels(blast, left, y1, right, y2, [](const uint8_t* p, int, int) { return isFlame(p); });
    };
    EXPECT_GT(flamesIn(centre, bottom), 0.8 * flamesIn(top, centre - 1))
        << "the lower half of the ring is drawn over the ground";
    // Zoomed out to follow the shell, the camera would show the terrain's bottom edge above the
    // panel; the terrain is lowered onto it, so no backdrop shows under the ground.
    EXPECT_EQ(countPixels(blast, 0, kPanelTop - 30, 1279, kPanelTop - 2,
                          [](const uint8_t* p, int, int) { return p[2] > 60 && p[2] > p[1] + 40 && p[2] > p[0]; }),
              0);

    // Paused, the cover lets 35% of the sky through; over it, the title's box is edged in
    // yellow (two rows of yellow as wide as the box, 180 design units).
    ASSERT_GT(sky.lit, 0);
    EXPECT_NEAR(double(sky.other) / double(sky.lit), 0.35, 0.05) << "the pause cover over the game view";
    int edges = 0;
    for (int y = 0; y < kViewTop + 20; ++y)
        edges += countPixels(paused, 0, y, 1279, y, [](const uint8_t* p, int, int) {
                     return p[0] > 200 && p[1] > 200 && p[2] < 80;
                 }) >= 250;
    EXPECT_EQ(edges, 2) << "the top and bottom of the box";
}

namespace {

// Where the round-start overview's begin button (light green) lies on a screenshot: the centre
// of its pixels, its width, and how many there are.
struct BeginButton {
    double x = 0, y = 0;
    int left = 1 << 30, right = -1;
    int pixels = 0;
};

BeginButton findBeginButton(const Picture& picture)
{
    BeginButton button;
    countPixels(picture, 0, 0, picture.width - 1, picture.height - 1, [&button](const uint8_t* p, int x, int y) {
        if (p[0] >= 120 || p[1] <= 150 || p[2] <= 90 || p[2] >= 160)
            return false;
        button.x += x;
        button.y += y;
        button.left = std::min(button.left, x);
        button.right = std::max(button.right, x);
        ++button.pixels;
        return true;
    });
    if (button.pixels > 0) {
        button.x /= button.pixels;
        button.y /= button.pixels;
    }
    return button;
}

// The button's height above the bottom of the screen in units of its own width.
double heightAboveBottom(const Picture& picture, const BeginButton& button)
{
    return (picture.height - button.y) / std::max(button.right - button.left, 1);
}

// Rows through the button's middle where the panel does not reach an edge of the screen: the
// first or last column is black, or differs from the panel a few pixels further in.
int rowsWithBareEdges(const Picture& picture, const BeginButton& button)
{
    constexpr int kRows = 10;
    auto same = [](const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
    auto black = [](const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; };
    const int last = picture.width - 1;
    int rows = 0;
    for (int y = int(button.y) - kRows; y <= int(button.y) + kRows; ++y) {
        const uint8_t *left = picture.At(0, y), *right = picture.At(last, y);
        rows += black(left) || black(right) || !same(left, picture.At(4, y)) || !same(right, picture.At(last - 4, y));
    }
    return rows;
}

} // namespace

// The panel is laid out from the bottom of the screen on every shape of screen: it reaches both
// edges of the screen, its begin button stays centred at the same height above the bottom
// (measured in its own size), and an emulated safe area lifts it by the area's bottom inset.
TEST(Headless, ThePanelKeepsItsPlaceOnEveryScreenShape)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string shot = folders.Temp("layout.png");
    const std::string match = localMatchOptions(folders.Temp("match.json"));
    const struct {
        int width, height;
    } screens[] = {{1280, 720}, {1024, 768}, {2400, 1080}};
    double reference = 0;
    for (const auto& screen : screens) {
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        ASSERT_EQ(runGame("--headless --frames 40 --seed 5 --size " + size + " --screenshot " + shot + match), 0);
        const Picture picture = loadPicture(shot);
        ASSERT_EQ(picture.width, screen.width);
        const BeginButton button = findBeginButton(picture);
        EXPECT_GT(button.pixels, 2000) << size;
        EXPECT_NEAR(button.x, screen.width / 2.0, 4) << size;
        const double height = heightAboveBottom(picture, button);
        if (reference == 0)
            reference = height;
        EXPECT_NEAR(height, reference, 0.03) << size;
        EXPECT_EQ(rowsWithBareEdges(picture, button), 0) << size;
    }

    // Control-Alt-E emulates a safe area mid-run; the screen is laid out again above its inset.
    const std::string events = folders.Temp("safearea.events");
    writeTextFile(events, "5 KEYDOWN 'E' CONTROL+ALT 0 0 0 0\n");
    ASSERT_EQ(runGame("--headless --debug --frames 40 --seed 5 --size 1280x720" + match + "--events " + events +
                      " --screenshot " + shot),
              0);
    const Picture lifted = loadPicture(shot);
    const BeginButton button = findBeginButton(lifted);
    EXPECT_NEAR(button.x, 640, 4);
    EXPECT_NEAR(heightAboveBottom(lifted, button) - reference, int(720 * 0.056) / double(button.right - button.left),
                0.03)
        << "above the safe area's bottom inset";
    EXPECT_EQ(rowsWithBareEdges(lifted, button), 0) << "the panel reaches past the safe area's sides";
}

TEST(Headless, WritesAScreenshotOfTheLastFrame)
{
    TempFolders folders;
    const std::string shot = folders.Temp("shot.png"), again = folders.Temp("again.png");
    ASSERT_EQ(runGame("--headless --frames 3 --size 64x48 --screenshot " + shot), 0);
    ASSERT_TRUE(fileExists(shot));
    EXPECT_EQ(readTextFile(shot).substr(1, 3), "PNG");
    const Picture picture = loadPicture(shot);
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.height, 48);
    // Each frame is drawn afresh through the drawing interface, so a second run gives the same
    // picture, opaque throughout.
    ASSERT_EQ(runGame("--headless --frames 3 --size 64x48 --screenshot " + again), 0);
    EXPECT_EQ(loadPicture(again).pixels, picture.pixels);
    EXPECT_EQ(countPixels(picture, 0, 0, 63, 47, [](const uint8_t* p, int, int) { return p[3] != 255; }), 0);
    EXPECT_EQ(readTextFile(folders.Save("log.txt")).find("present renderbuffer FAILED"), std::string::npos);
}

// A run told to draw only its last frame plays every frame the same and ends on the same
// picture as one that draws them all: each frame is drawn afresh, and the pictures drawn into
// textures anew in every frame (the intro's globe and flag, the title's scrolling text, the
// match's shell in flight) are drawn again for the frame that is seen. A run that quits by
// itself or for a signal before the frames it draws draws the frame it ends on; one that
// reaches its frame limit first has no picture to save and says so.
TEST(Headless, FramesNobodySeesAreLeftOutAndTheLastOneIsTheSame)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA"); // the resource folder beside the executable: the match's weapons
    // The match's begin button, then a shot that is still in the air at the last frame.
    writeTextFile(folders.Temp("fire.events"), "30 TOUCHDOWN 256 1 160 178 0 0\n32 TOUCHUP 256 1 160 178 0 0\n"
                                               "92 KEYDOWN SPACE 0 0 0 0 0\n93 KEYUP SPACE 0 0 0 0 0\n");
    // Escape on the title quits the game, long before the run's frame limit.
    writeTextFile(folders.Temp("quit.events"), "60 KEYDOWN ESCAPE 0 0 0 0 0\n61 KEYUP ESCAPE 0 0 0 0 0\n");
    const struct {
        std::string options;
        int frames;
        const char* scene;
    } runs[] = {
        {"--headless --size 320x200", 90, "INTRO2"},
        {"--headless --size 320x200 --scene TITLE", 300, "TITLE"},
        {"--headless --size 320x200 --seed 5" + localMatchOptions(folders.Temp("match.json")), 120, "GAME"},
        {"--headless --size 320x200 --frame-ms 40 --seed 7 --events " + folders.Temp("fire.events") +
             localMatchOptions(folders.Temp("flight.json")),
         130, "GAME"},
        {"--headless --size 320x200 --scene TITLE --events " + folders.Temp("quit.events"), 300, "TITLE"},
    };
    for (const auto& r : runs) {
        const std::string run = r.options + " --frames " + std::to_string(r.frames);
        const std::string all = folders.Temp("all.png"), last = folders.Temp("last.png");
        ASSERT_EQ(runGame(run + " --draw-from 0 --screenshot " + all), 0) << run;
        ASSERT_EQ(runGame(run + " --draw-from " + std::to_string(r.frames - 1) + " --screenshot " + last), 0) << run;
        const Picture drawn = loadPicture(all);
        ASSERT_EQ(drawn.width, 320);
        EXPECT_GT(countPixels(drawn, 0, 0, 319, 199, [](const uint8_t* p, int, int) { return p[0] + p[1] + p[2] > 60; }),
                  2000)
            << run << ": a picture, not a black screen";
        EXPECT_EQ(loadPicture(last).pixels, drawn.pixels) << run;
        EXPECT_NE(readTextFile(folders.Save("log.txt")).find(std::string("Switching to scene ") + r.scene),
                  std::string::npos)
            << run;
    }

    // A run with no frame limit that a signal ends in the middle of its start-up: the signal is
    // taken at the first frame, which never draws (the screen has no size yet), so the run ends
    // on a later one that does.
    const std::string signalled = folders.Temp("signalled.png");
    std::remove(folders.Save("log.txt").c_str());
    GrowingFile log(folders.Save("log.txt"));
    const auto startingUp = [&] { return log.Holds("Start-up: common art"); };
    ASSERT_EQ(runProgram(KELVADOR_EXE,
                         gameArguments("--headless --size 320x200 --seed 5 --draw-from 1000000 --screenshot " +
                                       signalled + localMatchOptions(folders.Temp("match.json"))),
                         kRunTimeoutSeconds, startingUp, SIGTERM),
              0)
        << readTextFile(folders.Save("log.txt"));
    const Picture ended = loadPicture(signalled);
    ASSERT_EQ(ended.width, 320);
    EXPECT_GT(countPixels(ended, 0, 0, 319, 199, [](const uint8_t* p, int, int) { return p[0] + p[1] + p[2] > 60; }),
              2000)
        << "the match, not a black screen";

    const std::string early = folders.Temp("early.png");
    EXPECT_EQ(runGame("--headless --size 320x200 --frames 20 --draw-from 40 --screenshot " + early), 1);
    EXPECT_FALSE(fileExists(early));
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("was not drawn (--draw-from 40); no screenshot"),
              std::string::npos);
}

TEST(Headless, AMissingResourceFolderIsLoggedNotFatal)
{
    TempFolders folders;
    setenv("KELVADOR_DATA", folders.Data("missing").c_str(), 1);
    EXPECT_EQ(runGame("--headless --frames 2"), 0);
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("Unable to enter the resource folder"), std::string::npos);
}

// Start-up makes the resource folder the working directory; folders named relative to where the
// game was started must still mean that place, resource folder included.
TEST(Headless, RelativeFolderSettingsAreReadFromWhereTheGameWasStarted)
{
    TempFolders folders;
    const std::string start = folders.Save("started-here");
    fs::create_directories(start);
    const std::string data = fs::path(KELVADOR_EXE).parent_path() / "data";
    // A name of this run's own: what a run before left in the resource folder is not this one's.
    const std::string mine = "mine-" + std::to_string(::getpid());
    struct Setting {
        const char* variable;
        std::string value;
    } settings[] = {
        {"KELVADOR_SAVE_DIR", mine + "/save"},
        {"KELVADOR_TEMP_DIR", mine + "/temp"},
        {"KELVADOR_DATA", fs::relative(data, start).string()},
    };
    for (const Setting& s : settings)
        setenv(s.variable, s.value.c_str(), 1);
    const std::string previous = fs::current_path();
    fs::current_path(start);
    const int status = runGame("--headless --frames 3");
    fs::current_path(previous);
    EXPECT_EQ(status, 0);
    const std::string log = readTextFile(start + "/" + mine + "/save/log.txt");
    EXPECT_NE(log.find("64 bit arch detected"), std::string::npos) << "no log in the save folder named";
    EXPECT_EQ(log.find("Unable to enter the resource folder"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_directory(start + "/" + mine + "/temp"));
    EXPECT_FALSE(fs::exists(data + "/" + mine)) << "a folder setting was read inside the resource folder";
    std::error_code ec;
    fs::remove_all(data + "/" + mine, ec);
}

TEST(Headless, AnUnknownSceneIsLoggedAndStartUpGoesOn)
{
    TempFolders folders;
    EXPECT_EQ(runGame("--headless --frames 3 --scene NOSUCHSCENE"), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("SceneManager: no scene is named \"NOSUCHSCENE\""), std::string::npos) << log;
    // Start-up goes on with the first scene there is.
    EXPECT_NE(log.find("Switching to scene "), std::string::npos) << log;
}

TEST(Headless, BadOptionsExitWithUsage)
{
    TempFolders folders;
    EXPECT_EQ(runGame("--frames nope"), 2);
}

TEST(Windowed, OpensAWindowWithAContextAndShutsDownInOrder)
{
    // SDL's offscreen video driver stands in for a desktop: a real window and GL context
    // path with nothing on screen.
    TempFolders folders;
    const std::string shot = folders.Temp("window.png");
    EXPECT_EQ(runGame("--frames 4 --size 320x200 --screenshot " + shot), 0);
    ASSERT_TRUE(fileExists(shot));
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("Game: terminated"), std::string::npos) << "the quit went through the game's shutdown";
}

// A window's vertical sync is the swap interval its context asked SDL for: the start asks for the
// stored one, F9 turns it the other way, and the settings file says what the window then has.
TEST(Windowed, AStartAsksForTheStoredVsyncAndF9TurnsItOffInTheSettings)
{
    TempFolders folders;
    writeTextFile(folders.Save("engine.cfg"), "{\"engine\": {\"vsync\": \"1\"}}\n");
    const std::string keys = folders.Temp("f9.events");
    writeTextFile(keys, "2 KEYDOWN F9 0 0 0 0 0\n3 KEYUP F9 0 0 0 0 0\n");
    ASSERT_EQ(runGame("--frames 6 --scene SHOP --size 320x200 --events " + keys), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    const size_t asked = log.find("Display: vertical sync on (swap interval ");
    EXPECT_LT(asked, log.find("Switching to scene SHOP")) << "the start asked for it\n" << log;
    EXPECT_NE(log.find("Display: vertical sync off (swap interval 0)", asked), std::string::npos) << "F9\n" << log;
    const std::string settings = readTextFile(folders.Save("engine.cfg"));
    EXPECT_NE(settings.find("\"vsync\": \"0\""), std::string::npos) << settings;
}

// A window's frames come at the frame timer's rate, and between them the game thread sleeps: it
// reads the clock a few times a frame, as often on a busy machine as on an idle one. A loop that
// asked the timer again and again until the next frame was due would read it at each asking,
// hundreds of times a frame, and spend a whole processor on it.
TEST(Windowed, AWindowSleepsBetweenItsFramesRatherThanAskingTheTimer)
{
    constexpr long kFrames = 750, kReadsPerFrame = 50;
    TempFolders folders;
    const std::string reads = folders.Temp("clock-reads.txt");
    std::vector<std::string> argv = {std::string("LD_PRELOAD=") + CLOCK_READS, "CLOCK_READS_FILE=" + reads,
                                     KELVADOR_EXE};
    for (const std::string& a : gameArguments("--frames " + std::to_string(kFrames) + " --scene SHOP --size 320x200"))
        argv.push_back(a);
    ASSERT_EQ(runProgram("/usr/bin/env", argv, kRunTimeoutSeconds), 0);
    const long count = std::stol("0" + readTextFile(reads));
    EXPECT_GE(count, kFrames) << "each frame reads the clock once at least";
    EXPECT_LT(count, kFrames * kReadsPerFrame);
}

namespace {

// Runs the game in a window: SDL's offscreen driver, or a virtual X server's real window
// through xvfb-run. A virtual X server's window draws every frame through the software
// renderer, whose threads a busy machine slows many times over (a run of 25 s took over 120 s
// with twice as many tests as processors): its limit, which only catches a hang, is longer.
int runInWindow(bool virtualX, const std::string& arguments)
{
    if (!virtualX)
        return runGame(arguments);
    std::istringstream words(arguments);
    std::vector<std::string> argv = {"-a", "-s", "-screen 0 1280x720x24", KELVADOR_EXE};
    for (std::string w; words >> w;)
        argv.push_back(w);
    const std::string driver = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const int status = runProgram("/usr/bin/xvfb-run", argv, 2 * kRunTimeoutSeconds);
    setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    return status;
}

// A window's loop may come round more often than the game lets frames through (a pass that
// waits for the next frame runs none), and its scripted input goes by the game's frames all the
// same: the shop's back key, pressed and released a
// frame apart, reaches the check that reads it; a tap on the begin button ends the match's
// overview, so the last frame shows the fire button lit. That frame is the screenshot, read
// before it was presented (a swap leaves the window's back buffer undefined).
void expectScriptedInputDrivesTheWindow(bool virtualX)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string back = folders.Temp("back.events");
    writeTextFile(back, "10 KEYDOWN ESCAPE 0 0 0 0 0\n11 KEYUP ESCAPE 0 0 0 0 0\n");
    ASSERT_EQ(runInWindow(virtualX, "--frames 30 --scene SHOP --seed 3 --events " + back), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Switching to scene MENU_OLD"), std::string::npos) << "the back key left the shop\n" << log;

    const std::string match = folders.Temp("hotseat.json"), tap = folders.Temp("begin.events"),
                      shot = folders.Temp("aiming.png");
    writeTextFile(match, R"({"mode": 1, "player1": {"type": 0, "color": 2, "weapons": "Heavy Shell"},
                             "player2": {"type": 0, "color": 6, "weapons": "Heavy Shell"}})");
    writeTextFile(tap, "30 TOUCHDOWN 256 1 640 640 0 0\n32 TOUCHUP 256 1 640 640 0 0\n");
    ASSERT_EQ(runInWindow(virtualX, "--size 1280x720 --frames 60 --scene GAME --seed 7 --match " + match +
                                        " --events " + tap + " --screenshot " + shot),
              0);
    const Picture picture = loadPicture(shot);
    ASSERT_EQ(picture.width, 1280);
    EXPECT_GT(countPixels(picture, 540, 590, 760, 700, [](const uint8_t* p, int, int) { return isRed(p); }), 3000)
        << "the fire button, lit once the overview ended";
}

} // namespace

namespace {

// A shell function for such a script, `waitfor PIECE` (or of another name): waits until the
// game's log (written anew by the game started as $game) holds a line with the piece; fails once
// the game has ended without it. The log is read line by line as it grows, each line once:
// looking again costs only what was added.
std::string waitForLogFunction(const std::string& log, const std::string& name = "waitfor")
{
    return name + "() {\n"
           "  until [ -e '" + log + "' ]; do kill -0 $game 2>/dev/null || return 1; sleep 0.2; done\n"
           "  exec 3<'" + log + "'\n"
           "  rest=\n"
           "  while :; do\n"
           "    if IFS= read -r line <&3; then\n"
           "      case \"$rest$line\" in *\"$1\"*) exec 3<&-; return 0 ;; esac\n"
           "      rest=\n"
           "    else\n"
           "      rest=\"$rest$line\"\n"
           "      kill -0 $game 2>/dev/null || { exec 3<&-; return 1; }\n"
           "      sleep 0.2\n"
           "    fi\n"
           "  done\n"
           "}\n";
}

// A shell script that starts the game in a window and drives the window with xdotool, run on a
// virtual X server of 1280 x 720; the script's exit status.
int runOnVirtualX(const std::string& script, int cpuSeconds = kRunTimeoutSeconds)
{
    const std::string driver = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const int status = runProgram("/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1280x720x24", "/bin/sh", script},
                                  cpuSeconds);
    setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    return status;
}

} // namespace

// A graphics reset in a window's match (the console's SETDRIVER starts the drawing back end
// again): the match's pictures come back, and the begin button still ends the overview.
TEST(Windowed, AMatchDrawsAgainAfterAGraphicsReset)
{
    if (!fileExists("/usr/bin/xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X server to open a window on";
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("hotseat.json"), events = folders.Temp("reset.events"),
                      shot = folders.Temp("after.png");
    writeTextFile(match, R"({"mode": 1, "player1": {"type": 0, "color": 2, "weapons": "Heavy Shell"},
                             "player2": {"type": 0, "color": 6, "weapons": "Heavy Shell"}})");
    debug_tool_runs::Script script;
    script.Command(20, "SETDRIVER opengl").Line("40 TOUCHDOWN 256 1 640 640 0 0").Line("42 TOUCHUP 256 1 640 640 0 0");
    writeTextFile(events, script.Text());
    ASSERT_EQ(runInWindow(true, "--debug --size 1280x720 --frames 70 --scene GAME --seed 7 --match " + match +
                                    " --events " + events + " --screenshot " + shot),
              0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("H3DOpenGL: started again on a 1280 x 720 screen"), std::string::npos) << log;
    EXPECT_EQ(log.find("which is not a live texture"), std::string::npos) << log;
    const Picture picture = loadPicture(shot);
    ASSERT_EQ(picture.width, 1280);
    EXPECT_GT(countPixels(picture, 540, 590, 760, 700, [](const uint8_t* p, int, int) { return isRed(p); }), 3000)
        << "the fire button, lit once the overview ended";
    EXPECT_GT(countPixels(picture, 0, 100, 1279, 550, [](const uint8_t* p, int, int) { return p[1] > 100; }), 50000)
        << "the terrain, not a black screen";
}

// A real window's mouse: the virtual X server's wheel (its buttons 4 and 5, clicked by
// xdotool) reaches the workbench, which moves the object under the pointer while SCROLL LOCK
// is held: twelve notches away from the user and two back move it 100 design units right.
TEST(Windowed, TheWheelOfAVirtualXServerMovesTheWorkbenchsObject)
{
    if (!fileExists("/usr/bin/xvfb-run") || !fileExists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X server's mouse to turn";
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    writeTextFile(folders.Save("zoombench_console.cfg"),
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cspath>CP_PATH_SAVE</cspath>\n<cwdir>bench</cwdir>\n");
    writeTextFile(folders.Save("bench/index.xml"), R"(<ZOOM version="1"><SCENE id="s">
        <RECTANGLE id="block" x="600" y="400" width="200" height="200" color="#FF0000FF"/></SCENE></ZOOM>)");
    // The console the workbench opens closes at frame 5 and SCROLL LOCK is down at frame 8; the
    // wheel waits for the workbench to say that it moves objects, and turns long before the
    // run's last frame.
    debug_tool_runs::Script keys;
    keys.ConsoleKey(5).Line("8 KEYDOWN SCROLLLOCK 0 0 0 0 0");
    const std::string events = folders.Temp("bench.events"), shot = folders.Temp("bench.png"),
                      script = folders.Temp("wheel.sh");
    writeTextFile(events, keys.Text());
    writeTextFile(script, std::string(KELVADOR_EXE) +
                              " --debug --size 1280x720 --frames 400 --scene ZOOMBENCH --events " + events +
                              " --screenshot " + shot + " &\ngame=$!\n"
                              "window=$(xdotool search --sync --name Kelvador | head -n 1)\n" +
                              waitForLogFunction(folders.Save("log.txt")) +
                              "waitfor 'ZoomBench: SCROLL LOCK is held' || { kill $game; wait $game; exit 1; }\n"
                              "xdotool mousemove --window \"$window\" 467 333\n"
                              "xdotool click --repeat 12 --delay 40 4\n"
                              "xdotool click --repeat 2 --delay 40 5\n"
                              "wait $game\n");
    ASSERT_EQ(runOnVirtualX(script), 0);
    const Picture picture = loadPicture(shot);
    ASSERT_EQ(picture.width, 1280);
    const auto red = [&](int x, int y) {
        const uint8_t* p = picture.At(x, y);
        return p[0] > 200 && p[1] < 60 && p[2] < 60;
    };
    EXPECT_TRUE(red(560, 333)) << "the square moved right";
    EXPECT_FALSE(red(405, 333)) << "its old left edge is empty";
}

// A new player's clicks and keys in a real window, as xdotool gives them: each press and its
// release at once, so that both reach the game among one frame's events. The play menu takes
// the clicks (ONE PLAYER, the name field, a tank, CONTINUE twice) and the typed name, the shop
// the arrow keys and Return, the match the space bar; none of them may wait for a longer press.
// Each act waits for the game to log the step before it, however slowly a busy machine runs
// the window's frames; the frames bound a run whose step never comes.
namespace {

// The shell script's steps: start the game in the background, and `step PIECE`, which waits
// for the game's log to hold the piece (no quote in it) and ends the script, and the game, once
// it has ended without it.
std::string startInWindow(const std::string& log, const std::string& options)
{
    return "rm -f '" + log + "'\n" + KELVADOR_EXE + " --size 1280x720 " + options +
           " &\ngame=$!\n"
           "window=$(xdotool search --sync --name Kelvador | head -n 1)\n" +
           waitForLogFunction(log) +
           "step() { waitfor \"$1\" || { kill $game 2>/dev/null; wait $game; exit 1; }; }\n"
           "step 'Start-up: first frame'\n";
}

// A click at a point of the 1280 x 720 window, then the step it leads to.
std::string click(int x, int y, const std::string& step)
{
    return "xdotool mousemove --window \"$window\" " + std::to_string(x) + " " + std::to_string(y) +
           "\nxdotool click 1\nstep '" + step + "'\n";
}

// A window's frames come as fast as the machine draws them; far more than the steps take.
constexpr const char* kWindowFrames = "--frames 20000";

} // namespace

TEST(Windowed, QuickClicksAndKeysOfAWindowActAtOnce)
{
    if (!fileExists("/usr/bin/xvfb-run") || !fileExists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X server to click and type in";
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string log = folders.Save("log.txt"), script = folders.Temp("menus.sh");
    // The menu sheet's design screen is 1.5 times as large and starts 40 pixels right: ONE
    // PLAYER, the name field, the orange tank right of the red one, CONTINUE. The click on the
    // tank, right after the typing, ends it with every letter typed, and the list shows the
    // tank's colour once the tap is over.
    writeTextFile(script, startInWindow(log, std::string(kWindowFrames) + " --scene MENU_OLD --seed 3") +
                              click(640, 90, "Menu: the name and colour of player 1") +
                              click(880, 225, "Menu: typing the name of player 1") + "xdotool type ann\n" +
                              click(827, 480, "Menu: the colour list shows colour 3 for player 1") +
                              click(640, 627, "Menu: the difficulty of the computer") +
                              click(640, 627, "Shop: offer") +
                              "xdotool key Down\nstep 'Shop: the arrow keys highlight row 1'\n"
                              "xdotool key Down\nstep 'Shop: the arrow keys highlight row 2'\n"
                              "xdotool key Return\nstep 'Shop: player 0 picks'\nkill $game\nwait $game\n");
    ASSERT_EQ(runOnVirtualX(script), 0) << readTextFile(log);
    std::string text = readTextFile(log);
    EXPECT_NE(text.find("Menu: starting a match in mode 0: PLAYER 1ann (colour 3)"), std::string::npos) << text;
    const std::vector<ShopPick> picks = shopPicks(text);
    ASSERT_FALSE(picks.empty()) << "the arrow keys and Return picked nothing\n" << text;
    EXPECT_EQ(picks[0].player, 0);
    EXPECT_EQ(picks[0].row, 2);

    const std::string match = folders.Temp("match.json");
    writeTextFile(match, R"({"mode": 0, "player1": {"type": 0, "color": 2, "weapons": "Heavy Shell"},
                             "player2": {"type": 1, "color": 6, "difficulty": 2, "weapons": "Heavy Shell"}})");
    // The begin button ends the overview; the space bar fires.
    writeTextFile(script, startInWindow(log, std::string(kWindowFrames) + " --scene GAME --seed 7 --match " + match) +
                              click(640, 640, "Game: the first look over the land ends") +
                              "xdotool key space\nstep 'match state hash'\nkill $game\nwait $game\n");
    ASSERT_EQ(runOnVirtualX(script), 0) << readTextFile(log);
    text = readTextFile(log);
    EXPECT_FALSE(matchHashes(text).empty()) << "the space bar fired no shot\n" << text;
}

// A quit from outside a window, in each of its ways, asked while the window's swap of a frame is
// held for a second (after the frame's picture was presented, before the frame ends): the run
// ends through the game's shutdown with status 0 and a screenshot of the title. The game once
// took such a quit at the end of that frame, whose picture nobody had kept, and wrote none.
TEST(Windowed, AQuitFromOutsideTheWindowWritesTheLastFrameInEachOfItsWays)
{
    if (!fileExists("/usr/bin/xvfb-run") || !fileExists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X server's window to close";
    const struct {
        const char* way;
        std::string command;
    } ways[] = {
        {"Ctrl+Q", "xdotool key --window \"$window\" ctrl+q"},
        {"the close button", std::string(CLOSE_WINDOW) + " \"$window\""},
        {"SIGTERM", "kill -TERM $game"},
    };
    for (const auto& way : ways) {
        TempFolders folders;
        unsetenv("KELVADOR_DATA");
        const std::string log = folders.Save("log.txt"), errors = folders.Temp("stderr.txt"),
                          mark = folders.Temp("hold"), shot = folders.Temp("quit.png"), script = folders.Temp("quit.sh");
        writeTextFile(script, "LD_PRELOAD=" + std::string(SLOW_SWAP) + " SLOW_SWAP_MARK=" + mark + " " + KELVADOR_EXE +
                                  " --size 640x400 --scene TITLE --screenshot " + shot + " 2>" + errors +
                                  " &\ngame=$!\n"
                                  "window=$(xdotool search --sync --name Kelvador | head -n 1)\n" +
                                  waitForLogFunction(log) + waitForLogFunction(errors, "held") +
                                  "waitfor 'Start-up: first frame' || exit 1\ntouch " + mark +
                                  "\nheld 'swap held' || exit 1\n" + way.command + "\nwait $game\n");
        ASSERT_EQ(runOnVirtualX(script), 0) << way.way << "\n" << readTextFile(log);
        EXPECT_NE(readTextFile(log).find("Game: terminated"), std::string::npos) << way.way;
        const Picture picture = loadPicture(shot);
        ASSERT_EQ(picture.width, 640) << way.way;
        EXPECT_GT(countPixels(picture, 0, 0, 639, 399,
                              [](const uint8_t* p, int, int) { return p[0] > 200 && p[1] > 120 && p[2] < 90; }),
                  2000)
            << way.way << ": the title's gold";
    }
}

// A quit from outside a window, in each of its ways, asked once the bulletin has begun to load the
// slowest document a download may bring (one password field whose mask is of wide characters and
// has no bound on its length): the run ends through the game's shutdown within 2 s more than a
// close of the window takes with the shipped bulletin, measured in the same test. The game once
// read the quit only between a document's elements, and ended once that single element's work was
// done, many seconds later. The wall clock from the quit to the run's end is what is measured
// here; the runs' processor time guards against a hang.
TEST(Windowed, AQuitWhileTheSlowestBulletinLoadsEndsTheRunInEachOfItsWays)
{
    if (!fileExists("/usr/bin/xvfb-run") || !fileExists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X server's window to close";
    const struct {
        const char* way;
        std::string command;
    } ways[] = {
        {"the close button", std::string(CLOSE_WINDOW) + " \"$window\""},
        {"Ctrl+Q", "xdotool key --window \"$window\" ctrl+q"},
        {"SIGTERM", "kill -TERM $game"},
    };
    constexpr double kMoreThanShippedSeconds = 2;
    // Nothing is fetched: the bulletin shows what the save folder holds.
    unsetenv("KELVADOR_BULLETIN_SERVER");
    // The seconds from the quit, asked once the bulletin's load has begun, to the run's end.
    const auto secondsToEnd = [](const std::string& quit, bool slow) {
        SCOPED_TRACE(quit + (slow ? ", the slow bulletin" : ", the shipped bulletin"));
        TempFolders folders;
        unsetenv("KELVADOR_DATA");
        if (slow) {
            fs::create_directories(folders.Save("bulletin"));
            writeTextFile(folders.Save("bulletin/content.xml"), wideMaskBulletin());
        }
        const std::string log = folders.Save("log.txt"), zoomLog = folders.Save("zoomlog.txt"),
                          result = folders.Temp("result.txt"), script = folders.Temp("quit.sh");
        writeTextFile(script, "rm -f '" + zoomLog + "'\n" + KELVADOR_EXE +
                                  " --size 1280x720 --scene BULLETIN &\ngame=$!\n"
                                  "window=$(xdotool search --sync --name Kelvador | head -n 1)\n" +
                                  waitForLogFunction(zoomLog) + "waitfor 'bulletin/content.xml' || exit 1\n" +
                                  "quit=$(date +%s%N)\n" + quit +
                                  "\nwait $game\nstatus=$?\n"
                                  "echo $status $(( $(date +%s%N) - quit )) >" + result + "\n");
        EXPECT_EQ(runOnVirtualX(script), 0) << readTextFile(log) << readTextFile(zoomLog);
        int status = -1;
        long long nanoseconds = -1;
        std::istringstream(readTextFile(result)) >> status >> nanoseconds;
        EXPECT_EQ(status, 0) << readTextFile(log);
        EXPECT_NE(readTextFile(log).find("Game: terminated"), std::string::npos) << "through the game's shutdown";
        return double(nanoseconds) / 1e9;
    };
    const double shipped = secondsToEnd(ways[0].command, false);
    ASSERT_GE(shipped, 0) << "the run with the shipped bulletin";
    for (const auto& way : ways)
        EXPECT_LT(secondsToEnd(way.command, true), shipped + kMoreThanShippedSeconds)
            << way.way << ": with the shipped bulletin the run ended " << shipped << " s after the quit";
}

// The X server goes away under a running window (a session that ends, a server killed): the game
// ends at once, says why in its log, and its exit handlers never run beside its game thread (the X
// library's own answer was exit(), whose handlers tore down what that thread was drawing with).
TEST(Windowed, AGameWhoseXServerGoesAwaySaysSoAndEnds)
{
    if (!fileExists("/usr/bin/xvfb-run") || !fileExists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X server to take away";
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string log = folders.Save("log.txt"), errors = folders.Temp("stderr.txt"),
                      status = folders.Temp("status.txt"), script = folders.Temp("lost.sh");
    writeTextFile(script, std::string(KELVADOR_EXE) + " --size 320x200 --scene TITLE 2>" + errors +
                              " &\ngame=$!\n" + waitForLogFunction(log) +
                              "waitfor 'Start-up: first frame' || exit 1\n"
                              "pkill -KILL -f \"Xvfb $DISPLAY \" || exit 1\n" +
                              // A server killed outright leaves its lock and its socket behind,
                              // and xvfb-run would never use its display's number again.
                              "while pgrep -f \"Xvfb $DISPLAY \" >/dev/null; do sleep 0.1; done\n"
                              "rm -f \"/tmp/.X${DISPLAY#:}-lock\" \"/tmp/.X11-unix/X${DISPLAY#:}\"\n"
                              "wait $game\necho $? >" + status + "\n");
    runOnVirtualX(script);
    EXPECT_EQ(readTextFile(status), "1\n") << readTextFile(log);
    EXPECT_NE(readTextFile(log).find("Display: the connection to the X server is lost; the game ends"),
              std::string::npos)
        << readTextFile(log);
    EXPECT_EQ(readTextFile(errors).find("Sanitizer"), std::string::npos) << readTextFile(errors);
}

// A window the user sizes (here xdotool, on a virtual X server) goes through the game's own
// video-mode change: a display of the new size, every texture made again, the title laid out
// as a start at that size lays it out. Its buttons are those of such a start to the pixel.
// Only their faces are compared: the ring of balls behind them bounces and spins on the
// window's own clock, and at some moments its lowest balls reach between the buttons.
TEST(Windowed, AWindowTheUserSizesIsDrawnAsAStartAtThatSize)
{
    if (!fileExists("/usr/bin/xvfb-run") || !fileExists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X server's window to size";
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string fresh = folders.Temp("fresh.png"), shot = folders.Temp("sized.png"),
                      script = folders.Temp("size.sh");
    ASSERT_EQ(runGame("--headless --size 960x640 --frames 300 --scene TITLE --screenshot " + fresh), 0);
    // The window is sized as soon as the title's first frame is drawn, and the run is quit once
    // the log says that the first picture of the new size was drawn: the picture the quit keeps
    // is of that size. The headless run's log goes first: its first frame would send the size
    // while the window's game still loads, and a game that starts at the new size never starts
    // its display again.
    const std::string log = folders.Save("log.txt");
    writeTextFile(script, "rm -f '" + log + "'\n" + KELVADOR_EXE +
                              " --size 1280x720 --scene TITLE --screenshot " + shot + " &\ngame=$!\n"
                              "window=$(xdotool search --sync --name Kelvador | head -n 1)\n" +
                              waitForLogFunction(log) + "waitfor 'Start-up: first frame'\n"
                              "xdotool windowsize \"$window\" 960 640\n"
                              "waitfor 'Screen: the first picture at 960 x 640 is drawn'\n"
                              "kill -TERM $game\n"
                              "wait $game\n");
    ASSERT_EQ(runOnVirtualX(script, 2 * kRunTimeoutSeconds), 0);
    const std::string text = readTextFile(log);
    EXPECT_NE(text.find("H3DOpenGL: started again on a 960 x 640 screen"), std::string::npos) << text;
    EXPECT_NE(text.find("Screen art: made again for a 960 x 640 screen"), std::string::npos);
    EXPECT_EQ(text.find("which is not a live texture"), std::string::npos);
    const Picture picture = loadPicture(shot), baseline = loadPicture(fresh);
    ASSERT_EQ(picture.width, 960);
    ASSERT_EQ(picture.height, 640);
    // The buttons of the title's layout in design units (x, y, width, height, corner radius):
    // between the rounded ends a face covers its whole height. The design screen is 1.2 times
    // as large at 960 x 640 and starts 32 pixels down.
    const int faces[][5] = {{290, 262, 220, 54, 27}, {115, 268, 160, 42, 21}, {525, 268, 160, 42, 21},
                            {145, 332, 160, 42, 21}, {320, 332, 160, 42, 21}, {495, 332, 160, 42, 21}};
    for (const auto& f : faces) {
        const int x1 = int((f[0] + f[4]) * 1.2) + 1, x2 = int((f[0] + f[2] - f[4]) * 1.2) - 1;
        const int y1 = int(f[1] * 1.2) + 32 + 1, y2 = int((f[1] + f[3]) * 1.2) + 32 - 1;
        EXPECT_EQ(debug_tool_runs::countChanged(picture, baseline, x1, y1, x2, y2).inside, 0)
            << "the button at " << f[0] << ", " << f[1];
    }
}

// A window dragged by its corner: twenty sizes half a second apart, as xdotool gives them to a
// virtual X server's window, make the pictures and letters again once or twice (a size the window
// kept for a second, and the last), not for every size. The run is quit once the log says that
// the first picture of the last size was drawn: the picture the quit keeps is that of a start at
// that size.
TEST(Windowed, ABurstOfResizesMakesTheScreenAgainForTheLastSizeOnly)
{
    if (!fileExists("/usr/bin/xvfb-run") || !fileExists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X server's window to size";
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string fresh = folders.Temp("fresh.png"), shot = folders.Temp("dragged.png"),
                      script = folders.Temp("drag.sh");
    ASSERT_EQ(runGame("--headless --size 640x400 --frames 60 --scene MENU_OLD --screenshot " + fresh), 0);
    const std::string log = folders.Save("log.txt");
    std::string drag = "xdotool";
    for (int i = 1; i <= 20; ++i)
        drag += " windowsize \"$window\" " + std::to_string(480 + 8 * i) + " " + std::to_string(300 + 5 * i) +
                (i < 20 ? " sleep 0.5" : "");
    writeTextFile(script, "rm -f '" + log + "'\n" + KELVADOR_EXE +
                              " --size 800x480 --scene MENU_OLD --screenshot " + shot + " &\ngame=$!\n"
                              "window=$(xdotool search --sync --name Kelvador | head -n 1)\n" +
                              waitForLogFunction(log) + "waitfor 'Start-up: first frame'\n" + drag + "\n" +
                              "waitfor 'Screen: the first picture at 640 x 400 is drawn'\n"
                              "kill -TERM $game\n"
                              "wait $game\n");
    ASSERT_EQ(runOnVirtualX(script, 2 * kRunTimeoutSeconds), 0);
    const std::string text = readTextFile(log);
    size_t remakes = 0;
    for (size_t at = text.find("Screen art: made again"); at != std::string::npos;
         at = text.find("Screen art: made again", at + 1))
        ++remakes;
    EXPECT_GE(remakes, 1u) << text;
    EXPECT_LE(remakes, 2u) << text;
    EXPECT_EQ(text.find("which is not a live texture"), std::string::npos) << text;
    const Picture picture = loadPicture(shot), baseline = loadPicture(fresh);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 400);
    ASSERT_EQ(baseline.width, 640);
    // A window's background gradient rounds a level or two apart from a run with no display's.
    EXPECT_EQ(countPixels(picture, 0, 0, 639, 399,
                          [&](const uint8_t* p, int x, int y) {
                              const uint8_t* q = baseline.At(x, y);
                              return std::abs(p[0] - q[0]) > 2 || std::abs(p[1] - q[1]) > 2 || std::abs(p[2] - q[2]) > 2;
                          }),
              0);
}

// A screen that takes size after size keeps the caches of all sizes within one bound (here
// room for two sizes' caches): the size used longest ago goes first, and when it comes back its
// pictures are made again, drawn as a start at that size draws them. The start to compare with
// goes through the same change at its own size, at the same frame.
TEST(Headless, SizeAfterSizeKeepsTheCachesOfAllSizesWithinOneBound)
{
    constexpr uint64_t kBound = 60 << 20;
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    setenv("KELVADOR_CACHE_BYTES", std::to_string(kBound).c_str(), 1);
    const std::string events = folders.Temp("sizes.events"), fresh = folders.Temp("fresh.png"),
                      back = folders.Temp("back.png");
    const std::string run = " --headless --size 480x320 --scene TITLE --frames 60 --events " + events + " --screenshot ";
    writeTextFile(events, "40 SYSTEM VIDEO_MODE_CHANGED 0 480 320 0 0\n");
    ASSERT_EQ(runGame(run + fresh), 0);
    writeTextFile(events, "10 SYSTEM VIDEO_MODE_CHANGED 0 560 360 0 0\n"
                          "20 SYSTEM VIDEO_MODE_CHANGED 0 640 400 0 0\n"
                          "30 SYSTEM VIDEO_MODE_CHANGED 0 720 440 0 0\n"
                          "40 SYSTEM VIDEO_MODE_CHANGED 0 480 320 0 0\n");
    const int status = runGame(run + back);
    unsetenv("KELVADOR_CACHE_BYTES");
    ASSERT_EQ(status, 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Caches: those of the 480 x 320 screen"), std::string::npos) << log;
    EXPECT_NE(log.find("Screen art: made again for a 480 x 320 screen"), std::string::npos) << log;
    uint64_t bytes = 0;
    std::set<std::string> sizes;
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(folders.Temp("cache"))) {
        bytes += file.file_size();
        const std::string name = file.path().filename().string();
        for (const char* size : {"480x320", "560x360", "640x400", "720x440"})
            if (name.find(size) != std::string::npos)
                sizes.insert(size);
    }
    EXPECT_LE(bytes, kBound);
    EXPECT_EQ(sizes, (std::set<std::string>{"480x320", "720x440"})) << "the current size and the newest other";
    const Picture drawn = loadPicture(back), baseline = loadPicture(fresh);
    ASSERT_EQ(drawn.width, 480);
    ASSERT_EQ(drawn.height, 320);
    EXPECT_EQ(debug_tool_runs::countChanged(drawn, baseline, 0, 0, 479, 319).inside, 0);
}

// A size change is the display's alone: the test match plays the same shots, to the last
// bit of its state, whether the screen changed size twice on the way or never.
TEST(Headless, AScreenSizeChangeNeverReachesTheMatch)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("test.json"), events = folders.Temp("sizes.events");
    writeTextFile(match, R"({"mode": 3, "terrainType": 2, "speed": 50, "quitAtEnd": "true",
                             "player1": {"name": "ANN", "weapons": "Heavy Shell,Dirt Clod,Bouncer"},
                             "player2": {"weapons": "Seeker,Shovel"}})");
    writeTextFile(events, "10 SYSTEM VIDEO_MODE_CHANGED 0 960 640 0 0\n40 SYSTEM VIDEO_MODE_CHANGED 0 1280 720 0 0\n");
    const std::string options = "--headless --size 1280x720 --scene GAME --seed 4 --frames 20000 --match " + match;
    ASSERT_EQ(runGame(options), 0);
    const std::vector<std::string> plain = matchHashes(readTextFile(folders.Save("log.txt")));
    ASSERT_EQ(plain.size(), 20u);
    ASSERT_EQ(runGame(options + " --events " + events), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Screen art: made again for a 960 x 640 screen"), std::string::npos);
    EXPECT_NE(log.find("Screen art: made again for a 1280 x 720 screen"), std::string::npos);
    EXPECT_EQ(matchHashes(log), plain);
}

// The game's own box across a resize: a run with no display draws it (KELVADOR_BOX_FRAMES), the
// screen changes size under it, and a tap on its button where a box shown at the new size has it
// answers it (where the box stood before, the tap would miss): a resize some frames before the
// tap, and one that arrives in the very frame of the tap's release, ahead of it, where the box is
// laid out again before the release meets it. The online menu goes on from the answer, and its
// screen is then as a start at that size with the same answer shows it.
TEST(Headless, TheGamesBoxIsAnsweredWhereItStandsAfterAResize)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const char* const settings[][2] = {{"KELVADOR_BACKEND_URL", "http://127.0.0.1:9/parse"},
                                       {"KELVADOR_BACKEND_APP_ID", "box"},
                                       {"KELVADOR_BACKEND_CLIENT_KEY", "box"},
                                       {"KELVADOR_BOX_FRAMES", "1000"}};
    for (const auto& setting : settings)
        setenv(setting[0], setting[1], 1);
    // LOG IN, then its button with the fields empty (a 640 x 360 screen shows the 800 x 480 design
    // screen at three quarters); then the box's Continue on an 800 x 480 screen, down at frame 60
    // and up at 62.
    const std::string answer = tapEvents(60, 400, 292);
    const std::string fresh = folders.Temp("fresh.events");
    writeTextFile(fresh, tapEvents(10, 400, 175) + tapEvents(30, 650, 418) + answer);
    const std::string options = "--headless --seed 3 --scene ONLINEMENU --frames 80 ";
    const std::string freshShot = folders.Temp("fresh.png");
    ASSERT_EQ(runGame(options + "--size 800x480 --events " + fresh + " --screenshot " + freshShot), 0);
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("Box \"Login\" answered Continue"), std::string::npos);
    const Picture baseline = loadPicture(freshShot);
    for (const int resizedAt : {50, 62}) {
        SCOPED_TRACE(resizedAt);
        const std::string resized = folders.Temp("resized.events"), resizedShot = folders.Temp("resized.png");
        writeTextFile(resized, tapEvents(10, 300, 131) + tapEvents(30, 487, 313) + std::to_string(resizedAt) +
                                   " SYSTEM VIDEO_MODE_CHANGED 0 800 480 0 0\n" + answer);
        ASSERT_EQ(runGame(options + "--size 640x360 --events " + resized + " --screenshot " + resizedShot), 0);
        const std::string log = readTextFile(folders.Save("log.txt"));
        EXPECT_NE(log.find("Screen art: made again for a 800 x 480 screen"), std::string::npos) << log;
        EXPECT_NE(log.find("Box \"Login\" answered Continue"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        const Picture picture = loadPicture(resizedShot);
        ASSERT_EQ(picture.width, 800);
        EXPECT_EQ(debug_tool_runs::countChanged(picture, baseline, 0, 0, 799, 479).inside, 0);
    }
    for (const auto& setting : settings)
        unsetenv(setting[0]);
}

// A window draws at its own pace, and every frame may take effects' random numbers; a seeded
// match the computer plays on both sides still plays the same shots as a headless run, to the
// last bit of every shot's state, at either screen size and with or without a sound device:
// test matches on the seeds whose shots once came apart in a window, and a two-player match of
// two computer players, whose turns go through the match's own computer turn.
TEST(Windowed, ASeededTestMatchPlaysTheSameInAWindowAsHeadless)
{
    if (!fileExists("/usr/bin/xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X server to open a window on";
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string testMatch = folders.Temp("test.json"), computers = folders.Temp("computers.json");
    writeTextFile(testMatch, R"({"mode": 3, "terrainType": 2, "speed": 50, "quitAtEnd": "true",
                                 "player1": {"name": "ANN", "weapons": "Heavy Shell,Dirt Clod,Bouncer"},
                                 "player2": {"weapons": "Seeker,Shovel"}})");
    writeTextFile(computers, R"({"mode": 1, "terrainType": 4, "speed": 50, "quitAtEnd": "true",
        "player1": {"type": 1, "difficulty": 2, "weapons": "Heavy Shell,Dirt Clod,Bouncer,Seeker"},
        "player2": {"type": 1, "difficulty": 8, "weapons": "Seeker,Shovel,Heavy Shell,Heavy Shell"}})");
    struct Case {
        const std::string& match;
        int seed;
        std::vector<const char*> sizes;
    };
    for (const Case& c : {Case{testMatch, 3, {"1280x720"}}, Case{testMatch, 4, {"1280x720", "640x360"}},
                          Case{computers, 3, {"1280x720"}}}) {
        const std::string options =
            " --scene GAME --seed " + std::to_string(c.seed) + " --frames 20000 --match " + c.match;
        ASSERT_EQ(runGame("--headless" + options), 0) << options;
        const std::vector<std::string> headless = matchHashes(readTextFile(folders.Save("log.txt")));
        ASSERT_EQ(headless.size(), 20u) << options;
        for (const char* size : c.sizes) {
            ASSERT_EQ(runInWindow(true, std::string("--size ") + size + options), 0) << size << options;
            EXPECT_EQ(matchHashes(readTextFile(folders.Save("log.txt"))), headless) << size << options;
        }
    }
}

// A test match is the computer's on both sides, also where the file names persons: its panel
// stays covered in every frame, headless and in a window alike. A frame in which a shot ended and
// the turn passed to a side named a person once showed the fire button lit; a window's frames
// hold more game time of a fast match, and end shots in nearly every frame, so it showed the
// button lit nearly all along.
// A window's frame holds as much game time as the wall clock gave it, so a window run of so
// many frames would play more shots the busier the machine. The window's match quits at its
// end instead: its last frame is the one in which the twentieth shot ended and the turn passed
// to the named person, whatever the machine's speed, and the work is that of twenty shots.
TEST(Windowed, ATestMatchKeepsItsPanelCoveredInAWindowAsHeadless)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("practice.json");
    auto fireLit = [&](const std::string& shot) {
        const Picture picture = loadPicture(shot);
        EXPECT_EQ(picture.width, 1280) << shot;
        return countPixels(picture, 540, 590, 760, 700, [](const uint8_t* p, int, int) { return isRed(p); });
    };
    // Frames of a second's game time, ten of the match's: frames in which a shot ends and the
    // turn passes.
    writeTextFile(match, R"({"mode": 3, "terrainType": 3, "speed": 10,
                             "player1": {"type": 0}, "player2": {"type": 0}})");
    for (int frames : {8, 17, 20}) {
        const std::string shot = folders.Temp("headless" + std::to_string(frames) + ".png");
        ASSERT_EQ(runGame("--headless --size 1280x720 --frame-ms 100 --scene GAME --seed 7 --match " + match +
                          " --frames " + std::to_string(frames) + " --screenshot " + shot),
                  0);
        EXPECT_LT(fireLit(shot), 300) << "headless, frame " << frames;
    }
    if (!fileExists("/usr/bin/xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X server to open a window on";
    writeTextFile(match, R"({"mode": 3, "terrainType": 2, "speed": 50, "quitAtEnd": "true",
                             "player1": {"name": "ANN", "weapons": "Heavy Shell,Dirt Clod,Bouncer"},
                             "player2": {"weapons": "Seeker,Shovel"}})");
    const std::string shot = folders.Temp("window.png");
    // At most 250 frames a second, each of at least 0.2 s of this match's time: the match's end
    // comes within a few hundred frames; the frame limit only stops a match that never ends.
    ASSERT_EQ(runInWindow(true, "--size 1280x720 --scene GAME --seed 7 --frames 3000 --match " + match +
                                    " --screenshot " + shot),
              0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    ASSERT_NE(log.find("Test match: the match is over and the run quits"), std::string::npos) << log;
    EXPECT_EQ(matchHashes(log).size(), 20u);
    EXPECT_LT(fireLit(shot), 300) << "in a window, the frame of the match's last shot";
}

// A fog's cloud and the flames of a fire weapon heat the plasma layers, and a layer still at
// work holds the shot open: where the stamps land decides the step at which the shot ends,
// however many frames a window draws meanwhile. Two computer players, one with the fog and
// fire weapons, at a small screen: a window run of each seed ends every shot at the same step,
// in the same state, as the headless run.
TEST(Windowed, ShotsWithFogAndFlamesEndAtTheSameStepInAWindowAsHeadless)
{
    if (!fileExists("/usr/bin/xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X server to open a window on";
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("clouds.json");
    writeTextFile(match, R"({"mode": 1, "terrainType": 4, "speed": 50, "quitAtEnd": "true",
        "player1": {"type": 1, "difficulty": 3, "weapons": "Toxic Cloud,Firestorm,Ember Cluster,Toxic Cloud,Firestorm,Ember Cluster,Toxic Cloud,Firestorm,Ember Cluster,Toxic Cloud"},
        "player2": {"type": 1, "difficulty": 3, "weapons": "Heavy Shell,Pellet,Heavy Shell,Pellet,Heavy Shell,Pellet,Heavy Shell,Pellet,Heavy Shell,Pellet"}})");
    for (int seed : {3, 4, 5}) {
        const std::string options =
            " --size 320x180 --scene GAME --seed " + std::to_string(seed) + " --frames 40000 --match " + match;
        ASSERT_EQ(runGame("--headless --frame-ms 100" + options), 0) << options;
        const std::string log = readTextFile(folders.Save("log.txt"));
        const std::vector<std::string> headless = matchHashes(log);
        ASSERT_EQ(headless.size(), 20u) << options;
        EXPECT_NE(finalScores(log), "") << options;
        ASSERT_EQ(runInWindow(true, options), 0) << options;
        EXPECT_EQ(matchHashes(readTextFile(folders.Save("log.txt"))), headless) << options;
    }
}

TEST(Windowed, ScriptedInputDrivesAWindowFrameByFrame)
{
    expectScriptedInputDrivesTheWindow(false);
}

TEST(Windowed, ScriptedInputDrivesAWindowOfAVirtualXServer)
{
    if (!fileExists("/usr/bin/xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X server to open a window on";
    expectScriptedInputDrivesTheWindow(true);
}

TEST(Headless, EngineSettingsAreCreatedKeptInStepAndReadBack)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA"); // the resource folder beside the executable: languages and GUI modes
    const std::string events = folders.Temp("keys.txt");
    // Pass 1: F5 turns the sound effects off; pass 2: Ctrl-Alt-equals raises the brightness.
    writeTextFile(events, "1 KEYDOWN F5 0 0 0 0 0\n2 KEYDOWN '=' CONTROL+ALT 0 0 0 0\n");
    ASSERT_EQ(runGame("--headless --frames 300 --events " + events), 0);
    const std::string first = readTextFile(folders.Save("engine.cfg"));
    for (const char* key : {"\"fullscreen\"", "\"desktopRes\"", "\"vsync\"", "\"music\": \"1\"", "\"driver\"",
                            "\"windowed\"", "\"musicVolume\": \"100\"", "\"language\": \"English\"",
                            "\"gui\": \"Mobile\"", "\"waveVolume\": \"100\""})
        EXPECT_NE(first.find(key), std::string::npos) << key << " in\n" << first;
    EXPECT_NE(first.find("\"wave\": \"0\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"brightness\": \"0.10\""), std::string::npos) << first;
    EXPECT_TRUE(fileExists(folders.Save("save.dat")));

    // The next start reads both back: the sound stays off, and the brightness steps on from 0.1.
    writeTextFile(events, "1 1 61 480 0 0 0 0\n");
    ASSERT_EQ(runGame("--headless --frames 300 --events " + events), 0);
    const std::string second = readTextFile(folders.Save("engine.cfg"));
    EXPECT_NE(second.find("\"wave\": \"0\""), std::string::npos) << second;
    EXPECT_NE(second.find("\"brightness\": \"0.20\""), std::string::npos) << second;
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_EQ(log.find("resetting engine preferences"), std::string::npos) << log;
    EXPECT_EQ(log.find("Common services: not yet available:"), std::string::npos) << log; // every step runs
}

// A touch held in the top left corner switches the frame-rate display on: the start-up screen
// then shows the two rates in the console font over the corner, and nothing else changes.
TEST(Headless, ATouchInTheCornerShowsTheFrameRatesInTheConsoleFont)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string shot = folders.Temp("rates.png"), baseline = folders.Temp("plain.png");
    // A tap held for ten frames; the rates are measured over half a second of game time.
    writeTextFile(folders.Temp("corner.events"), "20 TOUCHDOWN 256 0 5 5 0 0\n30 TOUCHUP 256 0 5 5 0 0\n");
    const std::string run =
        "--headless --frames 90 --size 800x480 --seed 1" + localMatchOptions(folders.Temp("match.json")) + "--screenshot ";
    ASSERT_EQ(runGame(run + baseline), 0);
    ASSERT_EQ(runGame(run + shot + " --events " + folders.Temp("corner.events")), 0);
    const BrightCount count = countChanged(shot, baseline, 0, 0, 59, 19);
    EXPECT_GT(count.inside, 10) << "the rates' glyphs";
    EXPECT_EQ(count.outside, 0);
}

// With the developers' keys, Control-TAB opens the debug console over the top three quarters of
// the screen; a player's build ignores the key.
TEST(Headless, ControlTabOpensTheDebugConsoleWithItsBanner)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string shot = folders.Temp("console.png"), baseline = folders.Temp("plain.png");
    writeTextFile(folders.Temp("tab.events"), "20 1 9 32 0 0 0 0\n20 3 9 0 9 0 0 0\n");
    ASSERT_EQ(runGame("--headless --frames 60 --size 800x480 --seed 1 --screenshot " + baseline), 0);
    const std::string run = "--headless --frames 60 --size 800x480 --seed 1 --events " + folders.Temp("tab.events") +
                            " --screenshot " + shot;
    ASSERT_EQ(runGame(run + " --debug"), 0);
    const BrightCount open = countChanged(shot, baseline, 0, 0, 799, 359);
    EXPECT_GT(open.inside, 200) << "the title line, the banner and the prompt";
    EXPECT_EQ(open.outside, 0);

    ASSERT_EQ(runGame(run), 0);
    EXPECT_EQ(countChanged(shot, baseline, 0, 0, 799, 479).inside, 0);
}

// The pause key shows the pause menu: its title in the top quarter and the two buttons' texts
// and frames below.
TEST(Headless, ThePauseKeyShowsThePauseMenu)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string shot = folders.Temp("pause.png");
    writeTextFile(folders.Temp("pause.events"), "20 1 30 0 0 0 0 0\n");
    ASSERT_EQ(runGame("--headless --debug --frames 60 --size 800x480 --events " + folders.Temp("pause.events") +
                      " --screenshot " + shot),
              0);
    EXPECT_GT(countBright(shot, 0, 0, 799, 150).inside, 100) << "the title";
    EXPECT_GT(countBright(shot, 0, 200, 799, 280).inside, 100) << "Quit";
    EXPECT_GT(countBright(shot, 0, 320, 799, 400).inside, 100) << "Resume";
}

