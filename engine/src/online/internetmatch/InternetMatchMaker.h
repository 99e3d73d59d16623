// The interface through which the online menus ask the backend for server-side play: match
// lists, random opponents, invitations, forfeits, friends, accounts and the server status.
// Every request is an InternetMatchCommand (a kind and named text parameters) that a back end
// runs on a worker thread; each is answered by exactly one InternetMatchCommandResult, which
// the back end posts where the game thread reads its other answers. The backend client runs
// the commands on its online service's worker, in order with its other commands, and its
// results come through its one update channel, in order with its other updates.
#pragma once

#include "online/channel/OnlineServiceCommand.h"
#include "online/channel/Ticket.h"
#include "online/internetmatch/InternetMatch.h"
#include "online/internetmatch/InternetMatchCommandResult.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class InternetMatchCommand : public OnlineServiceCommand {
public:
    explicit InternetMatchCommand(int32_t kind);
    // "Matchmaker Command " and the kind.
    const char* name() const override;
    // The empty text for a missing key.
    std::string param(const std::string& key) const;

    const int32_t kind;
    std::map<std::string, std::string> params;

private:
    std::string nameText;
};

class InternetMatchMaker {
public:
    enum Kind : int32_t {
        GET_MY_MATCHES = 0,
        REQUEST_MATCH = 1,
        CANCEL_RANDOM_MATCH_REQUEST = 2,
        INVITE = 3,
        CREATE_ACCOUNT = 4,
        CHANGE_USERNAME = 5,
        CHANGE_PASSWORD = 6,
        CHANGE_EMAIL = 7,
        REFRESH_ACCOUNT = 8,
        REQUEST_PASSWORD_RESET = 9,
        ACCEPT_INVITE = 10,
        REJECT_INVITE = 11,
        GET_MATCH = 12,
        GET_FRIENDS = 13,
        ADD_FRIEND = 14,
        ADD_FRIEND_BY_USERNAME = 15,
        REMOVE_FRIEND = 16,
        ADD_IGNORE = 17,
        REMOVE_IGNORE = 18,
        FORFEIT = 19,
        HIDE_MATCH = 20,
        CANCEL_INVITE = 21,
        GET_SERVER_STATUS = 22,
        WHITELIST_FRIENDS_UNTIL = 23,
        STOP = 24,
    };

    InternetMatchMaker() = default;
    InternetMatchMaker(const InternetMatchMaker&) = delete;
    InternetMatchMaker& operator=(const InternetMatchMaker&) = delete;
    virtual ~InternetMatchMaker();

    // A failure's text when the session that the command needed has ended (empty when none
    // did): the command then never reached the server.
    virtual std::string endedSessionText() { return ""; }

    // The operations, on the executing worker. error holds "Request Failed" on entry; a failing
    // operation may put a more precise text there. A shared result is null on failure.
    virtual std::shared_ptr<InternetMatchList> getMyMatches(std::string& error) = 0;
    virtual std::shared_ptr<InternetMatch> getMatch(const std::string& matchId, std::string& error) = 0;
    virtual std::shared_ptr<InternetMatch> requestMatch(const std::string& playerMetadata, std::string& error) = 0;
    virtual bool cancelRandomMatchRequest(std::string& error) = 0;
    virtual std::shared_ptr<InternetMatch> invite(const std::string& username, const std::string& playerMetadata,
                                                  std::string& error) = 0;
    virtual bool forfeit(const std::string& matchId, std::string& error) = 0;
    virtual bool hideMatch(const std::string& matchId, std::string& error) = 0;
    virtual std::shared_ptr<InternetMatch> acceptInvite(const std::string& matchId, const std::string& playerMetadata,
                                                        std::string& error) = 0;
    virtual bool rejectInvite(const std::string& matchId, const std::string& reason, std::string& error) = 0;
    virtual bool cancelInvite(const std::string& matchId, std::string& error) = 0;
    // Empty on success, else the error text.
    virtual std::string createAccount(const std::string& username, const std::string& password,
                                      const std::string& email) = 0;
    virtual bool requestPasswordReset(const std::string& email, std::string& error) = 0;
    // The server's refusal of a change leaves "Request Failed"; no answer, or one that is not
    // about the change, gives the sentence that says so.
    virtual bool changeUsername(const std::string& username, std::string& error) = 0;
    virtual bool changePassword(const std::string& password, std::string& error) = 0;
    virtual bool changeEmail(const std::string& email, std::string& error) = 0;
    virtual bool refreshAccount() = 0;
    virtual std::shared_ptr<InternetFriendList> getFriends(std::string& error) = 0;
    virtual bool addFriend(const std::string& friendId, std::string& error) = 0;
    virtual std::shared_ptr<InternetFriend> addInternetFriendByUsername(const std::string& nameOrEmail,
                                                                        std::string& error) = 0;
    virtual bool removeFriend(const std::string& friendId, std::string& error) = 0;
    virtual bool addIgnore(const std::string& userId) = 0;
    virtual bool removeIgnore(const std::string& userId) = 0;
    virtual std::shared_ptr<ServerStatus> getServerStatus(const std::string& extra) = 0;
    virtual bool whitelistFriendsUntil(const std::string& date) = 0;

    // Posters (the game thread): build a command, submit it, answer the ticket for its result.
    Ticket postCommand(int32_t kind);
    Ticket postCommandWithParam(int32_t kind, const std::string& key, const std::string& value);
    Ticket postCommandWithParams(int32_t kind, const std::map<std::string, std::string>& params);

    // Runs one command and posts its result (none for STOP or a null command).
    void executeCommand(const std::shared_ptr<InternetMatchCommand>& command);

protected:
    // Hands the command to the worker that runs it; called under the poster's queue mutex.
    virtual void submitCommand(std::shared_ptr<InternetMatchCommand> command) = 0;
    // Hands a command's result to the game thread (the executing worker).
    virtual void postResult(InternetMatchCommandResult result) = 0;

private:
    Ticket submit(std::shared_ptr<InternetMatchCommand> command);

    std::mutex queueMutex;
};
