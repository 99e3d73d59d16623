// The match operations of the match maker over the backend: the player's matches, one match,
// random opponents, invitations and their answers, forfeits, hidden matches and the status
// query. Every id that enters a URL is checked and percent-encoded; every body is written by
// the JSON writer.
#include "ParseOnlineService.h"

#include "backendJson.h"
#include "backendUrl.h"
#include "online/channel/CommandId.h"
#include "online/messages/JsonObject.h"
#include "platform/cp_log.h"

namespace {

using boost::property_tree::ptree;

const char* const kMatchKeys = "keys=game,gameStatus,lastCommittedAt,latestState,player1,player1Metadata,player1Score,"
                               "player2,player2Metadata,player2Score,random,turn,winner,game_version,partialGameState";

// The player's metadata, when it is a JSON object; anything else is left out.
void addMetadata(JsonObject& body, const std::string& metadata)
{
    if (!metadata.empty() && !body.objectText("playerMetadata", metadata))
        cp_log("Parse: player metadata is not a JSON object; left out\n");
}

// Whether a cloud function's answer is the match the request named: an answer about another
// match, or none (a page someone answered in the server's place), did not do what was asked.
bool answersMatch(const std::string& body, const std::string& matchId)
{
    ptree answer;
    return tryReadJsonText(body, answer) && answer.get<std::string>("result.objectId", "") == matchId;
}

} // namespace

void ParseOnlineService::cachePlayerNames(const ptree& object)
{
    for (const char* player : {"player1", "player2"}) {
        const std::string prefix = player;
        setPlayerName(object.get<std::string>(prefix + ".objectId", ""),
                      object.get<std::string>(prefix + "Metadata.username", ""));
    }
}

std::shared_ptr<InternetMatch> ParseOnlineService::readAnswerMatch(const ptree& object, bool cacheNames)
{
    auto match = std::make_shared<InternetMatch>();
    readMatch(getUserId(), versionMajor, versionMinor, versionPatch, object, *match);
    if (cacheNames)
        cachePlayerNames(object);
    return match;
}

std::string ParseOnlineService::userMatchesClause(const std::string& user)
{
    JsonObject asPlayer1, asPlayer2;
    asPlayer1.object("player1", jsonPointer("_User", user));
    asPlayer2.object("player2", jsonPointer("_User", user));
    return JsonObject().array("$or", {asPlayer1, asPlayer2}).str();
}

std::shared_ptr<InternetMatchList> ParseOnlineService::getMyMatches(std::string& error)
{
    if (!isLoggedIn())
        return nullptr;
    const std::string user = getUserId();
    if (!isBackendId(user)) {
        error = SESSION_EXPIRED_MESSAGE;
        return nullptr;
    }
    const std::string address =
        url("classes/Match/?order=-updatedAt&where=" + percentEncode(userMatchesClause(user)) + "&" + kMatchKeys);
    std::shared_ptr<InternetMatchList> result;
    bool newerVersion = false;
    for (int attempt = 0; attempt < 2 && !result; ++attempt) {
        const HttpAnswer answer = httpGet(address);
        if (checkSession(answer.status, answer.body)) {
            error = SESSION_EXPIRED_MESSAGE;
            break;
        }
        if (answer.status != 200) {
            cp_log("Parse: Get My Active Matches Failed: (%d) %s\n", answer.status, answerExcerpt(answer.body).c_str());
            error = UNREACHABLE_MESSAGE;
            continue;
        }
        try {
            const ptree list = readJsonText(answer.body);
            auto matches = std::make_shared<InternetMatchList>();
            for (const auto& [unused, element] : list.get_child("results")) {
                if (element.get<std::string>("game", "") != gameId)
                    continue;
                try {
                    matches->push_back(*readAnswerMatch(element, true));
                } catch (const match_version_exception& refused) {
                    cp_log("Parse: Match made with new version (%s) detected.\n", refused.what());
                    newerVersion = true;
                } catch (const std::exception& bad) {
                    cp_log("Parse: Get My Active Matches: exception parsing match %s: %s\n",
                           element.get<std::string>("objectId", "").c_str(), bad.what());
                }
            }
            result = matches;
        } catch (const std::exception& bad) {
            cp_log("Parse: Get My Active Matches: exception parsing match list: %s\n", bad.what());
            error = UNREACHABLE_MESSAGE;
        }
    }
    if (newerVersion)
        pushUpdate(onlineupdate::NewVersionDetected{});
    return result;
}

ParseOnlineService::HttpAnswer ParseOnlineService::fetchMatch(const std::string& matchId)
{
    return httpGet(url("classes/Match/" + percentEncode(matchId) + "?" + kMatchKeys));
}

std::shared_ptr<InternetMatch> ParseOnlineService::getMatch(const std::string& matchId, std::string& error)
{
    if (matchId.empty() || !isLoggedIn()) {
        error = "Empty match id or not logged in!\n";
        cp_log("empty match id or not logged in!\n");
        return nullptr;
    }
    if (!isBackendId(matchId)) {
        cp_log("Parse: refused the match id of a request\n");
        error = INVALID_RESPONSE_MESSAGE;
        return nullptr;
    }
    const HttpAnswer answer = fetchMatch(matchId);
    if (checkSession(answer.status, answer.body)) {
        error = SESSION_EXPIRED_MESSAGE;
        return nullptr;
    }
    if (answer.status != 200) {
        cp_log("Error retrieving data for match %s: (%d) %s\n", matchId.c_str(), answer.status, answerExcerpt(answer.body).c_str());
        error = UNREACHABLE_MESSAGE;
        return nullptr;
    }
    try {
        std::shared_ptr<InternetMatch> match = readAnswerMatch(readJsonText(answer.body), true);
        if (match->id == matchId)
            return match;
    } catch (const std::exception&) {
    }
    cp_log("Error retrieving data for match %s: (%d) %s\n", matchId.c_str(), answer.status,
           answerExcerpt(answer.body).c_str());
    error = INVALID_RESPONSE_MESSAGE;
    return nullptr;
}

std::shared_ptr<InternetMatch> ParseOnlineService::requestMatch(const std::string& playerMetadata, std::string& error)
{
    if (!isLoggedIn())
        return nullptr;
    JsonObject body;
    body.text("game", gameId).text("game_version", versionText());
    addMetadata(body, playerMetadata);
    const HttpAnswer answer = httpPost(url("functions/requestMatch"), body.str());
    if (answer.status != 200) {
        error = expiredOr(answer, answer.body);
        cp_log("requestMatch response: (%d) %s\n", answer.status, answerExcerpt(answer.body).c_str());
        return nullptr;
    }
    try {
        std::shared_ptr<InternetMatch> match = readAnswerMatch(readJsonText(answer.body).get_child("result"), true);
        if (match->id.empty()) {
            error = std::string(UNREACHABLE_MESSAGE) + " (Received empty match)";
            return nullptr;
        }
        return match;
    } catch (const std::exception&) {
        error = answer.body;
        cp_log("requestMatch response: (%d) %s\n", answer.status, answerExcerpt(answer.body).c_str());
        return nullptr;
    }
}

bool ParseOnlineService::cancelRandomMatchRequest(std::string& error)
{
    if (!isLoggedIn())
        return false;
    const HttpAnswer answer = httpPost(url("functions/cancelRequests"), JsonObject().text("game", gameId).str());
    if (answer.status == 200)
        return true;
    error = answer.body;
    cp_log("cancelRandomMatchRequest response: (%d) %s\n", answer.status, answerExcerpt(answer.body).c_str());
    return false;
}

std::shared_ptr<InternetMatch> ParseOnlineService::invite(const std::string& username,
                                                          const std::string& playerMetadata, std::string& error)
{
    if (!isLoggedIn())
        return nullptr;
    // The request id stays with the invitation until the server has answered it for certain:
    // asking again with it, in this run or the next, gets the match the server may already
    // have made.
    std::string requestId = pendingInvitation(username);
    if (requestId.empty()) {
        requestId = commandIdText(newCommandId());
        keepPendingInvitation(username, requestId);
    }
    JsonObject body;
    body.text("game", gameId).text("username", username).text("game_version", versionText());
    addMetadata(body, playerMetadata);
    body.text("requestId", requestId);
    const HttpAnswer answer = httpPost(url("functions/invite"), body.str());
    if (answer.status != 200) {
        if (checkSession(answer.status, answer.body)) {
            error = SESSION_EXPIRED_MESSAGE;
            return nullptr;
        }
        cp_log("Invite response: (%d) %s\n", answer.status, answerExcerpt(answer.body).c_str());
        if (isRefusal(answer.status, answer.body)) {
            dropPendingInvitation(username);
            error = answer.body;
        } else {
            error = UNREACHABLE_MESSAGE;
        }
        return nullptr;
    }
    cp_log("Parse: invite response: (%d) %s\n", answer.status, answerExcerpt(answer.body).c_str());
    try {
        std::shared_ptr<InternetMatch> match = readAnswerMatch(readJsonText(answer.body).get_child("result"), true);
        if (!match->id.empty()) {
            dropPendingInvitation(username);
            return match;
        }
    } catch (const std::exception&) {
    }
    cp_log("Invite response: (%d) %s\n", answer.status, answerExcerpt(answer.body).c_str());
    error = INVALID_RESPONSE_MESSAGE;
    return nullptr;
}

std::shared_ptr<InternetMatch> ParseOnlineService::acceptInvite(const std::string& matchId,
                                                                const std::string& playerMetadata, std::string& error)
{
    if (!isLoggedIn())
        return nullptr;
    JsonObject body;
    body.text("game", gameId).text("match", matchId).text("game_version", versionText());
    addMetadata(body, playerMetadata);
    const HttpAnswer answer = httpPost(url("functions/acceptInvite"), body.str());
    if (answer.status != 200) {
        cp_log("AcceptInvite Error %d: %s\n", answer.status, answerExcerpt(answer.body).c_str());
        return nullptr;
    }
    try {
        std::shared_ptr<InternetMatch> match = readAnswerMatch(readJsonText(answer.body).get_child("result"), false);
        if (match->id != matchId) {
            cp_log("AcceptInvite answered with another match: %s\n", answerExcerpt(answer.body).c_str());
            error = INVALID_RESPONSE_MESSAGE;
            return nullptr;
        }
        return match;
    } catch (const std::exception&) {
        error = answer.body;
        cp_log("AcceptInvite Error %d: %s\n", answer.status, answerExcerpt(answer.body).c_str());
        return nullptr;
    }
}

bool ParseOnlineService::rejectInvite(const std::string& matchId, const std::string& reason, std::string& error)
{
    if (!isLoggedIn())
        return false;
    const HttpAnswer answer =
        httpPost(url("functions/rejectInvite"), JsonObject().text("match", matchId).text("reason", reason).str());
    if (answer.status == 200 && answersMatch(answer.body, matchId)) {
        cp_log("reject invite result: %s\n", answerExcerpt(answer.body).c_str());
        return true;
    }
    cp_log("RejectInvite Error %d: %s\n", answer.status, answerExcerpt(answer.body).c_str());
    error = expiredOr(answer, UNREACHABLE_MESSAGE);
    return false;
}

bool ParseOnlineService::cancelInvite(const std::string& matchId, std::string& error)
{
    if (!isLoggedIn())
        return false;
    const HttpAnswer answer = httpPost(url("functions/cancelInvite"), JsonObject().text("match", matchId).str());
    if (answer.status == 200 && answersMatch(answer.body, matchId))
        return true;
    cp_log("CancelInvite Error %d: %s\n", answer.status, answerExcerpt(answer.body).c_str());
    error = expiredOr(answer, answer.body);
    return false;
}

bool ParseOnlineService::forfeit(const std::string& matchId, std::string& error)
{
    if (!isLoggedIn()) {
        error = SESSION_EXPIRED_MESSAGE;
        return false;
    }
    const HttpAnswer answer = httpPost(url("functions/forfeit"), JsonObject().text("matchId", matchId).str());
    if (answer.status == 200 && answersMatch(answer.body, matchId))
        return true;
    error = expiredOr(answer, UNREACHABLE_MESSAGE);
    cp_log("Forfeit Error %d: %s\n", answer.status, answerExcerpt(answer.body).c_str());
    return false;
}

bool ParseOnlineService::hideMatch(const std::string& matchId, std::string& error)
{
    if (!isLoggedIn()) {
        error = SESSION_EXPIRED_MESSAGE;
        return false;
    }
    const HttpAnswer answer = httpPost(url("functions/hideMatch"), JsonObject().text("matchId", matchId).str());
    if (answer.status == 200 && answersMatch(answer.body, matchId))
        return true;
    cp_log("Parse: Error hiding match %d: %s\n", answer.status, answerExcerpt(answer.body).c_str());
    error = expiredOr(answer, answer.body);
    return false;
}

std::shared_ptr<ServerStatus> ParseOnlineService::getServerStatus(const std::string& extra)
{
    std::string address = statusPrefix + "status?version=" + versionText() + "&platform=ios";
    if (!extra.empty())
        address += "&extra=" + percentEncode(extra);
    const HttpAnswer answer = httpGet(address);
    if (answer.status != 200)
        return nullptr;
    try {
        auto status = std::make_shared<ServerStatus>();
        for (const auto& [key, value] : readJsonText(answer.body))
            (*status)[key] = value.empty() ? value.data() : "";
        return status;
    } catch (const std::exception&) {
        return nullptr;
    }
}
