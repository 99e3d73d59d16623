// Builders of the match messages whose layout is fixed by the protocol. Stateless; one
// instance, created on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class NetworkMessage;

class NetworkMessageFactory {
public:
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
