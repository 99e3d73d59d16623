// How a run of the game starts and ends: a refused match file, an update of the build, and
// the signals that end a run. A suite of its own, so that each suite's whole run in one process
// keeps within its time limit.
#include "gameRuns.h"

#include "support/GrowingFile.h"
#include "support/MemoryFolder.h"
#include "support/RunProgram.h"
#include "support/TempFolders.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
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

// The temporary folder on a memory file system that is full: a start that finds the sprite
// caches of the start before reads them, whose empty parts are holes that such a file system
// cannot fill, and a start that finds none writes none, says so and runs from memory.
TEST(Startup, AStartWithItsTemporaryFolderOnAFullMemoryFileSystemRuns)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string cache = folders.Temp("cache");
    const int result = runOnMemoryFolder(folders.Temp(), size_t(96) << 20, 4 * kRunTimeoutSeconds, [&] {
        if (runGame("--headless --frames 1") != 0 || !fillFolder(folders.Temp()))
            return 1;
        // The shop draws pages of the sheets, holes and all, that the first start never drew.
        if (runGame("--headless --scene SHOP --frames 100") != 0)
            return 2;
        std::filesystem::remove_all(cache);
        if (!fillFolder(folders.Temp()) || runGame("--headless --frames 30") != 0)
            return 3;
        const std::string log = readTextFile(folders.Save("log.txt"));
        const bool said = log.find("cannot be written (No space left on device); its pages stay in memory") !=
                          std::string::npos;
        return said ? 0 : 4;
    });
    if (result == kNoMemoryFolder)
        GTEST_SKIP() << "no private mount namespace for a memory file system on this machine";
    EXPECT_EQ(result, 0) << "1: the first start; 2: the start that finds the caches; 3, 4: the start that writes none";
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
        GrowingFile growing(logFile);
        auto started = [&] { return growing.Holds("Switching to scene"); };
        EXPECT_EQ(runProgram(KELVADOR_EXE, c.options, kRunTimeoutSeconds, started, c.signal), 0);
        const std::string log = readTextFile(logFile);
        EXPECT_NE(log.find("Game: terminated"), std::string::npos) << log;
        EXPECT_TRUE(fileExists(folders.Save("engine.cfg")));
    }
}

namespace {

// What a run writes, as names below the save and temporary folders ("*" stands for any part
// of a name), and how: a file written whole goes to NAME.tmp first and is renamed over NAME;
// a log is opened where it is.
struct WrittenFile {
    const char* pattern;
    bool throughTemporaryFile;
    // Where the pipe in its place is found after the run, when not set aside beside it: the
    // game's own log moves up a number with the logs of the earlier runs before its first line.
    const char* pipeMovedTo = nullptr;
};

const WrittenFile kWrittenFiles[] = {
    {"save/log.txt", false, "save/log.1.txt"},
    {"save/zoomlog.txt", false},
    {"save/weapscriptlog.txt", false},
    {"save/engine.cfg", true},
    {"save/save.dat", true},
    {"save/kv.cfg", true},
    {"temp/cache/*.spritecache", true},
    {"temp/cache/*_crc", true},
};

std::vector<std::string> filesBelow(const std::string& root)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_directory())
            names.push_back(fs::relative(it->path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

const WrittenFile* rowOf(const std::string& name)
{
    for (const WrittenFile& row : kWrittenFiles)
        if (::fnmatch(row.pattern, name.c_str(), 0) == 0)
            return &row;
    return nullptr;
}

mode_t kindAt(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// A run that starts, plays two rounds of a computer-against-computer match and quits.
int playOneMatch(const TempFolders& folders)
{
    return runGame("--headless --frames 1500 --seed 7 --autoplay" + localMatchOptions(folders.Root() + "/match.json"));
}

} // namespace

// Every file a run writes, found by a run in empty folders, has a row; then a pipe stands in
// the place each is opened for writing (the temporary name of a file written whole), and the
// same run starts, plays its match and quits as before: each pipe is set aside with a log
// line, each file written anew.
TEST(Startup, APipeInThePlaceOfAnyFileARunWritesIsSetAside)
{
    std::vector<std::string> written;
    {
        TempFolders folders;
        unsetenv("KELVADOR_DATA");
        ASSERT_EQ(playOneMatch(folders), 0);
        ASSERT_NE(readTextFile(folders.Save("log.txt")).find("Starting Game!"), std::string::npos);
        written = filesBelow(folders.Root());
        written.erase(std::remove(written.begin(), written.end(), "match.json"), written.end());
    }
    for (const std::string& name : written)
        ASSERT_NE(rowOf(name), nullptr) << name << " is written but has no row";
    for (const WrittenFile& row : kWrittenFiles)
        EXPECT_TRUE(std::any_of(written.begin(), written.end(), [&](const std::string& name) { return rowOf(name) == &row; }))
            << row.pattern << " was not written";

    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    std::vector<std::string> pipes;
    for (const std::string& name : written) {
        const std::string pipe = folders.Root() + "/" + name + (rowOf(name)->throughTemporaryFile ? ".tmp" : "");
        std::filesystem::create_directories(std::filesystem::path(pipe).parent_path());
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << pipe;
        pipes.push_back(pipe);
    }
    ASSERT_EQ(playOneMatch(folders), 0) << "a run that waits on a pipe is killed at its time limit";
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Starting Game!"), std::string::npos);
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(written[i]);
        const WrittenFile& row = *rowOf(written[i]);
        EXPECT_EQ(kindAt(folders.Root() + "/" + written[i]), S_IFREG);
        if (row.pipeMovedTo) {
            EXPECT_EQ(kindAt(folders.Root() + "/" + row.pipeMovedTo), S_IFIFO);
            continue;
        }
        EXPECT_EQ(kindAt(pipes[i] + ".damaged"), S_IFIFO);
        EXPECT_NE(log.find("File Error: " + pipes[i] + " is not a regular file; it is kept aside as " + pipes[i] +
                           ".damaged\n"),
                  std::string::npos);
    }
}
