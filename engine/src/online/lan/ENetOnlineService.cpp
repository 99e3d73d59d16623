#include "ENetOnlineService.h"

#include "online/messages/NetworkMessage.h"
#include "online/messages/NetworkMessageFactory.h"
#include "online/messages/matchMessages.h"
#include "online/netmodel/NetworkModel.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/cp_net.h"
#include "platform/cp_time.h"

#include <arpa/inet.h>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <enet/enet.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <regex>
#include <sstream>

namespace pt = boost::property_tree;

namespace {

std::mutex enetInitLock;
bool enetInitialised = false;

std::optional<uint32_t> ipv4Literal(const std::string& text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

std::string dotted(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    in_addr in{};
    in.s_addr = address;
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

std::optional<uint32_t> peerIdNumber(const std::string& text)
{
    try {
        size_t used = 0;
        const long long value = std::stoll(text, &used, 10);
        if (used != text.size() || value < 0 || value > 0xffffffffLL)
            throw std::out_of_range("peer id out of range");
        return uint32_t(value);
    } catch (const std::exception& error) {
        cp_log("EXCEPTION: Get Player Metadata: %s\n", error.what());
        return std::nullopt;
    }
}

} // namespace

std::optional<ENetAddressText> parseENetUrl(const std::string& url)
{
    static const std::regex pattern(R"(^enet://([0-9.]+):(\d{1,5}))");
    std::smatch match;
    if (!std::regex_match(url, match, pattern))
        return std::nullopt;
    const auto address = ipv4Literal(match[1].str());
    const int32_t port = std::stoi(match[2].str());
    if (!address || port < 1 || port > 65535)
        return std::nullopt;
    return ENetAddressText{*address, port};
}

ENetOnlineService::ENetOnlineService(int32_t versionMajor, int32_t versionMinor, int32_t versionPatch, int32_t port,
                                     int32_t maxPlayers)
    : OnlineService(versionMajor, versionMinor, versionPatch, maxPlayers), port(port ? port : DEFAULT_PORT),
      basePort(port ? port : DEFAULT_PORT)
{
    std::lock_guard<std::mutex> guard(enetInitLock);
    if (!enetInitialised) {
        cp_log("%s\n", cp_getLocalIP());
        enetInitialised = enet_initialize() == 0;
    }
}

ENetOnlineService::~ENetOnlineService()
{
    cp_log("~ENetOnlineService() begin\n");
    // The owner first: while it runs, a peer's packet can queue a command, which would start a
    // worker again after it was shut down.
    std::thread ending;
    {
        std::lock_guard<std::mutex> guard(commandLock);
        hostCommands.push_back(HostCommand{HostCommand::DISCONNECT});
        closing = true;
        ending = std::move(owner);
    }
    commandCondition.notify_all();
    if (ending.joinable())
        ending.join();
    shutdownWorker();
    cp_log("~ENetOnlineService() end\n");
}

void ENetOnlineService::post(HostCommand command)
{
    {
        std::lock_guard<std::mutex> guard(commandLock);
        if (ownerEnded || closing) {
            answer(command, command.kind == HostCommand::SEND ? SEND_REFUSED : 0);
            return;
        }
        hostCommands.push_back(std::move(command));
        wake = true;
        if (!owner.joinable())
            owner = std::thread(&ENetOnlineService::ownerLoop, this);
    }
    commandCondition.notify_all();
}

int64_t ENetOnlineService::ask(HostCommand command)
{
    auto promise = std::make_shared<std::promise<int64_t>>();
    std::future<int64_t> result = promise->get_future();
    command.answer = std::move(promise);
    post(std::move(command));
    return result.get();
}

void ENetOnlineService::answer(const HostCommand& command, int64_t value)
{
    if (command.answer)
        command.answer->set_value(value);
}

std::string ENetOnlineService::hostMatch(const std::string& url)
{
    cp_assertGameThread("ENetOnlineService::hostMatch");
    cp_log("ENetOnlineService: hostMatch: %s\n", url.c_str());
    disconnect();
    std::string newUrl = url;
    int32_t hostPort = 0;
    if (url.empty()) {
        // A few ports to choose from, so two programs on one device can both host.
        static std::minstd_rand pick(std::random_device{}());
        hostPort = basePort + int32_t(pick() % 10);
        // A device with no address but the loopback's (no network at all) can still be
        // joined from itself; the unspecified address could not.
        std::string address = cp_getLocalIP();
        if (address == "0.0.0.0")
            address = "127.0.0.1";
        newUrl = "enet://" + address + ":" + std::to_string(hostPort);
    } else {
        const auto parsed = parseENetUrl(url);
        if (!parsed) {
            cp_log("Unable to resolve local adhoc host address!\n");
            return "";
        }
        hostPort = parsed->port;
    }
    port = hostPort;
    {
        std::lock_guard<std::mutex> guard(urlLock);
        hostedUrlText = newUrl;
    }
    setHost(true);
    HostCommand command{HostCommand::HOST};
    command.port = hostPort;
    // A log-in asked for just before (a stopped service logging in again) is on its way.
    command.loginDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    post(std::move(command));
    return newUrl;
}

bool ENetOnlineService::joinMatch(const std::string& url)
{
    cp_assertGameThread("ENetOnlineService::joinMatch");
    cp_log("ENetOnlineService: joinMatch: %s\n", url.c_str());
    disconnect();
    if (!isLoggedIn())
        return false;
    std::optional<ENetAddressText> target = parseENetUrl(url);
    if (!target) {
        if (const auto address = ipv4Literal(url))
            target = ENetAddressText{*address, ADHOC_PORT};
    }
    if (!target) {
        cp_log("ENetOnlineService: joinMatch: not an enet:// URL of an IPv4 address\n");
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(urlLock);
        hostedUrlText = url;
    }
    setHost(false);
    port = target->port;
    NetworkModel* model = getModel();
    HostCommand command{HostCommand::JOIN};
    command.address = target->address;
    command.port = target->port;
    const std::string metadata = model ? model->getLocalPlayerMetadata() : "{}";
    command.message = NetworkMessageFactory::instance().makeJoinedMessage(metadata);
    post(std::move(command));
    return true;
}

void ENetOnlineService::disconnect()
{
    post(HostCommand{HostCommand::DISCONNECT});
}

size_t ENetOnlineService::connectedPeers()
{
    return size_t(ask(HostCommand{HostCommand::COUNT_PEERS}));
}

void ENetOnlineService::ownerLoop()
{
    for (;;) {
        runCommands();
        {
            std::unique_lock<std::mutex> lock(commandLock);
            if (closing && hostCommands.empty()) {
                ownerEnded = true;
                break;
            }
            if (!enetHost) {
                // Nothing to service: the owner sleeps until asked, or until a host that failed
                // or a log-in it waits for is due.
                const bool due = restartAt || !hostCommands.empty();
                commandCondition.wait_for(lock, due ? std::chrono::milliseconds(10) : std::chrono::seconds(1),
                                          [this] { return wake || closing; });
            }
        }
        if (!enetHost && restartAt && std::chrono::steady_clock::now() >= *restartAt) {
            cp_log("ENetOnlineService: the host is made again\n");
            restartAt.reset();
            if (!createHost(hostAddress, port))
                restartAt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        }
        if (enetHost)
            serviceHost();
    }
    destroyHost();
    // Asked after the last run: answered as if there were no host.
    std::deque<HostCommand> late;
    {
        std::lock_guard<std::mutex> guard(commandLock);
        late.swap(hostCommands);
    }
    for (const HostCommand& command : late)
        answer(command, command.kind == HostCommand::SEND ? SEND_REFUSED : 0);
    cp_log("ENet thread worker terminating\n");
}

void ENetOnlineService::runCommands()
{
    for (;;) {
        HostCommand command;
        {
            std::lock_guard<std::mutex> guard(commandLock);
            wake = false;
            if (hostCommands.empty())
                return;
            command = hostCommands.front();
        }
        if (!runCommand(command))
            return;
        std::lock_guard<std::mutex> guard(commandLock);
        hostCommands.pop_front();
    }
}

bool ENetOnlineService::runCommand(HostCommand& command)
{
    switch (command.kind) {
    case HostCommand::HOST:
        if (!isLoggedIn()) {
            bool ending = false;
            {
                std::lock_guard<std::mutex> guard(commandLock);
                ending = closing;
            }
            if (!ending && std::chrono::steady_clock::now() < command.loginDeadline)
                return false;
            cp_log("ENetOnlineService: HostMatch failed: not logged in\n");
            return true;
        }
        if (!createHost(0, command.port))
            cp_log("Unable to start enet host!\n");
        return true;
    case HostCommand::JOIN:
        if (!createGuest(command.address, command.port)) {
            cp_log("ENetOnlineService: join: no connection could be started\n");
            postUpdate(OnlineServiceUpdate::Disconnected, hostedUrl());
            return true;
        }
        joinedMessage = command.message;
        return true;
    case HostCommand::DISCONNECT:
        cp_log("ENetOnlineService: disconnect\n");
        destroyHost();
        answer(command, 0);
        return true;
    case HostCommand::SEND: answer(command, sendToPeers(*command.message)); return true;
    case HostCommand::COUNT_PEERS: answer(command, int64_t(peers.size())); return true;
    }
    return true;
}

bool ENetOnlineService::createHost(uint32_t address, int32_t listenPort)
{
    cp_log("ENetOnlineService: host: %s:%i\n", dotted(address).c_str(), listenPort);
    hostAddress = address;
    port = listenPort;
    ENetAddress bindAddress{};
    bindAddress.host = address;
    bindAddress.port = uint16_t(listenPort);
    enetHost = enet_host_create(&bindAddress, 8, 2, 0, 0);
    hosting = enetHost != nullptr;
    return hosting;
}

bool ENetOnlineService::createGuest(uint32_t address, int32_t joinPort)
{
    cp_log("ENetOnlineService: join: %s:%i\n", dotted(address).c_str(), joinPort);
    hosting = false;
    enetHost = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!enetHost)
        return false;
    hostAddress = address;
    port = joinPort;
    ENetAddress target{};
    target.host = address;
    target.port = uint16_t(joinPort);
    if (!enet_host_connect(enetHost, &target, 2, 0)) {
        enet_host_destroy(enetHost);
        enetHost = nullptr;
        return false;
    }
    return true;
}

void ENetOnlineService::destroyHost()
{
    restartAt.reset();
    joinedMessage.reset();
    if (!enetHost)
        return;
    for (const Peer& connected : peers)
        enet_peer_disconnect(connected.peer, 1);
    enet_host_flush(enetHost);
    peers.clear();
    readyPeers.clear();
    enet_host_destroy(enetHost);
    enetHost = nullptr;
}

void ENetOnlineService::serviceHost()
{
    ENetEvent event{};
    const int result = enet_host_service(enetHost, &event, 8);
    if (result < 0) {
        cp_log("enet_host_service() failed and returned %i\n", result);
        postUpdate(OnlineServiceUpdate::Disconnected, hostedUrl());
        enet_host_destroy(enetHost);
        enetHost = nullptr;
        peers.clear();
        readyPeers.clear();
        {
            std::lock_guard<std::mutex> guard(metadataLock);
            peerMetadata.clear();
        }
        // A host goes on offering the match where it did; a guest is sent back by the game.
        if (hosting)
            restartAt = std::chrono::steady_clock::now();
        return;
    }
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: onConnect(event.peer); break;
    case ENET_EVENT_TYPE_DISCONNECT: onDisconnect(event.peer); break;
    case ENET_EVENT_TYPE_RECEIVE:
        onReceive(event.peer, event.packet);
        enet_packet_destroy(event.packet);
        break;
    default: break;
    }
    answerStateRequests();
}

void ENetOnlineService::answerStateRequests()
{
    NetworkModel* model = getModel();
    const auto now = std::chrono::steady_clock::now();
    for (Peer& connected : peers) {
        if (!connected.stateRequested || now - connected.lastStateAnswer < STATE_ANSWER_INTERVAL)
            continue;
        connected.stateRequested = false;
        connected.lastStateAnswer = now;
        if (model)
            sendTo(connected.peer, *model->toNetworkMessage());
    }
}

const ENetOnlineService::Peer* ENetOnlineService::findPeer(const ENetPeer* peer) const
{
    for (const Peer& connected : peers)
        if (connected.peer == peer)
            return &connected;
    return nullptr;
}

void ENetOnlineService::postUpdate(int32_t kind, const std::string& text)
{
    pushUpdate(OnlineServiceUpdate::peerEvent(OnlineServiceUpdate::Kind(kind), text));
}

void ENetOnlineService::sendTo(ENetPeer* peer, const NetworkMessage& message)
{
    ENetPacket* packet = enet_packet_create(message.getBytes(), message.getLength(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}

void ENetOnlineService::onConnect(ENetPeer* peer)
{
    cp_log("ENET_EVENT_TYPE_CONNECT\n");
    const uint32_t id = peer->connectID;
    if (hosting) {
        if (int32_t(peers.size()) + 1 >= getMaxPlayers() && !replaceSilentPeer(peer)) {
            ignoredLines.log("ENetOnlineService: match full, peer %u refused\n", id);
            sendTo(peer, *NetworkMessageFactory::instance().makeDisconnectMessage(1));
            // After the refusal has gone out, not before.
            enet_peer_disconnect_later(peer, 1);
            return;
        }
        peers.push_back(Peer{peer, id});
        NetworkModel* model = getModel();
        sendTo(peer, *NetworkMessageFactory::instance().makePlayerMetadataMessage(
                         model ? model->getLocalPlayerMetadata() : "{}"));
        pushUpdate(onlineupdate::Connected{});
        return;
    }
    peers.push_back(Peer{peer, id});
    if (joinedMessage)
        sendMessage(joinedMessage);
    pushUpdate(onlineupdate::Connected{});
}

bool ENetOnlineService::replaceSilentPeer(const ENetPeer* newPeer)
{
    for (auto it = peers.begin(); it != peers.end(); ++it) {
        ENetPeer* old = it->peer;
        if (old->address.host != newPeer->address.host ||
            uint32_t(enetHost->serviceTime - old->lastReceiveTime) < SILENT_PEER_MS)
            continue;
        // A player whose side timed out before this one's did comes back: the match is theirs.
        cp_log("ENetOnlineService: peer %u fell silent; peer %u from its address takes its place\n", it->id,
               newPeer->connectID);
        const uint32_t id = it->id;
        enet_peer_reset(old);
        peers.erase(it);
        readyPeers.erase(id);
        postUpdate(OnlineServiceUpdate::Disconnected, std::to_string(id));
        return true;
    }
    return false;
}

void ENetOnlineService::onDisconnect(ENetPeer* peer)
{
    cp_log("ENET_EVENT_TYPE_DISCONNECT\n");
    if (!hosting && peers.empty()) {
        postUpdate(OnlineServiceUpdate::Disconnected, hostedUrl());
        return;
    }
    const Peer* connected = findPeer(peer);
    if (!connected)
        return;
    const uint32_t id = connected->id;
    postUpdate(OnlineServiceUpdate::Disconnected, std::to_string(id));
    std::erase_if(peers, [peer](const Peer& p) { return p.peer == peer; });
    readyPeers.erase(id);
}

void ENetOnlineService::storeMetadata(uint32_t id, const NetworkMessage& message)
{
    const std::string text(reinterpret_cast<const char*>(message.payloadBytes()), message.getPayloadLength());
    auto tree = std::make_shared<pt::ptree>();
    try {
        if (text.size() > MAX_METADATA_LENGTH)
            throw pt::ptree_error("too long");
        std::istringstream in(text);
        pt::read_json(in, *tree);
    } catch (const pt::ptree_error&) {
        cp_log("NetworkMessage: Invalid player metadata JSON\n");
        throw;
    }
    std::lock_guard<std::mutex> guard(metadataLock);
    peerMetadata[id] = tree;
}

void ENetOnlineService::onReceive(ENetPeer* peer, ENetPacket* packet)
{
    ignoredLines.log("ENET_EVENT_TYPE_RECEIVE:\n");
    const Peer* connected = findPeer(peer);
    if (!connected) {
        ignoredLines.log("ENetOnlineService: packet of a peer not accepted dropped\n");
        return;
    }
    if (dispatchPacket(connected->id, packet->data, packet->dataLength))
        enet_peer_disconnect(peer, 1);
}

bool ENetOnlineService::dispatchPacket(uint32_t id, const uint8_t* bytes, size_t length)
{
    const std::string idText = std::to_string(id);
    const auto message = NetworkMessage::fromReceived(bytes, length);
    if (!message) {
        ignoredLines.log("ENetOnlineService: malformed message dropped\n");
        return false;
    }
    NetworkModel* model = getModel();
    switch (message->getMessageType()) {
    case NetworkMessage::READY_MESSAGE: {
        cp_log(" NetworkMessage::READY_MESSAGE\n");
        const auto ready = readReadyFlag(*message);
        if (!ready)
            return false;
        if (*ready)
            readyPeers.insert(id);
        else
            readyPeers.erase(id);
        postUpdate(*ready ? OnlineServiceUpdate::PlayerReady : OnlineServiceUpdate::PlayerNotReady, idText);
        return false;
    }
    case NetworkMessage::ADVANCE_GAME_STATE_MESSAGE:
        cp_log(" NetworkMessage::ADVANCE_GAME_STATE_MESSAGE\n");
        if (!model) {
            cp_log("ENet OnlineService: Received a game state update but there is no network model\n");
            return false;
        }
        pushUpdate(onlineupdate::GameModelSyncUpdate{message});
        return false;
    case NetworkMessage::REQUEST_STATE_MESSAGE:
        if (!model) {
            cp_log("ENet OnlineService: Requested a game state update but there is no network model\n");
            return false;
        }
        for (Peer& connected : peers)
            if (connected.id == id && !connected.stateRequested) {
                cp_log(" NetworkMessage::REQUEST_STATE_MESSAGE\n");
                connected.stateRequested = true;
            }
        return false;
    case NetworkMessage::JOINED_MESSAGE:
    case NetworkMessage::PLAYER_METADATA_MESSAGE: {
        const bool joined = message->getMessageType() == NetworkMessage::JOINED_MESSAGE;
        cp_log(joined ? " NetworkMessage::JOINED_MESSAGE\n" : " NetworkMessage::PLAYER_METADATA_MESSAGE\n");
        try {
            storeMetadata(id, *message);
        } catch (const pt::ptree_error&) {
            return false;
        }
        postUpdate(joined ? OnlineServiceUpdate::PlayerJoined : OnlineServiceUpdate::PlayerMetadata, idText);
        return false;
    }
    case NetworkMessage::DISCONNECT_MESSAGE: {
        cp_log(" NetworkMessage::DISCONNECT_MESSAGE\n");
        readyPeers.erase(id);
        bool known = false;
        {
            std::lock_guard<std::mutex> guard(metadataLock);
            known = peerMetadata.erase(id) > 0;
        }
        if (known)
            postUpdate(OnlineServiceUpdate::PlayerLeft, idText);
        return false;
    }
    case NetworkMessage::NON_SYNC_GAME_MESSAGE:
        pushUpdate(onlineupdate::NonSyncGameUpdate{message});
        return false;
    case NetworkMessage::GAME_STARTED_MESSAGE:
        pushUpdate(onlineupdate::GameStarted{});
        return false;
    case NetworkMessage::GAME_DATA_MESSAGE:
        cp_log(" NetworkMessage::GAME_DATA_MESSAGE\n");
        pushUpdate(onlineupdate::NonSyncGameUpdate{message});
        return false;
    case NetworkMessage::LEFT_MESSAGE:
        cp_log(" NetworkMessage::LEFT_MESSAGE\n");
        postUpdate(OnlineServiceUpdate::PlayerLeft, idText);
        return true;
    case NetworkMessage::GAME_PARTIAL_STATE_MESSAGE:
        cp_log(" NetworkMessage::GAME_PARTIAL_STATE_MESSAGE\n");
        pushUpdate(onlineupdate::GameModelSyncUpdate{message});
        return false;
    default:
        return false;
    }
}

int32_t ENetOnlineService::doSendMessage(std::shared_ptr<NetworkMessage> message)
{
    HostCommand command{HostCommand::SEND};
    command.message = std::move(message);
    return int32_t(ask(std::move(command)));
}

int32_t ENetOnlineService::sendToPeers(const NetworkMessage& message)
{
    if (!isLoggedIn() || !enetHost || peers.empty())
        return SEND_REFUSED;
    const uint32_t flags =
        message.getMessageType() == NetworkMessage::NON_SYNC_GAME_MESSAGE ? 0 : ENET_PACKET_FLAG_RELIABLE;
    int32_t result = SEND_OK;
    for (const Peer& connected : peers) {
        ENetPacket* packet = enet_packet_create(message.getBytes(), message.getLength(), flags);
        if (!packet) {
            result = SEND_REFUSED;
            continue;
        }
        if (enet_peer_send(connected.peer, 0, packet) == 0)
            continue;
        enet_packet_destroy(packet);
        // A peer still connecting or going away may take it later; one that is connected and
        // refuses it never will (a packet beyond what ENet can split up).
        const bool later = connected.peer->state != ENET_PEER_STATE_CONNECTED;
        cp_log("ENetOnlineService: peer %u did not take a message of %u bytes%s\n", connected.id,
               unsigned(message.getLength()), later ? "; tried again later" : "");
        if (result == SEND_OK || !later)
            result = later ? SEND_TRY_LATER : SEND_REFUSED;
    }
    return result;
}

void ENetOnlineService::doLeaveMatch()
{
    disconnect();
    std::lock_guard<std::mutex> guard(urlLock);
    hostedUrlText.clear();
}

std::string ENetOnlineService::doLogin(const std::string& username, const std::string&)
{
    setUsername(username);
    return "";
}

void ENetOnlineService::stop()
{
    // The stop is reported once the host is gone, so that a game that offers the match again
    // finds the port free.
    ask(HostCommand{HostCommand::DISCONNECT});
}

void ENetOnlineService::doStartGame()
{
    if (isHost())
        doSendMessage(NetworkMessageFactory::instance().makeGameStartedMessage());
}

std::string ENetOnlineService::hostedUrl()
{
    std::lock_guard<std::mutex> guard(urlLock);
    return hostedUrlText;
}

std::string ENetOnlineService::getCurrentMatchId()
{
    const std::string url = hostedUrl();
    if (url.empty())
        return "enet";
    std::string id;
    for (const char c : url)
        if (std::isalnum(static_cast<unsigned char>(c)))
            id += c;
    return id;
}

void ENetOnlineService::setMatch(const InternetMatch&)
{
    cp_log("ENetOnlineService can't connect to an InternetMatch!\n");
}

std::shared_ptr<const pt::ptree> ENetOnlineService::getPlayerMetadata(const std::string& peerId)
{
    const auto id = peerIdNumber(peerId);
    if (!id)
        return nullptr;
    std::lock_guard<std::mutex> guard(metadataLock);
    const auto found = peerMetadata.find(*id);
    return found == peerMetadata.end() ? nullptr : found->second;
}

std::string ENetOnlineService::getPlayerName(const std::string& peerId)
{
    const auto tree = getPlayerMetadata(peerId);
    return tree ? tree->get<std::string>("name", "") : "";
}

std::vector<std::pair<std::string, std::shared_ptr<const pt::ptree>>> ENetOnlineService::getAllPlayerMetadata()
{
    std::vector<std::pair<std::string, std::shared_ptr<const pt::ptree>>> all;
    std::lock_guard<std::mutex> guard(metadataLock);
    for (const auto& [id, tree] : peerMetadata)
        all.emplace_back(std::to_string(id), tree);
    return all;
}
