// The online menu's account operations and account screens on a backend client that reaches
// no server: which requests wait for others, what a log-in or log-out does to the screens,
// push settings, the social sign-in's failure here, the password fields and the friends
// cache the scene writes.
#include "offlineMenu.h"

#include "onlinemenu/CreateAccountView.h"
#include "onlinemenu/ProfileView.h"
#include "onlinemenu/accountInputDialogs.h"
#include "onlinemenu/logInViews.h"

#include "common/commonServices.h"
#include "core/formats/Preferences.h"
#include "platform/cp_box.h"
#include "text/layout/passwordFields.h"

#include <chrono>
#include <thread>

namespace {

using AccountActions = OfflineOnlineMenu;

// The bottom view is compared by pointer and not only by type, so a logged-out screen put up in
// its place shows even while the count stays at 1.
TEST_F(AccountActions, ALoggedOutPlayerStartsOnTheLoggedOutScreen)
{
    ASSERT_EQ(menu.viewCount(), 1);
    KVView* bottom = menu.topView();
    EXPECT_NE(dynamic_cast<LoggedOutView*>(bottom), nullptr);
    // Logged out again (the service's own update): the screen stays as it is.
    menu.onLoggedOut();
    EXPECT_EQ(menu.viewCount(), 1);
    EXPECT_EQ(menu.topView(), bottom);
    // Over the log-in form too, the logged-out screen at the bottom keeps the stack as it is.
    menu.LogInSelected("");
    ASSERT_NE(dynamic_cast<LogInView*>(menu.topView()), nullptr);
    menu.onLoggedOut();
    EXPECT_EQ(menu.viewCount(), 2) << "the form stays over the logged-out screen at the bottom";
}

// The ticket id is the witness: no answer reaches the menu between two calls, so the first request
// is still pending and the second must leave its id unchanged.
TEST_F(AccountActions, RequestsInFlightAreNotSentTwice)
{
    menu.createAccount("ann@example.org", "ann", "secret1");
    const CommandId created = menu.createAccountTicket().id();
    ASSERT_NE(created, kNoCommandId);
    ASSERT_TRUE(menu.isHoldingCommand());
    menu.createAccount("ann@example.org", "ann", "secret1");
    EXPECT_EQ(menu.createAccountTicket().id(), created);

    menu.changeEmail("ann@example.org");
    const CommandId email = menu.emailTicket().id();
    ASSERT_NE(email, kNoCommandId);
    // This address differs from the first, so it is the pending ticket, not equal arguments, that
    // turns the call away.
    menu.changeEmail("other@example.org");
    EXPECT_EQ(menu.emailTicket().id(), email);

    menu.changeUsername("anne");
    const CommandId name = menu.usernameTicket().id();
    ASSERT_NE(name, kNoCommandId);
    menu.changeUsername("annie");
    EXPECT_EQ(menu.usernameTicket().id(), name);
}

// A reset is held back until the server status is known. The status check is answered here as
// failed, under its own ticket's id, and the held reset must give up its ticket with it.
TEST_F(AccountActions, APasswordResetWaitsForTheStatusAndItsAnswer)
{
    menu.resetPassword("ann@example.org");
    ASSERT_TRUE(menu.isHoldingCommand());
    const CommandId reset = menu.passwordResetTicket().id();
    ASSERT_NE(reset, kNoCommandId) << "the answer is awaited, to be reported";
    menu.checkServerStatus(
        InternetMatchCommandResult(menu.statusCheckTicket().id(), InternetMatchMaker::GET_SERVER_STATUS, false));
    EXPECT_EQ(menu.passwordResetTicket().id(), kNoCommandId) << "a request never sent is not awaited";
}

// An unknown provider is dropped before a status check begins, leaving neither a held command nor
// a ticket. A known one is held until the status answer lets it go.
TEST_F(AccountActions, OnlyTheThreeProvidersSignIn)
{
    menu.LogInSelected("myspace");
    EXPECT_FALSE(menu.isHoldingCommand());
    EXPECT_EQ(menu.statusCheckTicket().id(), kNoCommandId);

    // There is no social sign-in here: the request fails with the service's own words.
    menu.LogInSelected("facebook");
    ASSERT_TRUE(menu.isHoldingCommand());
    menu.checkServerStatus(statusAnswer(true, {{"ver", "2.7.3"}, {"open", "1"}}));
    std::shared_ptr<OnlineServiceUpdate> failed;
    // The failure arrives later through the service's updates, so the loop polls up to a deadline
    // of 20 seconds. Other updates are thrown away, and it sleeps only when the channel is empty,
    // so a backlog drains without delay.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!failed && std::chrono::steady_clock::now() < until) {
        const std::shared_ptr<OnlineServiceUpdate> update = service->updates.poll();
        if (update && update->getKind() == OnlineServiceUpdate::LoginFailed)
            failed = update;
        else if (!update)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(failed, nullptr);
    ASSERT_NE(failed->text(), nullptr);
    EXPECT_EQ(*failed->text(), "Facebook login unavailable.");
    EXPECT_FALSE(service->isLoggedIn());
}

// The names sit on either side of the limit: the first has 9 + 1 + 7 = 17 characters and brings up
// the dialog, the second 7 + 1 + 7 + 1 = 16 and is accepted.
TEST_F(AccountActions, ALongUserNameMustBeReplaced)
{
    service->setUsername("seventeen-letters");
    menu.onLoginComplete();
    EXPECT_NE(dynamic_cast<OnlineAccountUsernameInputDialog*>(menu.topView()), nullptr);
    const int views = menu.viewCount();
    EXPECT_GE(views, 2) << "the dialog stands over the screens";

    service->setUsername("sixteen-letters!");
    menu.onLoginComplete();
    EXPECT_EQ(menu.viewCount(), 1) << "the game list alone";
}

TEST_F(AccountActions, TheInputDialogsStandInTheMiddleOfTheScreen)
{
    service->setUsername("seventeen-letters");
    menu.onLoginComplete();
    auto* username = dynamic_cast<AccountInputDialog*>(menu.topView());
    ASSERT_NE(username, nullptr);
    // A box centred on a screen 800 wide has edges that add up to 800 whatever its own width, for
    // example 250 and 550.
    EXPECT_EQ(username->left() + username->right(), 800);

    service->setUsername("ann");
    // The accepted name takes the username dialog away, so the view on top after EditEmailSelected
    // is the one that call opened.
    menu.onLoginComplete();
    menu.EditEmailSelected();
    auto* email = dynamic_cast<OnlineAccountEmailInputDialog*>(menu.topView());
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->left() + email->right(), 800);
}

// The preference is stored the other way round: off writes true to pushDisabled, on writes false.
// isPushEnabled stays false in both cases here, so only the stored value tells them apart.
TEST_F(AccountActions, PushCanBeSwitchedOff)
{
    Preferences& store = getCommonEngineStore();
    menu.setPushEnabled(false);
    EXPECT_TRUE(store.GetBool("OnlineService.pushDisabled"));
    EXPECT_FALSE(menu.isPushEnabled());
    menu.setPushEnabled(true);
    EXPECT_FALSE(store.GetBool("OnlineService.pushDisabled"));
    EXPECT_FALSE(menu.isPushEnabled()) << "this platform has no push notifications";
}

// isPasswordFieldFocused is not told which field to look at, so each field gives up the focus
// before the next takes it. Otherwise a true result could come from the field before.
TEST_F(AccountActions, PasswordFieldsHoldBackForwardedInput)
{
    LogInView logIn;
    logIn.Init(&menu);
    logIn.nameField().SetFocus(true);
    EXPECT_FALSE(isPasswordFieldFocused());
    logIn.nameField().SetFocus(false);
    logIn.passwordField().SetFocus(true);
    EXPECT_TRUE(isPasswordFieldFocused());
    logIn.passwordField().SetFocus(false);

    CreateAccountView create;
    create.Init(&menu);
    for (const auto field : {CreateAccountView::FIELD_PASSWORD, CreateAccountView::FIELD_VERIFY}) {
        create.field(field).SetFocus(true);
        EXPECT_TRUE(isPasswordFieldFocused()) << field;
        create.field(field).SetFocus(false);
    }
    EXPECT_FALSE(isPasswordFieldFocused());
}

TEST_F(AccountActions, TheFriendsCacheIsWrittenForTheUser)
{
    service->setUsername("ann");
    menu.onLoggedOut(); // no friends in memory
    const std::string path = folders.Save("cache.cfg");
    ASSERT_TRUE(menu.saveFriendsCache(path));
    EXPECT_NE(menu.getFriendsList(), nullptr);
    const auto read = menu.loadFriendsCache(path, 3600);
    // Null means no usable cache, while an empty list is a valid cache of a user without friends;
    // the two must stay distinct.
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->empty());
    service->setUsername("bob");
    EXPECT_EQ(menu.loadFriendsCache(path, 3600), nullptr) << "another user's cache";
    EXPECT_FALSE(menu.saveFriendsCache(folders.Save("no/such/folder/cache.cfg")));
}

// A change of name or address that the server refused is a name or an address taken; one that
// met an outage or an answer about something else says so, and neither is taken as done.
TEST_F(AccountActions, OnlyTheServersRefusalSaysANameOrAnAddressIsTaken)
{
    std::vector<std::pair<std::string, std::string>> boxes;
    // Boxes are recorded here in place of being shown. The lambda refers to the local vector, so
    // the presenter must be removed before the test returns.
    cp_setBoxPresenter([&](const CP_BOX& box) {
        boxes.emplace_back(box.title, box.text);
        return 1;
    });
    const std::string invalid = ParseOnlineService::INVALID_RESPONSE_MESSAGE;
    const std::string tooMany = ParseOnlineService::TOO_MANY_REQUESTS_MESSAGE;
    // Only REQUEST_FAILED is turned into the wording about a taken address or name. The other
    // messages must reach the player unchanged, so shown repeats message in those rows.
    const struct {
        int kind;
        std::string message, title, shown;
    } cases[] = {
        {InternetMatchMaker::CHANGE_EMAIL, InternetMatchCommandResult::REQUEST_FAILED, "Email",
         "That email address can't be taken, please try another."},
        {InternetMatchMaker::CHANGE_EMAIL, invalid, "Email", invalid},
        {InternetMatchMaker::CHANGE_EMAIL, tooMany, "Email", tooMany},
        {InternetMatchMaker::CHANGE_USERNAME, InternetMatchCommandResult::REQUEST_FAILED, "Username",
         "That username can't be taken, please try another."},
        {InternetMatchMaker::CHANGE_USERNAME, invalid, "Username", invalid},
        {InternetMatchMaker::CHANGE_USERNAME, tooMany, "Username", tooMany},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + ": " + c.message);
        boxes.clear();
        const bool email = c.kind == InternetMatchMaker::CHANGE_EMAIL;
        if (email)
            menu.changeEmail("new@example.org");
        else
            menu.changeUsername("annie");
        // The result has to carry the id of the ticket the menu holds now, so it is read after the
        // change is asked for, anew in each pass.
        const CommandId id = email ? menu.emailTicket().id() : menu.usernameTicket().id();
        menu.handleCommandResult(InternetMatchCommandResult(id, c.kind, false, c.message, {}));
        EXPECT_EQ(boxes, (std::vector<std::pair<std::string, std::string>>{{c.title, c.shown}}));
    }
    cp_setBoxPresenter(nullptr);
}

// The count chooses the grammar: 1 takes the singular, 0 the plural. With the filter off, the 3
// doesn't appear at all. Signing in through parse gives an empty line.
TEST(ProfileLines, TheInviteFilterAndTheSignIn)
{
    EXPECT_EQ(ProfileView::inviteFilterLine(true, 1),
              "Invite Filter enabled. Only match invites from friends are visible. 1 invite is hidden.");
    EXPECT_EQ(ProfileView::inviteFilterLine(true, 0),
              "Invite Filter enabled. Only match invites from friends are visible. 0 invites are hidden.");
    EXPECT_EQ(ProfileView::inviteFilterLine(false, 3), "Invite Filter disabled. Match invites from all users are visible.");
    EXPECT_EQ(ProfileView::signInLine("twitter"), "signed in via Twitter");
    EXPECT_EQ(ProfileView::signInLine("parse"), "");
}

} // namespace
