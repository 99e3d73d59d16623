// Sending match messages: the outbox that keeps them until a back end has answered, its replay
// when a worker starts, and the retries.
#include "OnlineService.h"

#include "online/internetmatch/InternetMatch.h"
#include "online/messages/NetworkMessage.h"
#include "online/outbox/MessageStore.h"
#include "platform/cp_log.h"

#include <algorithm>

namespace {

const char* const kOutboxDamagedMessage =
    "A turn you played may not have reached the game server: the game's record of turns waiting to be sent "
    "was damaged. Please check your matches and play the turn again where it is still yours.";

bool isTracked(const NetworkMessage& message)
{
    return message.getMessageType() != NetworkMessage::NON_SYNC_GAME_MESSAGE;
}

// Commands whose order against a match message does not matter: the match maker's (lists,
// friends, accounts) and the back end's own. Everything else follows the message it was
// queued behind.
bool runsBesideMessages(const OnlineServiceCommand& command)
{
    const int32_t type = command.getType();
    return type == OnlineServiceCommand::MATCHMAKER_COMMAND || type == OnlineServiceCommand::BACKEND_COMMAND;
}

} // namespace

void OnlineService::openMessageStore(const std::string& outboxName)
{
    database->open(outboxName);
    if (database->wasDamaged())
        pushUpdate(onlineupdate::MessageSendFailure{kOutboxDamagedMessage});
}

void OnlineService::resendStoredMessages(const std::string& account)
{
    for (StoredMessage& row : database->readAll()) {
        const CommandId id = row.message->getId();
        // Another account's turn waits for that account's next log-in: sent under this
        // session, the server would refuse it for good.
        if (!row.account.empty() && row.account != account)
            continue;
        // Queued already: enqueued while the last worker was ending.
        const bool queued = std::any_of(commands.begin(), commands.end(),
                                        [&](const auto& command) { return command->getId() == id; });
        if (queued)
            continue;
        auto match = std::make_shared<InternetMatch>();
        match->id = row.matchId;
        match->latestStateId = row.latestStateId;
        commands.push_back(std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::SET_MATCH, match));
        pendingMatch = match;
        queueCondition.notify_all();
        commands.push_back(std::move(row.message));
        queueCondition.notify_all();
    }
}

void OnlineService::resendAfterLogin()
{
    const std::string account = accountId();
    std::lock_guard<std::mutex> guard(queueMutex);
    resendStoredMessages(account);
    recountAwaitedWork();
}

void OnlineService::currentMatchColumns(std::string& matchId, std::string& latestStateId)
{
    matchId = getCurrentMatchId();
    const std::shared_ptr<InternetMatch> match = getCurrentMatch();
    latestStateId = match ? match->latestStateId : "NO MATCH";
}

void OnlineService::storeQueuedMessage(const NetworkMessage& message, const std::string& currentMatchId,
                                       const std::string& currentStateId, const std::string& account)
{
    if (!isTracked(message) || database->find(message.getId()))
        return;
    // Behind a Set Match that has not run yet, the message belongs to that match.
    if (pendingMatch)
        database->store(message, pendingMatch->id, pendingMatch->latestStateId, account);
    else
        database->store(message, currentMatchId, currentStateId, account);
}

void OnlineService::keepInOutbox(const NetworkMessage& message)
{
    if (!isTracked(message))
        return;
    // The match the message is sent in, as the worker finds it now.
    std::string matchId, latestStateId;
    currentMatchColumns(matchId, latestStateId);
    if (database->find(message.getId()))
        database->updateMatch(message.getId(), matchId, latestStateId);
    else
        database->store(message, matchId, latestStateId, accountId());
}

void OnlineService::message_retry(const std::shared_ptr<NetworkMessage>& message)
{
    const CommandId& id = message->getId();
    keepInOutbox(*message);
    sendingFor = database->accountOf(id);
    int count = 0;
    std::chrono::milliseconds longWait = kRetryIdleWait;
    for (;;) {
        sendFailureNotice.clear();
        // The row goes before the game hears of it: a process that ends in between has not
        // kept a message it already delivered, and whoever reads the outbox after the update
        // finds it gone.
        switch (doSendMessage(message)) {
        case SEND_OK:
            database->remove(id);
            pushUpdate(onlineupdate::MessageSendSuccess{}, id);
            return;
        case SEND_REFUSED:
            database->remove(id);
            pushUpdate(onlineupdate::MessageSendFailure{sendFailureNotice}, id);
            return;
        case SEND_NOT_TRACKED:
            cp_log("not tracked msg\n");
            database->remove(id);
            return;
        case SEND_AWAIT_LOGIN:
            // The player hears of the ended session, not of this message, which is sent once
            // the player is logged in again.
            cp_log("Online Service: message %s waits in the outbox for the next log-in\n", commandIdText(id).c_str());
            return;
        default:
            break;
        }
        const int n = count + 1;
        if (!pauseBeforeRetry(std::chrono::milliseconds(n * n * 3)))
            break;
        if (count < 3) {
            cp_log("message_retry\n");
            count = n;
            continue;
        }
        cp_log("message_retry: waiting for next command to be enqueued before retrying\n");
        if (!waitForNextCommand(longWait))
            break;
        longWait = std::min(longWait * 2, kRetryLongestWait);
        cp_log("message_retry\n");
        count = 0;
    }
    cp_log("Online Service: shutting down; message %s stays in the outbox\n", commandIdText(id).c_str());
}

bool OnlineService::stopping()
{
    return stopRequested ||
           std::any_of(commands.begin(), commands.end(),
                       [](const auto& command) { return command->getType() == OnlineServiceCommand::SHUTDOWN; });
}

bool OnlineService::pauseBeforeRetry(std::chrono::milliseconds pause)
{
    std::unique_lock<std::mutex> guard(queueMutex);
    return !queueCondition.wait_for(guard, pause, [this] { return stopping(); });
}

bool OnlineService::waitForNextCommand(std::chrono::milliseconds wait)
{
    const auto end = std::chrono::steady_clock::now() + wait;
    std::unique_lock<std::mutex> guard(queueMutex);
    bool retryNow = false;
    for (;;) {
        // A command that does not depend on the message runs now: a turn the server keeps
        // failing must not hold the player's menus up.
        for (auto beside = commands.begin(); !stopping() && beside != commands.end();) {
            if (!runsBesideMessages(**beside)) {
                ++beside;
                continue;
            }
            std::shared_ptr<OnlineServiceCommand> command = std::move(*beside);
            commands.erase(beside);
            recountAwaitedWork();
            guard.unlock();
            execute(command);
            guard.lock();
            beside = commands.begin();
        }
        if (stopping())
            return false;
        if (retryNow)
            return true;
        const uint64_t seen = enqueueCount;
        // The game's next command is what this waits for: a run that held its time for this wait
        // would never send one.
        executing = false;
        recountAwaitedWork();
        const bool woken =
            queueCondition.wait_until(guard, end, [&] { return stopping() || enqueueCount != seen; });
        executing = true;
        recountAwaitedWork();
        if (stopping())
            return false;
        if (!woken)
            return true;
        // A command that follows the message wakes it: the message is tried again first.
        retryNow = std::any_of(commands.begin(), commands.end(),
                               [](const auto& command) { return !runsBesideMessages(*command); });
    }
}
