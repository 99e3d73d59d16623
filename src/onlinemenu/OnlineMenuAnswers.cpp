// The online menu's reading of the service's answers: online-service updates, match-maker
// command results, and the server status check that requests needing a healthy server wait
// for.
#include "OnlineMenu.h"

#include "GameListProgressDialog.h"
#include "GameListView.h"
#include "game/match/serverAnswers.h"

#include "common/art/commonSpinner.h"
#include "menus/outsideLinks.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/questions/gameQuestions.h"
#include "online/backend/ParseOnlineService.h"
#include "online/internetmatch/SharedInternetMatchList.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "platform/cp_time.h"

namespace {

// This is compared with the text that userErrorMessage returns, so the two must stay identical,
// including the full stop. Otherwise the player gets a plain error box in place of the question
// about a new version.
constexpr const char* kOldVersion = "Old version.";
constexpr const char* kAcceptFailed = "Unable to accept invite. Please check your internet connection and try again.";

// The status "extra" that tells the server what the check is for.
const char* statusPurpose(const OnlineServiceCommand& command)
{
    switch (command.getType()) {
    case OnlineServiceCommand::LOGIN:
        return "login";
    case OnlineServiceCommand::LOGIN_WITH_SOCIAL:
        return "login_with_social";
    case OnlineServiceCommand::MATCHMAKER_COMMAND:
        // The cast is unchecked and relies on every command of the type MATCHMAKER_COMMAND being
        // an InternetMatchCommand.
        switch (static_cast<const InternetMatchCommand&>(command).kind) {
        case InternetMatchMaker::GET_MY_MATCHES:
            return "get_matches";
        case InternetMatchMaker::CREATE_ACCOUNT:
            return "create_account";
        case InternetMatchMaker::REQUEST_PASSWORD_RESET:
            return "password_reset";
        default:
            // Other kinds still go through the check, but with an empty purpose.
            return "";
        }
    default:
        return "";
    }
}

std::string textPayload(const OnlineServiceUpdate& update)
{
    const std::string* text = update.text();
    // An update without a text gives an empty string, so callers need no null check.
    return text ? *text : std::string();
}

} // namespace

void OnlineMenu::showNewVersionQuestion()
{
    if (askGameQuestion(GameQuestion::NewVersion))
        openUpdatePage();
}

void OnlineMenu::handleOnlineServiceUpdate()
{
    // One update is taken per call, so a burst of three is spread over three frames and each is
    // applied in full before the next.
    const std::shared_ptr<OnlineServiceUpdate> update = service->updates.poll();
    if (!update)
        return;
    // Command results share the queue with the other updates, but leave here before the log line.
    if (const auto* answered = update->get<onlineupdate::MatchMakerResult>()) {
        handleCommandResult(answered->result);
        return;
    }
    cp_log("OnlineMenu: Got online service update: %s\n", update->name());
    switch (update->getKind()) {
    case OnlineServiceUpdate::LoginComplete:
        onLoginComplete();
        break;
    case OnlineServiceUpdate::LoginFailed:
        cp_messageBox("Login Failed", ParseOnlineService::userErrorMessage(textPayload(*update)).c_str(), true);
        hideCommonSpinner();
        refreshTop();
        break;
    case OnlineServiceUpdate::LoggedOut:
        saveFriendsCache(friendsCachePath());
        // The box appears only when the service holds a text about the ended session, so a log-out
        // without one passes silently.
        if (service && !service->endedSessionText().empty())
            showSessionExpired();
        onLoggedOut();
        break;
    case OnlineServiceUpdate::PushMessageReceived:
        if (const auto* push = update->get<onlineupdate::PushMessageReceived>())
            handlePushMessage(push->fields);
        break;
    case OnlineServiceUpdate::NewVersionDetected:
        showNewVersionQuestion();
        break;
    case OnlineServiceUpdate::InternetMatchUpdated:
        if (const InternetMatch* match = update->match())
            sharedInternetMatchList().merge(*match, true);
        refreshTop();
        break;
    case OnlineServiceUpdate::MessageSendFailure:
        // A turn kept from an earlier run that the server refused, or an outbox found damaged:
        // the player learns it here, since no match screen waits for it.
        if (const std::string notice = textPayload(*update); !notice.empty()) {
            cp_messageBox("Turn Not Sent", notice.c_str(), true);
            // The list is dropped because it may still show the refused turn as played. An empty
            // notice leaves both the list and the views alone.
            resetSharedInternetMatchList();
            refreshTop();
        }
        break;
    default:
        break;
    }
}

void OnlineMenu::submitAfterStatusCheck(std::shared_ptr<OnlineServiceCommand> command, Ticket* ticket)
{
    // The purpose is read before the command is moved into heldCommand, since the parameter is
    // null afterwards.
    const char* purpose = statusPurpose(*command);
    // A command still waiting is dropped unsent: its request counts as finished, or the
    // screen that waits for it would wait for ever.
    if (heldCommandTicket && heldCommandTicket != ticket)
        heldCommandTicket->cancel();
    heldCommand = std::move(command);
    heldCommandTicket = ticket;
    // Assigning the new ticket forgets an earlier check. Its late answer is not redeemed, so only
    // the newest check can release the held command.
    statusCheck = service->postCommandWithParam(InternetMatchMaker::GET_SERVER_STATUS, "extra", purpose);
    // The command has its id before it is sent. For a new account, the check goes out with
    // "create_account" while createAccountRequest already holds the id of the command that waits,
    // and so counts as pending.
    if (ticket)
        *ticket = Ticket(heldCommand->getId());
}

void OnlineMenu::checkServerStatus(const InternetMatchCommandResult& result)
{
    // The result starts as a failure, and a single path below sets it to true: a readable answer
    // from an open server that accepts this version.
    serverAvailable = false;
    statusCheck.cancel();
    const ServerStatus* answer = result.serverStatus();
    // A successful result that carries no status is treated like an unreachable server.
    if (!result.success || !answer) {
        cp_messageBox("Connection Failed", ParseOnlineService::UNREACHABLE_MESSAGE, true);
    } else {
        // The whole answer is read before anything is sent, so a fault in it never follows a
        // request that already went out.
        try {
            const ServerStatusAnswer status = readServerStatus(*answer);
            if (!status.open) {
                cp_log("Status Check: Server closed: %s\n", answer->at("open").c_str());
                cp_messageBox("Connection Failed", status.closedMessage.c_str(), true);
            } else if (isGameTooOld(status.lowestVersion)) {
                cp_log("Status Check: Version check failed: %s\n", answer->at("ver").c_str());
                showNewVersionQuestion();
            } else {
                // The model learns about the terrain data before the held command is sent, so what
                // follows already uses the server's setting.
                KelvadorNetworkModel::instance().setIncludeTerrainData(status.includeTerrainData);
                serverAvailable = true;
            }
        } catch (const std::exception& error) {
            cp_log("Status Check: Invalid response: %s\n", error.what());
            cp_messageBox("Connection Failed", ParseOnlineService::INVALID_RESPONSE_MESSAGE, true);
        }
    }
    // The slot is emptied whatever the outcome. A moved-from shared pointer is null, so
    // isHoldingCommand is false from here on.
    std::shared_ptr<OnlineServiceCommand> held = std::move(heldCommand);
    Ticket* ticket = heldCommandTicket;
    heldCommandTicket = nullptr;
    if (serverAvailable) {
        // The command is sent with the id it was given in submitAfterStatusCheck, so the ticket
        // filled there recognises its answer.
        if (held)
            service->enqueueCommand(held);
        return;
    }
    resetSharedInternetMatchList();
    // A failed check stands in for the list's answer: the list is empty but counts as received,
    // and the views are refreshed with that state.
    matchListReceived = true;
    // The command will never be sent, so its ticket must not stay pending. With
    // createAccountRequest, for example, createAccount would return early on every later try.
    if (ticket)
        ticket->cancel();
    hideCommonSpinner();
    refreshTop();
}

void OnlineMenu::refreshInviteFilterFromService()
{
    // This is a snapshot. When the date passes while the menu is open, the filter stays on until
    // something computes it again.
    inviteFilterOn = isInviteFilterDateAhead(service->whitelistedFriendsUntil(), cp_getTimeMs());
}

void OnlineMenu::handleAcceptAnswer(const InternetMatchCommandResult& result)
{
    hideCommonSpinner();
    acceptRequest.cancel();
    // The top view is read before any box or back call can change it. The progress dialog on top
    // means the player is still waiting for this invitation.
    const bool waiting = dynamic_cast<GameListProgressDialog*>(topView()) != nullptr;
    const InternetMatch* match = result.match();
    if (!result.success || !match) {
        if (ParseOnlineService::userErrorMessage(result.message) == kOldVersion)
            showNewVersionQuestion();
        else
            cp_messageBox("Invite", kAcceptFailed, true);
        if (waiting)
            back();
        return;
    }
    // A list emptied meanwhile (the application came back from the background) takes the
    // accepted match in, so the match starts as the player asked.
    if (sharedInternetMatchList().merge(*match, false) == SharedInternetMatchList::MERGE_REJECTED) {
        cp_messageBox("Invite", kAcceptFailed, true);
        if (waiting)
            back();
        return;
    }
    if (waiting) {
        // The progress dialog is closed before the match is started. The match pointer belongs to
        // the result and not to the shared list, so it stays valid across these calls. Without a
        // stored "color", 0 is passed.
        back();
        PlayGameSelected(*match, match->getLocalInt("color", 0));
    } else {
        // The player has moved on, so the accepted match only appears in the list and does not
        // start.
        refreshTop();
    }
}

void OnlineMenu::handleCommandResult(const InternetMatchCommandResult& result)
{
    // Each answer the menu waits for is matched to the ticket it holds for it.
    const CommandId& id = result.commandId;
    // Tickets are tried in turn and at most one branch runs, but the three handlers after the
    // chain see every result. The answer to ViewProfileSelected, for instance, redeems
    // profileRequest here and then updates the invite filter through its kind.
    if (statusCheck.redeem(id)) {
        checkServerStatus(result);
    } else if (matchListRequest.redeem(id)) {
        handleMatchListResult(result);
    } else if (forfeitRequest.redeem(id)) {
        hideCommonSpinner();
        if (result.success) {
            // The local copy is changed at once, with the opponent as the winner, so the list
            // shows the outcome without waiting for the server's next list.
            changeLocalCopy(forfeitMatchId, [](InternetMatch& match) {
                match.status = MATCH_FINISHED;
                match.winnerId = match.opponentId;
            });
            refreshTop();
        } else {
            cp_messageBox("Forfeit Match", "Unable to forfeit match.", true);
        }
        // The id is cleared after a failure too, since it belongs to this one request.
        forfeitMatchId.clear();
    } else if (handleAccountAnswer(result)) {
    } else if (profileRequest.redeem(id)) {
        hideCommonSpinner();
        refreshTop();
    } else if (rejectRequest.redeem(id)) {
        if (result.success) {
            // As with a forfeit, the listed record is changed locally, but with the status of a
            // rejected invitation.
            changeLocalCopy(rejectMatchId, [](InternetMatch& match) {
                match.status = MATCH_INVITE_REJECTED;
                match.winnerId = match.opponentId;
            });
            refreshTop();
        } else {
            cp_messageBox("Reject Invite", result.message.c_str(), true);
        }
    } else if (acceptRequest.redeem(id)) {
        handleAcceptAnswer(result);
    }
    handleAnswerByKind(result);
    handleFriendsAnswer(result);
    handleAccountAnswerByKind(result);
}

void OnlineMenu::handleAnswerByKind(const InternetMatchCommandResult& result)
{
    const std::string converted = ParseOnlineService::userErrorMessage(result.message);
    switch (result.kind) {
    case InternetMatchMaker::REQUEST_MATCH:
        hideCommonSpinner();
        if (result.success) {
            // The view is refreshed only when the match is new to the list. If it was already
            // there, it is merged without a redraw.
            if (const InternetMatch* match = result.match())
                if (sharedInternetMatchList().merge(*match, true) == SharedInternetMatchList::MERGE_APPENDED)
                    refreshTop();
        } else if (converted == kOldVersion) {
            showNewVersionQuestion();
        } else {
            cp_messageBox("Random Match Request Failed", converted.c_str(), true);
        }
        break;
    case InternetMatchMaker::INVITE:
        hideCommonSpinner();
        if (result.success) {
            // The new match is selected only if the list took it and the game list is on top. The
            // refresh below happens in any case.
            if (const InternetMatch* match = result.match())
                if (sharedInternetMatchList().merge(*match, true) != SharedInternetMatchList::MERGE_REJECTED)
                    if (auto* list = dynamic_cast<GameListView*>(topView()))
                        list->selectMatchById(match->id);
            refreshTop();
        } else if (converted == kOldVersion) {
            showNewVersionQuestion();
        } else {
            cp_messageBox("Invite Failed", converted.c_str(), true);
        }
        break;
    case InternetMatchMaker::REFRESH_ACCOUNT:
        // Success is not tested, because the filter is computed from the date the service holds,
        // whether or not this request renewed it.
        refreshInviteFilterFromService();
        break;
    case InternetMatchMaker::GET_MATCH:
        if (result.success) {
            if (const InternetMatch* match = result.match())
                sharedInternetMatchList().merge(*match, true);
            refreshTop();
        }
        // A failed fetch shows no box. The list stays as it was and only the spinner goes.
        hideCommonSpinner();
        break;
    case InternetMatchMaker::WHITELIST_FRIENDS_UNTIL:
        if (result.success) {
            // The date in the answer is applied first, so the refresh already shows it.
            if (const std::string* date = result.text())
                inviteFilterOn = isInviteFilterDateAhead(*date, cp_getTimeMs());
            refreshTop();
        }
        // The service's own date has the last word. After a failed request this puts the filter
        // back to what the service holds.
        refreshInviteFilterFromService();
        break;
    default:
        break;
    }
}
