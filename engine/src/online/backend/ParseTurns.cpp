// The match protocol over the backend: the model after a shot becomes a MatchState object and
// a commitTurn call, the fire hint a partial state kept with the match, a request for the game
// state a download of the match's latest state. The current match lives here.
#include "ParseOnlineService.h"

#include "backendJson.h"
#include "backendUrl.h"
#include "matchStateText.h"
#include "online/messages/JsonObject.h"
#include "online/messages/NetworkMessage.h"
#include "online/messages/NetworkMessageFactory.h"
#include "platform/cp_log.h"

#include <vector>

namespace {

using boost::property_tree::ptree;

constexpr size_t kStateCacheSize = 16;

std::shared_ptr<NetworkMessage> messageOf(uint8_t type, const std::vector<uint8_t>& payload)
{
    return std::make_shared<NetworkMessage>(type, payload.size(), payload.data());
}

} // namespace

void ParseOnlineService::currentMatchIds(std::string& matchId, std::string& stateId)
{
    std::lock_guard<std::mutex> guard(serviceMutex);
    matchId = currentMatch.id;
    stateId = currentMatch.latestStateId;
}

int32_t ParseOnlineService::doSendMessage(std::shared_ptr<NetworkMessage> message)
{
    if (!message || message->getMessageType() == NetworkMessage::NON_SYNC_GAME_MESSAGE)
        return SEND_NOT_TRACKED;
    if (!isLoggedIn()) {
        // A turn or a fire hint waits for the player to log in again; a request for the state
        // is asked again when the match is entered.
        cp_log("Parse not loggedin error: sendmessage aborting\n");
        return message->getMessageType() == NetworkMessage::REQUEST_STATE_MESSAGE ? SEND_REFUSED : SEND_AWAIT_LOGIN;
    }
    // Another account's session cannot send a player's turn: the server would refuse it for
    // good, and its player would never hear of it.
    if (!sendingAccount().empty() && sendingAccount() != getUserId()) {
        cp_log("Parse: a message kept for another account waits for its log-in\n");
        return message->getMessageType() == NetworkMessage::REQUEST_STATE_MESSAGE ? SEND_REFUSED : SEND_AWAIT_LOGIN;
    }
    switch (message->getMessageType()) {
    case NetworkMessage::ADVANCE_GAME_STATE_MESSAGE:
        return doSendAdvanceGameStateMessage(message);
    case NetworkMessage::REQUEST_STATE_MESSAGE: {
        const LoadResult result = loadCurrentMatchState();
        if (result.model) {
            pushUpdate(onlineupdate::GameModelSyncUpdate{result.model}, message->getId());
            if (result.partial)
                pushUpdate(onlineupdate::GameModelSyncUpdate{result.partial}, message->getId());
            return SEND_OK;
        }
        pushUpdate(onlineupdate::GameModelRequestFailed{result.status}, message->getId());
        return SEND_REFUSED;
    }
    case NetworkMessage::GAME_PARTIAL_STATE_MESSAGE:
        return commitPartialGameState(message);
    default:
        return SEND_REFUSED;
    }
}

int32_t ParseOnlineService::doSendAdvanceGameStateMessage(const std::shared_ptr<NetworkMessage>& message)
{
    std::string matchId, previousId;
    currentMatchIds(matchId, previousId);
    const std::string user = getUserId();
    std::string stateId;
    // A state uploaded by an earlier try whose commit got no answer is committed again rather
    // than uploaded anew: the server takes a commit it already has as done.
    if (uploadedState.first == message->getId() && uploadedState.second.first == matchId) {
        stateId = uploadedState.second.second;
    } else {
        const std::string body = JsonObject()
                                     .object("match", jsonPointer("Match", matchId))
                                     .object("createdBy", jsonPointer("_User", user))
                                     .text("state", matchStateText(*message))
                                     .object("ACL", JsonObject().object("*", JsonObject().boolean("read", true)))
                                     .str();
        cp_log("Parse: Sending update for match: %s, length: %i\n", matchId.c_str(), int(body.size()));
        // A new state has an id of its own: the id of the state the turn was played on would
        // make the commit look done to the server.
        const Reply reply = ask(BackendCall::UPLOAD_STATE, "", body, previousId);
        if (!reply.done()) {
            logFailure(reply, "doSendAdvanceGameStateMessage try failed: (%d) %s\n", reply.status,
                       answerExcerpt(reply.body).c_str());
            if (reply.outcome == Reply::EXPIRED)
                return SEND_AWAIT_LOGIN;
            if (reply.outcome == Reply::REFUSED)
                return settleTurn(matchId, previousId, message->getId(), &reply);
            return SEND_TRY_LATER;
        }
        stateId = reply.answer->get<std::string>("objectId");
        uploadedState = {message->getId(), {matchId, stateId}};
    }
    cp_log("Parse: Committing update for match: %s with id: %s\n", matchId.c_str(), stateId.c_str());
    const int32_t scores[2] = {message->getScore(0), message->getScore(1)};
    const int32_t result = commitMatchState(matchId, previousId, stateId, message->getId(), scores, 2);
    if (result == SEND_OK)
        cp_log("Parse: Successfully committed update for match: %s with id: %s\n", matchId.c_str(), stateId.c_str());
    else if (result == SEND_REFUSED)
        cp_log("Parse: commitMatchState returned false\n");
    // The uploaded state is kept for the next try, also across an ended session.
    if (result == SEND_OK || result == SEND_REFUSED)
        uploadedState = {};
    return result;
}

int32_t ParseOnlineService::commitMatchState(const std::string& matchId, const std::string& previousId,
                                             const std::string& newId, const CommandId& messageId,
                                             const int32_t* scores, int count)
{
    JsonObject body;
    body.text("matchId", matchId).text("prevMatchStateId", previousId).text("matchStateId", newId);
    for (int i = 0; i < count; ++i)
        body.number("score" + std::to_string(i), scores[i]);
    Reply reply;
    for (int attempt = 0; attempt < 3; ++attempt) {
        reply = ask(BackendCall::COMMIT_TURN, "", body.str());
        if (reply.done())
            break;
        logFailure(reply, "commit failed: %d %s\n", reply.status, answerExcerpt(reply.body).c_str());
        // The quit's cut-off is tried again at the next start, as an unanswered commit is.
        if (reply.outcome == Reply::CUT_OFF)
            break;
        if (reply.outcome == Reply::EXPIRED)
            return SEND_AWAIT_LOGIN;
        if (reply.outcome == Reply::REFUSED)
            return settleTurn(matchId, previousId, messageId, &reply);
        // An answer about something else (another match, the match as it was before) says
        // nothing of this commit: the match record tells.
        if (reply.outcome == Reply::NOT_ABOUT_IT)
            return settleTurn(matchId, previousId, messageId, nullptr);
    }
    // A blip at the server is no reason to lose the player's turn: the sender tries again,
    // waiting longer each time.
    if (!reply.done())
        return SEND_TRY_LATER;
    const std::shared_ptr<InternetMatch> match = answeredMatch(reply, true, false);
    if (!match) {
        cp_log("Parse: the commit of match %s was answered with a match that cannot be read\n", matchId.c_str());
        return settleTurn(matchId, previousId, messageId, nullptr);
    }
    takeCommittedMatch(*match, messageId);
    return SEND_OK;
}

void ParseOnlineService::takeCommittedMatch(const InternetMatch& match, const CommandId& messageId)
{
    {
        std::lock_guard<std::mutex> guard(serviceMutex);
        if (currentMatch.id == match.id)
            currentMatch = match;
    }
    pushUpdate(onlineupdate::InternetMatchUpdated{match}, messageId);
}

int32_t ParseOnlineService::settleTurn(const std::string& matchId, const std::string& previousId,
                                       const CommandId& messageId, const Reply* refusal)
{
    if (!isBackendId(matchId)) {
        cp_log("Parse: a turn for a match without a backend id cannot be sent\n");
        noteSendFailure(std::string(TURN_REFUSED_MESSAGE) + " " + INVALID_RESPONSE_MESSAGE);
        return SEND_REFUSED;
    }
    // Whoever commits a turn played on the previous state is the player who was to move on it,
    // so a match past that state holds this turn (sent by an earlier try whose answer was lost
    // with the process, say).
    const Reply answer = fetchMatch(matchId);
    if (answer.outcome == Reply::EXPIRED)
        return SEND_AWAIT_LOGIN;
    const std::shared_ptr<InternetMatch> match = answeredMatch(answer, false, true);
    if (match && match->latestStateId != previousId) {
        cp_log("Parse: the turn for match %s is in: the match is at state %s\n", matchId.c_str(),
               match->latestStateId.c_str());
        takeCommittedMatch(*match, messageId);
        return SEND_OK;
    }
    // The match as it was: a commit that was not taken is tried again, one the server refused
    // (or a match the server refuses to show) is refused for good.
    if (refusal && (match || answer.outcome == Reply::REFUSED)) {
        cp_log("Parse: the server refused the turn for match %s for good: (%d) %s\n", matchId.c_str(),
               refusal->status, answerExcerpt(refusal->body).c_str());
        noteSendFailure(std::string(TURN_REFUSED_MESSAGE) + " " + userErrorMessage(refusal->body));
        return SEND_REFUSED;
    }
    if (!match)
        cp_log("Parse: match %s could not be read back: (%d) %s\n", matchId.c_str(), answer.status,
               answerExcerpt(answer.body).c_str());
    return SEND_TRY_LATER;
}

int32_t ParseOnlineService::commitPartialGameState(const std::shared_ptr<NetworkMessage>& message)
{
    if (!message || message->getMessageType() != NetworkMessage::GAME_PARTIAL_STATE_MESSAGE)
        return SEND_REFUSED;
    std::string matchId, stateId;
    currentMatchIds(matchId, stateId);
    const std::string body = JsonObject()
                                 .text("matchId", matchId)
                                 .text("matchStateId", stateId)
                                 .text("partialState", matchStateText(*message))
                                 .str();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Reply reply = ask(BackendCall::COMMIT_FIRE_HINT, "", body);
        if (reply.done()) {
            cp_log("Partial game state committed successfully\n");
            return SEND_OK;
        }
        logFailure(reply, "commitPartialGameState failed: %s\n", answerExcerpt(reply.body).c_str());
        if (reply.outcome == Reply::EXPIRED)
            return SEND_AWAIT_LOGIN;
        if (reply.outcome == Reply::CUT_OFF)
            break;
    }
    return SEND_REFUSED;
}

ParseOnlineService::LoadResult ParseOnlineService::loadCurrentMatchState()
{
    LoadResult result;
    InternetMatch match;
    {
        std::lock_guard<std::mutex> guard(serviceMutex);
        match = currentMatch;
    }
    if (!isLoggedIn() || match.status == MATCH_STATUS_UNKNOWN || match.status == MATCH_WAITING_ON_RANDOM ||
        isClosedInvitation(match.status) || match.latestStateId.empty())
        return result;

    std::string error;
    const std::shared_ptr<InternetMatch> fresh = getMatch(match.id, error);
    if (fresh && fresh->latestStateId != match.latestStateId) {
        std::lock_guard<std::mutex> guard(serviceMutex);
        currentMatch = *fresh;
        match = *fresh;
    }
    if (!isBackendId(match.latestStateId)) {
        cp_log("Parse: refused the latest state id of match %s\n", match.id.c_str());
        return result;
    }

    std::string answer;
    const bool cached = findCachedMatchState(match.id, match.latestStateId, answer);
    if (!cached) {
        const Reply got =
            ask(BackendCall::MATCH_STATE, percentEncode(match.latestStateId), "", match.latestStateId);
        cp_log("loadCurrentMatchState: %s\n", match.latestStateId.c_str());
        if (!got.done()) {
            logFailure(got, "Error getting state: (%d) %s\n", got.status, answerExcerpt(got.body).c_str());
            // Only the server's own refusal can say the state is gone (404): a page someone
            // answered with in its place counts as no answer.
            result.status = got.outcome == Reply::NOT_ABOUT_IT ? 0 : got.status;
            return result;
        }
        answer = got.body;
    }
    result.status = 200;
    std::string state;
    try {
        state = readJsonText(answer).get<std::string>("state");
    } catch (const std::exception&) {
        return result;
    }
    if (!cached)
        cacheMatchState(match.id, match.latestStateId, answer);
    const std::vector<uint8_t> model = matchStateBytes(state);
    if (model.empty())
        return result;
    result.model = messageOf(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, model);

    const std::string partial = match.localMetadata().get<std::string>("parse.partialState.data", "");
    if (!partial.empty() &&
        match.localMetadata().get<std::string>("parse.partialState.id", "") == match.latestStateId) {
        const std::vector<uint8_t> hint = matchStateBytes(partial);
        if (!hint.empty())
            result.partial = messageOf(NetworkMessage::GAME_PARTIAL_STATE_MESSAGE, hint);
    }
    return result;
}

bool ParseOnlineService::findCachedMatchState(const std::string& matchId, const std::string& stateId,
                                              std::string& answer)
{
    const std::string key = matchId + stateId;
    for (const auto& [cachedKey, cachedAnswer] : stateCache) {
        if (cachedKey == key) {
            answer = cachedAnswer;
            return true;
        }
    }
    return false;
}

void ParseOnlineService::cacheMatchState(const std::string& matchId, const std::string& stateId,
                                         const std::string& answer)
{
    std::string ignored;
    if (findCachedMatchState(matchId, stateId, ignored))
        return;
    stateCache.emplace_back(matchId + stateId, answer);
    if (stateCache.size() > kStateCacheSize)
        stateCache.pop_front();
}

void ParseOnlineService::doSetCurrentMatch(const InternetMatch& match)
{
    doLeaveMatch();
    {
        std::lock_guard<std::mutex> guard(serviceMutex);
        currentMatch = match;
    }
    setHost(match.localIsPlayer1);
    cp_log("Parse: set current match to %s. Turn %i, latest state: %s\n", match.id.c_str(), int(match.turn),
           match.latestStateId.c_str());
}

void ParseOnlineService::doLeaveMatch()
{
    std::lock_guard<std::mutex> guard(serviceMutex);
    cp_log("Parse: Leaving match %s\n", currentMatch.id.c_str());
    currentMatch.reset();
    setHost(false);
}

void ParseOnlineService::doStartGame()
{
    requestGameState();
}
