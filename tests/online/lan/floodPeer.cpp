// A hostile guest for the tests of a game under attack: it takes part in LAN discovery as an
// ordinary player would, and once a game invites it, it joins that game's match over ENet and
// floods it with requests for the match state.
//
//   lan_flood_peer PORT VERSION NAME FILE COUNT [badmodel]
//
// Announces the user NAME with VERSION on the discovery group at PORT. On the first invitation
// it connects to the invitation's address, says it joined, sends COUNT state requests (three
// bytes each) and appends "flooded" to FILE. With "badmodel", its answer to the first model the
// game sends is a model message of 65,532 bytes (which no model has) whose round field says 257,
// and it appends "sent bad model". From then on it keeps reading what the game sends and
// appends "answers N" (the match-state messages received so far) every half second, and
// "disconnected" when the game lets go of it. Runs until SIGTERM.
#include "online/lan/ENetOnlineService.h"
#include "online/lan/MulticastLocalMatchMaker.h"
#include "online/messages/NetworkMessage.h"
#include "online/service/OnlineService.h"

#include "idlePeerService.h"

#include <enet/enet.h>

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

void sendFrame(ENetPeer* peer, uint8_t type, const std::string& payload)
{
    std::vector<uint8_t> bytes{type, uint8_t(payload.size() >> 8), uint8_t(payload.size())};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7)
        return 2;
    bool badModel = argc == 7 && std::string(argv[6]) == "badmodel";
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
    auto lastReport = std::chrono::steady_clock::now();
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
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                sendFrame(peer, NetworkMessage::JOINED_MESSAGE,
                          R"({"name":")" + name + R"(","color":5,"appVersionMajor":)" + std::to_string(major) +
                              R"(,"appVersionMinor":)" + std::to_string(minor) +
                              R"(,"appVersionPatch":)" + std::to_string(patch) + "}");
                for (int i = 0; i < count; ++i)
                    sendFrame(peer, NetworkMessage::REQUEST_STATE_MESSAGE, "");
                enet_host_flush(host);
                append(file, "flooded");
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                if (event.packet->dataLength > 0 && event.packet->data[0] == NetworkMessage::ADVANCE_GAME_STATE_MESSAGE)
                    ++answers;
                if (answers > 0 && badModel) {
                    sendFrame(peer, NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, std::string(65529, '\1'));
                    append(file, "sent bad model");
                    badModel = false;
                }
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                append(file, "disconnected");
            }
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
