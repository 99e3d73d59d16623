// The account and social operations of the match maker over the backend: sign-up, password
// reset, changes of name, password and address, the user's own record, friends and the
// ignore list, and the friends-only invitation filter.
#include "ParseOnlineService.h"

#include "backendJson.h"
#include "online/messages/JsonObject.h"
#include "platform/cp_log.h"

#include <algorithm>
#include <cctype>

namespace {

using boost::property_tree::ptree;

// Tells only whether the text parses; the parsed tree is thrown away.
bool isJson(const std::string& text)
{
    ptree ignored;
    return tryReadJsonText(text, ignored);
}

// Access for the logged-in user alone.
JsonObject ownAcl(const std::string& user)
{
    // For user "u1" this is an object whose one member, "u1", holds read and write as true.
    return JsonObject().object(user, JsonObject().boolean("read", true).boolean("write", true));
}

// Orders names without regard to case, but lets case decide at the first byte that differs: "Bob"
// comes before "bob", and "Bz" also before "ba", because 'B' and 'b' already settle it. This gives
// a strict order, as the sort requires.
bool friendNameBefore(const std::string& a, const std::string& b)
{
    const size_t length = std::min(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        const int lowerX = std::tolower(x);
        const int lowerY = std::tolower(y);
        return lowerX != lowerY ? lowerX < lowerY : x < y;
    }
    // One name is the beginning of the other here, so the shorter goes first; equal names give
    // false.
    return a.size() < b.size();
}

} // namespace

void ParseOnlineService::sortFriends(InternetFriendList& friends)
{
    std::stable_sort(friends.begin(), friends.end(),
                     [](const InternetFriend& a, const InternetFriend& b) { return friendNameBefore(a.username, b.username); });
}

std::string ParseOnlineService::createAccount(const std::string& username, const std::string& password,
                                              const std::string& email)
{
    const Reply reply = ask(BackendCall::SIGN_UP, "",
                            JsonObject().text("username", username).text("password", password).text("email", email).str());
    // Status 0 has a fixed text of its own, so the body is looked at only for other failures.
    if (reply.status == 0)
        return "Unable to connect to server.";
    // The body serves as fallback text only when it is JSON; other content is replaced by a fixed
    // message.
    if (!reply.done())
        return failureText(reply, isJson(reply.body) ? reply.body : "unable to parse json");
    // Taken only after ask has returned, so the lock is not held during the request. The session
    // fields change together under it, and storeSession follows once they are set.
    std::lock_guard<std::mutex> guard(serviceMutex);
    sessionToken = reply.answer->get<std::string>("sessionToken");
    userId = reply.answer->get<std::string>("objectId");
    setUsername(username);
    setEmail(email);
    saveSession(true);
    storeSession();
    return "";
}

bool ParseOnlineService::requestPasswordReset(const std::string& email, std::string& error)
{
    const Reply reply = ask(BackendCall::PASSWORD_RESET, "", JsonObject().text("email", email).str());
    if (reply.done())
        return true;
    error = failureText(reply, UNREACHABLE_MESSAGE);
    return false;
}

// Sends one changed member for the three change methods below. It can answer false and leave error
// as it was: when nobody is logged in, and when the outcome is REFUSED. Callers must therefore go
// by the result, not by whether error has text.
bool ParseOnlineService::changeAccount(BackendCall call, const char* member, const std::string& value,
                                       std::string& error)
{
    if (!isLoggedIn())
        return false;
    const Reply reply = ask(call, "", JsonObject().text(member, value).str());
    if (!reply.done() && reply.outcome != Reply::REFUSED)
        error = failureText(reply, UNREACHABLE_MESSAGE);
    return reply.done();
}

bool ParseOnlineService::changeUsername(const std::string& username, std::string& error)
{
    if (!changeAccount(BackendCall::CHANGE_USERNAME, "username", username, error))
        return false;
    // The local name changes only after the backend has accepted it, so a failed request leaves
    // the session as it was.
    std::lock_guard<std::mutex> guard(serviceMutex);
    setUsername(username);
    storeSession();
    return true;
}

bool ParseOnlineService::changePassword(const std::string& password, std::string& error)
{
    // No local field is updated after this change, so no lock is needed here.
    return changeAccount(BackendCall::CHANGE_PASSWORD, "password", password, error);
}

bool ParseOnlineService::changeEmail(const std::string& email, std::string& error)
{
    if (!changeAccount(BackendCall::CHANGE_EMAIL, "email", email, error))
        return false;
    // As with the name, the lock covers only the local update and the storing of it.
    std::lock_guard<std::mutex> guard(serviceMutex);
    setEmail(email);
    storeSession();
    return true;
}

bool ParseOnlineService::refreshAccount()
{
    if (!isLoggedIn())
        return false;
    const Reply reply = ask(BackendCall::OWN_RECORD, "", "");
    if (!reply.done())
        return false;
    // A reference into the reply, which has to stay alive until the last field is read.
    const ptree& user = *reply.answer;
    std::lock_guard<std::mutex> guard(serviceMutex);
    // A member absent from the record becomes an empty text and replaces the old value, so the
    // local fields mirror the reply.
    setEmail(user.get<std::string>("email", ""));
    setUsername(user.get<std::string>("username", ""));
    whitelistDate = user.get<std::string>("whitelistFriendsUntil", "");
    storeSession();
    return true;
}

// Has three outcomes: an empty list without an error when nobody is logged in, null with error set
// when the request fails, and otherwise the sorted list. Callers must check for null before they
// use it.
std::shared_ptr<InternetFriendList> ParseOnlineService::getFriends(std::string& error)
{
    auto friends = std::make_shared<InternetFriendList>();
    if (!isLoggedIn())
        return friends;
    const Reply reply = ask(BackendCall::FRIENDS, "", "{}");
    if (!reply.done()) {
        logFailure(reply, "getFriends Error %d: %s\n", reply.status, answerExcerpt(reply.body).c_str());
        error = failureText(reply, UNREACHABLE_MESSAGE);
        return nullptr;
    }
    // The elements of a JSON array are children with empty keys in a property tree, so the key is
    // ignored.
    for (const auto& [unused, element] : reply.answer->get_child("result")) {
        const boost::optional<std::string> id = element.get_optional<std::string>("id");
        const boost::optional<std::string> name = element.get_optional<std::string>("username");
        // An entry without id or name is logged and skipped, so the other friends are still
        // listed.
        if (!id || !name) {
            cp_log(!id ? "Invalid Friend: missing id\n" : "Invalid Friend: missing name\n");
            continue;
        }
        // The name is also passed on by id, apart from the list that is returned.
        setPlayerName(*id, *name);
        friends->push_back(InternetFriend{*id, *name});
    }
    sortFriends(*friends);
    return friends;
}

bool ParseOnlineService::addFriend(const std::string& friendId, std::string& error)
{
    const std::string user = getUserId();
    // Adding oneself is refused before any request, with error left unchanged.
    if (friendId == user)
        return false;
    const Reply reply = ask(BackendCall::ADD_FRIEND, "",
                            JsonObject()
                                .object("theUser", jsonPointer("_User", user))
                                .object("theFriend", jsonPointer("_User", friendId))
                                .object("ACL", ownAcl(user))
                                .str());
    if (reply.done())
        return true;
    // The fallback text is the reply's own body here, not the unreachable message that the account
    // changes use.
    error = failureText(reply, reply.body);
    return false;
}

std::shared_ptr<InternetFriend> ParseOnlineService::addInternetFriendByUsername(const std::string& nameOrEmail,
                                                                                std::string& error)
{
    // Decides both the call and the name of the member that carries the text, and the two must
    // agree: an address goes out as "email", anything else as "username".
    const bool email = isEmailAddress(nameOrEmail);
    const Reply reply = ask(email ? BackendCall::ADD_FRIEND_BY_EMAIL : BackendCall::ADD_FRIEND_BY_USERNAME, "",
                            JsonObject().text(email ? "email" : "username", nameOrEmail).str());
    if (!reply.done()) {
        error = failureText(reply, reply.body);
        cp_log("%s\n", answerExcerpt(reply.body).c_str());
        return nullptr;
    }
    const ptree& result = reply.answer->get_child("result");
    // The id has no default, so get throws if the answer lacks it; a missing username only gives
    // an empty name.
    return std::make_shared<InternetFriend>(
        InternetFriend{result.get<std::string>("id"), result.get<std::string>("username", "")});
}

bool ParseOnlineService::removeFriend(const std::string& friendId, std::string& error)
{
    if (!isLoggedIn())
        return false;
    // Removal needs just the friend's id, while addFriend sends two pointers and an access list.
    const Reply reply = ask(BackendCall::REMOVE_FRIEND, "", JsonObject().text("friendId", friendId).str());
    if (reply.done())
        return true;
    error = failureText(reply, reply.body);
    cp_log("%s\n", answerExcerpt(reply.body).c_str());
    return false;
}

bool ParseOnlineService::addIgnore(const std::string& ignoredId)
{
    const std::string user = getUserId();
    // Only success or failure is passed on; the reason for a failure is dropped.
    return ask(BackendCall::ADD_IGNORE, "",
               JsonObject()
                   .object("theUser", jsonPointer("_User", user))
                   .object("theIgnored", jsonPointer("_User", ignoredId))
                   .object("ACL", ownAcl(user))
                   .str())
        .done();
}

bool ParseOnlineService::removeIgnore(const std::string& ignoredId)
{
    if (!isLoggedIn())
        return false;
    // Sends the plain id as "ignoreId", unlike the pointers used for adding.
    return ask(BackendCall::REMOVE_IGNORE, "", JsonObject().text("ignoreId", ignoredId).str()).done();
}

bool ParseOnlineService::whitelistFriendsUntil(const std::string& date)
{
    if (!isLoggedIn())
        return false;
    JsonObject body;
    // An empty date or "0" switches the filter off, and then no date is sent. The switch itself
    // goes out as the text "true" or "false", not as a JSON boolean.
    if (!date.empty() && date != "0")
        body.text("whitelistFriends", "true").text("whitelistFriendsUntil", date);
    else
        body.text("whitelistFriends", "false");
    const Reply reply = ask(BackendCall::FRIENDS_ONLY_FILTER, "", body.str());
    if (!reply.done()) {
        logFailure(reply, "Parse: Error whitelisting friends %d: %s\n", reply.status,
                   answerExcerpt(reply.body).c_str());
        return false;
    }
    std::lock_guard<std::mutex> guard(serviceMutex);
    // Keeps the date from the answer, not the one asked for. The dotted path looks inside
    // "result", and a missing date, as may follow switching off, is stored as empty.
    whitelistDate = reply.answer->get<std::string>("result.whitelistFriendsUntil", "");
    return true;
}
