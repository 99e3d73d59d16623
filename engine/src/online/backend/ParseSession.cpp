// Log-in by name, by e-mail address or through a social sign-in; the stored session and its
// restoring; the exchange of a legacy token for a revocable one; the test of a failed answer
// for an ended session; log-out. The session token is a secret: it goes into the session file
// (its owner's alone) and the request header, never into the log.
#include "ParseOnlineService.h"

#include "backendJson.h"
#include "online/messages/JsonObject.h"
#include "platform/cp_log.h"
#include "platform/cp_push.h"
#include "platform/cp_time.h"
#include "platform/files/cp_file.h"
#include "platform/net/cp_serviceKeys.h"

#include <atomic>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace {

using boost::property_tree::ptree;

// The service waiting for a social sign-in; null when none.
std::atomic<ParseOnlineService*> pendingSocialLogin{nullptr};
// A sign-in the platform never answers gives up after this.
constexpr int kSocialLoginWaitMs = 120000;

// Searching backwards from position 0 can match at the very start only, so "r:abc" passes while
// "abr:" does not.
bool startsWithRevocablePrefix(const std::string& token)
{
    return token.rfind(ParseOnlineService::REVOCABLE_PREFIX, 0) == 0;
}

} // namespace

// Hands out a copy made under the lock, so the caller can use it after the lock is gone. Code that
// already holds serviceMutex must read the member directly, because the mutex is not recursive.
std::string ParseOnlineService::sessionToken_()
{
    std::lock_guard<std::mutex> guard(serviceMutex);
    return sessionToken;
}

void ParseOnlineService::restoreSession()
{
    // Carries the decision out of the locked block, since the upgrade command may be queued only
    // once serviceMutex is released.
    bool upgrade = false;
    {
        std::lock_guard<std::mutex> guard(serviceMutex);
        std::vector<char> bytes;
        ptree stored;
        // A file that is absent, unreadable or of 65536 bytes and more leaves the tree empty, and
        // the reads below then fall back to empty text.
        if (cp_readFile(sessionFile.c_str(), bytes) && bytes.size() < 65536)
            tryReadJsonText(std::string(bytes.begin(), bytes.end()), stored);
        userId = stored.get<std::string>("userID", "");
        setUsername(stored.get<std::string>("username", ""));
        setEmail(stored.get<std::string>("email", ""));
        setSocial(stored.get<std::string>("social", ""));
        // A session needs both a user id and a name. Without either, the token is not taken over
        // and no upgrade is queued.
        if (userId.empty() || getUsername().empty())
            return;
        sessionToken = stored.get<std::string>("token", "");
        // An empty token, as a log-out stores it, queues nothing. "abc" is queued for the
        // exchange, "r:abc" is already revocable.
        upgrade = sessionToken.size() > 2 && !startsWithRevocablePrefix(sessionToken);
    }
    if (upgrade)
        enqueueCommand(std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::BACKEND_COMMAND,
                                                              BackendTask{INTERNAL_UPGRADE_SESSION}));
}

// Writes the members as they stand, so callers change them first. After a log-out this replaces
// the file's id, name and token with empty text, and the next restoreSession finds nobody logged
// in.
void ParseOnlineService::storeSession()
{
    const std::string text = JsonObject()
                                 .text("userID", userId)
                                 .text("username", getUsername())
                                 .text("token", sessionToken)
                                 .text("email", getEmail())
                                 .text("social", getSocial())
                                 .str();
    const std::filesystem::path folder = std::filesystem::path(sessionFile).parent_path();
    std::error_code ec;
    // With the error code this does not throw. A folder that could not be made shows as a failed
    // write below, which is logged.
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    if (!cp_writeFileAtomic(sessionFile.c_str(), text.data(), text.size(), 0600))
        cp_log("Parse: the session could not be stored\n");
    // Runs on each store, even when the write failed, and with an empty id after a log-out.
    cp_registerForPush(userId.c_str());
}

// Returns empty text on success, otherwise the sentence for the player. An address takes the
// e-mail call instead, as its answer has another shape.
std::string ParseOnlineService::doLogin(const std::string& name, const std::string& password)
{
    if (isEmailAddress(name))
        return loginByEmail(name, password);
    const Reply reply = ask(BackendCall::LOG_IN, "", JsonObject().text("username", name).text("password", password).str());
    if (reply.done())
        return takeLogin(*reply.answer);
    logFailure(reply, "Failed login. status: %d\n%s\n", reply.status, answerExcerpt(reply.body).c_str());
    // Status 0 means no answer came. A request cut off by the quit does not count as failed, so it
    // goes to failureText instead.
    return reply.status == 0 && reply.failed() ? UNREACHABLE_MESSAGE : failureText(reply, reply.body);
}

std::string ParseOnlineService::loginByEmail(const std::string& address, const std::string& password)
{
    if (isLoggedIn())
        return "Unknown Error.";
    const Reply reply = ask(BackendCall::LOG_IN_BY_EMAIL, "",
                            JsonObject().text("email", address).text("password", password).str());
    if (reply.done()) {
        // Set before takeLogin, which keeps the current address when the user's record carries
        // none.
        setEmail(address);
        return takeLogin(reply.answer->get_child("result"));
    }
    logFailure(reply, "Parse: Error logging in by email: %d %s\n", reply.status, answerExcerpt(reply.body).c_str());
    return failureText(reply, reply.body);
}

// Shared end of the name and e-mail log-ins. The lock spans the changes and the store, so no other
// thread sees a new token with the old user id.
std::string ParseOnlineService::takeLogin(const ptree& user)
{
    std::lock_guard<std::mutex> guard(serviceMutex);
    sessionEnded = false;
    sessionToken = user.get<std::string>("sessionToken");
    userId = user.get<std::string>("objectId");
    setEmail(user.get<std::string>("email", getEmail()));
    setUsername(user.get<std::string>("username", getUsername()));
    storeSession();
    return "";
}

// Blocks the worker until socialLoginCallback, possibly on another thread, clears
// pendingSocialLogin. That cleared pointer is the signal that socialResult is filled.
std::string ParseOnlineService::doLoginWithSocial(const std::string& provider, const CommandId& commandId)
{
    std::string failure = provider + " login unavailable.";
    failure[0] = char(std::toupper(static_cast<unsigned char>(failure[0])));
    // Set before the platform is asked, because its answer may arrive before the call returns.
    pendingSocialLogin = this;
    if (!cp_socialLogin(("parse." + provider).c_str(), &ParseOnlineService::socialLoginCallback)) {
        ParseOnlineService* self = this;
        // Clears the pointer only if it is still this service. The local copy is needed because a
        // failed exchange overwrites its first argument.
        pendingSocialLogin.compare_exchange_strong(self, nullptr);
        return failure;
    }
    // Counts in steps of 10 ms, so the limit of 120000 is reached after 12000 sleeps.
    for (int waited = 0; pendingSocialLogin.load() == this; waited += 10) {
        if (waited >= kSocialLoginWaitMs) {
            ParseOnlineService* self = this;
            pendingSocialLogin.compare_exchange_strong(self, nullptr);
            return "Unknown error.";
        }
        cp_sleep(10);
    }
    std::map<std::string, std::string> result;
    {
        std::lock_guard<std::mutex> guard(serviceMutex);
        result = socialResult;
    }
    if (result.count("error"))
        return result["error"];
    setSocial(provider);
    setUsername(result["username"]);
    // An answer without an address leaves the one already known.
    if (!result["email"].empty())
        setEmail(result["email"]);
    std::lock_guard<std::mutex> guard(serviceMutex);
    userId = result["userId"];
    sessionToken = result["sessionToken"];
    sessionEnded = false;
    if (!userId.empty() && !sessionToken.empty())
        storeSession();
    pushUpdate(onlineupdate::LoginComplete{}, commandId);
    return "";
}

void ParseOnlineService::socialLoginCallback(const std::map<std::string, std::string>* result)
{
    ParseOnlineService* service = pendingSocialLogin.load();
    if (service) {
        std::lock_guard<std::mutex> guard(service->serviceMutex);
        // A null or empty answer becomes an error entry, which the waiting log-in returns as its
        // text.
        if (!result || result->empty())
            service->socialResult = {{"error", "Unknown error."}};
        else
            service->socialResult = *result;
    }
    // Must come after the result is written: the waiting loop ends on it and reads socialResult at
    // once.
    pendingSocialLogin = nullptr;
}

// Ends the session locally whatever the server says; a failed request is only logged. The e-mail
// address is kept.
void ParseOnlineService::doLogout()
{
    const std::string platformToken = cp_takeSocialSessionToken();
    if (isLoggedIn() && platformToken != sessionToken_()) {
        // Sent while the token is still set, since it travels in the request header, and before
        // serviceMutex is taken.
        const Reply reply = ask(BackendCall::LOG_OUT, "", "{}");
        logFailure(reply, "Parse: logout failed: %d %s\n", reply.status, answerExcerpt(reply.body).c_str());
    }
    std::lock_guard<std::mutex> guard(serviceMutex);
    // Turns queued after the session ended are still its player's.
    if (!userId.empty())
        endedUserId = userId;
    sessionToken.clear();
    userId.clear();
    setUsername("");
    setSocial("");
    storeSession();
    saveSession(false);
}

std::string ParseOnlineService::endedSessionText()
{
    // Both parts matter: the flag is raised before the log-out has run, and takeLogin lowers it
    // again.
    return sessionEnded && !isLoggedIn() ? SESSION_EXPIRED_MESSAGE : "";
}

void ParseOnlineService::upgradeToRevocableSession()
{
    // Tested again because a log-in may have replaced the token since the command was queued.
    if (startsWithRevocablePrefix(sessionToken_()))
        return;
    cp_log("ParseOnlineService: Attempting to upgrade session token\n");
    const Reply reply = ask(BackendCall::UPGRADE_SESSION, "", "{}");
    if (!reply.done()) {
        logFailure(reply, "ParseOnlineService: Failed to upgrade session token: %s\n",
                   answerExcerpt(reply.body).c_str());
        // The old token stays in the member and the file, so the next restoreSession queues the
        // exchange again.
        return;
    }
    const std::string token = reply.answer->get<std::string>("sessionToken");
    std::lock_guard<std::mutex> guard(serviceMutex);
    sessionToken = token;
    storeSession();
}

// True means the answer showed the session as ended and a log-out was started; false leaves the
// session alone.
bool ParseOnlineService::checkSession(int status, const std::string& answer)
{
    if (status != 400)
        return false;
    ptree tree;
    if (!tryReadJsonText(answer, tree)) {
        cp_log("ParseOnlineService: json parser error in session check\n");
        return false;
    }
    // A missing code reads as 0, which matches neither case below.
    const int code = tree.get<int>("code", 0);
    // The REST interface names its error text "error".
    const std::string message = tree.get<std::string>("message", tree.get<std::string>("error", ""));
    // Code 141 counts only with this exact text; with another message it is an ordinary failure
    // and the player stays logged in.
    if (code == 141 && message == "not authenticated") {
        cp_log("ParseOnlineService: Not authenticated\n");
        // Raised before the log-out, so that endedSessionText has its reason as soon as nobody is
        // logged in.
        sessionEnded = true;
        logout();
        return true;
    }
    if (code == 209) {
        cp_log("ParseOnlineService: Session token expired\n");
        sessionEnded = true;
        logout();
        return true;
    }
    return false;
}
