// A message of the match protocol: [type u8][payload length u16 big-endian][payload]. The same
// bytes go to the peer, into the outbox and, for match states, to the backend. A message is also
// the command (type 11) that sends it: its id, not part of the bytes, names it to the outbox and
// in MessageSendSuccess / MessageSendFailure.
#pragma once

#include "online/channel/OnlineServiceCommand.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class NetworkMessage : public OnlineServiceCommand {
public:
    enum MessageType : uint8_t {
        READY_MESSAGE = 2,
        ADVANCE_GAME_STATE_MESSAGE = 3,
        REQUEST_STATE_MESSAGE = 5,
        JOINED_MESSAGE = 8,
        DISCONNECT_MESSAGE = 9,
        NON_SYNC_GAME_MESSAGE = 10, // untracked: its id stays all zero
        GAME_STARTED_MESSAGE = 11,
        PLAYER_METADATA_MESSAGE = 12,
        GAME_DATA_MESSAGE = 13,
        LEFT_MESSAGE = 14,
        GAME_PARTIAL_STATE_MESSAGE = 15,
    };

    static constexpr size_t HEADER_SIZE = 3;
    // The whole buffer's length is held in 16 bits.
    static constexpr size_t MAX_PAYLOAD_LENGTH = 65532;

    // A header and a copy of the payload (or a zeroed payload for the caller to fill). A fresh
    // id unless the type is untracked. A payload over MAX_PAYLOAD_LENGTH throws std::length_error:
    // such data is never sent as a message.
    NetworkMessage(uint8_t type, size_t payloadLength, const uint8_t* payload);
    NetworkMessage(uint8_t type, size_t payloadLength);
    explicit NetworkMessage(uint8_t type);

    // A whole buffer read from outside (a peer, the outbox), checked: null unless it holds a
    // header and the payload the header claims. A received buffer keeps any bytes beyond that
    // claim as they came (the payload is what the header says); a stored one must hold exactly
    // its payload. A received message gets a fresh id of this device (all zero when untracked);
    // a stored one keeps the id it was stored with.
    static std::shared_ptr<NetworkMessage> fromReceived(const uint8_t* bytes, size_t length);
    static std::shared_ptr<NetworkMessage> fromStored(const uint8_t* bytes, size_t length, const CommandId& id);

    uint8_t getMessageType() const { return bytes[0]; }
    // The header's payload length.
    uint16_t getPayloadLength() const;
    // The whole buffer, header included.
    const uint8_t* getBytes() const { return bytes.data(); }
    uint8_t* getBytes() { return bytes.data(); }
    size_t getLength() const { return bytes.size(); }
    const uint8_t* payloadBytes() const { return bytes.data() + HEADER_SIZE; }
    uint8_t* payloadBytes() { return bytes.data() + HEADER_SIZE; }

    // A fresh id (none for an untracked type), for a message object that its only holder fills
    // and sends again.
    void renewId();

    // Slots 0 and 1; any other slot changes nothing and is logged.
    void setScore(uint32_t slot, int32_t value);
    int32_t getScore(uint32_t slot) const { return slot < 2 ? score[slot] : 0; }

private:
    struct Wire {};
    NetworkMessage(Wire, const uint8_t* whole, size_t length, const CommandId& id);

    std::vector<uint8_t> bytes;
    int32_t score[2] = {0, 0};
};
