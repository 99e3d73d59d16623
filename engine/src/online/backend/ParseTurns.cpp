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

// No answer, a server busy or limiting its callers: worth another try. Anything else the
// server says of a request it says again.
bool isPassingFailure(int status)
{
    return status == 0 || status == 408 || status == 429 || status >= 500;
}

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
        cp_log("Parse not loggedin error: sendmessage aborting\n");
        return SEND_REFUSED;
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
        const HttpAnswer answer = httpPost(url("classes/MatchState"), body);
        if (answer.status != 201) {
            cp_log("doSendAdvanceGameStateMessage try failed: (%d) %s\n", answer.status, answer.body.c_str());
            if (checkSession(answer.status, answer.body))
                return SEND_REFUSED;
            if (isPassingFailure(answer.status))
                return SEND_TRY_LATER;
            return settleRefusedTurn(matchId, previousId, message->getId(), answer);
        }
        try {
            stateId = readJsonText(answer.body).get<std::string>("objectId", "");
        } catch (const std::exception&) {
            cp_log("Parse: MatchState post result contained invalid JSON: (%d) %s - \n", answer.status,
                   answer.body.c_str());
            return SEND_TRY_LATER;
        }
        if (stateId.empty()) {
            cp_log("Parse: MatchState post result did not contain an objectId: %s\n", answer.body.c_str());
            return SEND_TRY_LATER;
        }
        uploadedState = {message->getId(), {matchId, stateId}};
    }
    cp_log("Parse: Committing update for match: %s with id: %s\n", matchId.c_str(), stateId.c_str());
    const int32_t scores[2] = {message->getScore(0), message->getScore(1)};
    const int32_t result = commitMatchState(matchId, previousId, stateId, message->getId(), scores, 2);
    if (result == SEND_OK)
        cp_log("Parse: Successfully committed update for match: %s with id: %s\n", matchId.c_str(), stateId.c_str());
    else if (result == SEND_REFUSED)
        cp_log("Parse: commitMatchState returned false\n");
    if (result != SEND_TRY_LATER)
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
    HttpAnswer answer;
    for (int attempt = 0; attempt < 3; ++attempt) {
        answer = httpPost(url("functions/commitTurn"), body.str());
        if (answer.status == 200)
            break;
        cp_log("commit failed: %d %s\n", answer.status, answer.body.c_str());
        if (checkSession(answer.status, answer.body))
            return SEND_REFUSED;
        if (!isPassingFailure(answer.status))
            return settleRefusedTurn(matchId, previousId, messageId, answer);
    }
    // A blip at the server is no reason to lose the player's turn: the sender tries again,
    // waiting longer each time.
    if (answer.status != 200)
        return SEND_TRY_LATER;
    auto match = std::make_shared<InternetMatch>();
    try {
        readMatch(getUserId(), versionMajor, versionMinor, versionPatch,
                  readJsonText(answer.body).get_child("result"), *match);
    } catch (const std::exception&) {
        cp_log("Parse: MatchState post result contained invalid JSON: (%d) %s - \n", answer.status,
               answer.body.c_str());
        return SEND_TRY_LATER;
    }
    if (match->id.empty())
        return SEND_REFUSED;
    std::lock_guard<std::mutex> guard(serviceMutex);
    currentMatch = *match;
    currentMatch.latestStateId = newId;
    pushUpdate(onlineupdate::InternetMatchUpdated{*match}, messageId);
    return SEND_OK;
}

int32_t ParseOnlineService::settleRefusedTurn(const std::string& matchId, const std::string& previousId,
                                              const CommandId& messageId, const HttpAnswer& refusal)
{
    // The refusal may only say that the turn is in already (its answer was lost with the
    // process, say): the match tells. Whoever commits a turn played on the previous state is
    // the player who was to move on it, so a match past that state holds this turn.
    const HttpAnswer answer = isBackendId(matchId) ? fetchMatch(matchId) : HttpAnswer{404, ""};
    if (checkSession(answer.status, answer.body))
        return SEND_REFUSED;
    std::shared_ptr<InternetMatch> match;
    if (answer.status == 200) {
        try {
            match = readAnswerMatch(readJsonText(answer.body), true);
        } catch (const std::exception&) {
            match.reset();
        }
    }
    if (!match && isPassingFailure(answer.status))
        return SEND_TRY_LATER;
    if (match && match->latestStateId != previousId) {
        cp_log("Parse: the turn for match %s is in already: the match is at state %s\n", matchId.c_str(),
               match->latestStateId.c_str());
        std::lock_guard<std::mutex> guard(serviceMutex);
        if (currentMatch.id == match->id)
            currentMatch = *match;
        pushUpdate(onlineupdate::InternetMatchUpdated{*match}, messageId);
        return SEND_OK;
    }
    const std::string reason = userErrorMessage(refusal.body);
    cp_log("Parse: the server refused the turn for match %s for good: (%d) %s\n", matchId.c_str(), refusal.status,
           refusal.body.c_str());
    noteSendFailure(std::string(TURN_REFUSED_MESSAGE) + " " + reason);
    return SEND_REFUSED;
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
        const HttpAnswer answer = httpPost(url("functions/commitPartialGameState"), body);
        if (answer.status == 200) {
            cp_log("Partial game state committed successfully\n");
            return SEND_OK;
        }
        cp_log("commitPartialGameState failed: %s\n", answer.body.c_str());
        if (checkSession(answer.status, answer.body))
            return SEND_REFUSED;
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
        match.status == MATCH_INVITE_CANCELLED || match.latestStateId.empty())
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
        const HttpAnswer got = httpGet(url("classes/MatchState/" + percentEncode(match.latestStateId)));
        cp_log("loadCurrentMatchState: %s\n", match.latestStateId.c_str());
        checkSession(got.status, got.body);
        if (got.status != 200) {
            cp_log("Error getting state: (%d) %s\n", got.status, got.body.c_str());
            result.status = got.status;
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
