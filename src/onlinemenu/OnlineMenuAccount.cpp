// The online menu's account operations: signing in by name, e-mail address or a social
// account, creating an account, signing out, changing the user name and e-mail address,
// resetting the password, the account-deletion page, push notifications and the profile; and
// what the scene does when a log-in completes or the player is logged out.
#include "OnlineMenu.h"

#include "CreateAccountView.h"
#include "GameListView.h"
#include "accountInputDialogs.h"
#include "logInViews.h"
#include "ProfileView.h"

#include "common/art/commonSpinner.h"
#include "common/commonServices.h"
#include "core/formats/Preferences.h"
#include "menus/menuTexts.h"
#include "online/backend/ParseOnlineService.h"
#include "online/internetmatch/SharedInternetMatchList.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "platform/cp_push.h"
#include "platform/files/cp_file.h"
#include "platform/net/cp_web.h"
#include "platform/net/serviceKeys.h"

namespace {

// The setting is kept in the negative. Logging in and logging out both write false, so a choice to
// switch push off does not carry over to the next account.
constexpr const char* kPushDisabledKey = "OnlineService.pushDisabled";
constexpr const char* kUserIdKey = "Parse.Session.userID";
constexpr const char* kDeleteAccountPage = "/delete_account.html";

} // namespace

void OnlineMenu::pushAccountView(std::unique_ptr<OnlineAccountView> view)
{
    view->Init(this);
    views.Push(std::move(view));
}

bool OnlineMenu::isLoggedOutViewAtBottom() const
{
    // A null bottom view makes the cast give null, so the answer is then false.
    return dynamic_cast<LoggedOutView*>(views.Bottom()) != nullptr;
}

void OnlineMenu::showLoggedOut()
{
    pushAccountView(std::make_unique<LoggedOutView>());
}

void OnlineMenu::CreateAccountSelected()
{
    cp_log("CreateAccountSelected\n");
    pushAccountView(std::make_unique<CreateAccountView>());
}

void OnlineMenu::createAccount(const std::string& email, const std::string& username, const std::string& password)
{
    cp_log("Create Account for user: %s\n", username.c_str());
    // Any pending status check blocks a new account, because submitAfterStatusCheck holds one
    // command at a time and would drop the one that is waiting.
    if (statusCheck.isPending() || createAccountRequest.isPending())
        return;
    auto command = std::make_shared<InternetMatchCommand>(InternetMatchMaker::CREATE_ACCOUNT);
    command->params = {{"username", username}, {"password", password}, {"email", email}};
    resetSharedInternetMatchList();
    // The ticket is filled at once, although the command leaves only after the check. A second
    // press in between is therefore ignored.
    submitAfterStatusCheck(std::move(command), &createAccountRequest);
}

void OnlineMenu::changeUsername(const std::string& username)
{
    if (usernameRequest.isPending())
        return;
    // This goes out directly, without the status check, so a service must be held. The answer is
    // recognised by this ticket in handleAccountAnswer.
    usernameRequest = service->postCommandWithParam(InternetMatchMaker::CHANGE_USERNAME, "username", username);
}

void OnlineMenu::EditEmailSelected()
{
    pushAccountView(std::make_unique<OnlineAccountEmailInputDialog>());
}

void OnlineMenu::changeEmail(const std::string& email)
{
    if (emailRequest.isPending())
        return;
    // The spinner stays until handleAccountAnswer redeems the ticket, whether the change succeeded
    // or not.
    showCommonSpinner(-1, -1);
    emailRequest = service->postCommandWithParam(InternetMatchMaker::CHANGE_EMAIL, "email", email);
}

void OnlineMenu::LogInSelected(const std::string& provider)
{
    cp_log("LogInSelected\n");
    if (provider.empty()) {
        pushAccountView(std::make_unique<LogInView>());
        return;
    }
    // The comparison is exact, so "Facebook" with a capital does nothing and shows no spinner.
    if (provider != "facebook" && provider != "twitter" && provider != "apple")
        return;
    showCommonSpinner(-1, -1);
    // A log-in has no ticket. Its outcome arrives as a LoginComplete or LoginFailed update, and
    // both of these hide the spinner. If the status check fails, checkServerStatus hides it.
    submitAfterStatusCheck(std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::LOGIN_WITH_SOCIAL,
                                                                  SocialLoginParams{provider}),
                           nullptr);
}

void OnlineMenu::logIn(const std::string& nameOrEmail, const std::string& password)
{
    cp_log("Log in for user: %s\n", nameOrEmail.c_str());
    auto command = std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::LOGIN,
                                                          LoginParams{nameOrEmail, password});
    // showGameList shows a shared list at once when there is one, so the list of an earlier player
    // must be gone before the log-in completes.
    resetSharedInternetMatchList();
    // There is no guard against a second call. While the check is still running, a new log-in
    // replaces the held one, and only the newer command is sent.
    submitAfterStatusCheck(std::move(command), nullptr);
    showCommonSpinner(-1, -1);
}

void OnlineMenu::resetPassword(const std::string& email)
{
    cp_log("Reset password for: %s\n", email.c_str());
    // The ticket is pending from the start of the status check until the answer, so repeated
    // presses send one request.
    if (resetRequest.isPending())
        return;
    auto command = std::make_shared<InternetMatchCommand>(InternetMatchMaker::REQUEST_PASSWORD_RESET);
    command->params["email"] = email;
    submitAfterStatusCheck(std::move(command), &resetRequest);
}

void OnlineMenu::LogOutSelected()
{
    cp_log("LogOutSelected\n");
    if (const std::shared_ptr<OnlineService> held = OnlineServiceManager::instance().getService())
        held->logout();
    // The menu changes at once, without waiting for the service. A LoggedOut update that follows
    // runs onLoggedOut again, which then finds the logged-out view at the bottom and leaves the
    // views alone.
    onLoggedOut();
}

void OnlineMenu::onLoggedOut()
{
    friendsList.reset();
    // A list still on its way belongs to the player who left.
    friendsRequest.cancel();
    addFriendRequest.cancel();
    cp_deleteFile(friendsCachePath().c_str());
    getCommonEngineStore().SetBool(kPushDisabledKey, false, true);
    resetSharedInternetMatchList();
    // The player's data is cleared on every call, but the views are rebuilt only when the
    // logged-out view is not already the bottom one. A log-in form open above it therefore stays.
    if (isLoggedOutViewAtBottom())
        return;
    closeAllViews();
    showLoggedOut();
}

void OnlineMenu::showSessionExpired()
{
    if (sessionExpiryShown)
        return;
    // The flag is set before the box is shown and is cleared in onLoginComplete, so several
    // expired answers in a row give one box.
    sessionExpiryShown = true;
    cp_messageBox("Session Expired", ParseOnlineService::SESSION_EXPIRED_MESSAGE, true);
}

void OnlineMenu::onLoginComplete()
{
    sessionExpiryShown = false;
    getCommonEngineStore().SetBool(kPushDisabledKey, false, true);
    hideCommonSpinner();
    // With a name of up to 16 bytes the log-in views give way to the game list. With a longer one,
    // say 20, the dialog opens on top of them, and the game list follows once changeUsername has
    // succeeded.
    if (getUsername().size() <= kLongestChosenName) {
        closeAllViews();
        showGameList();
    } else {
        pushAccountView(std::make_unique<OnlineAccountUsernameInputDialog>());
    }
}

void OnlineMenu::DeleteAccountSelected()
{
    cp_log("Delete account selected.\n");
    // The backend's operator may serve the page; otherwise it is the maker's.
    const std::string page = readServiceKeys().backendAccountUrl;
    // The string that makerPage returns lives until the end of this whole expression, so its
    // pointer stays valid during the call.
    cp_openWebPage(page.empty() ? makerPage(kDeleteAccountPage).c_str() : page.c_str(), true);
    refreshMatchList();
}

bool OnlineMenu::isPushEnabled()
{
    // Both must agree: the platform has push enabled and the player has not switched it off here.
    return cp_isPushEnabled() && !getCommonEngineStore().GetBool(kPushDisabledKey);
}

void OnlineMenu::setPushEnabled(bool on)
{
    Preferences& store = getCommonEngineStore();
    store.SetBool(kPushDisabledKey, !on, true);
    // Switching on registers the stored user id, and switching off passes an empty one.
    cp_registerForPush(on ? store.GetString(kUserIdKey).c_str() : "");
}

void OnlineMenu::ViewProfileSelected()
{
    cp_log("ViewProfileSelected\n");
    showCommonSpinner(-1, -1);
    // The view opens before the answer is there, so it can first show what the service already
    // knows. When the ticket is redeemed, handleCommandResult hides the spinner and refreshes the
    // top view.
    profileRequest = service->postCommand(InternetMatchMaker::REFRESH_ACCOUNT);
    pushAccountView(std::make_unique<ProfileView>());
}

bool OnlineMenu::handleAccountAnswer(const InternetMatchCommandResult& result)
{
    const CommandId& id = result.commandId;
    const std::string converted = ParseOnlineService::userErrorMessage(result.message);
    // Only the server's refusal says a name or an address is taken; a change that met an
    // outage says so.
    const bool refused = result.message == InternetMatchCommandResult::REQUEST_FAILED;
    // At most one of these tickets matches a result. When none does, the method returns false and
    // handleCommandResult goes on to its remaining tickets.
    if (usernameRequest.redeem(id)) {
        if (result.success) {
            cp_log("Username changed!\n");
            // Update ignores Escape while the user name dialog is on top, so closing all views
            // here is what releases the player from it. After a refusal the dialog stays open for
            // another try.
            closeAllViews();
            showGameList();
        } else {
            cp_messageBox("Username", refused ? "That username can't be taken, please try another." : converted.c_str(),
                          true);
        }
        return true;
    }
    if (emailRequest.redeem(id)) {
        hideCommonSpinner();
        if (result.success) {
            cp_log("Email changed!\n");
            // Only the top view closes, which brings back the view from which the address was
            // edited.
            views.CloseTop();
        } else {
            cp_messageBox("Email",
                          refused ? "That email address can't be taken, please try another." : converted.c_str(), true);
        }
        return true;
    }
    if (resetRequest.redeem(id)) {
        if (result.success)
            cp_messageBox("Password Reset", "Password reset request has been sent to your email!", true);
        else
            cp_messageBox("Password Reset", converted.c_str(), true);
        return true;
    }
    return false;
}

void OnlineMenu::handleAccountAnswerByKind(const InternetMatchCommandResult& result)
{
    // The kind is tested first, and then the ticket, so a creation that was cancelled meanwhile
    // changes nothing here.
    if (result.kind != InternetMatchMaker::CREATE_ACCOUNT || !createAccountRequest.redeem(result.commandId))
        return;
    hideCommonSpinner();
    if (result.success) {
        cp_log("Account created!\n");
        closeAllViews();
        showGameList();
        return;
    }
    const std::string converted = ParseOnlineService::userErrorMessage(result.message);
    // No view is closed, so what the player entered is still there to correct.
    cp_messageBox("Create Account Failed", converted.c_str(), true);
    cp_log("CreateAccount failed. %s\n", converted.c_str());
}
