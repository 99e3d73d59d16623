// The match screen reads the match and acts on it only by commands: it holds the Game as const,
// and its files compile apart from the match's, seeing the players and the tanks only through
// the headers that give them to read. A file of the screen that writes a player's record or a
// tank does not compile; this test keeps the headers through which the match changes them out
// of every file of the screen, and the few ways around the const Game that Game.h itself
// declares out of their text.
#include "game/match/Game.h"
#include "game/view/GameViewCommon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class BoundaryView : public GameViewCommon {
public:
    using GameViewCommon::control;
    using GameViewCommon::game;
};

static_assert(std::is_same_v<decltype(BoundaryView::game), const Game*>, "the screen only reads the Game");
static_assert(std::is_same_v<decltype(BoundaryView::control), MatchControl*>, "and acts on it by commands");

// The headers that hand out what the match keeps to change: the players, the tanks, the match
// itself, the computer player and the match's random generator.
const std::set<std::string> kWritersHeaders = {
    "game/tanks/Player.h", "game/tanks/Tank.h", "game/match/Match.h", "game/computer/ComputerPlayer.h",
    "game/match/gameRandom.h",
};

// What Game.h, which the screen needs for the const Game, declares besides: the one Game to
// change, and the records it keeps for the match, reached without a Game.
const char* const kWaysAroundTheConstGame[] = {
    R"(\bgetGame\s*\()",
    R"(\bRecords\s*\()",
    R"(\bNetwork\s*\()",
    R"(\bconst_cast\b)",
};

// The folders a quoted include is looked up in, after the including file's own.
const fs::path kSourceRoots[] = {fs::path(KELVADOR_SOURCES) / "src", fs::path(KELVADOR_SOURCES) / "engine/src"};

// The header a quoted include names, as "folder/name.h" under a source root; empty for one
// that is not ours.
std::string ourHeader(const fs::path& including, const std::string& name)
{
    std::vector<fs::path> candidates = {including.parent_path() / name};
    for (const fs::path& root : kSourceRoots)
        candidates.push_back(root / name);
    for (const fs::path& candidate : candidates) {
        if (!fs::is_regular_file(candidate))
            continue;
        const fs::path found = fs::canonical(candidate);
        for (const fs::path& root : kSourceRoots) {
            const fs::path relative = found.lexically_relative(fs::canonical(root));
            if (!relative.empty() && *relative.begin() != "..")
                return relative.generic_string();
        }
    }
    return {};
}

// Every header of ours that the file includes, itself or through other headers, with the file
// that includes each.
void collectIncludes(const fs::path& file, std::map<std::string, std::string>& seen)
{
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::ifstream in(file);
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_search(line, match, include))
            continue;
        const std::string header = ourHeader(file, match[1]);
        if (header.empty() || seen.count(header))
            continue;
        seen[header] = file.filename().string();
        for (const fs::path& root : kSourceRoots)
            if (fs::is_regular_file(root / header)) {
                collectIncludes(root / header, seen);
                break;
            }
    }
}

TEST(MatchScreenBoundary, NoFileOfTheScreenIncludesWhatChangesTheMatch)
{
    int files = 0;
    bool readsThePlayers = false; // the lookup follows the screen's own includes
    for (const auto& entry : fs::directory_iterator(GAME_VIEW_SOURCES)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        std::map<std::string, std::string> included;
        collectIncludes(entry.path(), included);
        readsThePlayers = readsThePlayers || included.count("game/tanks/PlayerRecord.h");
        for (const std::string& header : kWritersHeaders) {
            const auto found = included.find(header);
            if (found != included.end())
                ADD_FAILURE() << entry.path().filename().string() << " includes " << header << " through "
                              << found->second;
        }
    }
    EXPECT_GT(files, 10) << GAME_VIEW_SOURCES;
    EXPECT_TRUE(readsThePlayers);
}

TEST(MatchScreenBoundary, NoFileOfTheScreenNamesAWayAroundTheConstGame)
{
    std::vector<std::regex> ways(std::begin(kWaysAroundTheConstGame), std::end(kWaysAroundTheConstGame));
    for (const auto& entry : fs::directory_iterator(GAME_VIEW_SOURCES)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            for (size_t i = 0; i < ways.size(); ++i)
                EXPECT_FALSE(std::regex_search(line, ways[i]))
                    << entry.path().filename().string() << ":" << number << " matches " << kWaysAroundTheConstGame[i];
        }
    }
}


// Whether a file of the screen holding these lines in a function compiles with the options the
// screen's files are compiled with.
bool compilesAsTheScreen(const std::string& lines, const fs::path& work)
{
    const fs::path probe = work / "probe.cpp";
    std::ofstream(probe) << "#include \"game/tanks/PlayerRecord.h\"\nint probe()\n{\n" << lines << "\n}\n";
    std::string command = std::string(VIEW_COMPILER) + " -std=c++20 -fsyntax-only -I" + KELVADOR_SOURCES + "/src";
    std::istringstream options(VIEW_OPTIONS);
    for (std::string option; std::getline(options, option, '|');)
        if (!option.empty())
            command += " '" + option + "'";
    command += " " + probe.string() + " >" + (work / "probe.log").string() + " 2>&1";
    return std::system(command.c_str()) == 0;
}

// A cast can drop the const from a record as const_cast does; the screen's files are compiled
// so that no such cast compiles, whichever form it takes.
TEST(MatchScreenBoundary, NoCastThatDropsConstFromARecordCompilesInTheScreen)
{
    const fs::path work = fs::temp_directory_path() / ("screen-cast-probe-" + std::to_string(::getpid()));
    fs::create_directories(work);
    ASSERT_TRUE(compilesAsTheScreen("const Player& p = readPlayerRecord(0);\nreturn p.score;", work))
        << "a file that only reads must compile";
    const char* const writers[] = {
        "Player& p = (Player&)readPlayerRecord(0);\np.score = 1;\nreturn 0;",
        "Player* p = (Player*)&readPlayerRecord(1);\np->score = 1;\nreturn 0;",
        "using Writable = Player*;\nWritable p = Writable(&readPlayerRecord(0));\np->score = 1;\nreturn 0;",
        "((Player&)readPlayerRecord(0)).inventoryCount = 10;\nreturn 0;",
    };
    for (const char* lines : writers)
        EXPECT_FALSE(compilesAsTheScreen(lines, work)) << lines;
    std::error_code ec;
    fs::remove_all(work, ec);
}

} // namespace
