// The base of every network back end (the peer transport of LAN play, the client of the
// backend for Internet play). Scenes talk to it in three ways: enqueuers wrap a request into a
// command and never wait for the network; one worker thread per service runs the commands in
// order and calls the back end's operations; results come back as updates through the update
// channel, which the game thread polls once per frame.
//
// Locks, in the order in which they may nest: queueMutex, then the outbox lock; matchMutex, then
// the update channel's. The operations a back end answers on any thread (name to isTurnBased)
// are never called under queueMutex, so a back end may enqueue while it holds a lock of its own.
#pragma once

#include "online/channel/CommandId.h"
#include "online/channel/NoWaitConsumerChannel.h"
#include "online/channel/OnlineServiceCommand.h"
#include "online/channel/OnlineServiceUpdate.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class InternetMatch;
class MessageStore;
class NetworkMessage;
class NetworkModel;

class OnlineService {
public:
    // What a back end answers for a message it was asked to send. SEND_AWAIT_LOGIN: the session
    // ended; the message stays in the outbox, unreported, and is sent again after the next
    // successful log-in.
    enum SendResult : int32_t {
        SEND_OK = 0,
        SEND_TRY_LATER = 1,
        SEND_REFUSED = 2,
        SEND_NOT_TRACKED = 3,
        SEND_AWAIT_LOGIN = 4
    };

    // How long a message that keeps failing waits before it is tried again, the first time;
    // each further wait is twice as long, up to the longest. A command queued behind the
    // message or a shutdown ends the wait early; the match-maker's and the back end's own
    // commands run while it waits.
    static constexpr std::chrono::milliseconds kRetryIdleWait{5000};
    static constexpr std::chrono::milliseconds kRetryLongestWait{60000};

    OnlineService(int32_t versionMajor, int32_t versionMinor, int32_t versionPatch, int32_t maxPlayers);
    OnlineService(const OnlineService&) = delete;
    OnlineService& operator=(const OnlineService&) = delete;
    // A back end's destructor calls shutdownWorker first, while its own parts still exist.
    virtual ~OnlineService();

    // Any thread.
    virtual std::string name() = 0; // names the outbox file: letters, digits, '_' and '-'
    virtual std::string getPlayerName(const std::string& userId) = 0;
    virtual void setMatch(const InternetMatch& match);
    // A copy of the current match, or none.
    virtual std::shared_ptr<InternetMatch> getCurrentMatch();
    virtual std::string hostMatch(const std::string& address);
    virtual bool joinMatch(const std::string& address);
    virtual std::string hostedUrl();
    // The match is offered at a port that another program holds, and the port is tried again
    // until it is free; false once the host is made.
    virtual bool hostPortSought();
    virtual std::string getCurrentMatchId() = 0; // names the current match in the outbox
    // The account whose session the match messages queued now are kept for: only that
    // account's session sends them. Empty where messages belong to no account.
    virtual std::string accountId();
    virtual bool isRealtime() = 0;                // messages reach a live peer directly
    virtual int32_t getMaxPlayers();
    // Empty for a user the back end does not know.
    virtual std::shared_ptr<const boost::property_tree::ptree> getPlayerMetadata(const std::string& userId) = 0;
    virtual bool isTurnBased();

    // Enqueuers: any thread, never waiting for the network.
    void login(const std::string& username, const std::string& password);
    // Also blanks the stored session at once, before the worker has logged out.
    void logout();
    void shutdown();
    void leaveMatch();
    void setModel(NetworkModel* model);
    void startGame();
    // The caller keeps the message's id to match MessageSendSuccess / MessageSendFailure.
    void sendMessage(std::shared_ptr<NetworkMessage> message);
    // The model message's id; all zero, with nothing sent, before a model was set.
    CommandId sendModelUpdate();
    // This device's model, in answer to what the other device sent (a round it lacks, its
    // joining again): sent as any model update, unless the back end bounds what its peers can
    // make it send.
    virtual void answerWithModel();
    // A match begins with the peers (its shop): what they may make this device send is counted
    // anew.
    virtual void beginMatch() {}
    void requestGameState();
    // Starts the worker unless the command is a Shutdown. A tracked match message is kept in
    // the outbox from here on, so a turn queued behind a message that is still being retried
    // survives the end of the process. Throws when the worker cannot be started (the command
    // is then not queued).
    void enqueueCommand(std::shared_ptr<OnlineServiceCommand> command);

    // The session: any thread.
    std::string getUsername();
    void setUsername(const std::string& text);
    std::string getEmail();
    void setEmail(const std::string& text);
    std::string getSocial();
    void setSocial(const std::string& text);

    // User id to player name; empty ids and names are ignored.
    void setPlayerName(const std::string& userId, const std::string& playerName);
    std::string lookupPlayerName(const std::string& userId);

    void setHost(bool hosting) { host = hosting; }
    bool isHost() const { return host; }
    bool isLoggedIn() const { return loggedIn; }
    bool isWorkerRunning() const { return running; }
    NetworkModel* getModel() const { return model; }

    // A push notification's fields, handed straight to the update channel (no worker).
    void pushReceived(const std::map<std::string, std::string>& fields);

    // Polled by the game thread: everything the service answers or reports, in the order in
    // which it happened.
    NoWaitConsumerChannel<OnlineServiceUpdate> updates;

protected:
    // The worker thread only.
    virtual int32_t doSendMessage(std::shared_ptr<NetworkMessage> message) = 0;
    virtual void doSetCurrentMatch(const InternetMatch& match);
    virtual void doLeaveMatch() = 0;
    // False: the back end does not know the command (a programming error).
    virtual bool doCommand(std::shared_ptr<OnlineServiceCommand> command);
    // The error text, empty on success.
    virtual std::string doLogin(const std::string& username, const std::string& password);
    virtual std::string doLoginWithSocial(const std::string& provider, const CommandId& commandId);
    virtual void stop();
    virtual void doLogout();
    virtual void doStartGame() = 0;

    // Queues a Shutdown and waits for the worker to end. Prompt: a message being retried is
    // left in the outbox for the next start.
    void shutdownWorker();
    // A Shutdown is queued or running: a back end gives up a request still waiting for the
    // network, so that no server, however slow, holds the end of the service up. Any thread.
    bool shutdownRequested();
    void pushUpdate(OnlineServiceUpdate::Record record, const CommandId& commandId = kNoCommandId);
    // The sentence for the player that the MessageSendFailure of the message being sent
    // carries (worker only; a back end sets it before it answers SEND_REFUSED).
    void noteSendFailure(const std::string& notice) { sendFailureNotice = notice; }
    // The account the message being sent was kept for, empty when it names none (worker only):
    // under another account's session a back end answers SEND_AWAIT_LOGIN.
    const std::string& sendingAccount() const { return sendingFor; }
    // Stores the session texts after a login attempt (keeps stored texts the back end left
    // empty) and sets the logged-in flag.
    void saveSession(bool success);

    const int32_t versionMajor;
    const int32_t versionMinor;
    const int32_t versionPatch;
    const int32_t maxPlayers;
    std::atomic<bool> loggedIn{false};

private:
    void startBackgroundThread(const std::string& outboxName, const std::string& account);
    std::shared_ptr<OnlineServiceCommand> popCommand();
    void backgroundThreadWorker();
    void execute(const std::shared_ptr<OnlineServiceCommand>& command);
    void executeShutdown(const CommandId& commandId);
    void executeLogin(const LoginParams& params, const CommandId& commandId);
    void executeLoginWithSocial(const std::string& provider, const CommandId& commandId);
    void executeLogout(const CommandId& commandId);

    // The outbox (queueMutex held by the enqueuer for the first two).
    void openMessageStore(const std::string& outboxName);
    // The stored messages of that account, and those that name none.
    void resendStoredMessages(const std::string& account);
    // After a log-in: the messages an ended session of the account left in the outbox go
    // again (worker).
    void resendAfterLogin();
    void storeQueuedMessage(const NetworkMessage& message, const std::string& currentMatchId,
                            const std::string& currentStateId, const std::string& account);
    void message_retry(const std::shared_ptr<NetworkMessage>& message);
    void keepInOutbox(const NetworkMessage& message);
    // False when the service is shutting down instead.
    bool pauseBeforeRetry(std::chrono::milliseconds pause);
    // Runs the commands that do not follow the message in order while it waits; false when
    // the service is shutting down instead.
    bool waitForNextCommand(std::chrono::milliseconds wait);
    bool stopping(); // queueMutex held
    // Tells the platform how much of the game's work this service holds: the queued commands
    // and the one running, while a worker runs them (queueMutex held).
    void recountAwaitedWork();
    void currentMatchColumns(std::string& matchId, std::string& latestStateId);

    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> host{false};
    std::atomic<NetworkModel*> model{nullptr};

    std::mutex sessionMutex;
    std::string username;
    std::string email;
    std::string social;

    std::mutex nameCacheMutex;
    std::map<std::string, std::string> playerNames;

    std::mutex matchMutex;

    std::mutex queueMutex;
    std::condition_variable queueCondition;
    std::deque<std::shared_ptr<OnlineServiceCommand>> commands;
    uint64_t enqueueCount = 0;
    bool executing = false; // a command has been taken and has not ended
    int awaitedWork = 0;    // what this service last added to the platform's count
    // A Set Match queued but not yet run: the match that messages queued after it belong to.
    std::shared_ptr<const InternetMatch> pendingMatch;
    std::thread worker;

    std::unique_ptr<MessageStore> database;
    std::string sendFailureNotice; // worker only
    std::string sendingFor;        // worker only
};
