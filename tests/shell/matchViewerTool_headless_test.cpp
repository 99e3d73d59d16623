// The match viewer's server change in runs of the real game, over a running match: the game
// goes to the title, and every later request goes to the new server, here one that is down.
#include "debugToolRuns.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace debug_tool_runs;

using MatchViewerToolRun = DebugToolsRun;

// With no backend configured the window's Change button follows a short "Server:" line; the
// popup's fields and its Change button lie in the middle of the 1280 x 720 screen.
constexpr int kChangeX = 106, kChangeY = 46;
constexpr int kPopupFieldX = 610, kPopupUrlY = 346, kPopupAppIdY = 369, kPopupChangeX = 437, kPopupChangeY = 392;
constexpr int kToolFieldX = 200, kToolKeyY = 69, kToolUserY = 115, kToolFindX = 520;

Script changeServer(const std::string& url)
{
    Script script;
    script.Command(20, "dbtools match_viewer")
        .Click(30, kChangeX, kChangeY)
        .Click(40, kPopupFieldX, kPopupUrlY)
        .Type(46, url)
        .Click(50, kPopupFieldX, kPopupAppIdY)
        .Type(56, "viewertest")
        .Click(60, kPopupChangeX, kPopupChangeY)
        .Click(70, kToolFieldX, kToolKeyY)
        .Type(76, "typedkey")
        .Click(80, kToolFieldX, kToolUserY)
        .Type(86, "ann & bob")
        .Click(90, kToolFindX, kToolUserY);
    return script;
}

TEST_F(MatchViewerToolRun, ChangingTheServerLeavesTheMatchAndSendsEveryLaterRequestThere)
{
    run(changeServer("http://127.0.0.1:1/parse"), 110, true, "changed");
    std::string log = readTextFile(folders.Save("log.txt"));
    const size_t left = log.find("Switching to scene TITLE");
    ASSERT_NE(left, std::string::npos) << log;
    EXPECT_NE(log.find("Match Viewer: the game's backend is now http://127.0.0.1:1/parse", left), std::string::npos)
        << log;
    EXPECT_NE(log.find("Match Viewer: Error connecting to server."), std::string::npos) << log;
    EXPECT_EQ(log.find("typedkey"), std::string::npos) << "the key stays out of the log";

    // Only web addresses: the game keeps its backend.
    std::remove(folders.Save("log.txt").c_str());
    run(changeServer("file:///etc/passwd"), 110, true, "refused");
    log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Match Viewer: The API URL must begin with http:// or https://"), std::string::npos) << log;
    EXPECT_EQ(log.find("the game's backend is now"), std::string::npos) << log;
}

} // namespace
