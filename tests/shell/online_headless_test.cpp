// Two game processes against the real backend server (the test run's "backend" fixture), each
// run a new process with its own save folder, reaching the backend the way a run does without
// menus (--online): sign up, stay logged in across restarts, befriend, invite, accept, list the
// match, forfeit and hide; an ended session is reported with its sentence.
#include "onlineDevices.h"

#include <sys/stat.h>

namespace {

TEST(OnlineFlow, TwoDevicesMeetOnTheBackend)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";

    const std::string ann = uniqueName("ga"), bob = uniqueName("gb");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");

    std::string log = annDevice.run("status\nsignup " + ann + " secret-a " + ann + "@example.org\nwhoami\n");
    EXPECT_TRUE(has(log, "Online: service open")) << log;
    EXPECT_TRUE(has(log, "Online: signup ok")) << log;
    EXPECT_TRUE(has(log, "Online: logged in as " + ann)) << log;
    EXPECT_FALSE(has(log, "secret-a"));
    struct stat info;
    ASSERT_EQ(::stat(annDevice.path("backend/session.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Each side's colour travels with the invitation and with the acceptance.
    log = bobDevice.run(signUp(bob, "secret-b") + "addfriend " + ann + "\nfriends\ninvite " +
                        ann + " 7\n");
    EXPECT_TRUE(has(log, "Online: addfriend ok")) << log;
    EXPECT_TRUE(has(log, "Online: friend " + ann)) << log;
    EXPECT_TRUE(has(log, "Online: invite ok")) << log;

    // A new process: still logged in; the invitation waits for Ann's answer.
    log = annDevice.run("whoami\nmatches\naccept 5\nmatches\nstate\n");
    EXPECT_TRUE(has(log, "Online: logged in as " + ann)) << log;
    EXPECT_TRUE(has(log, "status 10 turn 0 my turn against " + bob + " (colour 7)")) << log;
    EXPECT_TRUE(has(log, "Online: accept ok")) << log;
    EXPECT_TRUE(has(log, "status 20 turn 1 my turn against " + bob)) << log;
    // No turn played yet: there is no state to download.
    EXPECT_TRUE(has(log, "Online: state failed: no state (status 0)")) << log;

    log = bobDevice.run("matches\nforfeit\nmatches\nhide\nmatches\n");
    EXPECT_TRUE(has(log, "status 20 turn 1 their turn against " + ann + " (colour 5)")) << log;
    EXPECT_TRUE(has(log, "Online: forfeit ok")) << log;
    EXPECT_TRUE(has(log, "status 100 turn 1 their turn against " + ann)) << log;
    EXPECT_TRUE(has(log, "(hidden)")) << log;

    // Logged out, the next process is logged out too; a log-in by name brings the session back.
    log = annDevice.run("logout\n");
    EXPECT_TRUE(has(log, "Online: logout ok")) << log;
    log = annDevice.run("whoami\nmatches\nlogin " + ann + " secret-a\nwhoami\n");
    EXPECT_TRUE(has(log, "Online: not logged in")) << log;
    EXPECT_TRUE(has(log, "Online: matches failed")) << log;
    EXPECT_TRUE(has(log, "Online: login ok")) << log;
    EXPECT_TRUE(has(log, "Online: logged in as " + ann)) << log;
    EXPECT_FALSE(has(log, "secret-a"));

    // A session the server no longer knows: the player is told to log in again.
    const std::string session = annDevice.file("backend/session.json");
    const size_t at = session.find("\"token\":\"r:");
    ASSERT_NE(at, std::string::npos);
    writeTextFile(annDevice.path("backend/session.json"),
                  session.substr(0, at) + "\"token\":\"r:0000000000000000000000000000\"" +
                      session.substr(session.find('"', at + 9) + 1));
    log = annDevice.run("friends\n");
    EXPECT_TRUE(has(log, "Online: friends failed: Your session has expired. Please log in again.")) << log;
    EXPECT_EQ(annDevice.file("backend/session.json").find("r:0000"), std::string::npos) << "logged out";
    EXPECT_TRUE(has(annDevice.run("whoami\n"), "Online: not logged in"));
}

} // namespace
