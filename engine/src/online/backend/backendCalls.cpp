/*
 * Describes the backend's requests as one table and judges whether an answer really belongs to the
 * request that was sent. ParseOnlineService::ask looks up a row for the address, the method and
 * the status that counts as done, then hands the parsed answer to answerIsAbout. That runs the
 * row's checks against the request body, the subject id and the user's id, and the first one that
 * fails rejects the answer, which ask reports as NOT_ABOUT_IT. A page with the right status but
 * foreign content is therefore not taken for success. The table is constant and the checks keep no
 * state between calls.
 */
#include "backendCalls.h"

#include "backendJson.h"
#include "backendUrl.h"

#include "platform/cp_assert.h"

namespace {

using boost::property_tree::ptree;
using K = AnswerCheck::Kind;
// The effect is separate from the POST flag: the friends request is a POST that only reads. When a
// quit cuts a request off, ask uses the effect to log whether it may have been carried out.
constexpr CallEffect READS = CallEffect::READS;
constexpr CallEffect CHANGES = CallEffect::CHANGES;

// Rows must stand in the order of the BackendCall values, because backendCall uses the value as an
// index. A row gives the call, its name for the log, whether it is a POST, its effect, the path,
// the status that means done, and the checks. ask appends its path tail directly, so paths that
// take an id end in a slash. In a check, the first text is a dotted path into the answer and the
// second a member of the request body.
const std::vector<BackendCallInfo> kCalls = {
    {BackendCall::LOG_IN, "log in", true, CHANGES, "login", 200,
     {{K::SAME_NAME_AS_REQUEST, "username", "username"}, {K::PRESENT, "sessionToken"}, {K::NEW_ID, "objectId"}}},
    {BackendCall::LOG_IN_BY_EMAIL, "log in by e-mail", true, CHANGES, "functions/loginByEmail", 200,
     {{K::SAME_NAME_AS_REQUEST, "result.email", "email"},
      {K::PRESENT, "result.sessionToken"},
      {K::NEW_ID, "result.objectId"}}},
    {BackendCall::LOG_OUT, "log out", true, CHANGES, "logout", 200, {{K::EMPTY}}},
    {BackendCall::UPGRADE_SESSION, "upgrade session", true, CHANGES, "upgradeToRevocableSession", 201,
     {{K::SAME_AS_USER, "user.objectId"}, {K::PRESENT, "sessionToken"}}},
    {BackendCall::SIGN_UP, "sign up", true, CHANGES, "users", 201,
     {{K::SAME_NAME_AS_REQUEST, "username", "username"}, {K::PRESENT, "sessionToken"}, {K::NEW_ID, "objectId"}}},
    // The server's own endpoint answers an empty object, and nothing else.
    {BackendCall::PASSWORD_RESET, "password reset", true, CHANGES, "requestPasswordReset", 200, {{K::EMPTY}}},
    {BackendCall::CHANGE_USERNAME, "change username", true, CHANGES, "functions/changeUsername", 200,
     {{K::SAME_AS_REQUEST, "result.username", "username"}}},
    {BackendCall::CHANGE_PASSWORD, "change password", true, CHANGES, "functions/changePassword", 200,
     {{K::SAME_AS_USER, "result.objectId"}}},
    {BackendCall::CHANGE_EMAIL, "change e-mail", true, CHANGES, "functions/changeEmail", 200,
     {{K::SAME_AS_REQUEST, "result.email", "email"}}},
    {BackendCall::OWN_RECORD, "own record", false, READS, "users/me", 200, {{K::SAME_AS_USER, "objectId"}}},
    // A friend list names no one as the player's own: nothing in it names the player himself.
    {BackendCall::FRIENDS, "friends", true, READS, "functions/getFriends", 200, {{K::NONE_IS_USER, "result"}}},
    // A row made through the REST interface answers with its id and the access list the server
    // gave it, which names its owner.
    {BackendCall::ADD_FRIEND, "add friend", true, CHANGES, "classes/Friends", 201,
     {{K::NEW_ID, "objectId"}, {K::NAMES_USER, "ACL"}}},
    {BackendCall::ADD_FRIEND_BY_USERNAME, "add friend by username", true, CHANGES, "functions/addFriendByUsername", 200,
     {{K::SAME_NAME_AS_REQUEST, "result.username", "username"}, {K::NEW_ID, "result.id"}}},
    {BackendCall::ADD_FRIEND_BY_EMAIL, "add friend by e-mail", true, CHANGES, "functions/addFriendByEmail", 200,
     {{K::SAME_NAME_AS_REQUEST, "result.email", "email"}, {K::NEW_ID, "result.id"}, {K::PRESENT, "result.username"}}},
    {BackendCall::REMOVE_FRIEND, "remove friend", true, CHANGES, "functions/removeFriend", 200,
     {{K::SAME_AS_REQUEST, "result.friendId", "friendId"}}},
    {BackendCall::ADD_IGNORE, "ignore", true, CHANGES, "classes/Ignore", 201,
     {{K::NEW_ID, "objectId"}, {K::NAMES_USER, "ACL"}}},
    {BackendCall::REMOVE_IGNORE, "stop ignoring", true, CHANGES, "functions/removeIgnore", 200,
     {{K::SAME_AS_REQUEST, "result.ignoreId", "ignoreId"}}},
    {BackendCall::FRIENDS_ONLY_FILTER, "friends-only filter", true, CHANGES, "functions/whitelistFriendsUntil", 200,
     {{K::SAME_AS_REQUEST, "result.whitelistFriends", "whitelistFriends"},
      {K::SAME_AS_REQUEST_IF_ASKED, "result.whitelistFriendsUntil", "whitelistFriendsUntil"}}},
    {BackendCall::MY_MATCHES, "my matches", false, READS, "classes/Match/", 200, {{K::PLAYERS_NAME_USER, "results"}}},
    {BackendCall::MATCH, "match", false, READS, "classes/Match/", 200, {{K::SAME_AS_SUBJECT, "objectId"}}},
    // The player who asks is player 1 of his request, whether it waits or found an opponent.
    {BackendCall::REQUEST_MATCH, "request match", true, CHANGES, "functions/requestMatch", 200,
     {{K::SAME_AS_REQUEST, "result.game", "game"}, {K::SAME_AS_USER, "result.player1.objectId"}}},
    {BackendCall::CANCEL_REQUESTS, "cancel requests", true, CHANGES, "functions/cancelRequests", 200,
     {{K::SAME_AS_REQUEST, "result.game", "game"}}},
    // The inviting player is player 2; the invited one player 1, under the name the server
    // found him by (names are found whatever their case).
    {BackendCall::INVITE, "invite", true, CHANGES, "functions/invite", 200,
     {{K::SAME_AS_REQUEST, "result.game", "game"},
      {K::SAME_AS_USER, "result.player2.objectId"},
      {K::SAME_NAME_AS_REQUEST, "result.player1Metadata.username", "username"}}},
    {BackendCall::ACCEPT_INVITE, "accept invite", true, CHANGES, "functions/acceptInvite", 200,
     {{K::SAME_AS_REQUEST, "result.objectId", "match"}}},
    {BackendCall::REJECT_INVITE, "reject invite", true, CHANGES, "functions/rejectInvite", 200,
     {{K::SAME_AS_REQUEST, "result.objectId", "match"}}},
    {BackendCall::CANCEL_INVITE, "cancel invite", true, CHANGES, "functions/cancelInvite", 200,
     {{K::SAME_AS_REQUEST, "result.objectId", "match"}}},
    {BackendCall::FORFEIT, "forfeit", true, CHANGES, "functions/forfeit", 200,
     {{K::SAME_AS_REQUEST, "result.objectId", "matchId"}}},
    {BackendCall::HIDE_MATCH, "hide match", true, CHANGES, "functions/hideMatch", 200,
     {{K::SAME_AS_REQUEST, "result.objectId", "matchId"}}},
    // The status service's record names nothing of the request, but it has a form of its own:
    // texts only. The online menu reads what it needs of it and calls a record without that
    // invalid.
    {BackendCall::SERVER_STATUS, "server status", false, READS, "status", 200, {{K::FLAT_TEXTS}}},
    {BackendCall::UPLOAD_STATE, "upload state", true, CHANGES, "classes/MatchState", 201, {{K::NEW_ID, "objectId"}}},
    {BackendCall::COMMIT_TURN, "commit turn", true, CHANGES, "functions/commitTurn", 200,
     {{K::SAME_AS_REQUEST, "result.objectId", "matchId"},
      {K::SAME_AS_REQUEST, "result.latestState.objectId", "matchStateId"}}},
    {BackendCall::COMMIT_FIRE_HINT, "commit fire hint", true, CHANGES, "functions/commitPartialGameState", 200,
     {{K::SAME_AS_REQUEST, "result.objectId", "matchId"}}},
    {BackendCall::MATCH_STATE, "match state", false, READS, "classes/MatchState/", 200,
     {{K::SAME_AS_SUBJECT, "objectId"}, {K::PRESENT, "state"}}},
};

// Reads a missing member, an empty text and an object alike as "", so callers that need a value
// must reject the empty text themselves.
std::string textAt(const ptree& tree, const char* path)
{
    return tree.get<std::string>(ptree::path_type(path, '.'), "");
}

// Folds only the letters A to Z, whatever the locale: "Ann" equals "aNN", while bytes outside
// ASCII must be identical.
bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A match that names neither player passes. Once one is named, the user must be among them: with
// player1 "a" and no player2, user "b" fails.
bool namesUserAsPlayer(const ptree& match, const std::string& user)
{
    const std::string first = textAt(match, "player1.objectId");
    const std::string second = textAt(match, "player2.objectId");
    return (first.empty() && second.empty()) || first == user || second == user;
}

// Decides a single check. The subject is the id the caller asked about or, for an uploaded state,
// the id the new one must differ from.
bool holds(const AnswerCheck& check, const ptree& answer, const ptree& request, const std::string& subject,
           const std::string& user)
{
    const std::string text = check.kind == K::EMPTY ? "" : textAt(answer, check.path);
    // Looked up only by the kinds that compare with the request, since the other rows name no
    // request member.
    const auto asked = [&] { return request.get_optional<std::string>(ptree::path_type(check.requestMember, '.')); };
    switch (check.kind) {
    case K::SAME_AS_REQUEST:
        // The request must hold a value that isn't empty; otherwise a member missing from both
        // sides would compare equal as "".
        return asked() && !asked()->empty() && text == *asked();
    case K::SAME_NAME_AS_REQUEST:
        return asked() && !asked()->empty() && sameIgnoringCase(text, *asked());
    case K::SAME_AS_REQUEST_IF_ASKED:
        // A request without this member accepts whatever the answer says there; one that has it
        // needs the same text back.
        return !asked() || text == *asked();
    case K::SAME_AS_SUBJECT:
        return !subject.empty() && text == subject;
    case K::SAME_AS_USER:
        // Without a user id nothing can match, so an answer lacking the member isn't taken as the
        // user's own.
        return !user.empty() && text == user;
    case K::NEW_ID:
        // An upload passes the previous state's id as subject, so an answer that merely repeats
        // that id is rejected.
        return isBackendId(text) && text != subject;
    case K::PRESENT:
        return !text.empty();
    case K::NAMES_USER: {
        // The access list is keyed by user id, so {"u1": {"read": true}} names u1. The rights
        // granted are not looked at.
        const auto owners = answer.get_child_optional(ptree::path_type(check.path, '.'));
        return owners && !user.empty() && owners->find(user) != owners->not_found();
    }
    case K::EMPTY:
        // The root must have neither members nor a text of its own, as {} gives.
        return answer.empty() && answer.data().empty();
    case K::FLAT_TEXTS:
        // Array elements have an empty key and nested objects have children, so both fail. The
        // tree keeps numbers and booleans as text, so these pass, as does a record without
        // members.
        for (const auto& [key, value] : answer)
            if (key.empty() || !value.empty())
                return false;
        return true;
    case K::PLAYERS_NAME_USER:
    case K::NONE_IS_USER: {
        const auto list = answer.get_child_optional(ptree::path_type(check.path, '.'));
        // A missing list fails, but one that is present and empty passes: a player may have no
        // matches or friends.
        if (!list || user.empty())
            return false;
        for (const auto& [unused, element] : *list) {
            // One bad element rejects the whole list. For matches that is one naming other players
            // only; for friends, one whose id is the user's own.
            const bool bad = check.kind == K::PLAYERS_NAME_USER ? !namesUserAsPlayer(element, user)
                                                                : textAt(element, "id") == user;
            if (bad)
                return false;
        }
        return true;
    }
    }
    // Reached only by a kind that has no case above, which counts as a failed check.
    return false;
}

} // namespace

const std::vector<BackendCallInfo>& backendCalls()
{
    return kCalls;
}

const BackendCallInfo& backendCall(BackendCall call)
{
    // A value past the end of the table throws std::out_of_range; a row in the wrong place is what
    // the assertion below detects.
    const BackendCallInfo& info = kCalls.at(static_cast<size_t>(call));
    CP_ASSERT(info.call == call);
    return info;
}

// All checks of the row must hold. If a commit sends matchId "m1" and matchStateId "s2" but the
// answer shows m1 still at "s1", the first check passes and the second fails, and commitMatchState
// then settles the turn from the match record.
bool answerIsAbout(const BackendCallInfo& info, const ptree& answer, const std::string& requestBody,
                   const std::string& subject, const std::string& user)
{
    ptree request;
    // A GET comes with an empty body and leaves the request tree empty, which suits the GET rows,
    // as none compares with the request. A body that can't be parsed fails the answer, there being
    // nothing to compare it with.
    if (!requestBody.empty() && !tryReadJsonText(requestBody, request))
        return false;
    for (const AnswerCheck& check : info.checks)
        if (!holds(check, answer, request, subject, user))
            return false;
    return true;
}
