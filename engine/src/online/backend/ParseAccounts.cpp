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

bool isJson(const std::string& text)
{
    ptree ignored;
    return tryReadJsonText(text, ignored);
}

// Access for the logged-in user alone.
JsonObject ownAcl(const std::string& user)
{
    return JsonObject().object(user, JsonObject().boolean("read", true).boolean("write", true));
}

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
    const HttpAnswer answer = httpPost(
        url("users"), JsonObject().text("username", username).text("password", password).text("email", email).str());
    if (answer.status == 0)
        return "Unable to connect to server.";
    if (answer.status != 201)
        return isJson(answer.body) ? answer.body : "unable to parse json";
    std::string token, id;
    try {
        const ptree created = readJsonText(answer.body);
        token = created.get<std::string>("sessionToken");
        id = created.get<std::string>("objectId");
    } catch (const std::exception&) {
        return "unable to parse json";
    }
    if (token.empty() || id.empty())
        return "unable to parse json";
    std::lock_guard<std::mutex> guard(serviceMutex);
    sessionToken = token;
    userId = id;
    setUsername(username);
    setEmail(email);
    saveSession(true);
    storeSession();
    return "";
}

bool ParseOnlineService::requestPasswordReset(const std::string& email, std::string& error)
{
    const HttpAnswer answer = httpPost(url("requestPasswordReset"), JsonObject().text("email", email).str());
    if (answer.status == 200)
        return true;
    error = expiredOr(answer, UNREACHABLE_MESSAGE);
    return false;
}

bool ParseOnlineService::changeUsername(const std::string& username)
{
    if (!isLoggedIn())
        return false;
    const HttpAnswer answer = httpPost(url("functions/changeUsername"), JsonObject().text("username", username).str());
    if (answer.status != 200)
        return false;
    std::lock_guard<std::mutex> guard(serviceMutex);
    setUsername(username);
    storeSession();
    return true;
}

bool ParseOnlineService::changePassword(const std::string& password)
{
    if (!isLoggedIn())
        return false;
    return httpPost(url("functions/changePassword"), JsonObject().text("password", password).str()).status == 200;
}

bool ParseOnlineService::changeEmail(const std::string& email)
{
    if (!isLoggedIn())
        return false;
    const HttpAnswer answer = httpPost(url("functions/changeEmail"), JsonObject().text("email", email).str());
    if (answer.status != 200)
        return false;
    std::lock_guard<std::mutex> guard(serviceMutex);
    setEmail(email);
    storeSession();
    return true;
}

bool ParseOnlineService::refreshAccount()
{
    if (!isLoggedIn())
        return false;
    const HttpAnswer answer = httpGet(url("users/me"));
    if (answer.status != 200)
        return false;
    try {
        const ptree user = readJsonText(answer.body);
        std::lock_guard<std::mutex> guard(serviceMutex);
        setEmail(user.get<std::string>("email", ""));
        setUsername(user.get<std::string>("username", ""));
        whitelistDate = user.get<std::string>("whitelistFriendsUntil", "");
        storeSession();
        return true;
    } catch (const std::exception&) {
        cp_log("Parse: the account answer is not JSON\n");
        return false;
    }
}

std::shared_ptr<InternetFriendList> ParseOnlineService::getFriends(std::string& error)
{
    auto friends = std::make_shared<InternetFriendList>();
    if (!isLoggedIn())
        return friends;
    const HttpAnswer answer = httpPost(url("functions/getFriends"), "{}");
    if (answer.status != 200) {
        cp_log("getFriends Error %d: %s\n", answer.status, answerExcerpt(answer.body).c_str());
        error = expiredOr(answer, UNREACHABLE_MESSAGE);
        return nullptr;
    }
    try {
        const ptree list = readJsonText(answer.body);
        for (const auto& [unused, element] : list.get_child("result")) {
            const boost::optional<std::string> id = element.get_optional<std::string>("id");
            const boost::optional<std::string> name = element.get_optional<std::string>("username");
            if (!id || !name) {
                cp_log(!id ? "Invalid Friend: missing id\n" : "Invalid Friend: missing name\n");
                continue;
            }
            setPlayerName(*id, *name);
            friends->push_back(InternetFriend{*id, *name});
        }
    } catch (const std::exception& bad) {
        cp_log("!EXCEPTION: %s\n", bad.what());
        error = INVALID_RESPONSE_MESSAGE;
        return nullptr;
    }
    sortFriends(*friends);
    return friends;
}

bool ParseOnlineService::addFriend(const std::string& friendId, std::string& error)
{
    const std::string user = getUserId();
    if (friendId == user)
        return false;
    const HttpAnswer answer = httpPost(url("classes/Friends"), JsonObject()
                                                                   .object("theUser", jsonPointer("_User", user))
                                                                   .object("theFriend", jsonPointer("_User", friendId))
                                                                   .object("ACL", ownAcl(user))
                                                                   .str());
    if (answer.status == 201)
        return true;
    error = expiredOr(answer, answer.body);
    return false;
}

std::shared_ptr<InternetFriend> ParseOnlineService::addInternetFriendByUsername(const std::string& nameOrEmail,
                                                                                std::string& error)
{
    const bool email = isEmailAddress(nameOrEmail);
    const HttpAnswer answer =
        httpPost(url(email ? "functions/addFriendByEmail" : "functions/addFriendByUsername"),
                 JsonObject().text(email ? "email" : "username", nameOrEmail).str());
    if (answer.status != 200) {
        error = expiredOr(answer, answer.body);
        cp_log("%s\n", answerExcerpt(answer.body).c_str());
        return nullptr;
    }
    try {
        const ptree result = readJsonText(answer.body).get_child("result");
        return std::make_shared<InternetFriend>(
            InternetFriend{result.get<std::string>("id"), result.get<std::string>("username")});
    } catch (const std::exception& bad) {
        cp_log("addInternetFriendByUsername Error: %s\n", bad.what());
        error = "Invalid response";
        return nullptr;
    }
}

bool ParseOnlineService::removeFriend(const std::string& friendId, std::string& error)
{
    if (!isLoggedIn())
        return false;
    const HttpAnswer answer = httpPost(url("functions/removeFriend"), JsonObject().text("friendId", friendId).str());
    if (answer.status == 200)
        return true;
    error = expiredOr(answer, answer.body);
    cp_log("%s\n", answerExcerpt(answer.body).c_str());
    return false;
}

bool ParseOnlineService::addIgnore(const std::string& ignoredId)
{
    const std::string user = getUserId();
    return httpPost(url("classes/Ignore"), JsonObject()
                                               .object("theUser", jsonPointer("_User", user))
                                               .object("theIgnored", jsonPointer("_User", ignoredId))
                                               .object("ACL", ownAcl(user))
                                               .str())
               .status == 201;
}

bool ParseOnlineService::removeIgnore(const std::string& ignoredId)
{
    if (!isLoggedIn())
        return false;
    return httpPost(url("functions/removeIgnore"), JsonObject().text("ignoreId", ignoredId).str()).status == 200;
}

bool ParseOnlineService::whitelistFriendsUntil(const std::string& date)
{
    if (!isLoggedIn())
        return false;
    JsonObject body;
    if (!date.empty() && date != "0")
        body.text("whitelistFriends", "true").text("whitelistFriendsUntil", date);
    else
        body.text("whitelistFriends", "false");
    const HttpAnswer answer = httpPost(url("functions/whitelistFriendsUntil"), body.str());
    if (answer.status != 200) {
        cp_log("Parse: Error whitelisting friends %d: %s\n", answer.status, answerExcerpt(answer.body).c_str());
        return false;
    }
    try {
        const ptree reply = readJsonText(answer.body);
        if (const auto result = reply.get_child_optional("result")) {
            std::lock_guard<std::mutex> guard(serviceMutex);
            whitelistDate = result->get<std::string>("whitelistFriendsUntil", "");
            return true;
        }
    } catch (const std::exception&) {
    }
    cp_log("Parse: Bad whitelist response %d: %s\n", answer.status, answerExcerpt(answer.body).c_str());
    return false;
}
