// The online menu's account, friends and new game screens as players meet them, in runs of the
// real game against the real backend server: accounts are made, logged into and out of by
// tapping and typing on an 800 x 480 screen (the menu sheet's design units are pixels), and
// what the server keeps is checked through online steps (--online) of the same or another
// device.
#include "onlineDevices.h"

#include <dirent.h>

namespace {

// The logged-out screen.
constexpr int kLogInX = 400, kLogInY = 175, kCreateX = 400, kCreateY = 261;
// The create-account form: e-mail, user name, password, verify, and its button.
constexpr int kFormLeftX = 200, kFormRightX = 600, kFormTopY = 172, kFormBottomY = 262;
constexpr int kCreateButtonX = 550, kFormButtonY = 418;
// The log-in form: the name and password fields and the log-in button.
constexpr int kLogInFieldX = 400, kLogInButtonX = 650;
// The friends screen: the contact field, its add button, the remove button, the list's rows.
constexpr int kContactX = 200, kContactY = 206, kAddX = 199, kAddY = 307, kRemoveX = 650, kRemoveY = 395;
// The new game screen: the colour 9 swatch and random opponent (above invite friend).
constexpr int kColourNineX = 685, kColourNineY = 378, kRandomY = 137;
// The profile: change e-mail and reset password.
constexpr int kEmailButtonX = 200, kPasswordButtonX = 400, kProfileButtonY = 375;
// The game list's accept button of an invitation.
constexpr int kAcceptX = 611, kAcceptY = 145;
// Enough frames for the game list to have asked the server and unlocked its buttons; on a busy
// machine the answer may come later, so buttons that nothing else stands under on the screen
// they open are tapped again (see tapAgain).
constexpr int kListReady = 200;
constexpr int kReturn = 10;

// Taps a game-list button that the screen it opens has nothing under, four times: the first
// tap after the server answered opens it, the others fall on empty space.
MenuEvents& tapAgain(MenuEvents& events, int x, int y)
{
    for (int i = 0; i < 3; ++i)
        events.tap(x, y, 100);
    return events.tap(x, y, 200);
}

MenuEvents createAccountEvents(const std::string& email, const std::string& name, const std::string& password,
                               const std::string& verify)
{
    MenuEvents events;
    events.tap(kCreateX, kCreateY)
        .tap(kFormLeftX, kFormTopY)
        .type(email)
        .tap(kFormLeftX, kFormBottomY)
        .type(name)
        .tap(kFormRightX, kFormTopY)
        .type(password)
        .tap(kFormRightX, kFormBottomY)
        .type(verify)
        .wait(10)
        .tap(kCreateButtonX, kFormButtonY);
    return events;
}

MenuEvents logInEvents(const std::string& nameOrEmail, const std::string& password, bool returnKey)
{
    MenuEvents events;
    events.tap(kLogInX, kLogInY).tap(kLogInFieldX, kFormTopY).type(nameOrEmail).tap(kLogInFieldX, kFormBottomY).type(password).wait(10);
    if (returnKey)
        events.key(kReturn);
    else
        events.tap(kLogInButtonX, kFormButtonY);
    return events;
}

std::string logOut(Device& device)
{
    MenuEvents events(kListReady);
    tapAgain(events, kLogoutToolX, kToolY);
    return menuRun(device, events.str(), events.at());
}

std::string mailFolderText()
{
    std::string all;
    const std::string folder = std::string(std::getenv("KELVADOR_BACKEND_DIR")) + "/mail";
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                all += readTextFile(folder + "/" + entry->d_name);
        closedir(dir);
    }
    return all;
}

TEST(OnlineAccountFlow, AnAccountIsCreatedAndLoggedIntoByNameAndByEmail)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("ca"), email = ann + "@example.org", password = "Pa55-word";
    Device device(folders, "ann");
    std::string everyLog;

    // The form checks the passwords itself and sends nothing it refuses.
    struct Refused {
        const char* password;
        const char* verify;
        const char* message;
    };
    for (const Refused& refused : {Refused{"secret1", "secret2", "Your passwords did not match."},
                                   Refused{"abc", "abcde", "Your passwords did not match."},
                                   Refused{"abcde", "abcde", "Your password must be at least 6 characters long."}}) {
        const std::string log = menuRun(device, createAccountEvents(email, ann, refused.password, refused.verify).str(), 400);
        EXPECT_TRUE(has(log, refused.message)) << refused.password << "\n" << log;
        EXPECT_FALSE(has(log, "executing command Matchmaker Command 4")) << log;
        everyLog += log;
    }

    const std::string formShot = folders.Temp("form.png");
    std::string log = menuRun(device, createAccountEvents(email, ann, password, password).str(), 700, formShot);
    EXPECT_TRUE(has(log, "Create Account for user: " + ann)) << log;
    EXPECT_TRUE(has(log, "Account created!")) << log;
    EXPECT_TRUE(has(log, "executing command Matchmaker Command 0")) << "the game list follows\n" << log;
    EXPECT_EQ(loadPicture(formShot).width, 800);
    everyLog += log;
    EXPECT_TRUE(has(device.run("whoami\n"), "Online: logged in as " + ann));

    log = logOut(device);
    EXPECT_TRUE(has(log, "LogOutSelected")) << log;
    EXPECT_TRUE(has(device.run("whoami\n"), "Online: not logged in"));

    // Wrong password, then by name with the button, then by e-mail address with Return.
    log = menuRun(device, logInEvents(ann, "wrong-password", false).str(), 500);
    EXPECT_TRUE(has(log, "Box \"Login Failed\"")) << log;
    everyLog += log;
    log = menuRun(device, logInEvents(ann, password, false).str(), 500);
    EXPECT_TRUE(has(log, "Log in for user: " + ann)) << log;
    EXPECT_TRUE(has(log, "Got online service update: LoginComplete")) << log;
    everyLog += log;
    logOut(device);
    const std::string shot = folders.Temp("login.png");
    log = menuRun(device, logInEvents(email, password, true).str(), 500, shot);
    EXPECT_TRUE(has(log, "Log in for user: " + email)) << log;
    EXPECT_TRUE(has(log, "Got online service update: LoginComplete")) << log;
    EXPECT_EQ(loadPicture(shot).width, 800);
    everyLog += log;
    EXPECT_TRUE(has(device.run("whoami\n"), "Online: logged in as " + ann));

    // No password ever reaches the log, nor the settings.
    EXPECT_FALSE(has(everyLog, password)) << everyLog;
    EXPECT_FALSE(has(everyLog, "secret1"));
    EXPECT_FALSE(has(everyLog, "wrong-password"));
    EXPECT_FALSE(has(device.file("engine.cfg"), password));
}

TEST(OnlineAccountFlow, TheProfileChangesTheEmailAddressAndAsksForAPasswordReset)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("pa"), newEmail = ann + "@changed.example.org";
    Device device(folders, "ann");
    ASSERT_TRUE(has(device.run(signUp(ann, "secret-a")), "Online: signup ok"));

    const std::string shot = folders.Temp("profile.png");
    MenuEvents events(2 * kListReady);
    events.tap(kAccountToolX, kToolY, 100).tap(kEmailButtonX, kProfileButtonY, 30).type(newEmail).wait(5).key(kReturn).wait(300);
    events.tap(kPasswordButtonX, kProfileButtonY, 300);
    std::string log = menuRun(device, events.str(), events.at() + 50, shot);
    EXPECT_TRUE(has(log, "ViewProfileSelected")) << log;
    EXPECT_TRUE(has(log, "Email changed!")) << log;
    EXPECT_TRUE(has(log, "Reset password for: " + newEmail)) << log;
    // The reset is reported once the server has taken it.
    const size_t request = log.find("executing command Matchmaker Command 9");
    const size_t reported = log.find("Password reset request has been sent to your email!");
    ASSERT_NE(request, std::string::npos) << log;
    ASSERT_NE(reported, std::string::npos) << log;
    EXPECT_LT(request, reported);
    EXPECT_EQ(loadPicture(shot).width, 800);
    EXPECT_TRUE(has(mailFolderText(), newEmail)) << "the server sent the reset mail to the new address";
}

TEST(OnlineAccountFlow, ALongUserNameIsReplacedBeforeTheGameList)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string first = uniqueName("la"), chosen = uniqueName("lb");
    Device device(folders, "ann");
    ASSERT_TRUE(has(device.run(signUp(first, "secret-a")), "Online: signup ok"));
    // A social sign-in may bring a name of 17 characters, more than a player may choose (the
    // server refuses such a sign-up): the stored session says so.
    const std::string sessionPath = device.path("backend/session.json");
    std::string session = readTextFile(sessionPath);
    const size_t at = session.find("\"" + first + "\"");
    ASSERT_NE(at, std::string::npos) << session;
    session.replace(at + 1, first.size(), "seventeen-letters");
    writeTextFile(sessionPath, session);

    // The dialog has the focus: the name is typed at once (a hyphen is refused).
    MenuEvents events(60);
    events.type(chosen.substr(0, 2) + "-" + chosen.substr(2)).wait(5).key(kReturn).wait(300);
    const std::string shot = folders.Temp("name.png");
    std::string log = menuRun(device, events.str(), 90, shot);
    EXPECT_EQ(loadPicture(shot).width, 800);
    writeTextFile(sessionPath, session);
    log = menuRun(device, events.str(), events.at());
    EXPECT_TRUE(has(log, "Username changed!")) << log;
    EXPECT_TRUE(has(log, "executing command Matchmaker Command 0")) << "then the game list\n" << log;
    EXPECT_TRUE(has(device.run("whoami\n"), "Online: logged in as " + chosen));
}

TEST(OnlineAccountFlow, FriendsAreAddedByNameAndEmailKeptInTheCacheAndRemoved)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("fa"), bob = uniqueName("fb"), carl = uniqueName("fc");
    Device annDevice(folders, "ann"), other(folders, "other");
    ASSERT_TRUE(has(other.run(signUp(bob, "secret-b")), "Online: signup ok"));
    ASSERT_TRUE(has(other.run("logout\nsignup " + carl + " secret-c " + carl + "@example.org\n"), "Online: signup ok"));
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a")), "Online: signup ok"));

    MenuEvents adding(kListReady);
    tapAgain(adding, kFriendsToolX, kToolY).tap(kContactX, kContactY).type(bob).wait(5).tap(kAddX, kAddY, 150);
    adding.tap(kContactX, kContactY).type(carl + "@example.org").wait(5).tap(kAddX, kAddY, 400);
    const std::string shot = folders.Temp("friends.png");
    std::string log = menuRun(annDevice, adding.str(), adding.at(), shot);
    EXPECT_TRUE(has(log, "Add Friend: " + bob)) << log;
    EXPECT_TRUE(has(log, "Add Friend: " + carl + "@example.org")) << log;
    EXPECT_FALSE(has(log, "Box \"Friends List\"")) << log;
    EXPECT_EQ(loadPicture(shot).width, 800);
    const std::string cache = annDevice.file("friends_list.cfg");
    EXPECT_TRUE(has(cache, "\"username\": \"" + ann + "\"")) << cache;
    EXPECT_TRUE(has(cache, "\"playerName\": \"" + bob + "\"")) << cache;
    EXPECT_TRUE(has(cache, "\"playerName\": \"" + carl + "\"")) << cache;
    const std::string friends = annDevice.run("friends\n");
    EXPECT_TRUE(has(friends, "Online: friend " + bob) && has(friends, "Online: friend " + carl)) << friends;

    // The next run takes the friends from the cache. Every run's clock starts at the same
    // moment (2024-01-01 00:00 UTC), so the screen opens a little later in game time than the
    // cache was written: at 16 ms a frame, two seconds after its time.
    const size_t stamp = cache.find("\"updatedAtISO\": \"20240101T00");
    ASSERT_NE(stamp, std::string::npos) << cache;
    const int writtenAt = std::stoi(cache.substr(stamp + 28, 2)) * 60 + std::stoi(cache.substr(stamp + 30, 2));
    MenuEvents later((writtenAt + 2) * 1000 / 16);
    tapAgain(later, kFriendsToolX, kToolY).wait(100);
    log = menuRun(annDevice, later.str(), later.at());
    EXPECT_TRUE(has(log, "ViewFriendsSelected")) << log;
    EXPECT_FALSE(has(log, "executing command Matchmaker Command 13")) << "the cache answered\n" << log;

    // A broken cache is logged, and the server answers instead.
    writeTextFile(annDevice.path("friends_list.cfg"), "{\"username\": \"" + ann + "\", \"friends\": [}");
    log = menuRun(annDevice, later.str(), later.at());
    EXPECT_TRUE(has(log, "Unable to parse cached friends list")) << log;
    EXPECT_TRUE(has(log, "executing command Matchmaker Command 13")) << log;
    EXPECT_TRUE(has(annDevice.file("friends_list.cfg"), bob)) << "written again from the answer";

    // The first row (the names sort alike, "fb" before "fc") is removed after the question.
    MenuEvents removing(1000);
    tapAgain(removing, kFriendsToolX, kToolY).wait(100).tap(kRemoveX, kRemoveY, 300);
    log = menuRun(annDevice, removing.str(), removing.at());
    EXPECT_TRUE(has(log, "Do you want to delete " + bob + " from your Friends list?")) << log;
    EXPECT_TRUE(has(log, "executing command Matchmaker Command 16")) << log;
    EXPECT_FALSE(has(annDevice.file("friends_list.cfg"), bob));
    EXPECT_TRUE(has(annDevice.file("friends_list.cfg"), carl));
    EXPECT_FALSE(has(annDevice.run("friends\n"), "Online: friend " + bob));

    // Logging out forgets the friends.
    logOut(annDevice);
    EXPECT_EQ(annDevice.file("friends_list.cfg"), "");
}

TEST(OnlineAccountFlow, AFriendIsChallengedWithTheChosenColourAndAccepts)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("na"), bob = uniqueName("nb");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");
    ASSERT_TRUE(has(bobDevice.run(signUp(bob, "secret-b")), "Online: signup ok"));
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a") + "addfriend " + bob + "\n"),
                    "Online: addfriend ok"));

    // Ann picks colour 9 and invites her only friend.
    MenuEvents inviting(kListReady);
    tapAgain(inviting, kNewGameX, kNewGameY).wait(100).tap(kColourNineX, kColourNineY, 30).tap(kInviteX, kInviteY, 300);
    std::string log = menuRun(annDevice, inviting.str(), inviting.at());
    EXPECT_TRUE(has(annDevice.file("engine.cfg"), "\"onlineColor\": \"9\"")) << annDevice.file("engine.cfg");
    EXPECT_TRUE(has(log, "executing command Matchmaker Command 3")) << log;
    EXPECT_FALSE(has(log, "Invite Failed")) << log;
    EXPECT_TRUE(has(bobDevice.run("matches\n"), "status 10 turn 0 my turn against " + ann + " (colour 9)"));

    // Bob sees the invitation in his game list and accepts it: the match starts in the shop.
    log = menuRun(bobDevice, MenuEvents(300).tap(kAcceptX, kAcceptY).str(), 700);
    EXPECT_TRUE(has(log, "I am the host, and am accepting the invite.")) << log;
    EXPECT_TRUE(has(log, "Switching to scene SHOP")) << log;

    // Random opponents (this suite holds the server's queue alone): Ann's request waits, Bob's
    // pairs with it. Whatever happens, neither is left waiting for the tests after this one.
    struct LeaveNoRequest {
        Device& device;
        ~LeaveNoRequest() { device.run("cancelrandom\n"); }
    } annLeaves{annDevice}, bobLeaves{bobDevice};
    MenuEvents random(kListReady);
    tapAgain(random, kNewGameX, kNewGameY).wait(100).tap(kInviteX, kRandomY, 300);
    for (Device* device : {&annDevice, &bobDevice}) {
        log = menuRun(*device, random.str(), random.at());
        EXPECT_TRUE(has(log, "executing command Matchmaker Command 1\n")) << log;
        EXPECT_FALSE(has(log, "Random Match Request Failed")) << log;
    }
    // Both matches against Bob: the invitation he accepted and the random one.
    const std::string matches = annDevice.run("matches\n");
    const std::string line = "status 20 turn 1 their turn against " + bob;
    const size_t first = matches.find(line);
    ASSERT_NE(first, std::string::npos) << matches;
    EXPECT_NE(matches.find(line, first + 1), std::string::npos) << matches;
}

} // namespace
