/*
 * Turns the requests of the game into queued commands, keeps the session texts and player names,
 * and gives the answers of a back end that overrides nothing. A request is wrapped with its data
 * and handed to enqueueCommand; its effect comes later, when the command is run. Outgoing messages
 * travel the same queue, so they keep their place among the other requests. The session texts and
 * the name cache have a mutex each and are handed out as copies, while pushUpdate leads results
 * back through the update channel.
 */
#include "OnlineService.h"

#include "common/commonServices.h"
#include "core/formats/Preferences.h"
#include "online/internetmatch/InternetMatch.h"
#include "online/messages/NetworkMessage.h"
#include "online/messages/NetworkMessageFactory.h"
#include "online/netmodel/NetworkModel.h"
#include "online/outbox/MessageStore.h"
#include "platform/cp_assert.h"
#include "platform/cp_log.h"

#include <utility>

namespace {

// Shared by saveSession and logout: a key changed in one place only would leave a stored text that
// log-out no longer blanks, and a renamed one loses the sessions already stored.
const char* const kUsernameKey = "OnlineService.Session.username";
const char* const kEmailKey = "OnlineService.Session.email";
const char* const kSocialKey = "OnlineService.Session.social";

} // namespace

// Starts no thread and opens no database. The outbox object is made here, where MessageStore is a
// complete type, which the header only declares.
OnlineService::OnlineService(int32_t versionMajor, int32_t versionMinor, int32_t versionPatch, int32_t maxPlayers)
    : versionMajor(versionMajor), versionMinor(versionMinor), versionPatch(versionPatch), maxPlayers(maxPlayers),
      database(std::make_unique<MessageStore>())
{
}

OnlineService::~OnlineService()
{
    // A back end that did not stop its worker: the worker ends before its next command. The
    // outbox closes only once nothing uses it any more.
    stopRequested = true;
    {
        // Taking the mutex after setting the flag closes a gap: a worker that tested the flag
        // under it just before is already waiting when the notification comes, so the wake-up is
        // not missed.
        std::lock_guard<std::mutex> guard(queueMutex);
        queueCondition.notify_all();
    }
    if (worker.joinable()) {
        // A thread cannot join itself, so the service must not be destroyed from its own worker.
        CP_ASSERT(worker.get_id() != std::this_thread::get_id());
        worker.join();
    }
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        running = false;
        executing = false;
        // Comes after both flags are cleared, so that the platform's count drops what this service
        // had added to it.
        recountAwaitedWork();
    }
    database->close();
    updates.clear();
}

void OnlineService::setMatch(const InternetMatch& match)
{
    // The command owns a copy, so the caller may change or destroy its match at once.
    enqueueCommand(std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::SET_MATCH,
                                                          std::make_shared<const InternetMatch>(match)));
}

std::shared_ptr<InternetMatch> OnlineService::getCurrentMatch()
{
    return nullptr;
}

std::string OnlineService::hostMatch(const std::string&)
{
    return "";
}

bool OnlineService::joinMatch(const std::string&)
{
    return false;
}

std::string OnlineService::hostedUrl()
{
    return "";
}

bool OnlineService::hostPortSought()
{
    return false;
}

std::string OnlineService::accountId()
{
    return "";
}

int32_t OnlineService::getMaxPlayers()
{
    return maxPlayers;
}

bool OnlineService::isTurnBased()
{
    return false;
}

void OnlineService::doSetCurrentMatch(const InternetMatch&) {}

bool OnlineService::doCommand(std::shared_ptr<OnlineServiceCommand>)
{
    return false;
}

std::string OnlineService::doLogin(const std::string& user, const std::string&)
{
    // The base takes the user name as given, ignores the password and reports success through the
    // empty error text.
    setUsername(user);
    return "";
}

std::string OnlineService::doLoginWithSocial(const std::string&, const CommandId&)
{
    return "";
}

void OnlineService::stop() {}

void OnlineService::doLogout() {}

void OnlineService::login(const std::string& user, const std::string& password)
{
    enqueueCommand(std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::LOGIN,
                                                          LoginParams{user, password}));
}

void OnlineService::logout()
{
    enqueueCommand(std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::LOGOUT));
    Preferences& store = getCommonEngineStore();
    // Blanks the stored texts only; the members in memory keep their values here.
    for (const char* key : {kUsernameKey, kEmailKey, kSocialKey})
        store.SetString(key, "", true);
}

void OnlineService::shutdown()
{
    enqueueCommand(std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::SHUTDOWN));
}

void OnlineService::leaveMatch()
{
    enqueueCommand(std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::LEAVE_MATCH));
}

void OnlineService::setModel(NetworkModel* newModel)
{
    // Only the bare pointer is queued, and the model is not yet current on return: a
    // sendModelUpdate right after this call may still use the former one.
    enqueueCommand(std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::SET_MODEL,
                                                          ModelHolder{newModel}));
}

void OnlineService::startGame()
{
    enqueueCommand(std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::START_GAME));
}

void OnlineService::sendMessage(std::shared_ptr<NetworkMessage> message)
{
    enqueueCommand(std::move(message));
}

CommandId OnlineService::sendModelUpdate()
{
    // Read once into a local, because the worker may exchange the model between the test and the
    // use.
    NetworkModel* current = model;
    if (!current)
        return kNoCommandId;
    cp_log("Online Service: sending model update\n");
    std::shared_ptr<NetworkMessage> message = current->toNetworkMessage();
    // Taken before the move, which leaves the pointer empty.
    const CommandId id = message->getId();
    sendMessage(std::move(message));
    return id;
}

void OnlineService::answerWithModel()
{
    sendModelUpdate();
}

void OnlineService::requestGameState()
{
    sendMessage(NetworkMessageFactory::instance().makeRequestStateMessage());
}

std::string OnlineService::getUsername()
{
    std::lock_guard<std::mutex> guard(sessionMutex);
    return username;
}

void OnlineService::setUsername(const std::string& text)
{
    std::lock_guard<std::mutex> guard(sessionMutex);
    username = text;
}

std::string OnlineService::getEmail()
{
    std::lock_guard<std::mutex> guard(sessionMutex);
    return email;
}

void OnlineService::setEmail(const std::string& text)
{
    std::lock_guard<std::mutex> guard(sessionMutex);
    email = text;
}

std::string OnlineService::getSocial()
{
    std::lock_guard<std::mutex> guard(sessionMutex);
    return social;
}

void OnlineService::setSocial(const std::string& text)
{
    std::lock_guard<std::mutex> guard(sessionMutex);
    social = text;
}

// A failed attempt changes nothing but the flag.
void OnlineService::saveSession(bool success)
{
    std::lock_guard<std::mutex> guard(sessionMutex);
    if (success) {
        Preferences& store = getCommonEngineStore();
        // Pointers to the members, since the loop writes in both directions. With username "ann"
        // and an empty social, while the store holds "bob" and "x", the store's name becomes "ann"
        // and social becomes "x".
        const std::pair<std::string*, const char*> texts[] = {
            {&username, kUsernameKey}, {&email, kEmailKey}, {&social, kSocialKey}};
        for (const auto& [text, key] : texts) {
            if (!text->empty())
                store.SetString(key, text->c_str(), true);
            else
                *text = store.GetString(key);
        }
    }
    // Set last, so that a thread which sees the flag true finds the texts already filled in.
    loggedIn = success;
}

void OnlineService::setPlayerName(const std::string& userId, const std::string& playerName)
{
    if (userId.empty() || playerName.empty())
        return;
    std::lock_guard<std::mutex> guard(nameCacheMutex);
    playerNames[userId] = playerName;
}

std::string OnlineService::lookupPlayerName(const std::string& userId)
{
    std::lock_guard<std::mutex> guard(nameCacheMutex);
    const auto found = playerNames.find(userId);
    // An empty answer always means an unknown id, because setPlayerName never stores an empty
    // name.
    return found == playerNames.end() ? "" : found->second;
}

void OnlineService::pushReceived(const std::map<std::string, std::string>& fields)
{
    std::string text;
    // Builds the log line in key order: a=1 and b=2 give "(a -> 1) (b -> 2) ".
    for (const auto& [key, value] : fields)
        text += "(" + key + " -> " + value + ") ";
    cp_log("Push Received: %s\n", text.c_str());
    pushUpdate(onlineupdate::PushMessageReceived{fields});
}

void OnlineService::pushUpdate(OnlineServiceUpdate::Record record, const CommandId& commandId)
{
    updates.push(std::make_shared<OnlineServiceUpdate>(std::move(record), commandId));
}
