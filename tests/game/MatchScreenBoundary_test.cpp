// The match screen reads the match and acts on it only by commands: it holds the Game as const,
// and none of its files reaches the match's state by a way around that.
#include "game/match/Game.h"
#include "game/view/GameViewCommon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

namespace {

class BoundaryView : public GameViewCommon {
public:
    using GameViewCommon::control;
    using GameViewCommon::game;
};

static_assert(std::is_same_v<decltype(BoundaryView::game), const Game*>, "the screen only reads the Game");
static_assert(std::is_same_v<decltype(BoundaryView::control), MatchControl*>, "and acts on it by commands");

// Ways around the const Game: the match's globals that hand out what the match keeps, each
// with the word a line must hold to be looked at closer.
const struct {
    const char* word;
    const char* pattern;
} kWaysIntoTheMatch[] = {
    {"getGame", R"(\bgetGame\s*\()"},
    {"getMatch", R"(\bgetMatch\s*\()"},
    {"getTank", R"(\bgetTank\s*\()"},
    {"currentTankPtr", R"(\bcurrentTankPtr\s*\()"},
    {"setCurrentTank", R"(\bsetCurrentTank\s*\()"},
    {"nextTank", R"(\bnextTank\s*\()"},
    {"getComputerPlayer", R"(\bgetComputerPlayer\s*\()"},
    {"getGameRandom", R"(\bgetGameRandom\s*\()"},
    {"const_cast", R"(\bconst_cast\b)"},
    {"playerRecord", R"(\bplayerRecord\s*\((?:[^()]|\([^()]*\))*\)\s*\.\s*\w+\s*(=[^=]|\+=|-=|\+\+|--))"},
};

TEST(MatchScreenBoundary, NoFileOfTheScreenReachesTheMatchAroundItsCommands)
{
    std::vector<std::regex> ways;
    for (const auto& way : kWaysIntoTheMatch)
        ways.emplace_back(way.pattern);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GAME_VIEW_SOURCES)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        ++files;
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            for (size_t i = 0; i < ways.size(); ++i) {
                if (line.find(kWaysIntoTheMatch[i].word) == std::string::npos)
                    continue;
                EXPECT_FALSE(std::regex_search(line, ways[i]))
                    << entry.path().filename().string() << ":" << number << " matches " << kWaysIntoTheMatch[i].pattern;
            }
        }
    }
    EXPECT_GT(files, 10) << GAME_VIEW_SOURCES;
}

} // namespace
