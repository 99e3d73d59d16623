// An Internet match as two players play it, turn by turn: every turn is a new run of the game
// that opens the online menu, enters the match from the game list and fires one shot as it
// stands, against the real backend server. The player whose turn it is next finds the shot in
// the match's stored state and replays it, from the match's start when the device keeps no
// terrain of the rounds before; the replay must end on the very terrain the shooter's game
// stored with the shot.
#include "onlineDevices.h"

namespace {

// The game list's details panel: the play button of a match, the accept button of an
// invitation; the shop's QUICK PICK.
constexpr int kMatchPlayX = 507, kMatchAcceptX = 611, kMatchDetailsY = 145;
constexpr int kMatchQuickPickX = 400, kMatchQuickPickY = 440;
constexpr int kSpaceKey = 32;

// One turn: the game list, the match's button, QUICK PICK in case the shop comes, then in the
// match the space key now and then, which leaves the overview and fires once the turn is this
// player's and does nothing before (a replay) or after (the opponent's turn).
// Each device keeps the round terrains of its replays in a temporary folder of its own.
// Only a player's first run shops; the taps would fall on the match's screen in the others.
std::string playOneTurn(Device& device, int button, const std::string& tempFolder, bool shops)
{
    const int frames = 3000;
    MenuEvents events(300);
    events.tap(button, kMatchDetailsY).wait(380);
    // QUICK PICK is tapped until the offer is there, which waits for the server, but never
    // later than the twenty fast picks after the first tap that counted take.
    for (int tap = 0; shops && tap < 4; ++tap)
        events.tap(kMatchQuickPickX, kMatchQuickPickY, 70);
    while (events.at() < frames - 400)
        events.wait(150).key(kSpaceKey);
    setenv("KELVADOR_TEMP_DIR", tempFolder.c_str(), 1);
    const std::string log = menuRun(device, events.str(), frames);
    unsetenv("KELVADOR_TEMP_DIR");
    return log;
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
        ASSERT_TRUE(has(log, "Switching to scene GAME")) << log;
        EXPECT_TRUE(has(log, "Game: the replay reached round " + std::to_string(round - 1) + " on the stored terrain"))
            << log;
        EXPECT_TRUE(has(log, "Sending net model update for round " + std::to_string(round))) << log;
        EXPECT_TRUE(has(log, "Parse: Successfully committed update")) << log;
        ++round;
    }
    EXPECT_TRUE(has(log, "Game: Terrain Mask size for round 1: ")) << "the first round was replayed again\n" << log;
}

} // namespace
