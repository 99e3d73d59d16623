// Builders of the match messages whose layout is fixed by the protocol. Stateless; one
// instance, created on first use.
#pragma once

#include "online/messages/NetworkMessage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class NetworkMessageFactory {
public:
    // Every message type of the protocol, which is every type a peer can send; a receiver
    // drops any other.
    static constexpr std::array<uint8_t, 11> MESSAGE_TYPES = {
        NetworkMessage::READY_MESSAGE,         NetworkMessage::ADVANCE_GAME_STATE_MESSAGE,
        NetworkMessage::REQUEST_STATE_MESSAGE, NetworkMessage::JOINED_MESSAGE,
        NetworkMessage::DISCONNECT_MESSAGE,    NetworkMessage::NON_SYNC_GAME_MESSAGE,
        NetworkMessage::GAME_STARTED_MESSAGE,  NetworkMessage::PLAYER_METADATA_MESSAGE,
        NetworkMessage::GAME_DATA_MESSAGE,     NetworkMessage::LEFT_MESSAGE,
        NetworkMessage::GAME_PARTIAL_STATE_MESSAGE,
    };
    static bool isMessageType(uint8_t type);

    static NetworkMessageFactory& instance();
    virtual ~NetworkMessageFactory() = default;

    // Player metadata (JSON text), without a terminating zero.
    std::shared_ptr<NetworkMessage> makeJoinedMessage(const std::string& metadata) const;
    std::shared_ptr<NetworkMessage> makePlayerMetadataMessage(const std::string& metadata) const;
    std::shared_ptr<NetworkMessage> makeLeftMessage() const;
    std::shared_ptr<NetworkMessage> makeRequestStateMessage() const;
    std::shared_ptr<NetworkMessage> makeGameStartedMessage() const;
    std::shared_ptr<NetworkMessage> makeDisconnectMessage(uint8_t reason) const;
    // A zeroed payload of that many bytes for the caller to fill.
    std::shared_ptr<NetworkMessage> makeNonSyncGameMessage(size_t length) const;
    std::shared_ptr<NetworkMessage> makeGameDataMessage(size_t length) const;
    std::shared_ptr<NetworkMessage> makeAdvanceGameStateMessage(size_t length) const;
};
