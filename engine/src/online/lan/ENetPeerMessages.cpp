// What the host's owner makes of a peer's packets: the match's seat, which only the guest that
// began the match takes back; the bound on what a peer's messages make wait for the game; and
// the updates, the stored metadata and the answers each message type gives. The owner thread
// only (the fuzz targets call dispatchPacket in its place).
#include "ENetOnlineService.h"

#include "online/messages/NetworkMessage.h"
#include "online/messages/NetworkMessageFactory.h"
#include "online/messages/matchMessages.h"
#include "online/netmodel/NetworkModel.h"
#include "platform/cp_log.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <enet/enet.h>

#include <cstdio>
#include <random>
#include <sstream>

namespace pt = boost::property_tree;

namespace {

// The seat key a joined message carries; empty for none or metadata that is no JSON.
std::string seatKeyOf(const NetworkMessage& joined)
{
    if (joined.getPayloadLength() > ENetOnlineService::MAX_METADATA_LENGTH)
        return "";
    try {
        pt::ptree tree;
        std::istringstream in(
            std::string(reinterpret_cast<const char*>(joined.payloadBytes()), joined.getPayloadLength()));
        pt::read_json(in, tree);
        return tree.get<std::string>(ENetOnlineService::SEAT_KEY, "");
    } catch (const pt::ptree_error&) {
        return "";
    }
}

} // namespace

std::string ENetOnlineService::makeSeatKey()
{
    std::random_device source;
    std::string key;
    char hex[9];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(hex, sizeof hex, "%08x", unsigned(source()));
        key += hex;
    }
    return key;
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
        ignoredLines.log("NetworkMessage: Invalid player metadata JSON\n");
        throw;
    }
    std::lock_guard<std::mutex> guard(metadataLock);
    peerMetadata[id] = tree;
}

void ENetOnlineService::onReceive(ENetPeer* peer, ENetPacket* packet)
{
    receiveLines.log("ENET_EVENT_TYPE_RECEIVE:\n");
    Peer* connected = findPeer(peer);
    if (!connected || connected->letGo) {
        ignoredLines.log("ENetOnlineService: packet of a peer not accepted dropped\n");
        return;
    }
    if (!connected->seated) {
        if (!takeSeat(*connected, packet->data, packet->dataLength))
            return;
        connected = findPeer(peer);
    }
    if (!roomForPacket(*connected, packet->data, packet->dataLength))
        return;
    if (dispatch(connected, connected->id, packet->data, packet->dataLength))
        enet_peer_disconnect(peer, 1);
}

// The seat of a match under way is taken back only by the device that held it: its joined
// message must carry the seat's key, which that device made and sent to this host alone (the
// match's address and the players' names travel to everyone on the network). Nothing else of a
// peer is read before; a peer with another key, or none, is refused without the match hearing of
// it. The same player's earlier connection, if this host still holds it, makes room. Whether the
// packet is to be read as the seated peer's.
bool ENetOnlineService::takeSeat(Peer& knocking, const uint8_t* bytes, size_t length)
{
    const auto message = NetworkMessage::fromReceived(bytes, length);
    if (!message || message->getMessageType() != NetworkMessage::JOINED_MESSAGE) {
        ignoredLines.log("ENetOnlineService: packet of peer %u, which has not taken the seat, dropped\n",
                         knocking.id);
        return false;
    }
    if (seatKeyOf(*message) != *lockedSeat) {
        refuseSeat(knocking, "another player's", true);
        return false;
    }
    const uint32_t id = knocking.id;
    cp_log("ENetOnlineService: peer %u takes the match's seat back\n", id);
    for (auto it = peers.begin(); it != peers.end(); ++it)
        if (it->seated) {
            const uint32_t old = it->id;
            enet_peer_reset(it->peer);
            peers.erase(it);
            readyPeers.erase(old);
            postUpdate(OnlineServiceUpdate::Disconnected, std::to_string(old));
            break;
        }
    // The erase above may have moved the knocking peer.
    for (Peer& connected : peers)
        if (connected.id == id)
            connected.seated = true;
    return true;
}

void ENetOnlineService::refuseSeat(Peer& knocking, const char* why, bool sayLeft)
{
    ignoredLines.log("ENetOnlineService: peer %u refused the match's seat (%s)\n", knocking.id, why);
    knocking.letGo = true;
    if (!sayLeft) {
        enet_peer_disconnect(knocking.peer, 1);
        return;
    }
    sendTo(knocking.peer, *NetworkMessageFactory::instance().makeDisconnectMessage(1));
    enet_peer_disconnect_later(knocking.peer, 1);
}

// Peers that knocked and never showed a key give their place up: the host has few. They are not
// told that the match is left: the guest itself, whose key a lossy link held up, seeks the host
// again and takes its seat then.
void ENetOnlineService::refuseSilentKnockers()
{
    const auto now = std::chrono::steady_clock::now();
    for (Peer& connected : peers)
        if (!connected.seated && !connected.letGo && now >= connected.seatDeadline)
            refuseSeat(connected, "no key in time", false);
}

// The game takes about one update a frame from the channel (the shop and the lobby exactly one),
// far less than a peer can send: what the peer's messages made is counted until the game lets it
// go. Live aim, which the next relay or the shot's own record overrides, is dropped once a few
// updates wait; a peer whose messages fill the channel floods, and is let go.
bool ENetOnlineService::roomForPacket(Peer& from, const uint8_t* bytes, size_t length)
{
    const int64_t waiting = heldUpdates->count, waitingBytes = heldUpdates->bytes;
    if (waiting >= MAX_HELD_UPDATES || waitingBytes >= MAX_HELD_BYTES) {
        cp_log("ENetOnlineService: peer %u sends far more than the game takes (%lld updates, %lld bytes wait); it "
               "is let go\n",
               from.id, (long long)waiting, (long long)waitingBytes);
        from.letGo = true;
        enet_peer_disconnect(from.peer, 1);
        return false;
    }
    if (length > 0 && bytes[0] == NetworkMessage::NON_SYNC_GAME_MESSAGE && waiting >= MAX_HELD_FOR_LIVE_AIM) {
        ignoredLines.log("ENetOnlineService: live aim of peer %u dropped; %lld updates wait\n", from.id,
                         (long long)waiting);
        return false;
    }
    return true;
}

void ENetOnlineService::deliver(OnlineServiceUpdate::Record record, size_t bytes)
{
    const std::shared_ptr<HeldUpdates> counts = heldUpdates;
    counts->count += 1;
    counts->bytes += int64_t(bytes);
    updates.push(std::shared_ptr<OnlineServiceUpdate>(new OnlineServiceUpdate(std::move(record)),
                                                      [counts, bytes](OnlineServiceUpdate* update) {
                                                          counts->count -= 1;
                                                          counts->bytes -= int64_t(bytes);
                                                          delete update;
                                                      }));
}

void ENetOnlineService::deliverEvent(int32_t kind, uint32_t id, size_t bytes)
{
    deliver(OnlineServiceUpdate::peerEvent(OnlineServiceUpdate::Kind(kind), std::to_string(id)), bytes);
}

bool ENetOnlineService::dispatchPacket(uint32_t id, const uint8_t* bytes, size_t length)
{
    Peer* from = nullptr;
    for (Peer& connected : peers)
        if (connected.id == id)
            from = &connected;
    return dispatch(from, id, bytes, length);
}

// What a peer says once per connection (who it is, that the game started) is announced once; a
// repetition changes the stored metadata at most, and is not the game's to hear again.
bool ENetOnlineService::dispatch(Peer* from, uint32_t id, const uint8_t* bytes, size_t length)
{
    const auto message = NetworkMessage::fromReceived(bytes, length);
    if (!message) {
        ignoredLines.log("ENetOnlineService: malformed message dropped\n");
        return false;
    }
    // Types the protocol does not have are ignored, as the other device may be of a later version.
    if (!NetworkMessageFactory::isMessageType(message->getMessageType()))
        return false;
    // A guest's first word on every connection is its joined message (the service sends it
    // before anything else), which the lobby checks before a match begins: whatever a peer sends
    // before has no player behind it. One that leaves before it is let go, unannounced.
    if (hosting && (!from || !from->joined) && message->getMessageType() != NetworkMessage::JOINED_MESSAGE) {
        ignoredLines.log("ENetOnlineService: message of type %u of peer %u, which has not joined, dropped\n",
                         unsigned(message->getMessageType()), id);
        return message->getMessageType() == NetworkMessage::LEFT_MESSAGE;
    }
    NetworkModel* model = getModel();
    // Every type of the protocol has its case: a new one is answered here or fails the build.
    switch (NetworkMessage::MessageType(message->getMessageType())) {
    case NetworkMessage::READY_MESSAGE: {
        messageLines.log(" NetworkMessage::READY_MESSAGE\n");
        const auto ready = readReadyFlag(*message);
        if (!ready)
            return false;
        const bool changed = *ready ? readyPeers.insert(id).second : readyPeers.erase(id) > 0;
        if (changed)
            deliverEvent(*ready ? OnlineServiceUpdate::PlayerReady : OnlineServiceUpdate::PlayerNotReady, id, length);
        return false;
    }
    case NetworkMessage::ADVANCE_GAME_STATE_MESSAGE:
        messageLines.log(" NetworkMessage::ADVANCE_GAME_STATE_MESSAGE\n");
        if (!model) {
            messageLines.log("ENet OnlineService: Received a game state update but there is no network model\n");
            return false;
        }
        deliver(onlineupdate::GameModelSyncUpdate{message}, length);
        return false;
    case NetworkMessage::REQUEST_STATE_MESSAGE:
        if (!model) {
            messageLines.log("ENet OnlineService: Requested a game state update but there is no network model\n");
            return false;
        }
        if (from && !from->stateRequested) {
            messageLines.log(" NetworkMessage::REQUEST_STATE_MESSAGE\n");
            from->stateRequested = true;
        }
        return false;
    case NetworkMessage::JOINED_MESSAGE:
    case NetworkMessage::PLAYER_METADATA_MESSAGE: {
        const bool joined = message->getMessageType() == NetworkMessage::JOINED_MESSAGE;
        messageLines.log(joined ? " NetworkMessage::JOINED_MESSAGE\n" : " NetworkMessage::PLAYER_METADATA_MESSAGE\n");
        try {
            storeMetadata(id, *message);
        } catch (const pt::ptree_error&) {
            return false;
        }
        if (from && joined)
            from->joined = true;
        if (from && from->announced)
            return false;
        if (from)
            from->announced = true;
        deliverEvent(joined ? OnlineServiceUpdate::PlayerJoined : OnlineServiceUpdate::PlayerMetadata, id, length);
        return false;
    }
    case NetworkMessage::DISCONNECT_MESSAGE: {
        messageLines.log(" NetworkMessage::DISCONNECT_MESSAGE\n");
        readyPeers.erase(id);
        if (from)
            from->announced = false;
        bool known = false;
        {
            std::lock_guard<std::mutex> guard(metadataLock);
            known = peerMetadata.erase(id) > 0;
        }
        if (known)
            deliverEvent(OnlineServiceUpdate::PlayerLeft, id, length);
        return false;
    }
    case NetworkMessage::NON_SYNC_GAME_MESSAGE:
        deliver(onlineupdate::NonSyncGameUpdate{message}, length);
        return false;
    case NetworkMessage::GAME_STARTED_MESSAGE:
        if (from && from->started)
            return false;
        if (from)
            from->started = true;
        deliver(onlineupdate::GameStarted{}, length);
        return false;
    case NetworkMessage::GAME_DATA_MESSAGE:
        messageLines.log(" NetworkMessage::GAME_DATA_MESSAGE\n");
        deliver(onlineupdate::NonSyncGameUpdate{message}, length);
        return false;
    case NetworkMessage::LEFT_MESSAGE:
        messageLines.log(" NetworkMessage::LEFT_MESSAGE\n");
        deliverEvent(OnlineServiceUpdate::PlayerLeft, id, length);
        return true;
    case NetworkMessage::GAME_PARTIAL_STATE_MESSAGE:
        messageLines.log(" NetworkMessage::GAME_PARTIAL_STATE_MESSAGE\n");
        deliver(onlineupdate::GameModelSyncUpdate{message}, length);
        return false;
    }
    return false;
}

// The match begins with the guest that joined: from now on only that device takes its seat.
void ENetOnlineService::lockSeat()
{
    std::string key;
    for (const Peer& connected : peers) {
        std::lock_guard<std::mutex> guard(metadataLock);
        const auto found = peerMetadata.find(connected.id);
        if (found != peerMetadata.end())
            key = found->second->get<std::string>(SEAT_KEY, "");
    }
    // A guest that sent no key leaves a seat nobody can take back.
    lockedSeat = key.empty() ? makeSeatKey() : key;
    cp_log("ENetOnlineService: the match has begun; its seat is kept for the guest that joined\n");
}
