// The online menu's Internet matches: the match list and the selection after a push or a
// rematch, challenges, acceptances, rejections, cancellations, forfeits, hiding, the invite
// filter, and entering a match, which sets up the match model and the players and goes to the
// shop.
#include "OnlineMenu.h"

#include "GameListProgressDialog.h"
#include "GameListView.h"
#include "onlineViewCommon.h"
#include "playerMetadata.h"

#include "common/art/commonSpinner.h"
#include "game/match/Game.h"
#include "game/match/gameRandom.h"
#include "game/tanks/Player.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/modelPlayerMetadata.h"
#include "game/questions/gameQuestions.h"
#include "online/backend/ParseOnlineService.h"
#include "online/internetmatch/SharedInternetMatchList.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "platform/cp_push.h"
#include "platform/cp_time.h"
#include "scene/SceneManager.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>

namespace {

// Fewer active weapons than this make checkWeaponCount ask the player first: 29 asks, 30 passes.
constexpr int kLeastOnlineWeapons = 30;
constexpr const char* kNoReplay = "No Replay Available";

std::string metadataFor(int colour)
{
    return buildPlayerMetadata(colour, availableWeaponNumbers());
}

// An open status is at most 99 and not a closed invitation. resolvePendingMatch uses this so that
// an ended match with the same opponent does not count as the rematch.
bool isOpenStatus(int32_t status)
{
    return status <= 99 && !isClosedInvitation(status);
}

} // namespace

// Applies a change to the shared list at once, so the screen need not wait for the service. An id
// that is not in the list is ignored.
void OnlineMenu::changeLocalCopy(const std::string& matchId, const std::function<void(InternetMatch&)>& change)
{
    const InternetMatch* found = sharedInternetMatchList().find(matchId);
    if (!found)
        return;
    // The change is made on a copy and handed back through merge, so the list's own record is
    // never edited directly.
    InternetMatch copy = *found;
    change(copy);
    sharedInternetMatchList().merge(copy, false);
}

// Asks for the list on the player's behalf, after a status check. Both stages are tested, because
// during the check matchListRequest is not yet pending and a second call would start another
// round.
void OnlineMenu::refreshMatchList()
{
    if (matchListRequest.isPending() || statusCheck.isPending())
        return;
    // Clearing this also holds off pollMatchList until an answer has come in.
    matchListReceived = false;
    showCommonSpinner(-1, -1);
    submitAfterStatusCheck(std::make_shared<InternetMatchCommand>(InternetMatchMaker::GET_MY_MATCHES),
                           &matchListRequest);
}

// The poll passes no status gate of its own: the list it renews did, and a server that has
// gone away is the player's to find with REFRESH, not a box every few seconds.
void OnlineMenu::pollMatchList(double seconds)
{
    // The timer restarts whenever the match list is not the top view, so returning to it waits a
    // full interval before the first poll.
    if (!service || !matchListReceived || !dynamic_cast<GameListView*>(topView())) {
        sinceMatchList = 0;
        return;
    }
    sinceMatchList += seconds;
    // An elapsed interval is not lost while another request is open: the time keeps adding up and
    // the poll goes out on the first call after the wait ends.
    const bool waiting = matchListRequest.isPending() || statusCheck.isPending() ||
                         acceptRequest.isPending();
    if (sinceMatchList < kMatchListPollSeconds || waiting || !isLoggedIn())
        return;
    sinceMatchList = 0;
    // Tells handleMatchListResult that nobody asked for this answer, so that a failure is only
    // logged. No spinner is shown for the same reason.
    matchListPolled = true;
    matchListRequest = service->postCommand(InternetMatchMaker::GET_MY_MATCHES);
}

// Takes the answer to both a poll and a player's refresh. The flags and the timer are settled
// before the outcome is looked at, so every early return leaves polling able to go on.
void OnlineMenu::handleMatchListResult(const InternetMatchCommandResult& result)
{
    // Read before it is cleared, since the next answer may belong to a refresh by the player.
    const bool polled = matchListPolled;
    matchListPolled = false;
    sinceMatchList = 0;
    cp_setBadgeNumber(0);
    hideCommonSpinner();
    matchListReceived = true;
    if (!result.success && polled) {
        cp_log("OnlineMenu: the match list could not be renewed: %s\n", result.message.c_str());
        return;
    }
    // An expired session is told apart by its message text and gets its own notice instead of the
    // general connection box.
    if (!result.success && result.message == ParseOnlineService::SESSION_EXPIRED_MESSAGE) {
        showSessionExpired();
        refreshTop();
        return;
    }
    if (!result.success) {
        cp_messageBox("Connection Failed", result.message.c_str(), true);
        refreshTop();
        return;
    }
    if (const InternetMatchList* list = result.matches()) {
        // The shared list is set before the refresh and before the pending match is resolved, as
        // both are meant to work with the new records.
        sharedInternetMatchList().set(std::make_shared<InternetMatchList>(*list));
        refreshTop();
        resolvePendingMatch(sharedInternetMatchList().get());
    }
    // Cleared only after resolvePendingMatch has used them. The failure paths return earlier, so a
    // requested rematch survives until a list does arrive.
    rematchName.clear();
    rematchColour = 2;
}

// Decides what to select once a list is in. A match id remembered from a push comes first, then an
// open match with the rematch opponent; if there is neither, a rematch request becomes a new
// invitation.
void OnlineMenu::resolvePendingMatch(const std::shared_ptr<InternetMatchList>& list)
{
    std::string selection;
    if (list) {
        const std::shared_ptr<OnlineService> held = OnlineServiceManager::instance().getService();
        for (const InternetMatch& record : *list) {
            if (record.opponentId.empty() || !held)
                continue;
            // The loop does not stop at a hit, so with several open matches against this opponent
            // the last one in the list is chosen.
            if (isOpenStatus(record.status) && !rematchName.empty() &&
                held->getPlayerName(record.opponentId) == rematchName)
                selection = record.id;
        }
    }
    if (!pendingSelectionId.empty())
        selection = pendingSelectionId;
    if (!selection.empty()) {
        if (auto* gameList = dynamic_cast<GameListView*>(topView()))
            gameList->selectMatchById(selection);
        // Dropped even when another view is on top, so an old push cannot move the selection
        // later.
        pendingSelectionId.clear();
    } else if (!rematchName.empty()) {
        // The colour is forced into 2 to 9: 0 becomes 2 and 12 becomes 9.
        startNewGame(rematchName, std::clamp(rematchColour, 2, 9));
    }
}

// Applies the pushed state to the shared list, then, if the push carries both an application state
// and a match id, works out whether that match should be selected.
void OnlineMenu::handlePushMessage(const std::map<std::string, std::string>& push)
{
    const SharedInternetMatchList::PushResult result = sharedInternetMatchList().applyPushedGameState(
        push, backend(), false, simpleTimeText(cp_getTimeMs()));
    if (result == SharedInternetMatchList::PUSH_APPLIED)
        refreshTop();
    const auto state = push.find("applicationState");
    const auto match = push.find("m");
    if (state == push.end() || match == push.end() || views.IsEmpty())
        return;
    // Only these two states lead to a selection; a push in any other state must not pull the
    // player away from the match being looked at.
    if (state->second != "launched" && state->second != "inactive")
        return;
    auto* gameList = dynamic_cast<GameListView*>(topView());
    // The match is selected at once only if the list is on top and the push led to a request.
    // Otherwise the id waits for resolvePendingMatch, which runs with the next list.
    if (gameList && result == SharedInternetMatchList::PUSH_REQUESTED)
        gameList->selectMatchById(match->second);
    else
        pendingSelectionId = match->second;
}

void OnlineMenu::setInviteFilter(bool on)
{
    if (inviteFilterOn == on)
        return;
    // The flag changes before the service has answered, so the screens show the new setting
    // immediately.
    inviteFilterOn = on;
    // The command takes an end date and not a switch: on is sent as a date far in the future, off
    // as "0".
    service->postCommandWithParam(InternetMatchMaker::WHITELIST_FRIENDS_UNTIL, "date",
                                  on ? "3000-01-01T00:00:00Z" : "0");
}

// Returns true if the caller may go on, either with enough weapons or because the player agreed to
// play with few. On a refusal the scene has already been switched to the options, so the caller
// must simply return.
bool OnlineMenu::checkWeaponCount()
{
    if (totalActiveWeapons() >= kLeastOnlineWeapons)
        return true;
    if (!askGameQuestion(GameQuestion::InsufficientWeapons, std::to_string(kLeastOnlineWeapons))) {
        getSceneManager().SwitchTo("OPTIONS_OLD");
        return false;
    }
    return true;
}

// A named opponent gets an invitation; an empty name asks for a random match. The weapon check
// comes first, so nothing is sent and no spinner appears if the player turns back.
void OnlineMenu::startNewGame(const std::string& opponent, int colour)
{
    if (!checkWeaponCount())
        return;
    const std::string metadata = metadataFor(colour);
    showCommonSpinner(-1, -1);
    if (!opponent.empty())
        service->postCommandWithParams(InternetMatchMaker::INVITE,
                                       {{"username", opponent}, {"playerMetadata", metadata}});
    else
        service->postCommandWithParams(InternetMatchMaker::REQUEST_MATCH, {{"playerMetadata", metadata}});
}

// Only the id of the passed match is used. The record to play is looked up in the current list, so
// a view holding an older copy still enters the latest state; an id no longer listed does nothing.
void OnlineMenu::PlayGameSelected(const InternetMatch& match, int colour)
{
    setGameMode(GAME_MODE_INTERNET);
    cp_log("PlayGameSelected. ID: %s\n", match.id.c_str());
    service->setModel(&KelvadorNetworkModel::instance());
    // When the shared list is empty-handed, the list kept from an earlier call is searched
    // instead.
    if (sharedInternetMatchList().get())
        matchList = sharedInternetMatchList().get();
    if (!matchList)
        return;
    for (const InternetMatch& record : *matchList) {
        if (record.id != match.id)
            continue;
        cp_log("Found the match to play: %s. Turn: %i, MatchState: %i, IsHost: %i, IsMyTurn: %i\n", record.id.c_str(),
               int(record.turn), int(record.status), int(record.localIsPlayer1), int(record.myTurn));
        // A copy: the list may change under the call.
        const InternetMatch stored = record;
        playMatch(stored, colour);
        return;
    }
}

// Chooses by status between accepting an invitation, entering the match and explaining why it
// cannot be entered yet.
void OnlineMenu::playMatch(const InternetMatch& match, int colour)
{
    // The service here must be the one the manager hands out, or the match would be set up on one
    // service while the rest of the game asks another.
    if (OnlineServiceManager::instance().getService() != service || !service) {
        cp_log("Error playing match: ParseOnlineService is null\n");
        cp_messageBox(kNoReplay, "Error setting up online service.", false);
        return;
    }
    setGameMode(GAME_MODE_INTERNET);
    switch (match.status) {
    case MATCH_WAITING_ON_INVITE:
    case MATCH_INVITE_FILTERED:
        cp_log("  I am the host, and am accepting the invite.\n");
        // The pending test comes first, so a second tap neither sends another acceptance nor
        // repeats the weapon question.
        if (acceptRequest.isPending() || !checkWeaponCount())
            return;
        acceptRequest = service->postCommandWithParams(
            InternetMatchMaker::ACCEPT_INVITE, {{"match", match.id}, {"playerMetadata", metadataFor(colour)}});
        showCommonSpinner(-1, -1);
        pushView(std::make_unique<GameListProgressDialog>("Accepting Invite!"));
        return;
    case MATCH_INITIALIZING:
    case MATCH_IN_PROGRESS:
        // The host may enter at any turn. The other player needs turn 2 or later: at turn 1 the
        // message appears, at turn 2 the match starts.
        if (match.turn >= 2 || match.localIsPlayer1) {
            startMatch(match);
        } else {
            cp_log(" Not ready: turn < 2 and player is not the host.\n");
            cp_messageBox(kNoReplay, "Please wait for your opponent to take their first turn.", false);
        }
        return;
    case MATCH_FINISHED:
        // A finished match needs more than two turns to have something to show: turn 2 is refused,
        // turn 3 starts.
        if (match.turn > 2) {
            startMatch(match);
        } else {
            cp_log(" Not ready: turn < 3 and state is GAMEOVER\n");
            cp_messageBox(kNoReplay, "The match was forfeited before the completion of the first volley.", false);
        }
        return;
    default:
        cp_log("  Not in a ready gamestate: %i\n", int(match.status));
        return;
    }
}

// Plays a match through another service by lending it to playMatch. The caller must have installed
// that service in the manager beforehand, because playMatch refuses one that differs from the
// manager's.
void OnlineMenu::replayMatch(std::shared_ptr<ParseOnlineService> backend, const InternetMatch& match, int colour)
{
    cp_assertGameThread("OnlineMenu::replayMatch");
    // Stopped here because playMatch would answer an invitation by accepting it.
    if (match.status == MATCH_WAITING_ON_INVITE || match.status == MATCH_INVITE_FILTERED) {
        cp_log("OnlineMenu: an invitation is no match to replay\n");
        return;
    }
    // The menu's own service is set aside only for the length of the call and put back afterwards.
    std::shared_ptr<ParseOnlineService> own = std::move(service);
    service = std::move(backend);
    playMatch(match, colour);
    service = std::move(own);
}

// Fills the model and both player records from the match, then starts the service and leaves for
// the shop. The model is reset first so that nothing from an earlier match remains.
void OnlineMenu::startMatch(const InternetMatch& match)
{
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
    model.reset();
    // The host is always player 0. A guest is therefore index 1 and the opponent 1 - 1 = 0.
    const int local = match.localIsPlayer1 ? 0 : 1;
    model.edit([&](MatchModelRecord& record) {
        record.localPlayerIndex = int8_t(local);
        std::fill(std::begin(record.matchSettings), std::end(record.matchSettings), uint8_t(0));
    });
    addRandomSeedListener(&model);
    initModelPlayerFromMetadata(model, local, match.localMetadata());
    initModelPlayerFromMetadata(model, 1 - local, match.opponentMetadata());
    playerRecord(local).type = PLAYER_LOCAL;
    playerRecord(1 - local).type = PLAYER_REMOTE;
    model.copyPlayerName(playerRecord(0), 0);
    model.copyPlayerName(playerRecord(1), 1);
    setCurrentInternetMatchId(match.id);
    // The service has to know the match before it starts the game, and the scene changes only when
    // everything is in place.
    service->setMatch(match);
    service->startGame();
    getSceneManager().SwitchTo("SHOP");
}

void OnlineMenu::ForfeitGameSelcted(const InternetMatch& match)
{
    cp_log("ForfeitGameSelcted. ID: %s\n", match.id.c_str());
    // One forfeit at a time, since forfeitMatchId can hold the id for just one unanswered request.
    if (forfeitRequest.isPending())
        return;
    forfeitRequest = service->postCommandWithParams(InternetMatchMaker::FORFEIT, {{"match", match.id}});
    forfeitMatchId = match.id;
}

// Rejects an invitation and hides it locally without waiting for the answer.
void OnlineMenu::RejectInviteSelected(const InternetMatch& match)
{
    cp_log("RejectInviteSelected. ID %s\n", match.id.c_str());
    // Only an invitation that is waiting on this player can be rejected; anything else is ignored.
    if (!match.myTurn || (match.status != MATCH_WAITING_ON_INVITE && match.status != MATCH_INVITE_FILTERED))
        return;
    rejectRequest = service->postCommandWithParams(InternetMatchMaker::REJECT_INVITE, {{"match", match.id}});
    rejectMatchId = match.id;
    changeLocalCopy(match.id, [](InternetMatch& copy) {
        copy.status = MATCH_INVITE_REJECTED;
        copy.putLocalString("hidden", "true");
    });
    refreshTop();
}

// Hides the match on the service and in the local copy. Its status stays as it was, unlike after a
// rejection or cancellation.
void OnlineMenu::DeleteMatchSelected(const InternetMatch& match)
{
    cp_log("DeleteMatchSelected. ID: %s\n", match.id.c_str());
    service->postCommandWithParams(InternetMatchMaker::HIDE_MATCH, {{"match", match.id}});
    changeLocalCopy(match.id, [](InternetMatch& copy) { copy.putLocalString("hidden", "true"); });
    refreshTop();
}

void OnlineMenu::CancelInviteSelected(const InternetMatch& match)
{
    cp_log("CancelInviteSelected(). ID: %s\n", match.id.c_str());
    // A random request is withdrawn without a match id, an invitation to a named player by its id.
    if (match.random)
        service->postCommand(InternetMatchMaker::CANCEL_RANDOM_MATCH_REQUEST);
    else
        service->postCommandWithParams(InternetMatchMaker::CANCEL_INVITE, {{"match", match.id}});
    changeLocalCopy(match.id, [](InternetMatch& copy) {
        copy.status = MATCH_INVITE_CANCELLED;
        copy.putLocalString("hidden", "true");
    });
    refreshTop();
}
