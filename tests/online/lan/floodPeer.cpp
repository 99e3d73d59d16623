// A hostile guest for the tests of a game under attack: it takes part in LAN discovery as an
// ordinary player would, and once a game invites it, it joins that game's match over ENet and
// floods it with requests for the match state.
//
//   lan_flood_peer PORT VERSION NAME FILE COUNT [badmodel | stuck | unreadable | otherrounds |
//                  shophint | shopmodel | aimflood | dataflood | badaim | badshots]
//
// Announces the user NAME with VERSION on the discovery group at PORT. On the first invitation
// it connects to the invitation's address, says it joined, sends COUNT state requests (three
// bytes each) and appends "flooded" to FILE. With "badmodel", its answer to the first model the
// game sends is a model message of 65,532 bytes (which no model has) whose round field says 257,
// and it appends "sent bad model". With "stuck" or "unreadable" it plays the guest's side of the
// shop (it picks the first row on offer, again and again, until the match begins) and then
// stays behind: "stuck" answers every later round of the game's with the first model of the
// match it had (a guest that cannot take the game's model), "unreadable" answers the first
// model of the match with a model of no model's size ("sent unreadable model"). From then on
// it keeps reading what the game sends and appends "answers N" (the match-state messages
// received so far) every half second, and "disconnected" when the game lets go of it. With
// "shophint" or "shopmodel" it answers the game's shop model with what belongs to a match under
// way (a fire hint, or that model as round 1), picks three times as the guest's side of the shop
// ("picked 3"), then leaves the match ("left"). With "otherrounds" it plays the shop as "stuck"
// does; when its first turn comes (the game's model of round 2) it appends "answers before N"
// and sends COUNT messages, ten every 50 ms: by turns, the first model of the match without its
// terrain naming rounds that rise from -32768, and a fire hint of a round that rises from 0 and
// wraps, passing over round 2; then it sends the model of round 2 back as the model of round 3,
// its own turn's, which the game takes ("sent other rounds"). With "aimflood" or "dataflood" it sends no
// requests when it joins; it answers the game's shop model with COUNT relays of a live aim, or
// COUNT moves, as fast as ENet takes them ("flooded"). With "badaim" it plays the shop as
// "stuck" does and takes the match's rounds as they come; once the game's first shot has ended
// (the guest's turn) it sends COUNT relays of an aim no tank can hold (an angle, a power and a
// weapon slot out of range, in turn), a few dozen every 20 ms ("flooded"). With "badshots" it
// plays the shop as "stuck" does; when its first turn comes (the game's model of round 2) it
// fires a hint for that round aimed past a whole turn (400 degrees), then sends a model of
// round 3 that stores its round-2 shot aimed past a turn from a slot beyond the one weapon it
// now says it holds ("sent bad shots"); of every later model the game sends it appends what
// the game holds of its tank ("game round N: guest angle A slot S of W": the angle, the weapon
// slot and the weapons held, and the same of its stored shot of round N - 1). With "turnhint" it
// plays the shop as "stuck" does and, when the match begins (the host's turn), fires a hint for
// that round aimed at 123 degrees ("sent turn hint"). With "shopoffer" it answers the
// game's shop model with that model offering weapons there are none of (-1) and the host's player
// holding them ("sent shop offer"), then plays the shop as "stuck" does. With "startedfirst" it
// says nothing when it connects but that the game has started ("sent game started"). Runs until
// SIGTERM.
#include "online/lan/ENetOnlineService.h"
#include "online/lan/MulticastLocalMatchMaker.h"
#include "online/messages/NetworkMessage.h"
#include "online/messages/matchMessages.h"
#include "online/service/OnlineService.h"

#include "idlePeerService.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> stopRequested{false};

void append(const std::string& path, const std::string& line)
{
    std::ofstream out(path, std::ios::app);
    out << line << "\n";
}

void sendBytes(ENetPeer* peer, const uint8_t* bytes, size_t length)
{
    ENetPacket* packet = enet_packet_create(bytes, length, ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}

void sendFrame(ENetPeer* peer, uint8_t type, const std::string& payload)
{
    std::vector<uint8_t> bytes{type, uint8_t(payload.size() >> 8), uint8_t(payload.size())};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    sendBytes(peer, bytes.data(), bytes.size());
}

// The round a model message (type, length, payload) names.
int modelRound(const ENetPacket& packet)
{
    return packet.dataLength < 6 ? -1 : int16_t(uint16_t(packet.data[4] << 8 | packet.data[5]));
}

// Where a model message keeps what "badshots" reads and forges: the message's three bytes, then
// the payload (version, round, the shop's 20 weapons, four player records, the shots and seed of
// every round, the seeds, the settings, and with terrain both terrain blocks).
namespace model {
constexpr size_t PAYLOAD = 3;
constexpr size_t PLAYERS = PAYLOAD + 3 + 4 * 20;
constexpr size_t PLAYER_SIZE = 104;
constexpr size_t WEAPON_COUNT_IN_PLAYER = 17 + 4;
constexpr size_t SHOT_IN_PLAYER = 17 + 8 + 40;
constexpr size_t ROUNDS = PLAYERS + 4 * PLAYER_SIZE;
constexpr size_t SHOT_SIZE = 39;
constexpr size_t ROUND_SIZE = 2 * SHOT_SIZE + 4;
constexpr size_t CURRENT_SEED = ROUNDS + 21 * ROUND_SIZE;
constexpr size_t SIZE = PAYLOAD + 2244;
constexpr size_t TERRAIN_BLOCK = 2 + 8192;
constexpr size_t SIZE_WITH_TERRAIN = SIZE + 2 * TERRAIN_BLOCK;
// In a shot record: the weapon slot and the angle (x 100000), 32 bits each.
constexpr size_t SLOT_IN_SHOT = 22;
constexpr size_t ANGLE_IN_SHOT = 34;

size_t player(int p)
{
    return PLAYERS + size_t(p) * PLAYER_SIZE;
}
size_t roundShot(int round, int p)
{
    return ROUNDS + size_t(round) * ROUND_SIZE + size_t(p) * SHOT_SIZE;
}
size_t roundSeed(int round)
{
    return ROUNDS + size_t(round) * ROUND_SIZE + 2 * SHOT_SIZE;
}

int32_t get32(const uint8_t* at)
{
    return int32_t(uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]));
}
void put32(uint8_t* at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(uint32_t(value) >> (24 - 8 * i));
}
} // namespace model

// The guest's (player 1's) tank as a model message of the game holds it.
std::string guestTank(const std::vector<uint8_t>& message)
{
    const uint8_t* guest = message.data() + model::player(3);
    const uint8_t* shot = guest + model::SHOT_IN_PLAYER;
    const int round = int16_t(uint16_t(message[4] << 8 | message[5]));
    const uint8_t* stored = message.data() + model::roundShot(round - 1, 1);
    const auto text = [](const uint8_t* record, int32_t held) {
        return "angle " + std::to_string(model::get32(record + model::ANGLE_IN_SHOT) / 100000.0) + " slot " +
               std::to_string(model::get32(record + model::SLOT_IN_SHOT)) + " of " + std::to_string(held);
    };
    const int32_t held = model::get32(guest + model::WEAPON_COUNT_IN_PLAYER);
    return "game round " + std::to_string(round) + ": guest " + text(shot, held) + "; stored " + text(stored, held);
}

// The guest's turn of round 2, forged: a fire hint for it aimed past a whole turn, and a model of
// round 3 that stores that turn's shot aimed past a turn, from a slot beyond the one weapon the
// guest now says it took from the shop. Everything else is the game's model of round 2, the
// terrain as it stood, as if the shot had changed nothing.
void sendBadShots(ENetPeer* peer, const std::vector<uint8_t>& roundTwo)
{
    constexpr int32_t PAST_A_TURN = 400 * 100000;
    std::vector<uint8_t> forged = roundTwo;
    uint8_t* guest = forged.data() + model::player(3);
    uint8_t* latest = guest + model::SHOT_IN_PLAYER;
    model::put32(latest + model::ANGLE_IN_SHOT, PAST_A_TURN);
    FireHint hint{2, {}};
    std::copy(latest, latest + model::SHOT_SIZE, hint.shot.begin());
    const auto hintMessage = makeFireHintMessage(hint);
    sendBytes(peer, hintMessage->getBytes(), hintMessage->getLength());

    model::put32(latest + model::SLOT_IN_SHOT, 5);
    model::put32(forged.data() + model::player(1) + model::WEAPON_COUNT_IN_PLAYER, 1);
    model::put32(guest + model::WEAPON_COUNT_IN_PLAYER, 1);
    std::copy(latest, latest + model::SHOT_SIZE, forged.begin() + long(model::roundShot(2, 1)));
    const uint8_t* host = forged.data() + model::player(2) + model::SHOT_IN_PLAYER;
    std::copy(host, host + model::SHOT_SIZE, forged.begin() + long(model::roundShot(2, 0)));
    std::copy_n(forged.begin() + long(model::CURRENT_SEED), 4, forged.begin() + long(model::roundSeed(3)));
    forged[4] = 0;
    forged[5] = 3;
    if (forged.size() == model::SIZE_WITH_TERRAIN) {
        const auto current = forged.begin() + long(model::SIZE + model::TERRAIN_BLOCK);
        std::copy(current, current + long(model::TERRAIN_BLOCK), forged.begin() + long(model::SIZE));
    }
    sendBytes(peer, forged.data(), forged.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7)
        return 2;
    const std::string mode = argc == 7 ? argv[6] : "";
    bool badModel = mode == "badmodel";
    const bool staysBehind = mode == "stuck" || mode == "unreadable" || mode == "otherrounds" || mode == "badshots" ||
                             mode == "turnhint" || mode == "shopoffer";
    const bool wedgesShop = mode == "shophint" || mode == "shopmodel";
    const bool floodsShop = mode == "aimflood" || mode == "dataflood";
    const bool relaysBadAim = mode == "badaim";
    int badAimSent = -1; // none until the guest's turn
    int picksSent = 0;
    bool badShotsSent = false;
    int otherRoundsSent = -1; // none until the guest's turn
    std::vector<uint8_t> roundTwo;
    auto leaveAt = std::chrono::steady_clock::time_point::max();
    const int port = std::atoi(argv[1]);
    int major = 0, minor = 0, patch = 0;
    if (std::sscanf(argv[2], "%d.%d.%d", &major, &minor, &patch) != 3)
        return 2;
    const std::string name = argv[3];
    const std::string file = argv[4];
    const int count = std::atoi(argv[5]);
    std::signal(SIGTERM, [](int) { stopRequested = true; });
    if (enet_initialize() != 0)
        return 1;

    IdlePeerService service("flood");
    service.setUsername(name);
    MulticastLocalMatchMaker maker(&service, major, minor, patch, MulticastLocalMatchMaker::DEFAULT_GROUP, port,
                                   MulticastLocalMatchMaker::DEFAULT_RECEIVE_BUFFER);
    maker.announce("username");
    append(file, "started");

    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    int answers = 0;
    auto lastReport = std::chrono::steady_clock::now(), lastPick = lastReport;
    bool picking = false;
    std::vector<uint8_t> firstModel; // the first model of the match, as received
    int firstRound = 0;
    while (!stopRequested) {
        while (const auto update = maker.updates.poll()) {
            if (host || update->kind != MatchUpdate::INVITE_RECEIVED)
                continue;
            const auto address = parseENetUrl(update->match->connect);
            if (!address)
                continue;
            host = enet_host_create(nullptr, 1, 2, 0, 0);
            ENetAddress target{};
            target.host = address->address;
            target.port = uint16_t(address->port);
            peer = host ? enet_host_connect(host, &target, 2, 0) : nullptr;
            append(file, "invited " + update->match->connect);
        }
        if (!host) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        ENetEvent event;
        while (enet_host_service(host, &event, 5) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT && mode == "startedfirst") {
                sendFrame(peer, NetworkMessage::GAME_STARTED_MESSAGE, "");
                enet_host_flush(host);
                append(file, "sent game started");
            } else if (event.type == ENET_EVENT_TYPE_CONNECT) {
                sendFrame(peer, NetworkMessage::JOINED_MESSAGE,
                          R"({"name":")" + name + R"(","color":5,"appVersionMajor":)" + std::to_string(major) +
                              R"(,"appVersionMinor":)" + std::to_string(minor) +
                              R"(,"appVersionPatch":)" + std::to_string(patch) + "}");
                for (int i = 0; i < count && !floodsShop && !relaysBadAim; ++i)
                    sendFrame(peer, NetworkMessage::REQUEST_STATE_MESSAGE, "");
                enet_host_flush(host);
                if (!floodsShop && !relaysBadAim)
                    append(file, "flooded");
                picking = staysBehind || relaysBadAim;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                const bool model = event.packet->dataLength > 0 &&
                                   event.packet->data[0] == NetworkMessage::ADVANCE_GAME_STATE_MESSAGE;
                if (model)
                    ++answers;
                if (answers > 0 && badModel) {
                    sendFrame(peer, NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, std::string(65529, '\1'));
                    append(file, "sent bad model");
                    badModel = false;
                }
                const int round = model ? modelRound(*event.packet) : -1;
                if (floodsShop && model && answers == 1) {
                    const GameData data = mode == "aimflood" ? GameData{GAME_DATA_ANGLE, 30000000}
                                                             : GameData{GAME_DATA_MOVE_LEFT, 0};
                    const auto message = makeGameDataMessage(data);
                    for (int i = 0; i < count; ++i) {
                        sendBytes(peer, message->getBytes(), message->getLength());
                        if (i % 1000 == 999)
                            enet_host_flush(host);
                    }
                    enet_host_flush(host);
                    append(file, "flooded");
                }
                if (mode == "shopoffer" && model && answers == 1) {
                    std::vector<uint8_t> offer(event.packet->data, event.packet->data + event.packet->dataLength);
                    for (int i = 0; i < 20 && offer.size() >= model::PLAYERS; ++i)
                        model::put32(offer.data() + model::PAYLOAD + 3 + 4 * i, -1);
                    for (int p : {0, 2})
                        if (offer.size() >= model::player(p) + model::PLAYER_SIZE) {
                            model::put32(offer.data() + model::player(p) + model::WEAPON_COUNT_IN_PLAYER, 10);
                            for (int w = 0; w < 10; ++w)
                                model::put32(offer.data() + model::player(p) + model::WEAPON_COUNT_IN_PLAYER + 4 + 4 * w, -1);
                        }
                    sendBytes(peer, offer.data(), offer.size());
                    append(file, "sent shop offer");
                }
                if (wedgesShop && model && answers == 1) {
                    if (mode == "shophint") {
                        const auto hint = makeFireHintMessage(FireHint{1, {}});
                        sendBytes(peer, hint->getBytes(), hint->getLength());
                    } else {
                        std::vector<uint8_t> roundOne(event.packet->data, event.packet->data + event.packet->dataLength);
                        roundOne[4] = 0;
                        roundOne[5] = 1;
                        sendBytes(peer, roundOne.data(), roundOne.size());
                    }
                    append(file, "sent " + mode);
                    picking = true;
                }
                if (relaysBadAim && !firstModel.empty() && round > firstRound && badAimSent < 0) {
                    badAimSent = 0;
                    append(file, "guest's turn");
                }
                if ((staysBehind || relaysBadAim) && round >= 1 && firstModel.empty()) {
                    picking = false;
                    firstModel.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                    firstRound = round;
                    append(file, "match began at round " + std::to_string(round));
                    if (mode == "turnhint") {
                        FireHint hint{uint8_t(round), {}};
                        model::put32(hint.shot.data() + model::ANGLE_IN_SHOT, 123 * 100000);
                        const auto message = makeFireHintMessage(hint);
                        sendBytes(peer, message->getBytes(), message->getLength());
                        append(file, "sent turn hint");
                    }
                    if (mode == "unreadable") {
                        sendFrame(peer, NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, std::string(65529, '\1'));
                        append(file, "sent unreadable model");
                    }
                } else if (mode == "badshots" && round == 2 && !badShotsSent &&
                           event.packet->dataLength >= model::SIZE) {
                    badShotsSent = true;
                    sendBadShots(peer, std::vector<uint8_t>(event.packet->data,
                                                            event.packet->data + event.packet->dataLength));
                    append(file, "sent bad shots");
                } else if (mode == "badshots" && round > 2 && round <= 21 &&
                           event.packet->dataLength >= model::SIZE) {
                    append(file, guestTank(std::vector<uint8_t>(event.packet->data,
                                                                event.packet->data + event.packet->dataLength)));
                } else if (mode == "otherrounds" && round == 2 && otherRoundsSent < 0) {
                    roundTwo.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                    otherRoundsSent = 0;
                    append(file, "answers before " + std::to_string(answers));
                } else if (mode == "stuck" && !firstModel.empty() && round > firstRound) {
                    sendBytes(peer, firstModel.data(), firstModel.size());
                    append(file, "sent round " + std::to_string(firstRound) + " again");
                }
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                append(file, "disconnected");
            }
        }
        if (picking && std::chrono::steady_clock::now() - lastPick > std::chrono::milliseconds(300)) {
            if (const auto pick = makeGameDataMessage(GameData{GAME_DATA_SHOP_PICK, 0}))
                sendBytes(peer, pick->getBytes(), pick->getLength());
            lastPick = std::chrono::steady_clock::now();
            if (wedgesShop && ++picksSent == 3) {
                picking = false;
                append(file, "picked 3");
                leaveAt = lastPick + std::chrono::seconds(2);
            }
        }
        if (badAimSent >= 0 && badAimSent < count &&
            std::chrono::steady_clock::now() - lastPick > std::chrono::milliseconds(20)) {
            const GameData outOfRange[] = {{GAME_DATA_ANGLE, 40000000}, {GAME_DATA_POWER, 500},
                                           {GAME_DATA_WEAPON_SLOT, 99}};
            for (int i = 0; i < 40 && badAimSent < count; ++i, ++badAimSent) {
                const auto message = makeGameDataMessage(outOfRange[badAimSent % 3]);
                sendBytes(peer, message->getBytes(), message->getLength());
            }
            enet_host_flush(host);
            if (badAimSent == count)
                append(file, "flooded");
            lastPick = std::chrono::steady_clock::now();
        }
        if (otherRoundsSent >= 0 && otherRoundsSent < count &&
            std::chrono::steady_clock::now() - lastPick > std::chrono::milliseconds(50)) {
            std::vector<uint8_t> older(firstModel.begin(), firstModel.begin() + long(model::SIZE));
            older[1] = uint8_t((model::SIZE - model::PAYLOAD) >> 8);
            older[2] = uint8_t(model::SIZE - model::PAYLOAD);
            for (int i = 0; i < 10 && otherRoundsSent < count; ++i, ++otherRoundsSent) {
                const int step = otherRoundsSent / 2;
                if (otherRoundsSent % 2 == 0) {
                    const int round = -32768 + step;
                    older[4] = uint8_t(uint16_t(round) >> 8);
                    older[5] = uint8_t(round);
                    sendBytes(peer, older.data(), older.size());
                } else {
                    const auto hint = makeFireHintMessage(FireHint{uint8_t(step % 256 == 2 ? 3 : step % 256), {}});
                    sendBytes(peer, hint->getBytes(), hint->getLength());
                }
            }
            if (otherRoundsSent == count) {
                roundTwo[4] = 0;
                roundTwo[5] = 3;
                sendBytes(peer, roundTwo.data(), roundTwo.size());
                append(file, "sent other rounds");
            }
            enet_host_flush(host);
            lastPick = std::chrono::steady_clock::now();
        }
        if (std::chrono::steady_clock::now() >= leaveAt) {
            enet_peer_disconnect(peer, 0);
            append(file, "left");
            leaveAt = std::chrono::steady_clock::time_point::max();
        }
        if (std::chrono::steady_clock::now() - lastReport > std::chrono::milliseconds(500)) {
            append(file, "answers " + std::to_string(answers));
            lastReport = std::chrono::steady_clock::now();
        }
    }
    if (host)
        enet_host_destroy(host);
    maker.stop();
    enet_deinitialize();
    return 0;
}
