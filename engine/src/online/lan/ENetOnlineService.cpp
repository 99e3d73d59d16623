#include "ENetOnlineService.h"

#include "online/messages/NetworkMessage.h"
#include "online/messages/NetworkMessageFactory.h"
#include "online/netmodel/NetworkModel.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/cp_net.h"
#include "platform/cp_thread.h"
#include "platform/cp_time.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <boost/property_tree/ptree.hpp>
#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <regex>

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

// Metadata, a JSON object, with the seat's key as one more member.
std::string withSeatKey(const std::string& metadata, const std::string& key)
{
    const size_t open = metadata.find('{');
    if (open == std::string::npos)
        return metadata;
    const size_t next = metadata.find_first_not_of(" \t\r\n", open + 1);
    const bool empty = next == std::string::npos || metadata[next] == '}';
    return metadata.substr(0, open + 1) + "\"" + ENetOnlineService::SEAT_KEY + "\":\"" + key + "\"" +
           (empty ? "" : ",") + metadata.substr(open + 1);
}

// ENet sends a piece again once its wait is over, doubling the wait each time, but looks at a
// peer's pieces only when the peer's next time-out has come, which it sets from the doubled wait
// of the piece it sent last: both are held to the steady pace.
void holdResendPace(ENetPeer* peer)
{
    std::optional<uint32_t> due;
    for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
         it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it)) {
        auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
        command->roundTripTimeout = std::min(command->roundTripTimeout, ENetOnlineService::RESEND_MS);
        const uint32_t at = command->sentTime + command->roundTripTimeout;
        if (!due || ENET_TIME_LESS(at, *due))
            due = at;
    }
    if (due && ENET_TIME_LESS(*due, peer->nextTimeout))
        peer->nextTimeout = *due;
}

// ENet gives a peer up after a number of doublings of a piece's wait and a shorter time, or after
// a longer time whatever the wait. With the wait held to the pace, whether those doublings are
// ever reached depends on the link's round trip: the one time is the bound.
void loseAfterSilence(ENetPeer* peer)
{
    enet_peer_timeout(peer, 0, ENetOnlineService::LOST_PEER_MS, ENetOnlineService::LOST_PEER_MS);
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
      basePort(port ? port : DEFAULT_PORT), seatKey(makeSeatKey())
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
    // The worker first: the messages queued before the end go out, and its Shutdown lets the
    // peers go once they have them. The owner queues nothing on the worker.
    shutdownWorker();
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
        // Without its owner thread the host is not run: the command is refused as after its end,
        // and the next one tries again.
        if (!owner.joinable() && !cp_startThread(owner, "network host thread", [this] { ownerLoop(); })) {
            answer(command, command.kind == HostCommand::SEND ? SEND_REFUSED : 0);
            return;
        }
        hostCommands.push_back(std::move(command));
        wake = true;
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
    HostCommand command{HostCommand::HOST};
    // A log-in asked for just before (a stopped service logging in again) is on its way.
    command.loginDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // The match offered again where it is offered, as the game does when its guest is gone: the
    // host keeps its port and the peers it has (a guest may be back already), and a host that
    // could not be made yet goes on being tried. Never a moment without the port.
    if (!url.empty() && isHost() && url == hostedUrl()) {
        command.kind = HostCommand::HOST_AGAIN;
        command.port = port;
        post(std::move(command));
        return url;
    }
    disconnect();
    std::string newUrl = url;
    int32_t hostPort = 0;
    if (url.empty()) {
        hostPort = freePortOfRange();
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
    command.port = hostPort;
    post(std::move(command));
    return newUrl;
}

// A few ports to choose from, so two programs on one device can both host: one drawn at random,
// or the next of the range that nothing holds at the moment. The URL names the port before the
// owner binds it, so the choice is made here, by trying each port with a socket of its own.
int32_t ENetOnlineService::freePortOfRange() const
{
    static std::minstd_rand pick(std::random_device{}());
    const int32_t first = int32_t(pick() % PORT_RANGE);
    for (int32_t i = 0; i < PORT_RANGE; ++i) {
        const int32_t candidate = basePort + (first + i) % PORT_RANGE;
        const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (probe < 0)
            break;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(uint16_t(candidate));
        const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (free)
            return candidate;
        cp_log("ENetOnlineService: port %d is taken; trying the next of the range\n", candidate);
    }
    return basePort + first;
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
    command.message = NetworkMessageFactory::instance().makeJoinedMessage(withSeatKey(metadata, seatKey));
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
            restartAt.reset();
            if (createHost(hostAddress, port))
                cp_log("ENetOnlineService: the host is up again at port %d\n", int(port));
            else
                hostFailed();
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
    case HostCommand::HOST_AGAIN:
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
        if (command.kind == HostCommand::HOST_AGAIN && ((enetHost && hosting) || restartAt))
            return true;
        if (command.kind == HostCommand::HOST)
            lockedSeat.reset();
        if (!createHost(0, command.port))
            hostFailed();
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
    case HostCommand::COUNT_PEERS:
        answer(command, std::count_if(peers.begin(), peers.end(), [](const Peer& p) { return p.seated; }));
        return true;
    case HostCommand::LOCK_SEAT: lockSeat(); return true;
    case HostCommand::ANSWER:
        for (Peer& connected : peers)
            if (connected.seated && !connected.letGo)
                connected.stateRequested = true;
        return true;
    case HostCommand::NEW_MATCH: answerBytes = 0; return true;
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
    if (hosting)
        hostRetrying = false;
    return hosting;
}

// The port is held by another program: the host is tried again every second until it is made or
// the match is left. The game hears of it once, when the first attempt fails.
void ENetOnlineService::hostFailed()
{
    failureLines.log("Unable to start enet host! Trying again every second\n");
    if (!hostRetrying)
        postUpdate(OnlineServiceUpdate::Disconnected, hostedUrl());
    hostRetrying = true;
    restartAt = std::chrono::steady_clock::now() + HOST_RETRY_INTERVAL;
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
    ENetPeer* peer = enet_host_connect(enetHost, &target, 2, 0);
    if (!peer) {
        enet_host_destroy(enetHost);
        enetHost = nullptr;
        return false;
    }
    loseAfterSilence(peer);
    return true;
}

void ENetOnlineService::destroyHost()
{
    restartAt.reset();
    hostRetrying = false;
    joinedMessage.reset();
    if (!enetHost)
        return;
    deliverAndLetPeersGo();
    peers.clear();
    readyPeers.clear();
    enet_host_destroy(enetHost);
    enetHost = nullptr;
}

// What this device sent before it leaves reaches the other one first (a last shot lost here
// would leave it waiting for good): each peer is let go once it has acknowledged everything,
// and the host is serviced until then, for a bounded time, sending what is unacknowledged again
// at a steady pace. A peer that is still there after it (a link that is down) is told at once,
// and its own time-out tells it if that is lost too.
void ENetOnlineService::deliverAndLetPeersGo()
{
    // ENet gives a peer up once a piece has waited unacknowledged for its time-out, counted from
    // a resend that may be older than the leave: its time-out is put past the leave's own.
    const uint32_t pastTheLeave = uint32_t(2 * LEAVE_TIMEOUT.count());
    std::set<ENetPeer*> open;
    for (const Peer& connected : peers)
        if (connected.peer->state == ENET_PEER_STATE_CONNECTED) {
            enet_peer_timeout(connected.peer, 0, pastTheLeave, pastTheLeave);
            enet_peer_disconnect_later(connected.peer, 1);
            open.insert(connected.peer);
        }
    // Nothing of the match's channel waits to go out or to be acknowledged (ENet's own pings and
    // its disconnection go on a channel of their own).
    const auto tookEverything = [](ENetPeer* peer) {
        for (ENetList* list : {&peer->sentReliableCommands, &peer->outgoingCommands})
            for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it))
                if (reinterpret_cast<ENetOutgoingCommand*>(it)->command.header.channelID == 0)
                    return false;
        return true;
    };
    size_t timedOut = 0;
    const auto deadline = std::chrono::steady_clock::now() + LEAVE_TIMEOUT;
    while (!open.empty() && std::chrono::steady_clock::now() < deadline) {
        // ENet's throttle, which a lossy link lowers, would let one piece of the round be under
        // way at a time: the round goes out whole.
        for (ENetPeer* peer : open) {
            peer->packetThrottle = peer->packetThrottleLimit;
            holdResendPace(peer);
        }
        dropOversizedDatagrams();
        ENetEvent event{};
        const int result = enet_host_service(enetHost, &event, 8);
        if (result < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            // A peer that says it goes (after this device's left message) has had everything;
            // one whose connection ENet gave up on (no data) has not.
            timedOut += open.erase(event.peer) > 0 && event.data == 0;
        else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        std::erase_if(open, tookEverything);
    }
    if (!open.empty() || timedOut > 0)
        cp_log("ENetOnlineService: %u peer(s) did not take everything before this device left\n",
               unsigned(open.size() + timedOut));
    for (const Peer& connected : peers)
        if (connected.peer->state != ENET_PEER_STATE_DISCONNECTED)
            enet_peer_disconnect_now(connected.peer, 1);
}

void ENetOnlineService::serviceHost()
{
    for (ENetPeer* peer = enetHost->peers; peer < enetHost->peers + enetHost->peerCount; ++peer)
        if (peer->state != ENET_PEER_STATE_DISCONNECTED)
            holdResendPace(peer);
    dropOversizedDatagrams();
    ENetEvent event{};
    const int result = enet_host_service(enetHost, &event, 8);
    if (result < 0) {
        // A datagram that came in after the look above, or a send the network refused for a
        // moment: the turn is lost, not the host. The peers stay, and ENet's own time-outs end
        // those that are really gone. A failure that lasts costs a turn's wait each time.
        failureLines.log("enet_host_service() failed and returned %i; the host keeps its peers\n", result);
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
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
    if (lockedSeat)
        refuseSilentKnockers();
    answerStateRequests();
}

// ENet reads each datagram into a buffer of its largest packet and gives up the whole service
// turn on a longer one, which anyone on the network can send: those are read here and dropped.
void ENetOnlineService::dropOversizedDatagrams()
{
    for (int i = 0; i < MAX_DROPPED_DATAGRAMS_PER_TURN; ++i) {
        uint8_t first = 0;
        const ssize_t length = ::recv(enetHost->socket, &first, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (length <= ssize_t(ENET_PROTOCOL_MAXIMUM_MTU))
            return;
        ::recv(enetHost->socket, &first, 1, MSG_DONTWAIT);
        ignoredLines.log("ENetOnlineService: a datagram of %zd bytes, more than ENet takes, dropped\n", length);
    }
}

void ENetOnlineService::answerStateRequests()
{
    NetworkModel* model = getModel();
    const auto now = std::chrono::steady_clock::now();
    for (Peer& connected : peers) {
        if (!connected.stateRequested || now < connected.nextAnswer)
            continue;
        connected.stateRequested = false;
        if (!model)
            continue;
        const std::shared_ptr<NetworkMessage> message = model->toNetworkMessage();
        const int64_t bytes = int64_t(message->getLength());
        if (answerBytes + bytes > MAX_ANSWER_BYTES_PER_MATCH) {
            ignoredLines.log("ENetOnlineService: peer %u has had all the answers a match allows; not answered\n",
                             connected.id);
            continue;
        }
        answerBytes += bytes;
        connected.nextAnswer =
            now + std::max<std::chrono::steady_clock::duration>(
                      STATE_ANSWER_INTERVAL, std::chrono::milliseconds(bytes * 1000 / MAX_ANSWER_BYTES_PER_SECOND));
        sendTo(connected.peer, *message);
    }
}

ENetOnlineService::Peer* ENetOnlineService::findPeer(const ENetPeer* peer)
{
    for (Peer& connected : peers)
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
    messageLines.log("ENET_EVENT_TYPE_CONNECT\n");
    loseAfterSilence(peer);
    const uint32_t id = peer->connectID;
    if (hosting && lockedSeat) {
        // Anyone may knock; the seat is only theirs once they have shown its key.
        Peer knocking{peer, id};
        knocking.seated = false;
        knocking.seatDeadline = std::chrono::steady_clock::now() + SEAT_TIMEOUT;
        peers.push_back(knocking);
        NetworkModel* model = getModel();
        sendTo(peer, *NetworkMessageFactory::instance().makePlayerMetadataMessage(
                         model ? model->getLocalPlayerMetadata() : "{}"));
        return;
    }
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
    // Sent from here, ahead of whatever the worker sends on the new connection: the host takes
    // nothing from a guest that has not said who it is.
    if (joinedMessage)
        sendTo(peer, *joinedMessage);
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
    messageLines.log("ENET_EVENT_TYPE_DISCONNECT\n");
    if (!hosting && peers.empty()) {
        postUpdate(OnlineServiceUpdate::Disconnected, hostedUrl());
        return;
    }
    const Peer* connected = findPeer(peer);
    if (!connected)
        return;
    const uint32_t id = connected->id;
    // One that never took the seat was never part of the match.
    if (connected->seated)
        postUpdate(OnlineServiceUpdate::Disconnected, std::to_string(id));
    std::erase_if(peers, [peer](const Peer& p) { return p.peer == peer; });
    readyPeers.erase(id);
}

int32_t ENetOnlineService::doSendMessage(std::shared_ptr<NetworkMessage> message)
{
    HostCommand command{HostCommand::SEND};
    command.message = std::move(message);
    return int32_t(ask(std::move(command)));
}

int32_t ENetOnlineService::sendToPeers(const NetworkMessage& message)
{
    if (!isLoggedIn() || !enetHost || std::none_of(peers.begin(), peers.end(), [](const Peer& p) { return p.seated; }))
        return SEND_REFUSED;
    const uint32_t flags =
        message.getMessageType() == NetworkMessage::NON_SYNC_GAME_MESSAGE ? 0 : ENET_PACKET_FLAG_RELIABLE;
    int32_t result = SEND_OK;
    for (const Peer& connected : peers) {
        if (!connected.seated)
            continue;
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
    if (!isHost())
        return;
    doSendMessage(NetworkMessageFactory::instance().makeGameStartedMessage());
    post(HostCommand{HostCommand::LOCK_SEAT});
}

void ENetOnlineService::answerWithModel()
{
    post(HostCommand{HostCommand::ANSWER});
}

void ENetOnlineService::beginMatch()
{
    post(HostCommand{HostCommand::NEW_MATCH});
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
