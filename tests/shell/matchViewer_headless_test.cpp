// The match viewer in runs of the real game against the real backend server: a developer's game
// (--debug) finds a player's matches with the master key typed into the tool, and replays one as
// that player, whose session ends once the game has left the match. Neither the key nor the
// password reaches the log.
#include "debugToolRuns.h"
#include "onlineDevices.h"

namespace {

using debug_tool_runs::Script;

// The first tool window opens at (10, 10) on the 1280 x 720 screen: its fields, the Find
// Matches button and the first row's replay button.
constexpr int kViewerFieldX = 200, kViewerKeyY = 69, kViewerPasswordY = 92, kViewerUserY = 115;
constexpr int kViewerFindX = 520, kViewerReplayX = 505, kViewerRowY = 159;

Script viewerSearch(const std::string& key, const std::string& password, const std::string& user)
{
    Script script;
    script.Command(20, "dbtools match_viewer")
        .Click(30, kViewerFieldX, kViewerKeyY)
        .Type(36, key)
        .Click(40, kViewerFieldX, kViewerPasswordY)
        .Type(46, password)
        .Click(50, kViewerFieldX, kViewerUserY)
        .Type(56, user)
        .Click(60, kViewerFindX, kViewerUserY);
    return script;
}

// A run of the developer's game with the script; the last frame is kept where a shot is named.
std::string viewerRun(Device& device, const Script& script, int frames, const std::string& shot = "")
{
    writeTextFile(device.path("viewer.events"), script.Text());
    setenv("KELVADOR_TEMP_DIR", device.path("temp").c_str(), 1);
    const std::string log = device.play("--headless --debug --size 1280x720 --scene TITLE --frames " +
                                        std::to_string(frames) + " --events " + device.path("viewer.events") +
                                        (shot.empty() ? "" : " --screenshot " + shot));
    unsetenv("KELVADOR_TEMP_DIR");
    return log;
}

TEST(MatchViewerFlow, APlayersMatchIsFoundAndReplayedAsThatPlayerWhoseSessionEndsAfter)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string key = readBackendEnv()["KELVADOR_BACKEND_MASTER_KEY"];
    const std::string ann = uniqueName("wa"), bob = uniqueName("wb");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob"), developer(folders, "dev");
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a")), "Online: signup ok"));
    ASSERT_TRUE(has(bobDevice.run(signUp(bob, "secret-b") + "addfriend " + ann + "\ninvite " + ann + "\n"),
                    "Online: invite ok"));
    // Two turns, so that the match has one to replay.
    ASSERT_TRUE(has(playOneTurn(annDevice, kMatchAcceptX, annDevice.path("temp"), true),
                    "Sending net model update for round 2"));
    ASSERT_TRUE(has(playOneTurn(bobDevice, kMatchPlayX, bobDevice.path("temp"), true),
                    "Sending net model update for round 3"));
    ASSERT_TRUE(has(bobDevice.run("matches\n"), "turn 3 their turn against " + ann));

    const std::string shot = folders.Temp("viewer.png");
    std::string log = viewerRun(developer, viewerSearch(key, "secret-b", bob), 90, shot);
    EXPECT_TRUE(has(log, "Match Viewer: 1 matches of " + bob)) << log;
    const Picture found = loadPicture(shot);
    ASSERT_EQ(found.width, 1280);
    EXPECT_GT(countPixels(found, kViewerReplayX - 20, kViewerRowY - 6, kViewerReplayX + 20, kViewerRowY + 6,
                          [](const uint8_t* p, int, int) { return p[2] > p[0] + 60; }),
              100)
        << "the replay button of a match at turn 3";

    Script replaying = viewerSearch(key, "secret-b", bob);
    replaying.Click(70, kViewerReplayX, kViewerRowY).Key(1300, "ESCAPE").Key(1310, "ESCAPE");
    log = viewerRun(developer, replaying, 1400);
    EXPECT_TRUE(has(log, "Match Viewer: replaying match ")) << log;
    EXPECT_TRUE(has(log, "Switching to scene GAME")) << log;
    EXPECT_TRUE(has(log, "Game: Terrain Mask size for round 2")) << "the turns replayed\n" << log;
    EXPECT_FALSE(has(log, "Sending net model update")) << "the match is left as it was\n" << log;
    // Escape leaves the match; the session ends and the game goes back to the title.
    EXPECT_TRUE(has(log, "Match Viewer: the replay's session of " + bob + " is ended")) << log;
    EXPECT_TRUE(has(log.substr(log.find("session of " + bob + " is ended")), "Switching to scene TITLE")) << log;
    EXPECT_FALSE(has(log, "logout failed")) << log;
    EXPECT_TRUE(has(developer.file("backend/session.json"), "\"token\":\"\"")) << developer.file("backend/session.json");
    EXPECT_FALSE(has(log, key));
    EXPECT_FALSE(has(log, "secret-b"));

    // A wrong password: the failure is shown and the game stays at the title.
    Script refused = viewerSearch(key, "secret-x", bob);
    refused.Click(70, kViewerReplayX, kViewerRowY);
    log = viewerRun(developer, refused, 200);
    EXPECT_TRUE(has(log, "Match Viewer: The log-in as " + bob + " failed: Invalid username/password.")) << log;
    EXPECT_FALSE(has(log, "Switching to scene SHOP")) << log;
    EXPECT_TRUE(has(developer.file("backend/session.json"), "\"token\":\"\"")) << developer.file("backend/session.json");

    // Quitting in the middle of the replay still ends the session on the server.
    Script quitting = viewerSearch(key, "secret-b", bob);
    quitting.Click(70, kViewerReplayX, kViewerRowY);
    log = viewerRun(developer, quitting, 700);
    EXPECT_TRUE(has(log, "Switching to scene GAME")) << log;
    EXPECT_TRUE(has(log, "Match Viewer: the replay's session of " + bob + " is ended")) << log;
    const size_t quit = log.find("Terminating Game!");
    ASSERT_NE(quit, std::string::npos) << log;
    EXPECT_TRUE(has(log.substr(quit), "executing command Logout")) << log;
    EXPECT_FALSE(has(log, "logout failed")) << log;
    EXPECT_TRUE(has(developer.file("backend/session.json"), "\"token\":\"\"")) << developer.file("backend/session.json");
}

} // namespace
