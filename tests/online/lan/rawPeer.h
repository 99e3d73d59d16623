// A bare ENet peer for the tests of a host under attack: it connects to a port on the loopback
// and speaks whatever bytes a test gives it.
#pragma once

#include <arpa/inet.h>
#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A bare ENet peer that speaks whatever bytes a test gives it.
class RawPeer {
public:
    explicit RawPeer(int port)
    {
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress address{};
        address.host = inet_addr("127.0.0.1");
        address.port = uint16_t(port);
        peer = enet_host_connect(host, &address, 2, 0);
    }
    ~RawPeer()
    {
        if (peer)
            enet_peer_reset(peer);
        enet_host_destroy(host);
    }
    // Whether it connected, every packet received, and whether it was disconnected.
    bool connected = false;
    std::vector<std::vector<uint8_t>> received;
    bool disconnected = false;
    // Sent the moment the peer is connected: they reach the host with its acknowledgement,
    // before the host could have answered the connection.
    std::vector<std::vector<uint8_t>> firstPackets;
    // Services the host until done() holds, within a deadline that only a hang reaches: a
    // loaded machine may take seconds for a handshake. Whether done() came to hold.
    bool serviceUntil(const std::function<bool()>& done, std::chrono::seconds patience = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            serviceOnce();
        }
        return true;
    }
    void send(const std::vector<uint8_t>& bytes)
    {
        // A packet the peer refuses (a peer not connected) is still ours to free.
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet && enet_peer_send(peer, 0, packet) != 0)
            enet_packet_destroy(packet);
        enet_host_flush(host);
    }

private:
    // What has come, waiting a few milliseconds for the first event.
    void serviceOnce()
    {
        ENetEvent event;
        while (enet_host_service(host, &event, 5) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                connected = true;
                for (const auto& bytes : firstPackets)
                    send(bytes);
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                disconnected = true;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
            }
        }
    }

    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
};

// A message's bytes: the type, the payload's length and the payload.
inline std::vector<uint8_t> frame(uint8_t type, const std::string& payload)
{
    std::vector<uint8_t> bytes{type, uint8_t(payload.size() >> 8), uint8_t(payload.size())};
    for (const char c : payload)
        bytes.push_back(uint8_t(c));
    return bytes;
}
