// An Internet match as two players play it, turn by turn: every turn is a new run of the game
// that opens the online menu, enters the match from the game list and fires one shot as it
// stands, against the real backend server. The player whose turn it is next finds the shot in
// the match's stored state and replays it, from the match's start when the device keeps no
// terrain of the rounds before; the replay must end on the very terrain the shooter's game
// stored with the shot.
#include "onlineDevices.h"

#include "support/matchHashes.h"

#include <cstdlib>

namespace {

// The results' rematch button at a match's end.
constexpr int kRematchX = 340, kRematchY = 214;

// The hashes every run logged for each round's shot: the shooter's live one, and each replay's
// on the devices that caught up on the round since.
class RoundHashes {
public:
    void Take(const std::string& log)
    {
        for (const auto& [round, hashes] : matchHashesByRound(log))
            rounds[round].insert(hashes.begin(), hashes.end());
    }
    // Every round up to the last logged its shot's end, in one state however often it was played.
    void ExpectOneStateEach(int lastRound) const
    {
        for (int round = 1; round <= lastRound; ++round) {
            const auto found = rounds.find(round);
            ASSERT_NE(found, rounds.end()) << "round " << round << " logged no hash";
            EXPECT_EQ(found->second.size(), 1u) << "round " << round << " ended in more states than one";
        }
    }

private:
    std::map<int, std::set<std::string>> rounds;
};

// The text of the log after the first occurrence of the marker, up to the stop character.
std::string textAfter(const std::string& log, const std::string& marker, char stop)
{
    const size_t at = log.find(marker);
    if (at == std::string::npos)
        return "";
    const size_t start = at + marker.size();
    return log.substr(start, log.find_first_of(std::string(1, stop) + "\n", start) - start);
}

TEST(OnlineMatchFlow, EachTurnIsPlayedInANewRunAndTheOtherSideReplaysItExactly)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("pa"), bob = uniqueName("pb");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");
    ASSERT_TRUE(has(annDevice.run("signup " + ann + " secret-a " + ann + "@example.org\n"), "Online: signup ok"));
    ASSERT_TRUE(has(bobDevice.run("signup " + bob + " secret-b " + bob + "@example.org\naddfriend " + ann +
                                  "\ninvite " + ann + "\n"),
                    "Online: invite ok"));

    // Ann accepts and shops first; her game stores the match's start with her opening shot.
    std::string log = playOneTurn(annDevice, kMatchAcceptX, annDevice.path("temp"), true);
    RoundHashes hashes;
    hashes.Take(log);
    ASSERT_TRUE(has(log, "Switching to scene GAME")) << log;
    EXPECT_FALSE(has(log, "Sending net model update for round 1")) << "the start is no turn of its own\n" << log;
    EXPECT_TRUE(has(log, "Sending net model update for round 2")) << log;
    EXPECT_TRUE(has(log, "Parse: Successfully committed update")) << log;

    // Then each side in turn: a new run replays the other side's last shot, then plays its own.
    // Ann's last run has lost her saved terrains, so it replays every round from the start.
    const struct {
        Device* device;
        std::string temp;
        bool shops;
    } turns[] = {{&bobDevice, bobDevice.path("temp"), true},
                 {&annDevice, annDevice.path("temp"), false},
                 {&bobDevice, bobDevice.path("temp"), false},
                 {&annDevice, annDevice.path("fresh"), false}};
    int round = 3;
    for (const auto& turn : turns) {
        SCOPED_TRACE("round " + std::to_string(round));
        log = playOneTurn(*turn.device, kMatchPlayX, turn.temp, turn.shops);
        hashes.Take(log);
        ASSERT_TRUE(has(log, "Switching to scene GAME")) << log;
        EXPECT_TRUE(has(log, "Game: the replay reached round " + std::to_string(round - 1) + " on the stored terrain"))
            << log;
        EXPECT_TRUE(has(log, "Sending net model update for round " + std::to_string(round))) << log;
        EXPECT_TRUE(has(log, "Parse: Successfully committed update")) << log;
        ++round;
    }
    EXPECT_TRUE(has(log, "Game: Terrain Mask size for round 1: ")) << "the first round was replayed again\n" << log;
    // Each replay, on the other side or from the start on a device that lost its terrains, ends
    // every shot in the state its shooter's game logged.
    hashes.ExpectOneStateEach(round - 2);

    // Ann waits for Bob's turn when a push says the match has moved on: her game takes the
    // pushed state as the match's latest and asks the server for it. The server holds nothing
    // newer, so she waits on.
    const std::string matchId = textAfter(log, "Parse: Successfully committed update for match: ", ' ');
    const int turn = std::atoi(textAfter(log, "Parse: set current match to " + matchId + ". Turn ", ',').c_str());
    ASSERT_FALSE(matchId.empty()) << log;
    MenuEvents events(300);
    events.tap(kMatchPlayX, kMatchDetailsY).wait(1700);
    events.push("m=" + matchId + " t=" + std::to_string(turn + 2) + " ls=pushedState gs=in_progress pl=1 alert=\"" +
                bob + " played his turn.\"");
    setenv("KELVADOR_TEMP_DIR", annDevice.path("fresh").c_str(), 1);
    log = menuRun(annDevice, events.str(), events.at() + 300, annDevice.path("push.png"));
    unsetenv("KELVADOR_TEMP_DIR");
    ASSERT_TRUE(has(log, "Switching to scene GAME")) << log;
    EXPECT_TRUE(has(log, "Game: Got online service update: PushMessageReceived")) << log;
    EXPECT_TRUE(has(log, "Parse: set current match to " + matchId + ". Turn " + std::to_string(turn + 1) +
                             ", latest state: pushedState"))
        << log;
    EXPECT_TRUE(has(log, "Game: Got online service update: GameModelSyncUpdate")) << log;
    EXPECT_FALSE(has(log, "Sending net model update for round 7")) << log;
}

// No push service reaches this desktop: a match open on the opponent's turn asks the server
// for its record now and then, and the turn the opponent plays meanwhile reaches it by itself.
TEST(OnlineMatchFlow, TheOpponentsTurnReachesAnOpenMatchByItself)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("oa"), bob = uniqueName("ob");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a")), "Online: signup ok"));
    ASSERT_TRUE(has(bobDevice.run(signUp(bob, "secret-b") + "addfriend " + ann + "\ninvite " + ann + "\n"),
                    "Online: invite ok"));
    std::string log = playOneTurn(annDevice, kMatchAcceptX, annDevice.path("temp"), true);
    ASSERT_TRUE(has(log, "Sending net model update for round 2")) << log;

    // Ann opens the match again and waits, at a pace near real time, while Bob plays his turn.
    writeTextFile(annDevice.path("events.txt"), tapEvents(300, kMatchPlayX, kMatchDetailsY));
    setenv("KELVADOR_TEMP_DIR", annDevice.path("temp").c_str(), 1);
    const auto annGame = annDevice.start("--headless --size 800x480 --scene ONLINEMENU --frames 100000 --pace 2 "
                                         "--events " + annDevice.path("events.txt"));
    unsetenv("KELVADOR_TEMP_DIR");
    log = annDevice.waitForLog(*annGame, "Switching to scene GAME");
    ASSERT_TRUE(has(log, "Switching to scene GAME")) << log;
    const std::string bobLog = playOneTurn(bobDevice, kMatchPlayX, bobDevice.path("temp"), true);
    ASSERT_TRUE(has(bobLog, "Parse: Successfully committed update")) << bobLog;

    log = annDevice.waitForLog(*annGame, "Game: the replay reached round 3");
    annGame->Stop();
    EXPECT_TRUE(has(log, "Game: the match's record holds turn ")) << log;
    EXPECT_TRUE(has(log, "Game: Got online service update: GameModelSyncUpdate")) << log;
    EXPECT_TRUE(has(log, "Game: the replay reached round 3 on the stored terrain")) << log;
    EXPECT_FALSE(has(log, "PushMessageReceived")) << "no push brought it";
}

// The line a run logs as its match ends, with both scores and the winner.
std::string matchEndLine(const std::string& log)
{
    const size_t at = log.find("Game: the match is over");
    return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
}

// The whole match, twenty shots, each a new run, then the rematch from its results: some ten
// minutes, so the default run leaves it out; scripts/online-match runs it against a backend of
// its own.
TEST(OnlineMatchFlow, DISABLED_AWholeMatchEndsAlikeOnBothSidesAndItsRematchInvitesTheOpponent)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("wa"), bob = uniqueName("wb");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a")), "Online: signup ok"));
    ASSERT_TRUE(has(bobDevice.run(signUp(bob, "secret-b") + "addfriend " + ann + "\ninvite " + ann + " 6\n"),
                    "Online: invite ok"));

    std::string log = playOneTurn(annDevice, kMatchAcceptX, annDevice.path("temp"), true);
    RoundHashes hashes;
    hashes.Take(log);
    ASSERT_TRUE(has(log, "Sending net model update for round 2")) << log;
    for (int round = 3; round <= 21; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Device& device = round % 2 == 1 ? bobDevice : annDevice;
        log = playOneTurn(device, kMatchPlayX, device.path("temp"), round == 3);
        hashes.Take(log);
        ASSERT_TRUE(has(log, "Game: the replay reached round " + std::to_string(round - 1) + " on the stored terrain"))
            << log;
        ASSERT_TRUE(has(log, "Sending net model update for round " + std::to_string(round))) << log;
        ASSERT_TRUE(has(log, "Parse: Successfully committed update")) << log;
    }
    // Bob's twentieth shot ended the match: his game shows the results, the server has it over.
    const std::string shooterEnd = matchEndLine(log);
    ASSERT_FALSE(shooterEnd.empty()) << log;
    log = bobDevice.run("matches\n");
    EXPECT_TRUE(has(log, "status 100 turn 21 ")) << log;

    // Ann watches the end: her game replays Bob's last shot onto the terrain he stored, ends the
    // match as his did and shows the results, whose rematch button challenges Bob again from
    // the online menu.
    MenuEvents events(300);
    events.tap(kMatchPlayX, kMatchDetailsY).wait(1500);
    for (int tap = 0; tap < 6; ++tap)
        events.tap(kRematchX, kRematchY, 100);
    setenv("KELVADOR_TEMP_DIR", annDevice.path("temp").c_str(), 1);
    log = menuRun(annDevice, events.str(), 3000);
    unsetenv("KELVADOR_TEMP_DIR");
    EXPECT_TRUE(has(log, "Game: the replay reached round 21 on the stored terrain")) << log;
    EXPECT_EQ(matchEndLine(log), shooterEnd) << "both sides end the match with the same scores and winner";
    // Every shot, replayed on the opponent's device, ends in the state its shooter's game logged.
    hashes.Take(log);
    hashes.ExpectOneStateEach(20);
    EXPECT_TRUE(has(log, "Game: rematch asked of " + bob)) << log;
    EXPECT_TRUE(has(log, "Parse: invite response: (200)")) << log;

    log = bobDevice.run("matches\n");
    EXPECT_TRUE(has(log, "status 10 turn 0 my turn against " + ann + " (colour 2)")) << log;
}

} // namespace
