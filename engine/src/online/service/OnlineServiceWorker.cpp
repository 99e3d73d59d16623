// The command queue and the worker thread that runs it.
#include "OnlineService.h"

#include "online/internetmatch/InternetMatch.h"
#include "online/messages/NetworkMessage.h"
#include "online/outbox/MessageStore.h"
#include "platform/cp_assert.h"
#include "platform/cp_log.h"
#include "platform/cp_thread.h"
#include "platform/cp_time.h"

#include <algorithm>

namespace {

// The idle worker looks at the stop flag at least this often, whatever wakes it or not.
constexpr std::chrono::milliseconds kIdleTick{1000};

bool isShutdown(const std::shared_ptr<OnlineServiceCommand>& command)
{
    return command->getType() == OnlineServiceCommand::SHUTDOWN;
}

} // namespace

void OnlineService::enqueueCommand(std::shared_ptr<OnlineServiceCommand> command)
{
    CP_ASSERT(command);
    const bool message = command->getType() == OnlineServiceCommand::NETWORK_MESSAGE;
    // Asked before the queue lock: the back end's own lock never nests inside it.
    const std::string outboxName = name();
    const std::string account = accountId();
    std::string matchId, latestStateId;
    if (message)
        currentMatchColumns(matchId, latestStateId);
    std::lock_guard<std::mutex> guard(queueMutex);
    if (!isShutdown(command))
        startBackgroundThread(outboxName, account);
    commands.push_back(command);
    ++enqueueCount;
    if (command->getType() == OnlineServiceCommand::SET_MATCH)
        pendingMatch = *command->get<std::shared_ptr<const InternetMatch>>();
    if (message)
        storeQueuedMessage(static_cast<const NetworkMessage&>(*command), matchId, latestStateId, account);
    recountAwaitedWork();
    queueCondition.notify_all();
}

void OnlineService::recountAwaitedWork()
{
    const int now = running ? int(commands.size()) + (executing ? 1 : 0) : 0;
    cp_addAwaitedWork(now - awaitedWork);
    awaitedWork = now;
}

void OnlineService::startBackgroundThread(const std::string& outboxName, const std::string& account)
{
    if (running)
        return;
    // The last worker cleared its flag as its last step under this lock: it has ended.
    if (worker.joinable())
        worker.join();
    // A Shutdown queued while no worker ran has nothing left to stop; run, it would end the new
    // worker before the command that starts it.
    const auto stale = std::remove_if(commands.begin(), commands.end(), isShutdown);
    if (stale != commands.end()) {
        cp_log("Online Service: dropped %d Shutdown command(s) queued while no worker ran\n",
               int(commands.end() - stale));
        commands.erase(stale, commands.end());
    }
    stopRequested = false;
    running = true;
    // Without a worker the commands wait in the queue: the next command tries to start one.
    if (!cp_startThread(worker, "online service worker thread", [this] { backgroundThreadWorker(); })) {
        running = false;
        return;
    }
    // The worker waits for this lock before its first command, so the stored messages go
    // ahead of the command whose enqueue started it.
    openMessageStore(outboxName);
    resendStoredMessages(account);
}

std::shared_ptr<OnlineServiceCommand> OnlineService::popCommand()
{
    std::unique_lock<std::mutex> guard(queueMutex);
    while (commands.empty() && !stopRequested)
        queueCondition.wait_for(guard, kIdleTick);
    if (stopRequested)
        return nullptr;
    std::shared_ptr<OnlineServiceCommand> command = std::move(commands.front());
    commands.pop_front();
    executing = true;
    recountAwaitedWork();
    return command;
}

void OnlineService::backgroundThreadWorker()
{
    while (!stopRequested) {
        std::shared_ptr<OnlineServiceCommand> command = popCommand();
        if (!command)
            break;
        if (command->getType() != OnlineServiceCommand::NETWORK_MESSAGE)
            cp_log("Online Service: executing command %s\n", command->name());
        execute(command);
        std::lock_guard<std::mutex> guard(queueMutex);
        executing = false;
        recountAwaitedWork();
    }
    std::lock_guard<std::mutex> guard(queueMutex);
    running = false;
    recountAwaitedWork();
}

void OnlineService::execute(const std::shared_ptr<OnlineServiceCommand>& command)
{
    const CommandId& id = command->getId();
    switch (command->getType()) {
    case OnlineServiceCommand::SHUTDOWN:
        executeShutdown(id);
        break;
    case OnlineServiceCommand::LOGIN:
        executeLogin(*command->get<LoginParams>(), id);
        break;
    case OnlineServiceCommand::LOGIN_WITH_SOCIAL: {
        const auto* social = command->get<SocialLoginParams>();
        executeLoginWithSocial(social ? social->provider : "", id);
        break;
    }
    case OnlineServiceCommand::LOGOUT:
        executeLogout(id);
        break;
    case OnlineServiceCommand::GET_PLAYER_NAME:
        cp_assertFailed("Get Player Name is never queued", __FILE__, __LINE__, __func__);
    case OnlineServiceCommand::SET_MATCH: {
        const std::shared_ptr<const InternetMatch> match = *command->get<std::shared_ptr<const InternetMatch>>();
        {
            std::lock_guard<std::mutex> guard(matchMutex);
            doSetCurrentMatch(*match);
            pushUpdate(onlineupdate::MatchSet{match}, id);
        }
        std::lock_guard<std::mutex> guard(queueMutex);
        if (pendingMatch == match)
            pendingMatch.reset();
        break;
    }
    case OnlineServiceCommand::LEAVE_MATCH: {
        std::lock_guard<std::mutex> guard(matchMutex);
        doLeaveMatch();
        break;
    }
    case OnlineServiceCommand::SET_MODEL: {
        std::lock_guard<std::mutex> guard(matchMutex);
        model = command->get<ModelHolder>()->model;
        break;
    }
    case OnlineServiceCommand::START_GAME:
        doStartGame();
        break;
    case OnlineServiceCommand::NETWORK_MESSAGE:
        message_retry(std::static_pointer_cast<NetworkMessage>(command));
        break;
    default: {
        const bool known = doCommand(command);
        if (!known)
            cp_assertFailed("Unknown OnlineService command sent!", __FILE__, __LINE__, __func__);
        break;
    }
    }
}

void OnlineService::executeShutdown(const CommandId& commandId)
{
    stopRequested = true;
    stop();
    if (running)
        database->close();
    {
        std::lock_guard<std::mutex> guard(sessionMutex);
        loggedIn = false;
    }
    pushUpdate(onlineupdate::Shutdown{}, commandId);
}

void OnlineService::executeLogin(const LoginParams& params, const CommandId& commandId)
{
    const std::string error = doLogin(params.username, params.password);
    saveSession(error.empty());
    if (!error.empty()) {
        pushUpdate(onlineupdate::LoginFailed{error}, commandId);
        return;
    }
    // Queued before the game hears of the log-in: whatever it asks next goes behind the turns.
    resendAfterLogin();
    pushUpdate(onlineupdate::LoginComplete{}, commandId);
}

void OnlineService::executeLoginWithSocial(const std::string& provider, const CommandId& commandId)
{
    const std::string error = doLoginWithSocial(provider, commandId);
    saveSession(error.empty());
    // On success the back end reports by itself.
    if (!error.empty())
        pushUpdate(onlineupdate::LoginFailed{error}, commandId);
    else
        resendAfterLogin();
}

void OnlineService::executeLogout(const CommandId& commandId)
{
    doLogout();
    setEmail("");
    host = false;
    pushUpdate(onlineupdate::LoggedOut{}, commandId);
}

bool OnlineService::shutdownRequested()
{
    std::lock_guard<std::mutex> guard(queueMutex);
    return stopping();
}

void OnlineService::shutdownWorker()
{
    shutdown();
    if (!worker.joinable())
        return;
    // A service let go on its own worker could not wait for it.
    CP_ASSERT(worker.get_id() != std::this_thread::get_id());
    worker.join();
}
