// How a run of the game starts and ends: a refused match file, an update of the build, and
// the signals that end a run. A suite of its own, so that each suite's whole run in one process
// keeps within its time limit.
#include "gameRuns.h"

#include "support/RunProgram.h"
#include "support/TempFolders.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A match file that cannot be played ends the run at once, as a bad option does: a line
// saying why, no match, and exit status 2.
TEST(Startup, ARefusedMatchFileEndsTheRunWithStatus2)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("match.json");
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {R"({"mode": 7})", "mode must be 0, 1 or 3"},
        {R"({"player1": {"weapons": "Pellet,No Such Gun"}})", "player1 cannot take the weapon \"No Such Gun\""},
        {R"({"player2": {"color": 12}})", "player2 needs a colour 0..9"},
        {"{not json", "the file cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeTextFile(match, c.file);
        EXPECT_EQ(runGame("--headless --frames 1000 --scene GAME --match " + match), 2);
        const std::string log = readTextFile(folders.Save("log.txt"));
        EXPECT_NE(log.find(c.why), std::string::npos) << log;
        EXPECT_NE(log.find("the match file " + match + " is refused"), std::string::npos) << log;
        EXPECT_EQ(log.find("Starting Game!"), std::string::npos) << "no other match is played instead";
        EXPECT_NE(log.find("Game: terminated"), std::string::npos);
    }
}

// A run asked to start in the match with no match file would hand two players with empty
// inventories a match in which nothing flies: it starts in the shop, as "play again" does.
TEST(Startup, TheMatchSceneWithoutAMatchFileStartsInTheShop)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    ASSERT_EQ(runGame("--headless --frames 30 --scene GAME"), 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("neither player holds a weapon; the shop comes first"), std::string::npos) << log;
    EXPECT_NE(log.find("Switching to scene SHOP"), std::string::npos) << log;
    EXPECT_EQ(log.find("Starting Game!"), std::string::npos) << log;
}

// The main settings' start-up step: the first start, like the first after an update, throws
// the sprite caches of the temporary folder away and writes the version of this build; the
// next start keeps them.
TEST(Startup, AStartAfterAnUpdateMakesTheSpriteCachesAgain)
{
    TempFolders folders;
    const std::string stale = folders.Temp("cache/old_1024_800x480.spritecache");
    for (const char* version : {"v1.0", "v2.7.3"}) {
        SCOPED_TRACE(version);
        writeTextFile(stale, "art of another build");
        ASSERT_EQ(runGame("--headless --frames 1"), 0);
        const std::string log = readTextFile(folders.Save("log.txt"));
        const bool updated = std::string(version) != "v2.7.3";
        EXPECT_EQ(log.find("Version changed!") != std::string::npos, updated) << log;
        EXPECT_EQ(fileExists(stale), !updated);
        EXPECT_NE(readTextFile(folders.Save("kv.cfg")).find("v2.7.3"), std::string::npos);
        EXPECT_EQ(log.find("Start-up: not yet available"), std::string::npos) << log;
        EXPECT_EQ(log.find("Unable to open directory"), std::string::npos) << log;
    }
}

// SIGTERM and SIGINT end a run that would otherwise go on for ever (no --frames), headless
// and in a window, through the game's shutdown: the engine settings are written and the log
// says the game terminated. The signal is sent once the first scene has started.
TEST(Startup, SigtermAndSigintEndEveryRunThroughTheNormalShutdown)
{
    const struct {
        std::vector<std::string> options;
        int signal;
    } cases[] = {{{"--headless"}, SIGTERM}, {{"--headless"}, SIGINT}, {{"--size", "320x200"}, SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front() + " signal " + std::to_string(c.signal));
        TempFolders folders;
        const std::string logFile = folders.Save("log.txt");
        auto started = [&] { return readTextFile(logFile).find("Switching to scene") != std::string::npos; };
        EXPECT_EQ(runProgram(KELVADOR_EXE, c.options, kRunTimeoutSeconds, started, c.signal), 0);
        const std::string log = readTextFile(logFile);
        EXPECT_NE(log.find("Game: terminated"), std::string::npos) << log;
        EXPECT_TRUE(fileExists(folders.Save("engine.cfg")));
    }
}
