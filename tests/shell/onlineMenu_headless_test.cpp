// The online menu as players meet it, in runs of the real game against the real backend server:
// two devices, each a save folder of its own, logged in once through online steps (--online);
// everything after that is done by tapping the online menu's screens on an 800 x 480 screen
// (the menu sheet's design units are pixels), and checked from the other device.
#include "localSettingsFile.h"
#include "onlineDevices.h"

namespace {

// The game list's places: the match buttons of the details panel.
constexpr int kMiddleButtonX = 611, kRightButtonX = 716, kButtonY = 145;
// The shop's QUICK PICK.
constexpr int kQuickPickX = 400, kQuickPickY = 440;
// The play menu's online entry; the title's.
constexpr int kPlayOnlineX = 400, kPlayOnlineY = 330;
constexpr int kTitlePlayOnlineX = 225, kTitlePlayOnlineY = 353;

bool isGreen(const uint8_t* p)
{
    return p[1] > 150 && p[0] < 130 && p[2] < 130;
}

TEST(OnlineMenuFlow, AnInvitationIsAcceptedPlayedForfeitedAndDeleted)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("ma"), bob = uniqueName("mb");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a")), "Online: signup ok"));
    ASSERT_TRUE(has(bobDevice.run(signUp(bob, "secret-b") + "addfriend " + ann +
                                  "\ninvite " + ann + "\n"),
                    "Online: invite ok"));

    // From the play menu's online entry to the game list, which shows Bob's invitation.
    const std::string shot = folders.Temp("list.png");
    writeTextFile(annDevice.path("events.txt"), tapEvents(60, kPlayOnlineX, kPlayOnlineY));
    std::string log = annDevice.play("--headless --size 800x480 --scene MENU_OLD --frames 500 --events " +
                                     annDevice.path("events.txt") + " --screenshot " + shot);
    EXPECT_TRUE(has(log, "Switching to scene ONLINEMENU")) << log;
    EXPECT_TRUE(has(log, "executing command Matchmaker Command 0")) << "the match list is asked for\n" << log;
    const Picture list = loadPicture(shot);
    ASSERT_EQ(list.width, 800);
    EXPECT_GT(countPixels(list, kMiddleButtonX - 20, kButtonY - 20, kMiddleButtonX + 20, kButtonY + 20,
                          [](const uint8_t* p, int, int) { return isGreen(p); }),
              400)
        << "the accept button of the invitation\n" << log;

    // Accepting starts the match: the shop, where QUICK PICK takes Ann's weapons (the opponent's
    // are taken for them), then the match.
    log = menuRun(annDevice, tapEvents(300, kMiddleButtonX, kButtonY) + tapEvents(650, kQuickPickX, kQuickPickY), 1100);
    EXPECT_TRUE(has(log, "I am the host, and am accepting the invite.")) << log;
    EXPECT_TRUE(has(log, "Switching to scene SHOP")) << log;
    EXPECT_TRUE(has(log, "Switching to scene GAME")) << log;
    EXPECT_TRUE(has(log, "Game: player 0 has 10 weapons")) << log;
    EXPECT_TRUE(has(bobDevice.run("matches\n"), "status 20 turn 1 their turn against " + ann));

    // Bob forfeits (the question's first button), then deletes the finished match.
    log = menuRun(bobDevice, tapEvents(300, kMiddleButtonX, kButtonY) + tapEvents(600, kMiddleButtonX, kButtonY), 800);
    EXPECT_TRUE(has(log, "Are you sure you want to forfeit this match?")) << log;
    EXPECT_TRUE(has(log, "ForfeitGameSelcted")) << log;
    EXPECT_TRUE(has(log, "DeleteMatchSelected")) << log;
    EXPECT_FALSE(has(log, "Unable to forfeit match.")) << log;
    EXPECT_TRUE(has(annDevice.run("matches\n"), "status 100")) << "Ann sees the forfeit";
    EXPECT_TRUE(has(bobDevice.run("matches\n"), "(hidden)")) << "Bob's copy is hidden";
}

// No push service reaches this desktop: the open game list asks the server again by itself,
// and an invitation sent while it is open shows without REFRESH.
TEST(OnlineMenuFlow, AnInvitationSentWhileTheGameListIsOpenShowsByItself)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("ia"), bob = uniqueName("ib");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a")), "Online: signup ok"));
    ASSERT_TRUE(has(bobDevice.run(signUp(bob, "secret-b") + "addfriend " + ann + "\n"), "Online: signup ok"));

    // Ann's list is open and empty, at a pace near real time, when Bob invites her; she touches
    // nothing. However long Bob's game takes to start, her list stays open: her frames only
    // bound a run that never shows the invitation.
    const std::string shot = folders.Temp("list.png");
    const std::string asked = "executing command Matchmaker Command 0";
    const auto annGame = annDevice.start("--headless --size 800x480 --scene ONLINEMENU --frames 100000 --pace 4 "
                                         "--screenshot " + shot);
    const std::string first = annDevice.waitForLog(*annGame, asked);
    ASSERT_TRUE(has(first, asked)) << first;
    ASSERT_TRUE(has(bobDevice.run("invite " + ann + "\n"), "Online: invite ok"));
    // Every list asked for from now on holds the invitation; once the list is asked for a second
    // time, the first answer has long been shown, and the run ends on that screen.
    const size_t afterInvitation = annDevice.file("log.txt").size();
    std::string log = annDevice.waitForLog(*annGame, asked, afterInvitation);
    const size_t invited = log.find(asked, afterInvitation);
    ASSERT_NE(invited, std::string::npos) << "the list is asked for again\n" << log;
    log = annDevice.waitForLog(*annGame, asked, invited + 1);
    ASSERT_NE(log.find(asked, invited + 1), std::string::npos) << log;
    ASSERT_EQ(annGame->Terminate(kRunTimeoutSeconds), 0) << log;

    const Picture list = loadPicture(shot);
    ASSERT_EQ(list.width, 800);
    EXPECT_GT(countPixels(list, kMiddleButtonX - 20, kButtonY - 20, kMiddleButtonX + 20, kButtonY + 20,
                          [](const uint8_t* p, int, int) { return isGreen(p); }),
              400)
        << "the accept button of the invitation\n" << log;
}

// On a 1280 x 720 screen the game details stand scaled by 1.5 and 40 pixels in from the left,
// and their texts are clipped to the inner box (1 px in from x 730-1177, rows 291-516): the
// invitation's sender, its two lines and the whole "Match ID:" line at the box's bottom show,
// not only the pieces that fall where the box would be on an 800 x 480 screen.
TEST(OnlineMenuFlow, TheGameDetailsShowTheirTextsWholeOnAWideScreen)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("da"), bob = uniqueName("db");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a")), "Online: signup ok"));
    ASSERT_TRUE(has(bobDevice.run(signUp(bob, "secret-b") + "addfriend " + ann + "\ninvite " + ann + "\n"),
                    "Online: invite ok"));

    const std::string shot = folders.Temp("details.png");
    const std::string log =
        annDevice.play("--headless --size 1280x720 --scene ONLINEMENU --frames 400 --screenshot " + shot);
    const Picture details = loadPicture(shot);
    ASSERT_EQ(details.width, 1280);
    // Bob's name in his red, then "Wants to play a game" / "of Kelvador with you!" in white.
    EXPECT_GT(countPixels(details, 760, 355, 1150, 392,
                          [](const uint8_t* p, int, int) { return p[0] > 180 && p[1] < 60 && p[2] < 60; }),
              200)
        << "the sender's name\n" << log;
    EXPECT_GT(countPixels(details, 760, 395, 1150, 455,
                          [](const uint8_t* p, int, int) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }),
              600)
        << "the invitation's two lines\n" << log;
    // "Match ID:" in a light grey that reads on the box's dark grey, right-justified at 1162:
    // its left part.
    EXPECT_GT(countPixels(details, 940, 490, 1060, 515,
                          [](const uint8_t* p, int, int) { return p[0] > 150 && p[0] == p[1] && p[1] == p[2]; }),
              150)
        << "the match id line's start\n" << log;
}

TEST(OnlineMenuFlow, InvitationsAreRefusedAndCancelled)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("ra"), bob = uniqueName("rb");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a")), "Online: signup ok"));
    ASSERT_TRUE(has(bobDevice.run(signUp(bob, "secret-b") + "addfriend " + ann +
                                  "\ninvite " + ann + "\n"),
                    "Online: invite ok"));

    std::string log = menuRun(annDevice, tapEvents(300, kRightButtonX, kButtonY), 600);
    EXPECT_TRUE(has(log, "Are you sure you want to reject this invitation?")) << log;
    EXPECT_TRUE(has(log, "RejectInviteSelected")) << log;
    EXPECT_FALSE(has(log, "Reject Invite")) << "no failure\n" << log;
    EXPECT_TRUE(has(bobDevice.run("matches\n"), "status 11")) << "Bob sees the refusal";

    // Bob's newest invitation is withdrawn from his game list.
    ASSERT_TRUE(has(bobDevice.run("invite " + ann + "\n"), "Online: invite ok"));
    const std::string shot = folders.Temp("sent.png");
    log = menuRun(bobDevice, tapEvents(300, kMiddleButtonX, kButtonY), 600, shot);
    EXPECT_TRUE(has(log, "Are you sure you want to cancel this invitation?")) << log;
    EXPECT_TRUE(has(log, "CancelInviteSelected")) << log;
    EXPECT_TRUE(has(annDevice.run("matches\n"), "status 12")) << "Ann sees the withdrawal";
    EXPECT_EQ(loadPicture(shot).width, 800);
}

// A player who took all but one weapon out of play, on an earlier day, goes online straight from
// the title, past every screen that reads the match settings: the invitation asks first that
// the weapons be made up to the least a match online holds.
TEST(OnlineMenuFlow, AnInvitationFromTheTitleAsksForTheWeaponsThePlayerLeftOut)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("wa"), bob = uniqueName("wb");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a")), "Online: signup ok"));
    ASSERT_TRUE(has(bobDevice.run(signUp(bob, "secret-b") + "addfriend " + ann + "\n"), "Online: signup ok"));
    writeTextFile(bobDevice.path("local.cfg"), localSettingsKeeping({"Toxic Cloud"}));

    // NEW GAME and INVITE FRIEND are tapped again in case the server's answers had not come
    // yet: a NEW GAME tap falls on nothing of the screen it opens, and once the invitation was
    // asked for, its question's first answer invites and the game list comes back.
    MenuEvents events(30);
    events.tap(kTitlePlayOnlineX, kTitlePlayOnlineY, 250);
    for (int i = 0; i < 3; ++i)
        events.tap(kNewGameX, kNewGameY, 100);
    for (int i = 0; i < 3; ++i)
        events.tap(kInviteX, kInviteY, 100);
    const std::string log = menuRun(bobDevice, events.str(), events.at() + 100, "", "TITLE");
    EXPECT_TRUE(has(log, "Switching to scene ONLINEMENU")) << log;
    for (const char* scene : {"MENU_OLD", "OPTIONS_OLD"})
        EXPECT_FALSE(has(log, std::string("Switching to scene ") + scene)) << log;
    EXPECT_TRUE(has(log, "Box \"Insufficient Weapons\": You must have at least 30 weapons selected")) << log;
    EXPECT_TRUE(has(annDevice.run("matches\n"), "status 10 turn 0 my turn against " + bob)) << "then invites";
}

} // namespace
