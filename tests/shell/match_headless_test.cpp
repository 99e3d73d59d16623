// What a player sees of a match in runs of the real game, headless at 1280 x 720 in frames of
// 40 ms: the camera that follows a shell, the shell itself, and the result at a match's end.
#include "gameRuns.h"

#include "support/TempFolders.h"
#include "support/matchHashes.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// The game view of a 1280 x 720 screen: below the names and scores, above the panel.
constexpr int kViewTop = 100, kPanelTop = 557;

// A seeded hot-seat match on flat land whose players hold the weapons given, played by the
// events; the screenshot's file name follows.
std::string hotSeatRun(const TempFolders& folders, const std::string& name, const std::string& events,
                       const std::string& weapons)
{
    const std::string match = folders.Temp(name + ".json"), script = folders.Temp(name + ".events");
    writeTextFile(match, R"({"mode": 1, "terrainType": 3,
                             "player1": {"type": 0, "color": 2, "weapons": ")" +
                             weapons + R"("}, "player2": {"type": 0, "color": 6, "weapons": ")" + weapons + R"("}})");
    writeTextFile(script, events);
    return "--headless --size 1280x720 --frame-ms 40 --scene GAME --seed 7 --match " + match + " --events " + script +
           " --screenshot ";
}

const char* const kBeginAndFire = "30 TOUCHDOWN 256 1 640 640 0 0\n32 TOUCHUP 256 1 640 640 0 0\n"
                                  "92 KEYDOWN SPACE 0 0 0 0 0\n93 KEYUP SPACE 0 0 0 0 0\n";

} // namespace

// The heavy shell flies towards the terrain's right edge and blows up there. The camera follows
// it but stays over the terrain: no side bar (black from the top of the view down to the panel)
// shows beside it, in flight or at the blast; and the shell's steel body is drawn as it flies.
TEST(MatchScreen, TheCameraKeepsToTheTerrainAndTheShellIsSeenInFlight)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string run = hotSeatRun(folders, "flight", kBeginAndFire, "Heavy Shell");
    const std::string flightShot = folders.Temp("flight.png"), blastShot = folders.Temp("blast.png");
    ASSERT_EQ(runGame(run + flightShot + " --frames 130"), 0);
    ASSERT_EQ(runGame(run + blastShot + " --frames 176"), 0);
    const Picture flight = loadPicture(flightShot), blast = loadPicture(blastShot);
    ASSERT_EQ(flight.width, 1280);
    ASSERT_EQ(blast.width, 1280);
    for (const Picture* picture : {&flight, &blast})
        for (int x : {2, 1277}) {
            const uint8_t* bottom = picture->At(x, kPanelTop - 5);
            EXPECT_GT(bottom[0] + bottom[1] + bottom[2], 0) << "column " << x;
        }
    EXPECT_GT(countPixels(flight, 0, kViewTop, 1279, kPanelTop - 1,
                          [](const uint8_t* p, int, int) {
                              return p[0] > 100 && p[1] > 130 && p[2] > 150 && p[2] > p[0] + 20;
                          }),
              40)
        << "the heavy shell in flight";
}

// The hint on the first look over the land says the view zooms: the wheel over the land zooms
// it, there and once the match has begun, about the point under the pointer; the panel is left
// as it was.
TEST(MatchScreen, TheWheelOverTheLandZoomsTheView)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const char* const pointer = "100 POINTERMOVE 0 0 640 250 0 0\n";
    const char* const wheel = "110 WHEEL 0 0 640 250 0 1\n114 WHEEL 0 0 640 250 0 1\n";
    const std::string begin = std::string(kBeginAndFire).substr(0, std::string(kBeginAndFire).find("92 "));
    for (const auto& [name, before] : {std::pair{"first-look", std::string()}, std::pair{"begun", begin}}) {
        const auto shot = [&](const std::string& run, const std::string& events) {
            const std::string png = folders.Temp(run + ".png");
            EXPECT_EQ(runGame(hotSeatRun(folders, run, events, "Heavy Shell") + png + " --frames 160"), 0) << run;
            return loadPicture(png);
        };
        const Picture still = shot(std::string(name) + "-still", before + pointer);
        const Picture zoomed = shot(std::string(name) + "-zoomed", before + pointer + wheel);
        ASSERT_FALSE(still.pixels.empty()) << name;
        ASSERT_EQ(zoomed.pixels.size(), still.pixels.size()) << name;
        int land = 0, panel = 0;
        for (int y = kViewTop; y < still.height; ++y)
            for (int x = 0; x < still.width; ++x)
                if (y != kPanelTop && !std::equal(still.At(x, y), still.At(x, y) + 3, zoomed.At(x, y)))
                    ++(y < kPanelTop ? land : panel);
        EXPECT_GT(land, 100000) << name;
        EXPECT_EQ(panel, 0) << name;
    }
}

// Two players without weapons have nothing to fire: once the overview's begin button is
// pressed, each passes in turn for ten volleys, as the computer does, and the match ends in a
// draw at 0 to 0. Once the question "PLAY AGAIN ?" is up, the draw's yellow text still stands
// under it.
TEST(MatchScreen, PlayersWithoutWeaponsPassToADrawThatKeepsItsResultUnderThePlayAgainQuestion)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string events = "30 TOUCHDOWN 256 1 640 640 0 0\n32 TOUCHUP 256 1 640 640 0 0\n";
    const std::string end = folders.Temp("end.png");
    ASSERT_EQ(runGame(hotSeatRun(folders, "draw", events, "") + end + " --frames 800"), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("scores 0 and 0"), std::string::npos) << log;
    int passes = 0;
    for (size_t at = log.find("has no weapon left and passes"); at != std::string::npos;
         at = log.find("has no weapon left and passes", at + 1))
        ++passes;
    EXPECT_EQ(passes, 20);
    EXPECT_EQ(log.find("fired invalid weapon"), std::string::npos);
    const Picture picture = loadPicture(end);
    ASSERT_EQ(picture.width, 1280);
    auto bright = [](const uint8_t* p, int, int) { return p[0] + p[1] + p[2] > 300; };
    auto yellow = [](const uint8_t* p, int, int) { return p[0] > 200 && p[1] > 200 && p[2] < 80; };
    EXPECT_GT(countPixels(picture, 500, 90, 780, 135, bright), 300) << "the question";
    EXPECT_GT(countPixels(picture, 500, 270, 780, 330, yellow), 300) << "the draw's text";
}

// A notification that arrives on the end screen ("Snapshot taken!" after a share) stands in a
// line of its own, between the title "Game Over" and the question "PLAY AGAIN ?", on a wide and
// on a 4:3 screen: down the middle of the screen's top the three texts are three separate bands
// of lit rows. A notification over the title or over the question merges two of them.
TEST(MatchScreen, ANotificationOnTheEndScreenCoversNeitherTheTitleNorTheQuestion)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("draw.json"), script = folders.Temp("end.events");
    writeTextFile(match, R"({"mode": 1, "terrainType": 3, "player1": {"type": 0, "color": 2, "weapons": ""},
                             "player2": {"type": 0, "color": 6, "weapons": ""}})");
    // Space leaves the overview; the players, who hold no weapon, pass to a draw; the question
    // is up by frame 700.
    writeTextFile(script, "30 KEYDOWN SPACE 0 0 0 0 0\n31 KEYUP SPACE 0 0 0 0 0\n"
                          "700 PUSH alert=\"Snapshot taken!\"\n");
    struct Screen {
        int width, height;
        double scale, top; // the design screen's scale and its top row on this screen
    };
    for (const Screen screen : {Screen{800, 480, 1, 0}, Screen{1024, 768, 1.28, 76.8}}) {
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        SCOPED_TRACE(size);
        const std::string shot = folders.Temp("end" + size + ".png");
        ASSERT_EQ(runGame("--headless --size " + size + " --frame-ms 40 --scene GAME --seed 7 --match " + match +
                          " --events " + script + " --frames 760 --screenshot " + shot),
                  0);
        EXPECT_NE(readTextFile(folders.Save("log.txt")).find("the match is over"), std::string::npos);
        const Picture picture = loadPicture(shot);
        ASSERT_EQ(picture.width, screen.width);
        // The middle quarter of the screen's width, from its top to the design screen's row 100
        // (above the answers YES / NO).
        const int left = screen.width * 3 / 8, right = screen.width * 5 / 8;
        const int bottom = int(screen.top + 100 * screen.scale);
        std::vector<std::pair<int, int>> bands;
        for (int y = 0; y <= bottom; ++y) {
            const bool lit = countPixels(picture, left, y, right, y, [](const uint8_t* p, int, int) {
                                 return p[0] + p[1] + p[2] > 360;
                             }) >= 2;
            if (lit && (bands.empty() || bands.back().second != y - 1))
                bands.emplace_back(y, y);
            else if (lit)
                bands.back().second = y;
        }
        std::string found;
        for (const auto& band : bands)
            found += " " + std::to_string(band.first) + "-" + std::to_string(band.second);
        EXPECT_EQ(bands.size(), 3u) << "title, notification, question; lit rows:" << found;
    }
}

// The match leads its shots on in its own steps and the view only watches it, so neither the
// screen's size, nor the time of a frame, nor the match's speed, nor a window's real-time
// pacing changes a shot: every run of one seed logs the same hashes.
TEST(Headless, ASeededMatchPlaysTheSameAtAnySizeFrameTimeAndSpeed)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string shells = R"("weapons": "Heavy Shell,Pellet,Heavy Shell,Pellet,Heavy Shell,Pellet,Heavy Shell,Pellet,Heavy Shell,Pellet")";
    struct Run {
        const char* what;
        int speed;
        std::string options;
    };
    const Run runs[] = {{"160 x 100, frames of 16 ms, speed 10", 10, "--headless --size 160x100 --frame-ms 16"},
                        {"1280 x 720, frames of 40 ms, speed 1000", 1000, "--headless --size 1280x720 --frame-ms 40"},
                        {"a window of 640 x 400, speed 1000", 1000, "--size 640x400"}};
    std::vector<std::string> first;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        const std::string match = folders.Temp("match.json");
        writeTextFile(match, R"({"mode": 1, "terrainType": 4, "speed": )" + std::to_string(run.speed) +
                                 R"(, "quitAtEnd": "true", "player1": {"type": 1, )" + shells +
                                 R"(}, "player2": {"type": 1, "difficulty": 3, )" + shells + "}}");
        ASSERT_EQ(runGame(run.options + " --frames 20000 --scene GAME --seed 5 --match " + match), 0);
        const std::vector<std::string> hashes = matchHashes(readTextFile(folders.Save("log.txt")));
        EXPECT_EQ(hashes.size(), 20u);
        if (first.empty())
            first = hashes;
        EXPECT_EQ(hashes, first);
    }
}

// Target practice from the play menu on a 16:10 screen, whose view is taller than the land:
// while a shell climbs into the sky the camera follows it only as far as both tanks (red and
// orange), with the ground they stand on, stay above the panel.
TEST(MatchScreen, BothTanksStayAboveThePanelWhileTheCameraFollowsAShell)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    // The menus' 800 x 480 design screen, scaled by 1.6 and centred on 1280 x 800.
    auto tap = [](int frame, int x, int y) { return tapEvents(frame, 640 + (x - 400) * 8 / 5, 400 + (y - 240) * 8 / 5); };
    auto space = [](int frame) {
        return std::to_string(frame) + " KEYDOWN SPACE 0 0 0 0 0\n" + std::to_string(frame + 1) + " KEYUP SPACE 0 0 0 0 0\n";
    };
    // The intro skipped, PLAY, TARGET PRACTICE; the overview left, the player's shot, the target's.
    const std::string script = folders.Temp("practice.events");
    writeTextFile(script, tap(10, 400, 240) + tap(60, 400, 289) + tap(90, 400, 420) + space(500) + space(600) +
                              space(1000));
    auto red = [](const uint8_t* p, int, int) { return p[0] > 180 && p[1] < 60 && p[2] < 60; };
    auto orange = [](const uint8_t* p, int, int) { return p[0] > 180 && p[1] > 90 && p[1] < 170 && p[2] < 60; };
    for (int frame : {700, 1150, 1400}) {
        const std::string shot = folders.Temp("practice" + std::to_string(frame) + ".png");
        ASSERT_EQ(runGame("--headless --size 1280x800 --seed 3 --events " + script + " --frames " +
                          std::to_string(frame) + " --screenshot " + shot),
                  0);
        const Picture picture = loadPicture(shot);
        ASSERT_EQ(picture.width, 1280);
        // Below the names and scores, above the panel's top edge at row 628.
        EXPECT_GT(countPixels(picture, 0, 100, 1279, 620, red), 40) << "frame " << frame;
        EXPECT_GT(countPixels(picture, 0, 100, 1279, 620, orange), 40) << "frame " << frame;
    }
}
