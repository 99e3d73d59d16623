// Whole matches of every game mode a match file may ask for, in runs of the real game: the
// README's example files as they stand, a match against the computer with a person firing,
// and a test match that the computer plays on both sides.
#include "gameRuns.h"

#include "support/TempFolders.h"
#include "support/matchHashes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A small screen and a seed: these runs are about the match, not the drawing.
std::string matchRun(const std::string& matchFile, int frames)
{
    return "--headless --size 160x100 --scene GAME --seed 7 --frames " + std::to_string(frames) + " --match " +
           matchFile;
}

// The JSON objects of the README's indented example blocks that begin {"mode".
std::vector<std::string> readmeMatchFiles()
{
    std::ifstream readme(README_FILE);
    std::vector<std::string> files;
    std::string line, file;
    int depth = 0;
    while (std::getline(readme, line)) {
        if (depth == 0 && line.rfind("    {\"mode\"", 0) != 0)
            continue;
        for (char c : line)
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        file += line + "\n";
        if (depth == 0) {
            files.push_back(file);
            file.clear();
        }
    }
    return files;
}

} // namespace

// Every example match file of the README is accepted as it stands (its weapons are in the
// shipped pack) and plays the twenty shots of a match before the run quits by itself.
TEST(GameModes, TheReadmesExampleMatchesPlayToTheirEnd)
{
    const std::vector<std::string> examples = readmeMatchFiles();
    ASSERT_GE(examples.size(), 2u);
    for (size_t i = 0; i < examples.size(); ++i) {
        TempFolders folders;
        unsetenv("KELVADOR_DATA");
        const std::string match = folders.Temp("example.json");
        writeTextFile(match, examples[i]);
        ASSERT_EQ(runGame(matchRun(match, 40000)), 0) << examples[i];
        const std::string log = readTextFile(folders.Save("log.txt"));
        EXPECT_EQ(log.find("is refused"), std::string::npos) << examples[i];
        EXPECT_EQ(matchHashes(log).size(), 20u) << examples[i];
        EXPECT_NE(log.find("Test match: the match is over and the run quits"), std::string::npos) << examples[i];
    }
}

// Mode 0: a person against the computer, the person firing with the space bar whenever it is
// their turn; the match ends after twenty shots with both players' shells used up.
TEST(GameModes, APersonAgainstTheComputerPlaysAWholeMatch)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("match.json"), events = folders.Temp("fire.events");
    const std::string shells = R"("weapons": "Pellet,Pellet,Pellet,Pellet,Pellet,Pellet,Pellet,Pellet,Pellet,Pellet")";
    writeTextFile(match, R"({"mode": 0, "speed": 10, "quitAtEnd": "true",
                             "player1": {"name": "ANN", "type": 0, )" + shells + R"(},
                             "player2": {"name": "CPU", "type": 1, "difficulty": 5, )" + shells + "}}");
    // The overview's begin button, then the space bar every few frames.
    std::string script = "30 TOUCHDOWN 256 1 640 640 0 0\n32 TOUCHUP 256 1 640 640 0 0\n";
    for (int frame = 40; frame < 6000; frame += 10)
        script += std::to_string(frame) + " KEYDOWN SPACE 0 0 0 0 0\n" + std::to_string(frame + 1) +
                  " KEYUP SPACE 0 0 0 0 0\n";
    writeTextFile(events, script);
    ASSERT_EQ(runGame("--headless --size 1280x720 --scene GAME --seed 7 --frames 6000 --match " + match +
                      " --events " + events),
              0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_EQ(matchHashes(log).size(), 20u) << log;
    EXPECT_NE(log.find("Test match: the match is over and the run quits"), std::string::npos);
    EXPECT_EQ(log.find("fired invalid weapon"), std::string::npos);
}

// Mode 3: the computer plays both sides, also for players the file calls persons, with the
// file's names and weapons; the same seed plays the same shots in two processes, and the run
// quits after the twenty shots of a match.
TEST(GameModes, TheComputerPlaysATestMatchOnBothSidesTheSameEveryTime)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("test.json");
    writeTextFile(match, R"({"mode": 3, "terrainType": 2, "speed": 50, "quitAtEnd": "true",
                             "player1": {"name": "ANN", "type": 0, "weapons": "Heavy Shell,Dirt Clod,Bouncer"},
                             "player2": {"name": "BOB", "type": 0, "weapons": "Seeker,Shovel"}})");
    std::vector<std::string> runs[2];
    for (std::vector<std::string>& run : runs) {
        ASSERT_EQ(runGame(matchRun(match, 20000)), 0);
        const std::string log = readTextFile(folders.Save("log.txt"));
        run = matchHashes(log);
        EXPECT_NE(log.find("Game: player 0 has 3 weapons: Heavy Shell, Dirt Clod, Bouncer"), std::string::npos) << log;
        EXPECT_NE(log.find("Game: player 1 has 2 weapons: Seeker, Shovel"), std::string::npos);
        // Once the inventories are used up the players pass.
        EXPECT_NE(log.find("has no weapon left and passes"), std::string::npos);
        EXPECT_NE(log.find("Test match: the match is over and the run quits"), std::string::npos);
    }
    EXPECT_EQ(runs[0].size(), 20u);
    EXPECT_EQ(runs[0], runs[1]);
}

// At a high speed and with long frames one frame holds many shots: the run still stops after
// the twentieth, with the same twenty hashes at every frame time.
TEST(GameModes, ATestMatchStopsAfterItsTwentiethShotWhateverThePace)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("fast.json");
    writeTextFile(match, R"({"mode": 3, "terrainType": 2, "speed": 1000, "quitAtEnd": "true",
                             "player1": {"name": "ANN", "weapons": "Heavy Shell,Dirt Clod,Bouncer"},
                             "player2": {"weapons": "Seeker,Shovel"}})");
    std::vector<std::string> first;
    for (int frameMs : {16, 100, 1000}) {
        ASSERT_EQ(runGame(matchRun(match, 4000) + " --frame-ms " + std::to_string(frameMs)), 0) << frameMs;
        const std::vector<std::string> hashes = matchHashes(readTextFile(folders.Save("log.txt")));
        EXPECT_EQ(hashes.size(), 20u) << frameMs << " ms";
        if (first.empty())
            first = hashes;
        EXPECT_EQ(hashes, first) << frameMs << " ms";
    }
}
