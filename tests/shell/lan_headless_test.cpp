// Two games on one machine meet in the LAN lobby, in runs of the real game inside a network
// namespace of their own (the multicast group on the loopback): each lists the other, an
// invitation goes out and is shown, and an accepted one takes both into the match's shop. The
// devices find each other in real time while a headless run counts game time, so the scripts
// repeat their taps until the other side has answered.
#include "gameRuns.h"
#include "localSettingsFile.h"

#include "../online/lan/freePort.h"
#include "../online/lan/ownNetwork.h"

#include "support/BackgroundProgram.h"
#include "support/GrowingFile.h"
#include "support/ProcessorLimit.h"
#include "support/Sanitized.h"
#include "support/TempFolders.h"
#include "support/matchHashes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

[[maybe_unused]] const bool ownNetwork = runInOwnNetwork(IN_NETNS);

// A cut of the link longer than ENet's time-out (at most 30 s), so that both sides lose the
// connection.
constexpr int kCutSeconds = 40;
// A stretch of heavy loss over several turns, ended well before the match is.
constexpr int kLossSeconds = 30;
constexpr const char* kMatchOver = "Game: the match is over";
constexpr const char* kOutOfStep = "Game: the match cannot go on";
// The guest's first turn: it has taken the host's model of the first shot.
constexpr const char* kGuestsTurn = "Game: Net model updated to round 2";
// The host's first shot has begun on the guest too (its fire hint came): the guest's turn
// follows when the shot ends there, seconds later.
constexpr const char* kHostsFirstShot = " NetworkMessage::GAME_PARTIAL_STATE_MESSAGE";

// Two games side by side on a busy machine take longer than one.
constexpr int kPairTimeoutSeconds = 600;

// How many times real time game time runs at most.
constexpr int kPace = 4;

constexpr int kLobbyX = 221, kLobbyY = 241; // the main menu's lobby button
// The frame at which a window's run taps it.
constexpr int kMenuTapFrame = 60;
constexpr int kInviteX = 310, kInviteY = 405; // the player list's invite button
constexpr int kAcceptX = 527, kAcceptY = 314; // the received box's accept button
constexpr int kRefuseX = 265;                 // and its refuse button, on the same row
// How often a player who refuses every box taps the refuse button, in frames: some forty times a
// second of real time at the lobby's pace.
constexpr int kRefuseEvery = 6;
// The match panel's move and angle buttons.
constexpr int kMoveX = 42, kAngleX = 552, kPanelY = 430;
// The angle the host's tank begins every match with.
constexpr double kHostsFirstAngle = 300;

class LanDevice {
public:
    LanDevice(const TempFolders& folders, const std::string& name, int colour) : dir(folders.Root() + "/" + name)
    {
        ::mkdir(dir.c_str(), 0700);
        ::mkdir((dir + "/save").c_str(), 0700);
        ::mkdir((dir + "/temp").c_str(), 0700);
        writeTextFile(dir + "/save/engine.cfg", R"({"lan": {"username": ")" + name + R"(", "onlineColor": )" +
                                                     std::to_string(colour) + "}}\n");
    }

    // Starts the lobby for the frames, tapping at the point every 400 frames from frame 600 on
    // (no taps when x is negative); the last frame, the only one drawn, is kept as a screenshot
    // unless no shot is asked for (a run that is ended before its last frame).
    void start(int frames, int x, int y, bool shot = true)
    {
        std::string events;
        for (int frame = 600; x >= 0 && frame < frames - 10; frame += 400)
            events += tapEvents(frame, x, y);
        if (shot)
            run(frames, events, {"--draw-from", std::to_string(frames - 1), "--screenshot", screenshot()});
        else
            run(frames, events, {"--draw-from", std::to_string(frames)});
    }
    // Starts the lobby for the frames, its player refusing every box the moment it shows: the
    // refuse button is tapped every few frames, boxes or none. No frame is drawn.
    void startRefusing(int frames)
    {
        std::string events;
        for (int frame = kRefuseEvery; frame < frames - 10; frame += kRefuseEvery)
            events += tapEvents(frame, kRefuseX, kAcceptY);
        run(frames, events, {"--draw-from", std::to_string(frames)});
    }
    // Starts the lobby alone, for the frames, as fast as the machine runs them (a frame's game
    // time is a millisecond and is not held to the wall clock), drawing none.
    void startUnpaced(int frames)
    {
        run(frames, "", {"--pace", "1000", "--frame-ms", "1", "--draw-from", std::to_string(frames)});
    }
    // The memory the game's process holds now, in KiB.
    long residentKiB() const
    {
        std::ifstream statm("/proc/" + std::to_string(game->Pid()) + "/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    }
    // Starts the lobby for a whole match that the computer plays for this device's player: the
    // point is pressed every 400 frames from frame 600 on, each press held longer than the
    // match screen takes for a tap, so that presses that come after the lobby pause nothing.
    // The match ends the run before its frame limit, and only the logs tell: no frame is drawn.
    void startMatch(int frames, int x, int y)
    {
        if (windowed)
            run(frames, tapEvents(kMenuTapFrame, kLobbyX, kLobbyY) + matchPresses(frames, x, y), {"--autoplay"});
        else
            run(frames, matchPresses(frames, x, y), {"--autoplay", "--draw-from", std::to_string(frames)});
    }
    // As startMatch, for a run that a signal ends: it keeps the frame it ends on as a
    // screenshot, the only frame it draws.
    void startMatchKeepingItsEnd(int frames, int x, int y)
    {
        run(frames, matchPresses(frames, x, y),
            {"--autoplay", "--draw-from", std::to_string(frames), "--screenshot", screenshot()});
    }
    // The game runs in a window of its own on a virtual X server, in real time, and comes to
    // the lobby as a player does, through the main menu, which reads the match settings.
    void inWindow() { windowed = true; }
    // The match settings of this device leave out every weapon of the packs but these.
    void keepOnlyWeapons(const std::set<std::string>& kept)
    {
        writeTextFile(dir + "/save/local.cfg", localSettingsKeeping(kept));
    }
    // Starts the lobby for a match that a person plays on this device, by taps and keys: the
    // invite point is pressed as for the computer's match, and from the frame given on, every
    // few seconds of game time, the person turns the angle two steps up, moves the tank one
    // step right and fires. The same presses pick weapons in the shop and end the first look
    // over the land, wherever in them the match has got to.
    void startPersonsMatch(int frames, int x, int y, int aimFrom)
    {
        std::string events;
        const std::string at = " 256 1 " + std::to_string(x) + " " + std::to_string(y) + " 0 0\n";
        for (int frame = 600; frame < aimFrom; frame += 400)
            events += std::to_string(frame) + " TOUCHDOWN" + at + std::to_string(frame + 45) + " TOUCHUP" + at;
        const auto key = [&events](int frame, const char* name) {
            events += std::to_string(frame) + " KEYDOWN " + name + " 0 0 0 0 0\n" + std::to_string(frame + 1) +
                      " KEYUP " + name + " 0 0 0 0 0\n";
        };
        const auto turnAngle = [&](int frame) {
            events += tapEvents(frame, kAngleX, kPanelY);
            key(frame + 6, "LEFT");
            key(frame + 8, "LEFT");
            key(frame + 10, "RETURN");
        };
        // A burst that meets the first look over the land ends it with the first return and
        // turns the angle with the second.
        for (int frame = aimFrom; frame < frames - 400; frame += 500) {
            turnAngle(frame);
            events += tapEvents(frame + 14, kMoveX, kPanelY);
            key(frame + 20, "RIGHT");
            key(frame + 180, "RETURN");
            turnAngle(frame + 190);
            key(frame + 300, "SPACE");
        }
        run(frames, events, {"--draw-from", std::to_string(frames)});
    }
    // The guest's game of a match may be another build of the same code, with that build's
    // resource folder (scripts/lan-compilers plays a g++ build against a clang one).
    void startMatchAsGuest(int frames, int x, int y)
    {
        const char* exe = getenv("KELVADOR_GUEST_EXE");
        if (exe && *exe)
            program = exe;
        startMatch(frames, x, y);
    }
    // The game says it is of this version (major.minor.patch) in place of its own.
    void playAsVersion(const std::string& text) { version = text; }
    // The game runs on the far side of a link the test holds (lan_link_relay with these
    // control and ready files).
    void behindLink(const std::string& control, const std::string& ready) { link = {control, ready}; }
    void run(int frames, const std::string& events, const std::vector<std::string>& extra)
    {
        writeTextFile(dir + "/events.txt", events);
        if (version.empty())
            unsetenv("KELVADOR_LAN_VERSION");
        else
            setenv("KELVADOR_LAN_VERSION", version.c_str(), 1);
        setenv("KELVADOR_SAVE_DIR", (dir + "/save").c_str(), 1);
        setenv("KELVADOR_TEMP_DIR", (dir + "/temp").c_str(), 1);
        const char* guestData = getenv("KELVADOR_GUEST_DATA");
        if (program != KELVADOR_EXE && guestData && *guestData)
            setenv("KELVADOR_DATA", guestData, 1);
        else
            unsetenv("KELVADOR_DATA");
        if (windowed) {
            std::vector<std::string> args{"-a",      "-s",        "-screen 0 800x480x24", program,
                                          "--size",  "800x480",   "--scene",              "MENU_OLD",
                                          "--frames", std::to_string(frames), "--events", dir + "/events.txt"};
            args.insert(args.end(), extra.begin(), extra.end());
            const std::string driver = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
            setenv("SDL_VIDEODRIVER", "x11", 1);
            game = std::make_unique<BackgroundProgram>("/usr/bin/xvfb-run", args);
            setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
            return;
        }
        // The peers meet in real time (hellos, time-outs, the network threads) while game time
        // goes by frames: game time held to a few times real time keeps both in step on a
        // fast machine as on a slow one.
        std::vector<std::string> args{"--headless", "--size",   "800x480",   "--scene",      "LAN",
                                      "--frames",   std::to_string(frames), "--events", dir + "/events.txt",
                                      "--pace",     std::to_string(kPace)};
        args.insert(args.end(), extra.begin(), extra.end());
        if (link.empty()) {
            game = std::make_unique<BackgroundProgram>(program, args);
            return;
        }
        args.insert(args.begin(), {link[0], link[1], program});
        game = std::make_unique<BackgroundProgram>(LINK_RELAY, args);
    }
    int wait() { return game->Wait(kPairTimeoutSeconds); }
    // SIGUSR1: a headless run's window loses its focus; SIGUSR2: it has it back.
    void signal(int number) { game->Signal(number); }
    // The log once it holds the piece, or once the game has ended without it: its frames bound
    // the wait, and the pair's time-out only guards against a hang.
    std::string waitForLog(const std::string& piece) const { return waitForLogAfter(piece, 0); }
    // The same for the piece after the offset.
    std::string waitForLogAfter(const std::string& piece, size_t from) const
    {
        return waitForTextAfter(*game, dir + "/save/log.txt", piece, from, kPairTimeoutSeconds * 1000);
    }
    // Whether the log comes to hold the piece that many times before the game ends.
    bool waitForLogTimes(const std::string& piece, int times) const
    {
        size_t from = 0;
        for (int found = 0; found < times; ++found) {
            const size_t at = waitForLogAfter(piece, from).find(piece, from);
            if (at == std::string::npos)
                return false;
            from = at + 1;
        }
        return true;
    }
    void stop()
    {
        // A window's game quits before its X server goes: a game whose display goes away under it
        // ends at once, without its own quit.
        if (windowed) {
            game->SignalNamed(std::filesystem::path(program).filename(), SIGTERM);
            game->Wait(kPairTimeoutSeconds);
        }
        game->Stop();
    }
    // SIGTERM: the exit status (-1 for a signal or a run that had to be killed) and how long
    // the game took to end.
    int terminate(std::chrono::milliseconds& took)
    {
        const auto start = std::chrono::steady_clock::now();
        const int status = game->Terminate(30);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        return status;
    }
    std::string tempFile(const std::string& name) const { return dir + "/temp/" + name; }
    void kill() { game->Kill(); }
    std::string log() const { return logFile.Text(); }
    bool logHas(const std::string& text) const { return log().find(text) != std::string::npos; }
    std::string screenshot() const { return dir + "/last.png"; }

private:
    // The presses go on for the whole run: the other game may come to its lobby, its invitation
    // or its answer at any frame, however late a busy machine starts it.
    static std::string matchPresses(int frames, int x, int y)
    {
        std::string events;
        const std::string at = " 256 1 " + std::to_string(x) + " " + std::to_string(y) + " 0 0\n";
        for (int frame = 600; frame < frames - 50; frame += 400)
            events += std::to_string(frame) + " TOUCHDOWN" + at + std::to_string(frame + 45) + " TOUCHUP" + at;
        return events;
    }

    std::string dir;
    // Read as it grows: the tests look at the log many times while the game writes it.
    mutable GrowingFile logFile{dir + "/save/log.txt"};
    std::string program = KELVADOR_EXE;
    std::string version;
    bool windowed = false;
    std::vector<std::string> link;
    std::unique_ptr<BackgroundProgram> game;
};

bool isBoxPanel(const uint8_t* p)
{
    // The boxes' grey panel over the dimmed list.
    return p[0] < 60 && p[1] < 60 && p[2] < 60 && p[0] > 20 && p[0] == p[1] && p[1] == p[2];
}

} // namespace

TEST(LanLobby, TwoGamesListEachOtherAndAnInvitationIsShownOnBothSides)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3), guest(folders, "BEA", 5);
    guest.start(6000, -1, -1);
    host.start(6000, kInviteX, kInviteY);
    ASSERT_EQ(host.wait(), 0);
    ASSERT_EQ(guest.wait(), 0);

    EXPECT_TRUE(host.logHas("MM: New USER_ID:")) << host.log();
    EXPECT_TRUE(host.logHas("LANMenu: hosting a match"));
    EXPECT_TRUE(host.logHas("INVITE: "));
    EXPECT_TRUE(guest.logHas("-> I am ")) << guest.log();
    EXPECT_TRUE(guest.logHas("INVITE_RECEIVED"));

    // Each ends on its box: the sending box over the host's list, the received one over the
    // guest's.
    for (const LanDevice* device : {&host, &guest}) {
        const Picture picture = loadPicture(device->screenshot());
        ASSERT_EQ(picture.width, 800);
        EXPECT_GT(countPixels(picture, 200, 270, 600, 290, [](const uint8_t* p, int, int) { return isBoxPanel(p); }),
                  2000);
    }
    // The received box's refuse and accept plates, drawn the same size, stand on one line.
    const Picture received = loadPicture(guest.screenshot());
    const auto topRow = [&](int x1, int x2, bool (*plate)(const uint8_t*)) {
        for (int y = 260; y < 360; ++y)
            if (countPixels(received, x1, y, x2, y, [&](const uint8_t* p, int, int) { return plate(p); }) > 20)
                return y;
        return -1;
    };
    const int refuse = topRow(215, 315, [](const uint8_t* p) { return p[0] > 95 && p[0] < 115 && p[2] > 125; });
    const int accept = topRow(477, 577, [](const uint8_t* p) { return p[1] > 180 && p[0] < 80 && p[2] < 130; });
    ASSERT_GT(refuse, 0);
    EXPECT_NEAR(refuse, accept, 1);
}

// Games of two versions would play two different matches, so they never meet: each hears the
// other's hellos and logs the other's version, neither lists the other, so the host's taps on
// the invite button invite nobody and the guest has nothing to accept. Both stay on their
// player lists, without a box.
TEST(LanLobby, GamesOfTwoVersionsHearEachOtherButNeitherListsTheOther)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3), guest(folders, "BEA", 5);
    guest.playAsVersion("2.7.4");
    guest.start(6000, kAcceptX, kAcceptY);
    host.start(6000, kInviteX, kInviteY);
    ASSERT_EQ(host.wait(), 0);
    ASSERT_EQ(guest.wait(), 0);

    EXPECT_TRUE(guest.logHas("LAN: playing as version 2.7.4")) << guest.log();
    EXPECT_TRUE(host.logHas(" -> BEA (239.250.0.1 -> ")) << host.log();
    EXPECT_TRUE(host.logHas("is version 2.7.4, this one 2.7.3; not listed")) << host.log();
    EXPECT_TRUE(guest.logHas(" -> ANN (239.250.0.1 -> "));
    EXPECT_TRUE(guest.logHas("is version 2.7.3, this one 2.7.4; not listed")) << guest.log();
    for (const LanDevice* device : {&host, &guest}) {
        EXPECT_FALSE(device->logHas("MM: New USER_ID:"));
        EXPECT_FALSE(device->logHas("LANMenu: hosting a match"));
        EXPECT_FALSE(device->logHas("INVITE_RECEIVED"));
        EXPECT_FALSE(device->logHas("GAME STARTING"));
        const Picture picture = loadPicture(device->screenshot());
        ASSERT_EQ(picture.width, 800);
        EXPECT_LT(countPixels(picture, 200, 270, 600, 290, [](const uint8_t* p, int, int) { return isBoxPanel(p); }),
                  200);
    }
}

TEST(LanLobby, AnAcceptedInvitationTakesBothGamesToTheShop)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3), guest(folders, "BEA", 5);
    guest.start(8000, kAcceptX, kAcceptY);
    host.start(8000, kInviteX, kInviteY);
    ASSERT_EQ(host.wait(), 0);
    ASSERT_EQ(guest.wait(), 0);

    EXPECT_TRUE(host.logHas("LANMenu: ReceivedPlayerJoined")) << host.log();
    EXPECT_TRUE(host.logHas(": BEA, 5")); // the guest's metadata: its name and colour
    EXPECT_TRUE(host.logHas("        Is Host."));
    EXPECT_TRUE(guest.logHas("LANMenu: Joined match enet://"));
    EXPECT_TRUE(guest.logHas("        Is Not Host.")) << guest.log();
    for (const LanDevice* device : {&host, &guest})
        EXPECT_TRUE(device->logHas("LANMenu: GAME STARTING!"));
}

// Another program holds every port the lobby hosts at: the inviting player is told that the
// match cannot be hosted, and an invitation once a port is free again takes both games to the
// shop.
TEST(LanLobby, AHostWhosePortsAreAllTakenIsToldAndHostsOnceOneIsFree)
{
    std::vector<std::unique_ptr<HeldPort>> others;
    for (int port = 32218; port <= 32227; ++port) {
        others.push_back(std::make_unique<HeldPort>(port));
        ASSERT_TRUE(others.back()->held) << port;
    }
    TempFolders folders;
    LanDevice host(folders, "ANN", 3), guest(folders, "BEA", 5);
    guest.start(12000, kAcceptX, kAcceptY);
    host.start(12000, kInviteX, kInviteY);
    const std::string told = "Box \"LAN\": Unable to host a match";
    ASSERT_NE(host.waitForLog(told).find(told), std::string::npos) << host.log();
    others.clear();
    ASSERT_EQ(host.wait(), 0);
    ASSERT_EQ(guest.wait(), 0);
    for (const LanDevice* device : {&host, &guest})
        EXPECT_TRUE(device->logHas("LANMenu: GAME STARTING!")) << device->log();
}

// An invitation to a match whose host nothing answers for (lan_discovery_peer advertises an
// address where no game listens): the invited player accepts, is told that the match could not be
// reached once the connection attempt has failed, and is back on the player list; the invitation
// is refused, so its box does not come back while the inviter repeats it.
TEST(LanLobby, AnAcceptedInvitationThatCannotBeReachedIsToldAndClosed)
{
    TempFolders folders;
    LanDevice guest(folders, "BEA", 5);
    const std::string peerFile = folders.Root() + "/peer.txt";
    BackgroundProgram inviter(DISCOVERY_PEER, {"31217", "2.7.3", "ANN", peerFile, "invite", "-"});
    guest.start(40000, kAcceptX, kAcceptY, false);
    ASSERT_NE(waitForText(peerFile, "invited", kPairTimeoutSeconds * 1000).find("invited"), std::string::npos)
        << guest.log();
    const std::string told = "Box \"LAN Game\": Failed to accept invite...";
    const std::string log = guest.waitForLog(told);
    EXPECT_NE(log.find("LANMenu: no connection to enet://127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find(told), std::string::npos);
    EXPECT_EQ(log.find("GAME STARTING"), std::string::npos);
    EXPECT_NE(waitForText(peerFile, "5 unreachable", kPairTimeoutSeconds * 1000).find("5 unreachable"),
              std::string::npos);
    guest.stop();
}

// Two lobbies that never had a colour picked both offer red: the host gives the guest the next
// colour, and the guest, which takes the players' colours with the host's model, shows the host's
// panel red and its own orange. The guest's run ends first, in the shop (the host's then sees its
// opponent leave).
TEST(LanLobby, TwoPlayersOfOneColourShopInTwoColours)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 0), guest(folders, "BEA", 0);
    guest.start(6500, kAcceptX, kAcceptY);
    host.start(8000, kInviteX, kInviteY, false);
    ASSERT_EQ(guest.wait(), 0);
    ASSERT_EQ(host.wait(), 0);

    EXPECT_TRUE(host.logHas("LANMenu: the guest's colour 2 is the host's; the guest plays in 3")) << host.log();
    ASSERT_TRUE(guest.logHas("Shop: Got LAN service update: GameModelSyncUpdate")) << guest.log();
    ASSERT_FALSE(guest.logHas("Your opponent has disconnected")) << guest.log();
    const auto red = [](const uint8_t* p, int, int) { return p[0] > 120 && p[1] < 40 && p[2] < 40; };
    const auto orange = [](const uint8_t* p, int, int) { return p[0] > 120 && p[1] > 40 && p[1] < p[0] - 40 && p[2] < 40; };
    const Picture shop = loadPicture(guest.screenshot());
    ASSERT_EQ(shop.width, 800);
    EXPECT_GT(countPixels(shop, 0, 60, 215, 420, red), 500) << "the host's panel";
    EXPECT_LT(countPixels(shop, 0, 60, 215, 420, orange), 50);
    EXPECT_GT(countPixels(shop, 585, 60, 800, 420, orange), 500) << "the guest's panel";
    EXPECT_LT(countPixels(shop, 585, 60, 800, 420, red), 50);
}

// The whole flow: the games meet, shop and play a match of twenty shots, each device firing
// for its own player and the other following its hints. Both compute every shot alike: they
// log the same state hash after every shot and never need the model to set them right.
TEST(LanMatch, TwoGamesPlayAWholeMatchAndAgreeOnEveryShot)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3), guest(folders, "BEA", 5);
    guest.startMatchAsGuest(400000, kAcceptX, kAcceptY);
    host.startMatch(400000, kInviteX, kInviteY);
    ASSERT_EQ(host.wait(), 0);
    ASSERT_EQ(guest.wait(), 0);

    const std::string hostLog = host.log(), guestLog = guest.log();
    EXPECT_NE(hostLog.find("Shop: I am the host, sending model"), std::string::npos) << hostLog;
    EXPECT_NE(guestLog.find("Shop: I am not the host, waiting for model"), std::string::npos) << guestLog;
    const std::vector<std::string> hostHashes = matchHashes(hostLog), guestHashes = matchHashes(guestLog);
    EXPECT_EQ(hostHashes.size(), 20u);
    EXPECT_EQ(hostHashes, guestHashes);
    for (const std::string* log : {&hostLog, &guestLog}) {
        EXPECT_NE(log->find("Game: the match is over"), std::string::npos);
        EXPECT_EQ(log->find("via replay"), std::string::npos) << "no device needed to catch up";
        EXPECT_EQ(log->find("out of range"), std::string::npos);
    }
}

// Two games, each in a window of its own, play a match whose offer holds only the fog's and the
// flames' weapons (the match settings leave out every other): each window draws at its own pace
// while fog clouds and flames hold shots open, and both still end every shot in one state. A
// few shots in real time suffice; the runs are ended once both have logged them.
TEST(LanMatch, TwoWindowsPlayingFogAndFlamesAgreeOnEveryShot)
{
    if (!fileExists("/usr/bin/xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X server to open a window on";
    constexpr size_t kShots = 6;
    TempFolders folders;
    LanDevice host(folders, "ANN", 3), guest(folders, "BEA", 5);
    for (LanDevice* device : {&host, &guest}) {
        device->inWindow();
        device->keepOnlyWeapons({"Toxic Cloud", "Firestorm", "Ember Cluster"});
    }
    guest.startMatch(400000, kAcceptX, kAcceptY);
    // The second virtual X server is asked for once the first holds its display.
    ASSERT_NE(guest.waitForLog("Start-up: first frame").find("Start-up: first frame"), std::string::npos);
    host.startMatch(400000, kInviteX, kInviteY);
    const auto shots = [](const LanDevice& device) { return matchHashesByRound(device.log()).size(); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPairTimeoutSeconds);
    while ((shots(host) < kShots || shots(guest) < kShots) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    host.stop();
    guest.stop();
    const std::string hostLog = host.log(), guestLog = guest.log();
    ASSERT_GE(shots(host), kShots) << hostLog;
    ASSERT_GE(shots(guest), kShots) << guestLog;
    // The offer drew from the three weapons alone.
    const size_t offer = hostLog.find("Shop: offer");
    ASSERT_NE(offer, std::string::npos) << hostLog;
    std::istringstream drawn(hostLog.substr(offer + 11, hostLog.find('\n', offer) - offer - 11));
    std::set<int> weapons;
    for (int weapon = 0; drawn >> weapon;)
        weapons.insert(weapon);
    EXPECT_EQ(weapons.size(), 3u) << hostLog.substr(offer, 120);
    const auto hostRounds = matchHashesByRound(hostLog), guestRounds = matchHashesByRound(guestLog);
    for (int round = 1; round <= int(kShots); ++round) {
        ASSERT_TRUE(hostRounds.count(round) && guestRounds.count(round)) << "round " << round;
        EXPECT_EQ(hostRounds.at(round), guestRounds.at(round)) << "round " << round;
        EXPECT_EQ(hostRounds.at(round).size(), 1u) << "round " << round;
    }
    for (const std::string* log : {&hostLog, &guestLog}) {
        EXPECT_EQ(log->find("via replay"), std::string::npos) << "no device needed to catch up";
        EXPECT_EQ(log->find("out of range"), std::string::npos);
    }
}

// A person plays the host's turns: the angle and the move reach the guest's game while the
// host aims, through the match's steps, before the shot's own record overrides them; so the
// guest's tank stands where the host's fired from. Both then agree on the shot.
TEST(LanMatch, AHostPersonsLiveAimReachesTheGuestBeforeTheShot)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3), guest(folders, "BEA", 5);
    guest.startMatch(400000, kAcceptX, kAcceptY);
    // The host invites for a while only, before its person aims: it starts once the guest's
    // lobby is there to hear it, however long the guest took to start.
    ASSERT_NE(guest.waitForLog("Start-up: first frame").find("Start-up: first frame"), std::string::npos)
        << guest.log();
    // The runs are ended once both have logged the first shot: the host's frames only bound a
    // run that hangs, far beyond what a busy machine takes to come to its first shot.
    host.startPersonsMatch(60000, kInviteX, kInviteY, 3000);
    const std::string fires = "Game: the other device fires from ";
    const std::string guestLog = guest.waitForLog("match state hash: ");
    const std::string hostLog = host.waitForLog("match state hash: ");
    host.stop();
    guest.stop();
    const size_t at = guestLog.find(fires);
    ASSERT_NE(at, std::string::npos) << guestLog;
    // What the host fired, then where the relayed aim and move had brought the tank here.
    double firedX = 0, firedAngle = 0, liveX = 0, liveAngle = 0;
    int firedPower = 0, livePower = 0;
    ASSERT_EQ(std::sscanf(guestLog.c_str() + at + fires.size(),
                          "x %lf at angle %lf, power %d; its live aim here stood at x %lf, angle %lf, power %d",
                          &firedX, &firedAngle, &firedPower, &liveX, &liveAngle, &livePower),
              6)
        << guestLog.substr(at, 200);
    EXPECT_NE(firedAngle, kHostsFirstAngle) << "the person turned the angle before firing";
    EXPECT_EQ(liveAngle, firedAngle);
    EXPECT_EQ(livePower, firedPower);
    EXPECT_EQ(liveX, firedX);
    const std::vector<std::string> hostHashes = matchHashes(hostLog), guestHashes = matchHashes(guestLog);
    ASSERT_FALSE(hostHashes.empty()) << hostLog;
    ASSERT_FALSE(guestHashes.empty());
    EXPECT_EQ(hostHashes[0], guestHashes[0]);
}

// A guest that drops off the network in the middle of a match: the host notices, offers the
// match again and waits with its way back to the lobby on screen; it still quits at once.
TEST(LanMatch, AHostWhoseGuestDropsOffersTheMatchAgain)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3), guest(folders, "BEA", 5);
    guest.startMatch(400000, kAcceptX, kAcceptY);
    host.startMatch(400000, kInviteX, kInviteY);
    ASSERT_NE(host.waitForLog("Sending net model update for round 4").find("round 4"), std::string::npos);
    guest.kill();
    EXPECT_NE(host.waitForLog("      Waiting for peer").find("Game: Restarting host"), std::string::npos);
    host.stop();
    EXPECT_NE(host.log().find("Terminating Game!"), std::string::npos) << "the host quits normally";
}

// A host that quits in the middle of a match: its game says so to the guest's before it goes,
// so the guest's player is told and goes back to the lobby rather than seeking a host that will
// not come back.
TEST(LanMatch, AGuestWhoseHostQuitsIsToldAndGoesBackToTheLobby)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3), guest(folders, "BEA", 5);
    guest.startMatch(400000, kAcceptX, kAcceptY);
    host.startMatch(400000, kInviteX, kInviteY);
    ASSERT_NE(guest.waitForLog("Sending net model update for round 3").find("round 3"), std::string::npos);
    host.stop();
    EXPECT_NE(host.log().find("Terminating Game!"), std::string::npos);
    const std::string told = "Your opponent has left the match.";
    const size_t at = guest.waitForLog(told).find(told);
    ASSERT_NE(at, std::string::npos) << guest.log();
    const std::string log = guest.waitForLogAfter("Switching to scene LAN", at);
    EXPECT_NE(log.find("Switching to scene LAN", at), std::string::npos);
    EXPECT_EQ(log.find("Game: Attempting to reconnect to host"), std::string::npos);
    guest.stop();
    EXPECT_NE(guest.log().find("Terminating Game!"), std::string::npos);
}

namespace {

// A hostile guest (lan_flood_peer) that the game invites: it joins and sends that many state
// requests at once.
class FloodPeer {
public:
    FloodPeer(const TempFolders& folders, int requests, const char* mode = "")
        : file(folders.Root() + "/flood.txt"), report(file),
          program(FLOOD_PEER, {"31217", "2.7.3", "BEA", file, std::to_string(requests), mode})
    {
    }
    bool waitFor(const std::string& line) const
    {
        return waitForText(file, line, kPairTimeoutSeconds * 1000).find(line) != std::string::npos;
    }
    bool waitForFlood() const { return waitFor("flooded"); }
    // The state messages the game has sent it so far, as it last reported them.
    int answers() const { return lastNumberAfter("answers "); }
    // The number of the last line that begins with the label; 0 when none.
    int lastNumberAfter(const std::string& label) const
    {
        const std::string& text = report.Text();
        const size_t at = text.rfind("\n" + label);
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 1 + label.size());
    }
    // Waits for a report of an answer at least: a busy machine's reports may pass from none to
    // several at once.
    bool waitForAnswers() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPairTimeoutSeconds);
        while (answers() < 1 && std::chrono::steady_clock::now() < deadline)
            nextAnswers();
        return answers() >= 1;
    }
    // The next report of the answers after this moment.
    int nextAnswers() const
    {
        const size_t reports = reportCount();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPairTimeoutSeconds);
        while (reportCount() <= reports && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return answers();
    }

private:
    size_t reportCount() const
    {
        const std::string& text = report.Text();
        size_t count = 0;
        for (size_t at = text.find("\nanswers "); at != std::string::npos; at = text.find("\nanswers ", at + 1))
            ++count;
        return count;
    }

    std::string file;
    // The peer's report, read as it grows.
    mutable GrowingFile report;
    BackgroundProgram program;
};

long fileSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? long(in.tellg()) : 0;
}

// The network between two games, held by the test (lan_link_relay): the guest plays behind it
// in a namespace of its own, and the test cuts the link or makes it lose packets.
class LanLink {
public:
    explicit LanLink(const TempFolders& folders)
        : control(folders.Root() + "/link.txt"), ready(folders.Root() + "/link-ready.txt")
    {
        set("pass");
    }
    void carry(LanDevice& device) const { device.behindLink(control, ready); }
    // Whether both sides of the link came up (a machine without tun devices has none).
    bool up() const
    {
        return waitForText(ready, "ready", kPairTimeoutSeconds * 1000).find("ready") != std::string::npos;
    }
    // "pass", "cut" or "loss N" (percent).
    void set(const std::string& state) const { writeTextFile(control, state + "\n"); }

private:
    std::string control, ready;
};

// A whole match whose guest plays behind a link the test holds.
struct MatchBehindLink {
    explicit MatchBehindLink(const TempFolders& folders)
        : host(folders, "ANN", 3), guest(folders, "BEA", 5), link(folders)
    {
    }
    // Starts both games; false when no link can be made here.
    bool start()
    {
        link.carry(guest);
        guest.startMatch(400000, kAcceptX, kAcceptY);
        if (!link.up())
            return false;
        host.startMatch(400000, kInviteX, kInviteY);
        return true;
    }
    bool guestHas(const char* line) const { return guest.waitForLog(line).find(line) != std::string::npos; }
    // The host ends the match, both runs end, and both logged the same last shot.
    void expectBothPlayToTheEnd()
    {
        ASSERT_NE(host.waitForLog(kMatchOver).find(kMatchOver), std::string::npos) << host.log();
        link.set("pass");
        ASSERT_EQ(host.wait(), 0);
        ASSERT_EQ(guest.wait(), 0);
        const std::string hostLog = host.log(), guestLog = guest.log();
        const std::vector<std::string> hostHashes = matchHashes(hostLog), guestHashes = matchHashes(guestLog);
        ASSERT_FALSE(hostHashes.empty());
        EXPECT_EQ(hostHashes.size(), guestHashes.size());
        EXPECT_EQ(hostHashes.back(), guestHashes.back());
        EXPECT_NE(guestLog.find(kMatchOver), std::string::npos);
        expectEveryRoundEndsAlike(hostLog, guestLog);
    }
    // Each round's shot ends in one state, whichever device played it and however: live, from
    // the other's hint, or again by replay when a device caught up on rounds it had missed.
    static void expectEveryRoundEndsAlike(const std::string& hostLog, const std::string& guestLog)
    {
        const auto host = matchHashesByRound(hostLog), guest = matchHashesByRound(guestLog);
        EXPECT_EQ(host.size(), 20u);
        for (const auto& [round, hashes] : host) {
            EXPECT_EQ(hashes.size(), 1u) << "round " << round << " ended in more states than one on the host";
            const auto other = guest.find(round);
            if (other != guest.end()) {
                EXPECT_EQ(other->second, hashes) << "round " << round;
            }
        }
        for (const auto& [round, hashes] : guest)
            EXPECT_EQ(hashes.size(), 1u) << "round " << round << " ended in more states than one on the guest";
    }

    LanDevice host, guest;
    LanLink link;
};

// Whether a crowd (lan_discovery_peer "crowd") reports that it has sent that many invitations:
// it reports every thirtieth.
bool waitForCrowdSent(GrowingFile& report, int count)
{
    const auto sent = [&report] {
        const size_t last = report.Text().rfind("\nsent ");
        return last == std::string::npos ? 0 : std::atoi(report.Text().c_str() + last + 6);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPairTimeoutSeconds);
    while (sent() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return sent() >= count;
}

} // namespace

// A device that invites this one a thousand times a second of game time, each time to another
// match, from a hundred addresses in turn, for a minute of game time: the lobby shows one
// invitation box at a time, over its player list, and its frames keep pace: its processor time,
// memory and log stay within a lobby's, whatever arrives.
TEST(LanAttack, InvitationsFromAHundredAddressesLeaveTheLobbyLightAndOnPace)
{
    // A minute of game time, and the few seconds before the flood begins.
    constexpr int kFrames = 4500;
    // What the flood's frames may cost, in the same frames of the lobby with nobody inviting,
    // run just before them on the same machine, whose load both share: they cost some twice as
    // much.
    constexpr double kQuietLobbies = 6;
    constexpr long kMemoryKiB = 600 << 10;
    constexpr long kLogLines = 40 * kFrames * 16 / 1000 + 500;
    TempFolders folders;
    rusage before{}, between{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    LanDevice quiet(folders, "CAL", 5);
    quiet.start(kFrames, -1, -1);
    ASSERT_EQ(quiet.wait(), 0) << quiet.log().substr(0, 4000);
    getrusage(RUSAGE_CHILDREN, &between);
    LanDevice guest(folders, "BEA", 5);
    const std::string peerFile = folders.Root() + "/flood.txt";
    BackgroundProgram flood(DISCOVERY_PEER,
                            {"31217", "2.7.3", "FLOOD", peerFile, "flood", std::to_string(1000 * kPace)});
    guest.start(kFrames, -1, -1);
    ASSERT_EQ(guest.wait(), 0) << guest.log().substr(0, 4000);
    getrusage(RUSAGE_CHILDREN, &after);
    const double quietSeconds = childSecondsBetween(before, between), seconds = childSecondsBetween(between, after);
    const std::string told = readTextFile(peerFile);
    ASSERT_NE(told.find("flooding"), std::string::npos) << told;
    const std::string log = guest.log();
    EXPECT_NE(log.find("invited to enet://127.0.0."), std::string::npos) << log.substr(0, 4000);
    EXPECT_LT(seconds, kQuietLobbies * quietSeconds)
        << "processor time of the game's " << kFrames << " frames; " << quietSeconds << " s with nobody inviting";
    EXPECT_LT(after.ru_maxrss, kMemoryKiB) << "the largest run so far, in KiB";
    // A few dozen lines a second of game time, however many invitations came.
    EXPECT_LT(std::count(log.begin(), log.end(), '\n'), kLogLines) << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
    // One box dims the list once: the list beside the box still shows; a pile of boxes would
    // have dimmed it to black.
    const Picture picture = loadPicture(guest.screenshot());
    ASSERT_EQ(picture.width, 800);
    EXPECT_GT(countPixels(picture, 200, 270, 600, 290, [](const uint8_t* p, int, int) { return isBoxPanel(p); }), 2000)
        << "an invitation is shown";
    const auto lit = [](const uint8_t* p, int, int) { return p[0] > 30 || p[1] > 30 || p[2] > 30; };
    EXPECT_GT(countPixels(picture, 0, 0, 170, 479, lit), 5000) << "the list beside the box";
}

// A stranger who invites this game to another game's match, waits for the refusal and withdraws,
// again and again from fifty addresses at once (lan_discovery_peer "refused"): the lobby refuses
// each by itself and forgets each, in every table, once it is withdrawn, so that its memory after
// tens of thousands of them is what it was after the first thousand. The lobby refuses one a
// frame, and the run is unpaced: the machine plays the cycles of minutes of such a stranger as
// fast as it can (a lobby that kept every refusal grew by some 300 bytes a cycle, 15 MB in five
// minutes).
TEST(LanAttack, InvitationsRefusedAndWithdrawnWithoutEndLeaveTheLobbysMemoryAsItWas)
{
    constexpr long kCycles = 21000, kWarmCycles = 1000;
    TempFolders folders;
    LanDevice guest(folders, "BEA", 5);
    const std::string peerFile = folders.Root() + "/stranger.txt";
    BackgroundProgram stranger(DISCOVERY_PEER,
                               {"31217", "2.7.3", "STRANGER", peerFile, "refused", std::to_string(kCycles)});
    guest.startUnpaced(1 << 30);
    const std::string warm = "cycles " + std::to_string(kWarmCycles);
    ASSERT_NE(waitForText(peerFile, warm, kPairTimeoutSeconds * 1000).find(warm), std::string::npos)
        << guest.log().substr(0, 4000);
    const long before = guest.residentKiB();
    const std::string done = "done " + std::to_string(kCycles);
    ASSERT_NE(waitForText(peerFile, done, kPairTimeoutSeconds * 1000).find(done), std::string::npos)
        << readTextFile(peerFile);
    const long after = guest.residentKiB();
    // A sanitized game keeps its own records of what it freed: only the plain build measures.
    if (!kSanitized) {
        EXPECT_LT(after - before, 1024) << "KiB more after " << kCycles - kWarmCycles << " more invitations";
    }
    std::chrono::milliseconds took{};
    EXPECT_EQ(guest.terminate(took), 0);
}

// A faithful inviter (one invitation, repeated every second as a game repeats it) among a crowd
// of a thousand addresses that invite this game in turn, thirty a second, each to a match of its
// own (lan_discovery_peer "crowd"): every sender holds one invitation, as the faithful one does,
// and each of the crowd's is new to the game's full table, so that the boxes of the crowd's come
// and go. Whatever the order of the addresses' texts, the table makes room only from invitations
// not repeated in time: the faithful one's box is shown within seconds and stays while the crowd
// goes on, and when the faithful inviter withdraws its match, that box closes. (The game's lines
// about boxes that come and go keep to a budget, so the test looks for the box closing on the
// withdrawal, which only a box still shown then writes.)
TEST(LanAttack, AFaithfulInviterAmongACrowdOfAThousandAddressesIsShownWhateverTheirOrder)
{
    // Fifteen seconds of the faithful inviter's invitations.
    static constexpr int kCrowdSent = 30 * 18;
    const auto check = [](const std::string& order) {
        TempFolders folders;
        LanDevice guest(folders, "BEA", 5);
        const std::string peerFile = folders.Root() + "/crowd.txt";
        GrowingFile told(peerFile);
        BackgroundProgram crowd(DISCOVERY_PEER, {"31217", "2.7.3", "CROWD", peerFile, "crowd", order});
        guest.start(100000, -1, -1, false);
        const std::string text = waitForTextAfter(crowd, peerFile, "faithful ", 0, kPairTimeoutSeconds * 1000);
        const size_t at = text.find("faithful ");
        ASSERT_NE(at, std::string::npos) << guest.log().substr(0, 4000);
        const std::string matchId = text.substr(at + 9, text.find('\n', at) - at - 9);
        const std::string gone = "LANMenu: the invitation to " + matchId + " is gone; its box closes";
        ASSERT_TRUE(waitForCrowdSent(told, kCrowdSent));
        EXPECT_FALSE(guest.logHas(gone)) << "the faithful inviter's box closed while it still invited";
        crowd.Signal(SIGUSR1);
        EXPECT_NE(guest.waitForLog(gone).find(gone), std::string::npos)
            << "the faithful inviter's box was not shown when it withdrew, or stayed";
        std::chrono::milliseconds took{};
        EXPECT_EQ(guest.terminate(took), 0);
    };
    for (const char* order : {"before", "after"}) {
        SCOPED_TRACE(std::string("the crowd's addresses sort ") + order + " the faithful inviter's");
        check(order);
    }
}

// A faithful inviter whom others came before (lan_discovery_peer "faithful"), repeating his
// invitation every second as a game does, while the player refuses every box the moment it
// shows: the faithful one's box is shown within seconds (the peer hears its refusal), whoever
// came first. Sixty-four forged addresses that each repeat an invitation every second fill the
// table, and the player refuses them all before he comes; or a stranger repeats the faithful
// one's match, its id and URL copied from the group, before the faithful one invites, and the
// player refuses the stranger's box. The peer gives up after fifteen invitations.
TEST(LanAttack, AFaithfulInviterIsShownWithinSecondsWhoeverCameBefore)
{
    struct Row {
        const char* how;
        const char* setting;
    };
    const Row rows[] = {
        {"sixty-four addresses hold the table, repeating invitations the player refused", "held"},
        {"a stranger repeats the faithful one's match first, copied from the group", "copied"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        TempFolders folders;
        LanDevice guest(folders, "BEA", 5);
        const std::string peerFile = folders.Root() + "/faithful.txt";
        BackgroundProgram peer(DISCOVERY_PEER, {"31217", "2.7.3", "PEER", peerFile, "faithful", row.setting});
        guest.startRefusing(20000);
        const std::string told = waitForTextAfter(peer, peerFile, " after ", 0, kPairTimeoutSeconds * 1000);
        EXPECT_NE(told.find("refused after "), std::string::npos)
            << "the faithful inviter's box was not shown\n" << told << guest.log().substr(0, 4000);
        std::chrono::milliseconds took{};
        EXPECT_EQ(guest.terminate(took), 0);
    }
}

// A crowd of a thousand addresses invites the player in turn, each to a match of its own, thirty
// a second (lan_discovery_peer "crowd"), so that each address's invitation comes back some half a
// minute after it was last heard, long after the game forgot what was waiting; the player refuses
// every box the moment it shows. The game remembers more refusals than the crowd has addresses:
// however seldom a refused invitation is repeated, its box never comes back. The test waits
// until the crowd has come round to the addresses refused first, and then some.
TEST(LanAttack, RefusedInvitationsOfACrowdOfAThousandAddressesStayRefused)
{
    constexpr int kCrowdSent = 1300;
    TempFolders folders;
    LanDevice guest(folders, "BEA", 5);
    const std::string peerFile = folders.Root() + "/crowd.txt";
    GrowingFile told(peerFile);
    BackgroundProgram crowd(DISCOVERY_PEER, {"31217", "2.7.3", "CROWD", peerFile, "crowd", "after"});
    guest.startRefusing(60000);
    ASSERT_TRUE(waitForCrowdSent(told, kCrowdSent)) << told.Text() << guest.log().substr(0, 4000);
    std::chrono::milliseconds took{};
    EXPECT_EQ(guest.terminate(took), 0);
    // The player's refusals, by the box's URL and match: each address's match is its own.
    std::map<std::string, int> refusals;
    std::istringstream lines(guest.log());
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("Rejected invite from ");
        if (at != std::string::npos)
            ++refusals[line.substr(at)];
    }
    EXPECT_GT(refusals.size(), 100u) << "boxes the player refused";
    std::vector<std::string> cameBack;
    for (const auto& [box, times] : refusals)
        if (times > 1)
            cameBack.push_back(box + " (" + std::to_string(times) + " times)");
    EXPECT_TRUE(cameBack.empty()) << cameBack.size() << " refused boxes came back, the first: " << cameBack.front();
}

// The game's network thread serves the peer until the game has let go of its services: a quit
// in the middle of a flood frees nothing the peer's requests still reach, and ends at once.
TEST(LanAttack, AHostFloodedWithStateRequestsQuitsCleanlyAndAtOnce)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3);
    FloodPeer flood(folders, 2000);
    host.start(200000, kInviteX, kInviteY, false);
    ASSERT_TRUE(flood.waitForFlood()) << host.log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // A quit that waited for the flood would be killed at the hang limit; how long a busy
    // machine takes to quit is not the game's.
    std::chrono::milliseconds took{};
    EXPECT_EQ(host.terminate(took), 0) << host.log();
    EXPECT_TRUE(host.logHas("Game: terminated"));
}

// Three-byte requests cost the host little: it answers them at a bounded rate, straight from
// the network, so neither its outbox nor its queue grows with them, and it still quits at once.
TEST(LanAttack, StateRequestsAreAnsweredAtABoundedRate)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3);
    FloodPeer flood(folders, 20000);
    host.start(200000, kInviteX, kInviteY, false);
    ASSERT_TRUE(flood.waitForFlood()) << host.log();
    // Counted from the first answer, however long a busy machine took to give it: at most one
    // answer every quarter of a second since, and one more for the report's own lag.
    ASSERT_TRUE(flood.waitForAnswers()) << host.log();
    const int first = flood.answers();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const int answers = flood.nextAnswers();
    const auto passed = std::chrono::steady_clock::now() - start;
    EXPECT_LE(answers - first, 2 + int(passed / std::chrono::milliseconds(250)));
    EXPECT_LT(fileSize(host.tempFile("db/os_enet.db")), 1000000);
    std::chrono::milliseconds took{};
    EXPECT_EQ(host.terminate(took), 0) << host.log();
}

// A guest that, in its turn, names a thousand rounds (lan_flood_peer "otherrounds"): models of
// rounds rising from the lowest a model can name, all below the match's first, and between them
// hints of every round in turn. A round of no round of this match gets no model; of the hints
// that name one, each is answered, and all of them within what the match's two rounds allow
// (five answers, and two a round). The match goes on: the model the guest sends last, of its own
// round, is taken once the host has read all the others.
TEST(LanAttack, RoundsOfNoRoundOfTheMatchGetNoModel)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3);
    FloodPeer guest(folders, 1000, "otherrounds");
    host.startMatch(200000, kInviteX, kInviteY);
    ASSERT_TRUE(guest.waitFor("sent other rounds")) << host.log();
    const std::string taken = "Game: Net model updated to round 3";
    const std::string log = host.waitForLog(taken);
    ASSERT_NE(log.find(taken), std::string::npos) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_NE(log.find("is of no round of this match"), std::string::npos);
    EXPECT_EQ(log.find(kOutOfStep), std::string::npos);
    // Whatever answer still waited when the host took the last model has gone a second later.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(guest.nextAnswers() - guest.lastNumberAfter("answers before "), 9);
    std::chrono::milliseconds took{};
    EXPECT_EQ(host.terminate(took), 0);
}

// A model message of a size no model has, while the host shops: the host reads it, meets the
// size error, tells the player the opponent's game is incompatible and goes back to the menu,
// rather than waiting in the shop for ever.
TEST(LanAttack, AModelOfNoModelsSizeEndsTheShopWithAWayBack)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3);
    FloodPeer guest(folders, 0, "badmodel");
    host.start(200000, kInviteX, kInviteY, false);
    ASSERT_TRUE(guest.waitFor("sent bad model")) << host.log();
    const std::string log = host.waitForLog("Switching to scene MENU_OLD");
    EXPECT_NE(log.find("Shop: IncorrectSizeException: Got 65529, expected 18632"), std::string::npos) << log;
    EXPECT_NE(log.find("Your opponent is using an incompatible version"), std::string::npos);
    EXPECT_NE(log.find("Switching to scene MENU_OLD"), std::string::npos);
    std::chrono::milliseconds took{};
    EXPECT_EQ(host.terminate(took), 0);
}

// What belongs to a match under way (a fire hint, a model of round 1) while the host still
// shops: the shop drops it and goes on reading, so the guest's picks are still taken, and when
// the guest leaves, the host's player is told and goes back to the lobby.
TEST(LanAttack, AMessageOfTheMatchWhileTheHostShopsIsDroppedAndTheShopReadsOn)
{
    for (const char* mode : {"shophint", "shopmodel"}) {
        SCOPED_TRACE(mode);
        TempFolders folders;
        LanDevice host(folders, "ANN", 3);
        FloodPeer guest(folders, 0, mode);
        host.startMatch(200000, kInviteX, kInviteY);
        ASSERT_TRUE(guest.waitFor("left")) << host.log();
        const std::string told = "Your opponent has disconnected.";
        std::string log = host.waitForLog(told);
        const size_t at = log.find(told);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_NE(log.find("Shop: a message of the match after "), std::string::npos);
        EXPECT_NE(log.find("Shop: player 1 picks"), std::string::npos) << "the guest's picks are taken";
        log = host.waitForLogAfter("Switching to scene LAN", at);
        EXPECT_NE(log.find("Switching to scene LAN", at), std::string::npos);
        EXPECT_EQ(log.find("Switching to scene GAME"), std::string::npos);
        std::chrono::milliseconds took{};
        EXPECT_EQ(host.terminate(took), 0);
    }
}

// A guest that floods the shop with messages: the shop takes one a frame, and what waits for it
// is bounded. Live aim, which later aim overrides, is dropped beyond a few waiting, and the guest
// stays; moves, which nothing overrides, fill the bound, and the guest is let go, which the host's
// player is told. Either way the log grows by a few lines a second, not a line a message.
TEST(LanAttack, AGuestFloodingTheShopIsBounded)
{
    struct Case {
        const char* mode;
        const char* hostLine;
        bool letGo;
    };
    for (const Case& c : {Case{"aimflood", "ENetOnlineService: live aim of peer", false},
                          Case{"dataflood", "sends far more than the game takes", true}}) {
        SCOPED_TRACE(c.mode);
        TempFolders folders;
        LanDevice host(folders, "ANN", 3);
        FloodPeer guest(folders, 40000, c.mode);
        host.startMatch(200000, kInviteX, kInviteY);
        ASSERT_TRUE(guest.waitForFlood()) << host.log();
        const std::string log = host.waitForLog(c.hostLine);
        EXPECT_NE(log.find(c.hostLine), std::string::npos) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
        if (c.letGo) {
            EXPECT_TRUE(guest.waitFor("disconnected"));
            EXPECT_NE(host.waitForLog("Your opponent has disconnected.").find("Your opponent has disconnected."),
                      std::string::npos);
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        EXPECT_LT(host.log().size(), 400000u);
        std::chrono::milliseconds took{};
        EXPECT_EQ(host.terminate(took), 0);
    }
}

namespace {

// The port the game last bound its host to, from its log; 0 when none.
int hostedPort(const std::string& log)
{
    const std::string bound = "ENetOnlineService: host: 0.0.0.0:";
    const size_t at = log.rfind(bound);
    return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + bound.size());
}

// The port, taken by this test once the game has let it go (at most the time given).
std::unique_ptr<HeldPort> takePort(int port, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto held = std::make_unique<HeldPort>(port);
        if (held->held)
            return held;
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

// A host whose window loses its focus in the middle of a match lets go of its port, and another
// program takes the port before the focus is back: the host offers the match again and tries the
// port every second, and its player sees, under "(waiting for opponent)", that the port is in
// use; once the other program has let the port go, the host is up again and the line is gone.
// (The guest, lan_flood_peer, plays the shop and then only listens; it does not come back.)
TEST(LanMatch, AHostWhosePortIsTakenSaysSoUntilItHasItAgain)
{
    for (const bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "the port is freed" : "the port stays taken");
        TempFolders folders;
        LanDevice host(folders, "ANN", 3);
        FloodPeer guest(folders, 0, "badaim");
        host.startMatchKeepingItsEnd(400000, kInviteX, kInviteY);
        ASSERT_TRUE(guest.waitFor("match began at round")) << host.log();
        const int port = hostedPort(host.log());
        ASSERT_GT(port, 0) << host.log();
        host.signal(SIGUSR1);
        std::unique_ptr<HeldPort> other = takePort(port, 60000);
        ASSERT_TRUE(other) << host.log();
        host.signal(SIGUSR2);
        const std::string sought = "Game: the match's port is held by another program; it is tried again";
        ASSERT_NE(host.waitForLog(sought).find(sought), std::string::npos) << host.log();
        // A few attempts, each a second apart: the cover has faded in.
        ASSERT_TRUE(host.waitForLogTimes("Unable to start enet host! Trying again every second", 3))
            << host.log();
        if (freed) {
            other.reset();
            const std::string gone = "Game: the match's port is no longer sought";
            ASSERT_NE(host.waitForLog(gone).find(gone), std::string::npos) << host.log();
            EXPECT_TRUE(host.logHas("ENetOnlineService: the host is up again at port " + std::to_string(port)));
        }
        std::chrono::milliseconds took{};
        EXPECT_EQ(host.terminate(took), 0);
        const std::string log = host.log();
        EXPECT_EQ(log.find(kOutOfStep), std::string::npos);
        // The cover box says "Reconnecting..." over the land either way; the line under
        // "(waiting for opponent)" is drawn only while the port is sought.
        const Picture picture = loadPicture(host.screenshot());
        ASSERT_EQ(picture.width, 800);
        const auto yellow = [](const uint8_t* p, int, int) { return p[0] > 200 && p[1] > 200 && p[2] < 80; };
        EXPECT_GT(countPixels(picture, 300, 40, 500, 75, yellow), 300) << "the box that says \"Reconnecting...\"";
        const auto lit = [](const uint8_t* p, int, int) { return p[0] > 150 && p[1] > 150 && p[2] > 150; };
        EXPECT_GT(countPixels(picture, 300, 80, 500, 96, lit), 50) << "(waiting for opponent)";
        if (freed)
            EXPECT_LT(countPixels(picture, 220, 110, 580, 126, lit), 10);
        else
            EXPECT_GT(countPixels(picture, 220, 110, 580, 126, lit), 50);
    }
}

// A guest that, in its turn, relays aim no tank can hold, thousands of times: the host drops each
// relay and goes on waiting for the guest's shot, and its log says so in a few lines a second and
// how many like them it left out, not in a line a relay.
TEST(LanAttack, AGuestRelayingAimOutOfRangeIsLoggedWithinABudget)
{
    constexpr int kRelays = 20000;
    TempFolders folders;
    LanDevice host(folders, "ANN", 3);
    FloodPeer guest(folders, kRelays, "badaim");
    host.startMatch(200000, kInviteX, kInviteY);
    ASSERT_TRUE(guest.waitFor("guest's turn")) << host.log();
    ASSERT_TRUE(guest.waitForFlood()) << host.log();
    // The host has begun to drop the relays; a few seconds more let it take those still on the way.
    const std::string dropped = "out of range; dropped";
    std::string log = host.waitForLog(dropped);
    ASSERT_NE(log.find(dropped), std::string::npos) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    log = host.log();
    size_t lines = 0;
    for (size_t at = log.find(dropped); at != std::string::npos; at = log.find(dropped, at + 1))
        ++lines;
    EXPECT_LT(lines, size_t(kRelays / 10)) << "a line a relay";
    EXPECT_NE(log.find("lines like the next left out)"), std::string::npos);
    EXPECT_EQ(log.find(kOutOfStep), std::string::npos);
    std::chrono::milliseconds took{};
    EXPECT_EQ(host.terminate(took), 0);
}

// A guest whose turn carries a shot no tank of the match can fire (lan_flood_peer "badshots"): a
// fire hint aimed past a whole turn, then a model whose stored shot of that turn is aimed past a
// turn from a slot beyond the weapons the guest holds. The host refuses both as it refuses any
// live hint out of range: it fires neither, goes on from the model, and what it later holds of
// the guest's tank, as its own models tell the guest, stays within what a tank can hold.
TEST(LanAttack, AGuestsShotOutOfRangeIsRefusedWhetherHintedOrStored)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3);
    FloodPeer guest(folders, 0, "badshots");
    host.startMatch(200000, kInviteX, kInviteY);
    ASSERT_TRUE(guest.waitFor("sent bad shots")) << host.log();
    ASSERT_TRUE(guest.waitFor("game round 4: ")) << host.log();
    const std::string log = host.log();
    EXPECT_NE(log.find("Game: fire hint for round 2 out of range"), std::string::npos) << log;
    EXPECT_NE(log.find("Game: the stored shot of round 2 is not fired"), std::string::npos) << log;
    EXPECT_EQ(log.find("fired invalid weapon"), std::string::npos) << log;
    EXPECT_EQ(log.find("Game: the other device fires from"), std::string::npos) << "the hint fired nothing";
    // Every model the host sent after the forged ones: the guest's tank and its stored shot.
    const std::string told = readTextFile(folders.Root() + "/flood.txt");
    int models = 0;
    for (size_t at = told.find("game round "); at != std::string::npos; at = told.find("game round ", at + 1)) {
        int round = 0, slot = 0, held = 0, storedSlot = 0, storedHeld = 0;
        double angle = 0, storedAngle = 0;
        ASSERT_EQ(std::sscanf(told.c_str() + at,
                              "game round %d: guest angle %lf slot %d of %d; stored angle %lf slot %d of %d", &round,
                              &angle, &slot, &held, &storedAngle, &storedSlot, &storedHeld),
                  7)
            << told.substr(at, 120);
        SCOPED_TRACE(told.substr(at, told.find('\n', at) - at));
        ++models;
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, 360);
        EXPECT_LT(slot, std::max(held, 1));
        if (round > 3) {
            EXPECT_LT(storedAngle, 360) << "the host's own round";
            EXPECT_LT(storedSlot, std::max(storedHeld, 1));
        }
    }
    EXPECT_GE(models, 1);
    std::chrono::milliseconds took{};
    EXPECT_EQ(host.terminate(took), 0);
}

// A guest that, in the host's player's turn, fires a hint for that round (lan_flood_peer
// "turnhint"): the host's tank is its own player's, and the hint fires nothing.
TEST(LanAttack, AGuestsHintInTheHostsTurnFiresNothing)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3);
    FloodPeer guest(folders, 0, "turnhint");
    host.startMatch(200000, kInviteX, kInviteY);
    ASSERT_TRUE(guest.waitFor("sent turn hint")) << host.log();
    const std::string dropped = "Game: fire hint for round 1 came in the turn of this device's player; dropped";
    const std::string log = host.waitForLog(dropped);
    EXPECT_NE(log.find(dropped), std::string::npos) << log;
    EXPECT_EQ(log.find("Game: the other device fires from"), std::string::npos) << "the hint fired the host's tank";
    std::chrono::milliseconds took{};
    EXPECT_EQ(host.terminate(took), 0);
}

// A guest that answers the host's shop with a shop of its own (lan_flood_peer "shopoffer"): an
// offer of weapons there are none of, all of them the host's player's. The host's offer and
// picks are its own: it drops the model, shows no mismatch and goes on to the match.
TEST(LanAttack, AGuestsShopModelChangesNothingOfTheHostsShop)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3);
    FloodPeer guest(folders, 0, "shopoffer");
    host.startMatch(200000, kInviteX, kInviteY);
    ASSERT_TRUE(guest.waitFor("sent shop offer")) << host.log();
    const std::string log = host.waitForLog("Switching to scene GAME");
    EXPECT_NE(log.find("Shop: a model of the shop from the other device after "), std::string::npos) << log;
    EXPECT_EQ(log.find("Shop: Missing weapon"), std::string::npos);
    EXPECT_EQ(log.find("Warning: Available weapons mismatch"), std::string::npos);
    EXPECT_NE(log.find("Switching to scene GAME"), std::string::npos);
    std::chrono::milliseconds took{};
    EXPECT_EQ(host.terminate(took), 0);
}

// A peer that connects to the invited match and, without ever saying who it is, says the game
// has started (lan_flood_peer "startedfirst"): nothing it sent is read, and no match starts.
TEST(LanAttack, AGameStartedOfAPeerThatNeverJoinedStartsNothing)
{
    TempFolders folders;
    LanDevice host(folders, "ANN", 3);
    FloodPeer guest(folders, 0, "startedfirst");
    host.start(200000, kInviteX, kInviteY, false);
    ASSERT_TRUE(guest.waitFor("sent game started")) << host.log();
    const std::string dropped = "which has not joined, dropped";
    std::string log = host.waitForLog(dropped);
    EXPECT_NE(log.find(dropped), std::string::npos) << log;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    log = host.log();
    EXPECT_EQ(log.find("LANMenu: GAME STARTING!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Switching to scene SHOP"), std::string::npos);
    std::chrono::milliseconds took{};
    EXPECT_EQ(host.terminate(took), 0);
}

// The link fails, longer than either side's time-out, from the host's first shot on: the guest
// finishes that shot from the host's fire hint and plays its own turn, which never reaches the
// host; both lose the connection, and the guest finds the host again once the link is back.
// Then the two agree on the rounds each holds (the host, behind, is brought forward by the
// guest's model) and play the match to its end, agreeing on the shots.
TEST(LanReconnection, BothPlayOnAfterALinkCutDuringTheGuestsTurn)
{
    TempFolders folders;
    MatchBehindLink match(folders);
    if (!match.start())
        GTEST_SKIP() << "no link between two namespaces can be made here";
    ASSERT_TRUE(match.guestHas(kHostsFirstShot)) << match.guest.log();
    match.link.set("cut");
    std::this_thread::sleep_for(std::chrono::seconds(kCutSeconds));
    match.link.set("pass");
    match.expectBothPlayToTheEnd();
    EXPECT_TRUE(match.host.logHas("Game: Restarting host"));
    EXPECT_TRUE(match.guest.logHas("Game: Attempting to reconnect to host"));
    EXPECT_TRUE(match.host.logHas("via replay")) << "the host, behind, caught up by replay";
}

// A stretch of turns over a link that loses nearly a third of the packets, in which the
// connection may fail and come back: whatever was lost on the way, both play the match to its
// end and agree on the shots. The link is good again for the last turns: a game that ends the
// match quits at once, and a last round lost with it would leave the other waiting.
TEST(LanReconnection, BothPlayOnAfterAStretchOfHeavyLoss)
{
    TempFolders folders;
    MatchBehindLink match(folders);
    if (!match.start())
        GTEST_SKIP() << "no link between two namespaces can be made here";
    ASSERT_TRUE(match.guestHas(kGuestsTurn)) << match.guest.log();
    match.link.set("loss 30");
    std::this_thread::sleep_for(std::chrono::seconds(kLossSeconds));
    match.link.set("pass");
    match.expectBothPlayToTheEnd();
}

// A whole match over a link that loses a tenth of the packets, from the lobby to the end: each
// game quits as soon as its match is over, and what it sent last (the last shot) still reaches
// the other, so both log the same hash after every shot, the last one included.
TEST(LanReconnection, AWholeMatchAtTenPercentLossAgreesOnEveryShotToTheLast)
{
    TempFolders folders;
    MatchBehindLink match(folders);
    match.link.set("loss 10");
    if (!match.start())
        GTEST_SKIP() << "no link between two namespaces can be made here";
    ASSERT_EQ(match.host.wait(), 0) << match.host.log();
    ASSERT_EQ(match.guest.wait(), 0) << match.guest.log();
    const std::string hostLog = match.host.log(), guestLog = match.guest.log();
    const std::vector<std::string> hostHashes = matchHashes(hostLog), guestHashes = matchHashes(guestLog);
    EXPECT_EQ(hostHashes.size(), 20u);
    EXPECT_EQ(hostHashes, guestHashes);
    for (const std::string* log : {&hostLog, &guestLog})
        EXPECT_NE(log->find(kMatchOver), std::string::npos);
}

// A guest that the host can never bring in step (lan_flood_peer): "stuck" answers every later
// round of the host's with the first model of the match, as a guest that cannot take the host's
// model would; "unreadable" answers the first model with bytes of no model's size, a round the
// host cannot read. Rather than the two sending each other models for ever, or each waiting for
// the other, the host tells its player why the match cannot go on and goes back to the lobby.
TEST(LanReconnection, AGuestThatCannotBeBroughtInStepEndsTheMatchWithAWayBack)
{
    struct Case {
        const char* mode;
        const char* peerLine; // what the guest reports when it has done its part
        const char* cause;    // the host's log line of what it met
        const char* message;
    };
    const Case cases[] = {
        {"stuck", "match began at round", "Game: sending this match's model (round 2) to the device behind",
         "Your opponent's game could not be brought up to date with this match"},
        {"unreadable", "sent unreadable model", "Game: Unable to parse network model",
         "Your opponent is using an incompatible version of Kelvador"},
    };
    // One run of the host against the guest of the case (ASSERT ends the case, not the test).
    const auto check = [](const Case& c) {
        TempFolders folders;
        LanDevice host(folders, "ANN", 3);
        FloodPeer guest(folders, 0, c.mode);
        host.startMatch(200000, kInviteX, kInviteY);
        ASSERT_TRUE(guest.waitFor(c.peerLine)) << host.log();
        const std::string log = host.waitForLog(kOutOfStep);
        const size_t end = log.find(kOutOfStep);
        ASSERT_NE(end, std::string::npos) << log;
        EXPECT_NE(log.find(c.cause), std::string::npos);
        // The player is told in the line after the one waited for, which may not be written yet.
        EXPECT_NE(host.waitForLogAfter(c.message, end).find(c.message, end), std::string::npos) << log;
        EXPECT_NE(host.waitForLogAfter("Switching to scene LAN", end).find("Switching to scene LAN", end),
                  std::string::npos);
        // A model for a few bytes, a bounded number of times: the shop's and the first rounds',
        // and the answers the rounds played allow.
        EXPECT_LE(guest.answers(), 15);
        std::chrono::milliseconds took{};
        EXPECT_EQ(host.terminate(took), 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        check(c);
    }
}
