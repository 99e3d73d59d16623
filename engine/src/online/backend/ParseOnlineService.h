// The client of the game's backend: a REST server with users, sessions, the classes "Match",
// "MatchState", "Friends" and "Ignore", and cloud functions. It is an online service (its
// commands, log-in, log-out and match messages run on the service's worker thread) and the
// Internet match maker (its commands run on that same worker, in order with the others).
//
// Files: the stored session (user id, name, e-mail, sign-in provider and the session token)
// lives in "session.json" of the session folder (by default "backend" in the save folder),
// readable by its owner alone; the token never appears in the log.
//
// Locks: serviceMutex guards the session (token and user id), the current match and the
// sign-in result; it is never held while a command is enqueued (an enqueue asks for the
// current match id), and the base's session mutex may be taken inside it.
#pragma once

#include "backendCalls.h"
#include "online/internetmatch/InternetMatch.h"
#include "online/internetmatch/InternetMatchMaker.h"
#include "online/service/OnlineService.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class NetworkMessage;

class ParseOnlineService : public OnlineService, public InternetMatchMaker {
public:
    // Messages shown to the player.
    static const char* const UNREACHABLE_MESSAGE;
    static const char* const INVALID_RESPONSE_MESSAGE;
    static const char* const BAD_LOGIN_MESSAGE;
    static const char* const SESSION_EXPIRED_MESSAGE;
    // SESSION_EXPIRED_MESSAGE while the server's end of the last session logged the player out.
    std::string endedSessionText() override;
    // When the server limits how often a player may ask.
    static const char* const TOO_MANY_REQUESTS_MESSAGE;
    // Before the server's reason, when it refused a turn for good.
    static const char* const TURN_REFUSED_MESSAGE;
    // A request whose answer the game's quit (the service's shutdown) cut off: neither done nor
    // failed as far as the game knows.
    static const char* const QUIT_BEFORE_ANSWER_MESSAGE;

    // The internal command (type BACKEND_COMMAND) and its one sub-kind.
    enum InternalCommand : int32_t { INTERNAL_UPGRADE_SESSION = 5001 };

    // The two characters the backend puts before every revocable session token.
    static constexpr const char* REVOCABLE_PREFIX = "r:";

    // A match made by a newer version of the game; its text is the match's version.
    class match_version_exception : public std::runtime_error {
    public:
        explicit match_version_exception(const std::string& version) : std::runtime_error(version) {}
    };

    // The base URL is the REST root without a final "/"; the status endpoint the root of the
    // status service. minor and patch are below 10. An empty session folder means "backend"
    // in the save folder.
    ParseOnlineService(const std::string& backendUrl, const std::string& statusEndpoint, const std::string& appId,
                       const std::string& restKey, const std::string& gameId, int32_t versionMajor,
                       int32_t versionMinor, int32_t versionPatch, const std::string& sessionFolder = "");
    ~ParseOnlineService() override;

    std::string name() override { return "parse"; }
    std::string getPlayerName(const std::string& userId) override;
    std::shared_ptr<InternetMatch> getCurrentMatch() override;
    std::string getCurrentMatchId() override;
    // The logged-in user; while nobody is, the user whose session ended last in this run.
    std::string accountId() override;
    bool isRealtime() override { return false; }
    std::shared_ptr<const boost::property_tree::ptree> getPlayerMetadata(const std::string& userId) override;
    bool isTurnBased() override { return true; }

    // The logged-in user's object id; empty when none.
    std::string getUserId();
    // The date until which only friends may invite the user, as the backend last gave it
    // (with the user's record or the invite filter's answer); "0" or empty when off.
    std::string whitelistedFriendsUntil();

    // An error answer or a plain error text as a sentence for the player. A text that is
    // neither (a page, a broken answer) is never shown: it becomes INVALID_RESPONSE_MESSAGE.
    static std::string userErrorMessage(const std::string& text);
    // The e-mail test of the log-in and friend operations (whole text, case-insensitive).
    static bool isEmailAddress(const std::string& text);

    // Fills a record from one match object of the backend for the local user. Throws
    // match_version_exception for a newer version's match and a property-tree error when a
    // required member is missing.
    static void readMatch(const std::string& localUserId, int32_t versionMajor, int32_t versionMinor,
                          int32_t versionPatch, const boost::property_tree::ptree& matchObject, InternetMatch& match);
    // From the short keys of a push notification; never throws.
    static InternetMatch readMatchFromPush(const std::map<std::string, std::string>& payload);
    static int32_t matchStatusFromString(const std::string& text) { return matchStatusFromText(text); }

    // Friends by user name: case-insensitively, then by character code; stable.
    static void sortFriends(InternetFriendList& friends);

    // The social sign-in's answer, from the platform (any thread).
    static void socialLoginCallback(const std::map<std::string, std::string>* result);

    // The match maker's operations (worker thread).
    std::shared_ptr<InternetMatchList> getMyMatches(std::string& error) override;
    std::shared_ptr<InternetMatch> getMatch(const std::string& matchId, std::string& error) override;
    std::shared_ptr<InternetMatch> requestMatch(const std::string& playerMetadata, std::string& error) override;
    bool cancelRandomMatchRequest(std::string& error) override;
    std::shared_ptr<InternetMatch> invite(const std::string& username, const std::string& playerMetadata,
                                          std::string& error) override;
    bool forfeit(const std::string& matchId, std::string& error) override;
    bool hideMatch(const std::string& matchId, std::string& error) override;
    std::shared_ptr<InternetMatch> acceptInvite(const std::string& matchId, const std::string& playerMetadata,
                                                std::string& error) override;
    bool rejectInvite(const std::string& matchId, const std::string& reason, std::string& error) override;
    bool cancelInvite(const std::string& matchId, std::string& error) override;
    std::string createAccount(const std::string& username, const std::string& password,
                              const std::string& email) override;
    bool requestPasswordReset(const std::string& email, std::string& error) override;
    bool changeUsername(const std::string& username, std::string& error) override;
    bool changePassword(const std::string& password, std::string& error) override;
    bool changeEmail(const std::string& email, std::string& error) override;
    bool refreshAccount() override;
    std::shared_ptr<InternetFriendList> getFriends(std::string& error) override;
    bool addFriend(const std::string& friendId, std::string& error) override;
    std::shared_ptr<InternetFriend> addInternetFriendByUsername(const std::string& nameOrEmail,
                                                                std::string& error) override;
    bool removeFriend(const std::string& friendId, std::string& error) override;
    bool addIgnore(const std::string& userId) override;
    bool removeIgnore(const std::string& userId) override;
    std::shared_ptr<ServerStatus> getServerStatus(const std::string& extra) override;
    bool whitelistFriendsUntil(const std::string& date) override;

    // Reads of the backend with its master key, for the developers' match viewer, built with it
    // only (KELVADOR_MATCH_VIEWER). Any thread; the caller waits for the answer). The key is the caller's, typed at run time: it goes into
    // the request's header only, never into the service, a file or the log; the request carries
    // no session. The answer's status is 0 and its body empty when no answer came.
    struct MasterAnswer {
        int status = 0;
        std::string body;
    };
    // The user of that exact name: "users/?where={"username":NAME}".
    MasterAnswer masterFindUser(const std::string& username, const std::string& masterKey);
    // A user's matches of every game, newest first, at most limit (1 to 100) of them. The id
    // must be a backend id; another gives status 0 without a request.
    MasterAnswer masterFindMatches(const std::string& userId, int limit, const std::string& masterKey);
    // Fills the record from one match object of a master-key answer as that user sees it; false
    // for a match of another game. Throws as readMatch does.
    bool readMatchOfUser(const std::string& userId, const boost::property_tree::ptree& object,
                         InternetMatch& match) const;
    // The REST root without its final "/", and the application id, as the service was made.
    std::string restRoot() const { return baseUrl.substr(0, baseUrl.size() - 1); }
    const std::string& applicationId() const { return appId; }

    // The where clause of a user's matches as either player, written by the JSON writer.
    static std::string userMatchesClause(const std::string& userId);

protected:
    int32_t doSendMessage(std::shared_ptr<NetworkMessage> message) override;
    void doSetCurrentMatch(const InternetMatch& match) override;
    void doLeaveMatch() override;
    bool doCommand(std::shared_ptr<OnlineServiceCommand> command) override;
    std::string doLogin(const std::string& username, const std::string& password) override;
    std::string doLoginWithSocial(const std::string& provider, const CommandId& commandId) override;
    void doLogout() override;
    void doStartGame() override;

    void submitCommand(std::shared_ptr<InternetMatchCommand> command) override;
    void postResult(InternetMatchCommandResult result) override;

private:
    struct HttpAnswer {
        int status = 0;
        std::string body;
        // The service shut down (the game quits) while the request waited for its answer.
        bool cutOff = false;
    };
    // One request's answer as the client takes it.
    struct Reply {
        enum Outcome {
            DONE,         // the server's own answer about the request, as its call expects
            REFUSED,      // the server's refusal of the request, its error record in the body
            EXPIRED,      // the session ended (the client is logging out)
            TOO_MANY,     // the server limits how often one may ask
            NO_ANSWER,    // none came, or the server failed (a time-out, a 5xx)
            NOT_ABOUT_IT, // an answer that is not the server's about this request
            CUT_OFF,      // the game quit while the request waited: the server may have done it
        };
        Outcome outcome = NO_ANSWER;
        int status = 0;
        std::string body;
        // The answer read, when DONE.
        std::shared_ptr<const boost::property_tree::ptree> answer;
        bool done() const { return outcome == DONE; }
        // A failure to log: a request the quit cut off is neither done nor failed, and ask says
        // so once.
        bool failed() const { return outcome != DONE && outcome != CUT_OFF; }
    };
    struct LoadResult {
        std::shared_ptr<NetworkMessage> model;
        std::shared_ptr<NetworkMessage> partial;
        int status = 0;
    };

    // The transport (worker thread). Every request of the client goes through ask: the call's
    // entry in the list of calls gives its address and what its answer must show; the path's
    // tail is appended (an id, a query), the body is posted (none for a GET), and the subject
    // is what the call asks about where the body does not name it.
    Reply ask(BackendCall call, const std::string& pathTail, const std::string& body,
              const std::string& subject = "");
    // The player's sentence for a failed reply: the session's end, too many requests or an
    // answer about something else have their own; a refusal or no answer give otherwise.
    static std::string failureText(const Reply& reply, const std::string& otherwise);
    // The caller's line for a failed reply, in cp_log's format; none for a request the quit cut
    // off, which ask logged once already.
    static void logFailure(const Reply& reply, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // An account change: done on the server's answer about it; a refusal leaves the error as it
    // was (the screens have their own sentence for a name or an address taken).
    bool changeAccount(BackendCall call, const char* member, const std::string& value, std::string& error);
    HttpAnswer httpPost(const std::string& url, const std::string& body);
    HttpAnswer httpGet(const std::string& url);
    HttpAnswer httpRequest(const std::string& url, const std::string* body);
    // One request with these header lines; false when it could not start. The body is empty
    // when no answer came. A request for a service is given up as soon as it shuts down, and the
    // answer says it was cut off.
    static bool exchange(const std::string& url, const std::string* body, const std::vector<std::string>& headers,
                         HttpAnswer& answer, ParseOnlineService* service);
    MasterAnswer masterGet(const std::string& path, const std::string& masterKey);
    std::vector<std::string> buildHeaders();
    // An operation's URL: the base URL followed directly by the path.
    std::string url(const std::string& path) const { return baseUrl + path; }
    std::string versionText() const;

    // The session.
    std::string loginByEmail(const std::string& email, const std::string& password);
    // Takes the session of a log-in's answer (the user's record with its session token).
    std::string takeLogin(const boost::property_tree::ptree& user);
    void restoreSession();
    void storeSession(); // serviceMutex held
    void upgradeToRevocableSession();
    bool checkSession(int status, const std::string& answer);
    std::string sessionToken_();

    // Match states and turns.
    int32_t doSendAdvanceGameStateMessage(const std::shared_ptr<NetworkMessage>& message);
    // A send result: a commit that got no answer, a server error or an answer that is not about
    // this commit is tried again later; an ended session waits for the next log-in.
    int32_t commitMatchState(const std::string& matchId, const std::string& previousId, const std::string& newId,
                             const CommandId& messageId, const int32_t* scores, int count);
    // What the match record says of a turn whose commit was refused, or answered with something
    // else than this match at the new state (refusal null): sent when the match is past the
    // previous state; at that state, refused for good with a notice for the player after a
    // refusal, else tried again later, as when the match cannot be read now.
    int32_t settleTurn(const std::string& matchId, const std::string& previousId, const CommandId& messageId,
                       const Reply* refusal);
    // The match after this device's turn: the current match and the game hear of it.
    void takeCommittedMatch(const InternetMatch& match, const CommandId& messageId);
    Reply fetchMatch(const std::string& matchId);
    int32_t commitPartialGameState(const std::shared_ptr<NetworkMessage>& message);
    LoadResult loadCurrentMatchState();
    bool findCachedMatchState(const std::string& matchId, const std::string& stateId, std::string& answer);
    void cacheMatchState(const std::string& matchId, const std::string& stateId, const std::string& answer);
    void currentMatchIds(std::string& matchId, std::string& stateId);

    // Invitations not yet answered for certain, by invited name, kept in the session folder
    // (worker only): the request id of one, empty when none; keep and drop one.
    std::string pendingInvitation(const std::string& username);
    void keepPendingInvitation(const std::string& username, const std::string& requestId);
    void dropPendingInvitation(const std::string& username);
    // The ids of matches the server listed: their invitations are known now, whatever became
    // of them, and a new invitation of the same player is one of its own.
    void spendPendingInvitations(const std::vector<std::string>& requestIds);
    std::string invitationsFile() const;
    std::vector<std::pair<std::string, std::string>> readPendingInvitations();
    void writePendingInvitations(const std::vector<std::pair<std::string, std::string>>& pending);

    // Reads one match answer for the logged-in user and caches both players' names.
    std::shared_ptr<InternetMatch> readAnswerMatch(const boost::property_tree::ptree& object, bool cacheNames);
    // The match of a done answer: the answer itself, or with `inResult` its "result" (a cloud
    // function's answer). None when the answer is not done or holds no match this client reads.
    std::shared_ptr<InternetMatch> answeredMatch(const Reply& reply, bool inResult, bool cacheNames);
    void cachePlayerNames(const boost::property_tree::ptree& object);

    const std::string statusPrefix;
    const std::string baseUrl;
    const std::string appId;
    const std::string restKey;
    const std::string gameId;
    const std::string sessionFile;

    std::mutex serviceMutex;
    std::map<std::string, std::string> socialResult;
    std::string sessionToken;
    std::string userId;
    std::string endedUserId; // the user of the last session that ended in this run
    // The server ended the last session (not the player), and no log-in followed.
    std::atomic<bool> sessionEnded{false};
    std::string whitelistDate;
    InternetMatch currentMatch;
    // At most 16 (key, answer) pairs, oldest first; only the worker uses it.
    std::deque<std::pair<std::string, std::string>> stateCache;
    // The turn message whose state is uploaded but not yet committed: its match and state ids.
    // Worker only.
    std::pair<CommandId, std::pair<std::string, std::string>> uploadedState;

};
