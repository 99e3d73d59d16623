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

// Both getMyMatches and fetchMatch ask for just these fields. Except for objectId, readMatch gives
// a missing field a default, so a key dropped from this list reads as an empty text, a zero or
// turn -20 and raises no error. game and requestId are used by getMyMatches itself.
const char* const kMatchKeys = "keys=game,gameStatus,lastCommittedAt,latestState,player1,player1Metadata,player1Score,"
                               "player2,player2Metadata,player2Score,random,turn,winner,game_version,partialGameState,"
                               "requestId";

// A match that nobody plays or will play any more.
bool isOverMatchStatus(int32_t status)
{
    return status == MATCH_FINISHED || isClosedInvitation(status);
}

// The player's metadata, when it is a JSON object; anything else is left out.
void addMetadata(JsonObject& body, const std::string& metadata)
{
    if (!metadata.empty() && !body.objectText("playerMetadata", metadata))
        cp_log("Parse: player metadata is not a JSON object; left out\n");
}

} // namespace

// Takes the id and the username of both seats from one match object. A seat without a player, or
// metadata without a username, hands empty texts to setPlayerName.
void ParseOnlineService::cachePlayerNames(const ptree& object)
{
    for (const char* player : {"player1", "player2"}) {
        const std::string prefix = player;
        setPlayerName(object.get<std::string>(prefix + ".objectId", ""),
                      object.get<std::string>(prefix + "Metadata.username", ""));
    }
}

// Throws what readMatch throws: match_version_exception for a match of a newer game, or a property
// tree error when objectId is missing. Callers have to catch both. Names are cached after the
// read, so a refused match leaves none behind.
std::shared_ptr<InternetMatch> ParseOnlineService::readAnswerMatch(const ptree& object, bool cacheNames)
{
    auto match = std::make_shared<InternetMatch>();
    readMatch(getUserId(), versionMajor, versionMinor, versionPatch, object, *match);
    if (cacheNames)
        cachePlayerNames(object);
    return match;
}

// Folds each way of having no match into null: the request failed, "result" is missing, or the
// match can't be read. Callers tell these apart afterwards by reply.done(): still true with a null
// match means that the answer came but was unusable.
std::shared_ptr<InternetMatch> ParseOnlineService::answeredMatch(const Reply& reply, bool inResult, bool cacheNames)
{
    if (!reply.done())
        return nullptr;
    try {
        // The answers of server functions wrap the match in "result"; a plain read of the Match
        // class has it at the root.
        return readAnswerMatch(inResult ? reply.answer->get_child("result") : *reply.answer, cacheNames);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A user may sit in either seat, so the clause is an $or over player1 and player2. The user id is
// not tested here: getMyMatches and masterFindMatches both check it with isBackendId before they
// call.
std::string ParseOnlineService::userMatchesClause(const std::string& user)
{
    JsonObject asPlayer1, asPlayer2;
    asPlayer1.object("player1", jsonPointer("_User", user));
    asPlayer2.object("player2", jsonPointer("_User", user));
    return JsonObject().array("$or", {asPlayer1, asPlayer2}).str();
}

// Null means that no list could be had; a player without matches gets an empty list. Callers
// should go by the pointer and not by error, because a text set by a failed first try stays there
// when the second try succeeds.
std::shared_ptr<InternetMatchList> ParseOnlineService::getMyMatches(std::string& error)
{
    if (!isLoggedIn())
        return nullptr;
    // One copy is taken under the lock inside getUserId, so the id that is checked is the same one
    // that goes into the query, even if the session changes meanwhile.
    const std::string user = getUserId();
    if (!isBackendId(user)) {
        error = SESSION_EXPIRED_MESSAGE;
        return nullptr;
    }
    const std::string query = "?order=-updatedAt&where=" + percentEncode(userMatchesClause(user)) + "&" + kMatchKeys;
    std::shared_ptr<InternetMatchList> result;
    bool newerVersion = false;
    // At most two requests: a failure that may pass leads to one more try, and a result ends the
    // loop.
    for (int attempt = 0; attempt < 2 && !result; ++attempt) {
        const Reply reply = ask(BackendCall::MY_MATCHES, query, "");
        if (!reply.done()) {
            logFailure(reply, "Parse: Get My Active Matches Failed: (%d) %s\n", reply.status,
                       answerExcerpt(reply.body).c_str());
            error = failureText(reply, UNREACHABLE_MESSAGE);
            // Asking again at once changes neither an ended session, nor a limit, nor a quit.
            if (reply.outcome == Reply::EXPIRED || reply.outcome == Reply::TOO_MANY || reply.outcome == Reply::CUT_OFF)
                break;
            continue;
        }
        auto matches = std::make_shared<InternetMatchList>();
        std::vector<std::string> requestIds;
        for (const auto& [unused, element] : reply.answer->get_child("results")) {
            // The query selects by player alone, so matches of the account in other games come
            // back too and are skipped here.
            if (element.get<std::string>("game", "") != gameId)
                continue;
            // Noted before the match is parsed: a match that is then refused or unreadable still
            // proves that the server carried out the invitation with this id.
            requestIds.push_back(element.get<std::string>("requestId", ""));
            // Each match is read in its own try block, so one bad record costs only itself and the
            // rest of the list survives.
            try {
                matches->push_back(*readAnswerMatch(element, true));
            } catch (const match_version_exception& refused) {
                cp_log("Parse: Match made with new version (%s) detected.\n", refused.what());
                // Only a flag is set here, so several refused matches lead to a single
                // NewVersionDetected update after the loop.
                newerVersion = true;
            } catch (const std::exception& bad) {
                cp_log("Parse: Get My Active Matches: exception parsing match %s: %s\n",
                       element.get<std::string>("objectId", "").c_str(), bad.what());
            }
        }
        // Reached only with a complete answer. Matches that carry no requestId add an empty text
        // to the list.
        spendPendingInvitations(requestIds);
        result = matches;
    }
    if (newerVersion)
        pushUpdate(onlineupdate::NewVersionDetected{});
    return result;
}

std::shared_ptr<InternetMatch> ParseOnlineService::getMatch(const std::string& matchId, std::string& error)
{
    if (matchId.empty() || !isLoggedIn()) {
        error = "Empty match id or not logged in!\n";
        cp_log("empty match id or not logged in!\n");
        return nullptr;
    }
    // The id becomes part of the URL path, so anything that is not in the backend's form is turned
    // away before a request is made.
    if (!isBackendId(matchId)) {
        cp_log("Parse: refused the match id of a request\n");
        error = INVALID_RESPONSE_MESSAGE;
        return nullptr;
    }
    const Reply reply = fetchMatch(matchId);
    if (auto match = answeredMatch(reply, false, true))
        return match;
    logFailure(reply, "Error retrieving data for match %s: (%d) %s\n", matchId.c_str(), reply.status,
               answerExcerpt(reply.body).c_str());
    // A finished reply that ends up here held no readable match, which includes one made by a
    // newer game. Any other reply gets the sentence for its own kind of failure.
    error = reply.done() ? INVALID_RESPONSE_MESSAGE : failureText(reply, UNREACHABLE_MESSAGE);
    return nullptr;
}

// The id goes out twice: encoded in the path, and plain as the last argument of ask. Its form is
// not tested here; getMatch does that first.
ParseOnlineService::Reply ParseOnlineService::fetchMatch(const std::string& matchId)
{
    return ask(BackendCall::MATCH, percentEncode(matchId) + "?" + kMatchKeys, "", matchId);
}

std::shared_ptr<InternetMatch> ParseOnlineService::requestMatch(const std::string& playerMetadata, std::string& error)
{
    if (!isLoggedIn())
        return nullptr;
    JsonObject body;
    body.text("game", gameId).text("game_version", versionText());
    addMetadata(body, playerMetadata);
    const Reply reply = ask(BackendCall::REQUEST_MATCH, "", body.str());
    if (auto match = answeredMatch(reply, true, true))
        return match;
    cp_log("requestMatch response: (%d) %s\n", reply.status, answerExcerpt(reply.body).c_str());
    error = reply.done() ? INVALID_RESPONSE_MESSAGE : failureText(reply, reply.body);
    return nullptr;
}

// Success depends on the reply's outcome alone; the content of the answer is not looked at.
bool ParseOnlineService::cancelRandomMatchRequest(std::string& error)
{
    if (!isLoggedIn())
        return false;
    const Reply reply = ask(BackendCall::CANCEL_REQUESTS, "", JsonObject().text("game", gameId).str());
    if (reply.done())
        return true;
    error = failureText(reply, reply.body);
    cp_log("cancelRandomMatchRequest response: (%d) %s\n", reply.status, answerExcerpt(reply.body).c_str());
    return false;
}

// The loop runs at most twice. Say a kept id R1 brings back a finished match: R1 is dropped, the
// second pass finds nothing pending, makes R2 and returns whatever match R2 brings. With a fresh
// id on the first pass, kept is false and the first match is returned even if it is already over.
std::shared_ptr<InternetMatch> ParseOnlineService::invite(const std::string& username,
                                                          const std::string& playerMetadata, std::string& error)
{
    if (!isLoggedIn())
        return nullptr;
    // The request id stays with the invitation until the server has answered it for certain:
    // asking again with it, in this run or the next, gets the match the server may already
    // have made. A match of a kept id that is over by now was all that id asked for: the
    // invitation asked now is a new one, with an id of its own (asked once: whatever answers
    // that is the answer).
    for (bool askedAnew = false;; askedAnew = true) {
        std::string requestId = pendingInvitation(username);
        // Has to be settled before the new id is stored, because afterwards a fresh id and a kept
        // one look the same.
        const bool kept = !requestId.empty();
        if (!kept) {
            requestId = commandIdText(newCommandId());
            // Stored before the request is sent. If the answer is lost, the next try finds this id
            // and asks for the same invitation instead of making a second one.
            keepPendingInvitation(username, requestId);
        }
        JsonObject body;
        body.text("game", gameId).text("username", username).text("game_version", versionText());
        addMetadata(body, playerMetadata);
        body.text("requestId", requestId);
        const Reply reply = ask(BackendCall::INVITE, "", body.str());
        cp_log("Parse: invite response: (%d) %s\n", reply.status, answerExcerpt(reply.body).c_str());
        if (const std::shared_ptr<InternetMatch> match = answeredMatch(reply, true, true)) {
            // Dropped only once the match has been read. A finished reply without a readable match
            // falls through to the end of the loop body and keeps its id.
            dropPendingInvitation(username);
            if (kept && !askedAnew && isOverMatchStatus(match->status)) {
                cp_log("Parse: the invitation kept for %s made match %s, which is over: a new one is asked\n",
                       username.c_str(), match->id.c_str());
                continue;
            }
            return match;
        }
        // Only the server's refusal answers the invitation for certain; after anything else the
        // server may hold it, and the next try asks with the same id.
        if (reply.outcome == Reply::REFUSED) {
            dropPendingInvitation(username);
            error = reply.body;
            return nullptr;
        }
        error = reply.done() ? INVALID_RESPONSE_MESSAGE : failureText(reply, UNREACHABLE_MESSAGE);
        return nullptr;
    }
}

std::shared_ptr<InternetMatch> ParseOnlineService::acceptInvite(const std::string& matchId,
                                                                const std::string& playerMetadata, std::string& error)
{
    if (!isLoggedIn())
        return nullptr;
    JsonObject body;
    body.text("game", gameId).text("match", matchId).text("game_version", versionText());
    addMetadata(body, playerMetadata);
    const Reply reply = ask(BackendCall::ACCEPT_INVITE, "", body.str());
    // Unlike the other calls that return a match, this one leaves the player name cache alone.
    if (auto match = answeredMatch(reply, true, false))
        return match;
    logFailure(reply, "AcceptInvite Error %d: %s\n", reply.status, answerExcerpt(reply.body).c_str());
    // The server's refusal and no answer leave "Request Failed".
    error = reply.done() ? INVALID_RESPONSE_MESSAGE : failureText(reply, error);
    return nullptr;
}

bool ParseOnlineService::rejectInvite(const std::string& matchId, const std::string& reason, std::string& error)
{
    if (!isLoggedIn())
        return false;
    const Reply reply =
        ask(BackendCall::REJECT_INVITE, "", JsonObject().text("match", matchId).text("reason", reason).str());
    if (reply.done()) {
        cp_log("reject invite result: %s\n", answerExcerpt(reply.body).c_str());
        return true;
    }
    logFailure(reply, "RejectInvite Error %d: %s\n", reply.status, answerExcerpt(reply.body).c_str());
    error = failureText(reply, UNREACHABLE_MESSAGE);
    return false;
}

bool ParseOnlineService::cancelInvite(const std::string& matchId, std::string& error)
{
    if (!isLoggedIn())
        return false;
    const Reply reply = ask(BackendCall::CANCEL_INVITE, "", JsonObject().text("match", matchId).str());
    if (reply.done())
        return true;
    logFailure(reply, "CancelInvite Error %d: %s\n", reply.status, answerExcerpt(reply.body).c_str());
    error = failureText(reply, reply.body);
    return false;
}

bool ParseOnlineService::forfeit(const std::string& matchId, std::string& error)
{
    if (!isLoggedIn()) {
        error = SESSION_EXPIRED_MESSAGE;
        return false;
    }
    // The body key differs between calls: forfeit and hideMatch send "matchId", the invitation
    // calls send "match". Keep each as it is when copying one from another.
    const Reply reply = ask(BackendCall::FORFEIT, "", JsonObject().text("matchId", matchId).str());
    if (reply.done())
        return true;
    error = failureText(reply, UNREACHABLE_MESSAGE);
    logFailure(reply, "Forfeit Error %d: %s\n", reply.status, answerExcerpt(reply.body).c_str());
    return false;
}

bool ParseOnlineService::hideMatch(const std::string& matchId, std::string& error)
{
    if (!isLoggedIn()) {
        error = SESSION_EXPIRED_MESSAGE;
        return false;
    }
    const Reply reply = ask(BackendCall::HIDE_MATCH, "", JsonObject().text("matchId", matchId).str());
    if (reply.done())
        return true;
    logFailure(reply, "Parse: Error hiding match %d: %s\n", reply.status, answerExcerpt(reply.body).c_str());
    error = failureText(reply, reply.body);
    return false;
}

// Works without a login and reports no error text: null is the only sign of failure.
std::shared_ptr<ServerStatus> ParseOnlineService::getServerStatus(const std::string& extra)
{
    std::string query = "?version=" + versionText() + "&platform=ios";
    if (!extra.empty())
        query += "&extra=" + percentEncode(extra);
    const Reply reply = ask(BackendCall::SERVER_STATUS, query, "");
    if (!reply.done())
        return nullptr;
    auto status = std::make_shared<ServerStatus>();
    // Only the top level is kept. empty() on a tree node means that it has no children, not that
    // its text is empty, so a plain value keeps its text while a nested object or list becomes "".
    for (const auto& [key, value] : *reply.answer)
        (*status)[key] = value.empty() ? value.data() : "";
    return status;
}
