/*
 * Translates between match payloads and plain structs. The makers size a message for its content
 * and then write into its payload; the readers check type and length before touching a payload
 * byte, and return an empty optional on a mismatch. Byte order depends on the sub-kind, so a
 * change to a layout has to be made in the maker and the reader together.
 */
#include "matchMessages.h"

#include "online/messages/NetworkMessage.h"
#include "online/messages/NetworkMessageFactory.h"
#include "online/messages/bigEndian.h"

#include <algorithm>

namespace {

constexpr uint8_t kFireHintMarker = 4;

// The minimum length of 1 is what lets readGameData read the sub-kind byte unconditionally.
bool isGameData(const NetworkMessage& message)
{
    const uint8_t type = message.getMessageType();
    return (type == NetworkMessage::NON_SYNC_GAME_MESSAGE || type == NetworkMessage::GAME_DATA_MESSAGE) &&
           message.getPayloadLength() >= 1;
}

// The bytes are widened to unsigned first, because a byte of 0x80 or more shifted by 24 would not
// fit a signed int. FF FF FF FF reads as -1.
int32_t getLittleEndian32(const uint8_t* at)
{
    return int32_t(uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24));
}

void putLittleEndian32(uint8_t* at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(uint32_t(value) >> (8 * i));
}

} // namespace

std::shared_ptr<NetworkMessage> makeFireHintMessage(const FireHint& hint)
{
    auto message = std::make_shared<NetworkMessage>(NetworkMessage::GAME_PARTIAL_STATE_MESSAGE, FIRE_HINT_PAYLOAD_SIZE);
    uint8_t* payload = message->payloadBytes();
    payload[0] = kFireHintMarker;
    payload[1] = hint.round;
    // The record's 39 bytes start after the marker and the round, and end exactly at payload byte
    // 41.
    std::copy(hint.shot.begin(), hint.shot.end(), payload + 2);
    return message;
}

std::optional<FireHint> readFireHint(const NetworkMessage& message)
{
    if (message.getMessageType() != NetworkMessage::GAME_PARTIAL_STATE_MESSAGE ||
        message.getPayloadLength() != FIRE_HINT_PAYLOAD_SIZE)
        return std::nullopt;
    const uint8_t* payload = message.payloadBytes();
    FireHint hint;
    hint.round = payload[1];
    std::copy(payload + 2, payload + FIRE_HINT_PAYLOAD_SIZE, hint.shot.begin());
    return hint;
}

std::shared_ptr<NetworkMessage> makeGameDataMessage(const GameData& data)
{
    const NetworkMessageFactory& factory = NetworkMessageFactory::instance();
    std::shared_ptr<NetworkMessage> message;
    switch (data.kind) {
    case GAME_DATA_ANGLE:
        // One sub-kind byte, four for the angle and four left zero. An angle of 45 is passed in as
        // 4500000 and written as 00 44 AA 20.
        message = factory.makeNonSyncGameMessage(9);
        putBigEndian32(message->payloadBytes() + 1, uint32_t(data.value));
        break;
    case GAME_DATA_POWER:
    case GAME_DATA_WEAPON_SLOT:
        message = factory.makeNonSyncGameMessage(2);
        // Just the low byte is kept, so values outside 0 to 255 wrap: 300 would be read back as
        // 44.
        message->payloadBytes()[1] = uint8_t(data.value);
        break;
    case GAME_DATA_MOVE_LEFT:
    case GAME_DATA_MOVE_RIGHT:
        message = factory.makeGameDataMessage(1);
        break;
    case GAME_DATA_SHOP_PICK:
    case GAME_DATA_SHOP_AUTO_PICK:
        message = factory.makeGameDataMessage(5);
        putLittleEndian32(message->payloadBytes() + 1, data.value);
        break;
    default:
        // Leaves before the shared write below, which needs a message.
        return nullptr;
    }
    message->payloadBytes()[0] = data.kind;
    return message;
}

std::optional<GameData> readGameData(const NetworkMessage& message)
{
    if (!isGameData(message))
        return std::nullopt;
    const uint8_t* payload = message.payloadBytes();
    const size_t length = message.getPayloadLength();
    GameData data;
    data.kind = payload[0];
    switch (data.kind) {
    case GAME_DATA_ANGLE:
        // Five bytes are enough here, the sub-kind and the angle; the trailing four are not
        // required.
        if (length <= 4)
            return std::nullopt;
        data.value = int32_t(getBigEndian32(payload + 1));
        break;
    case GAME_DATA_POWER:
    case GAME_DATA_WEAPON_SLOT:
        if (length < 2)
            return std::nullopt;
        data.value = payload[1];
        break;
    case GAME_DATA_SHOP_PICK:
    case GAME_DATA_SHOP_AUTO_PICK:
        // Unlike the cases above, a longer payload is refused too.
        if (length != 5)
            return std::nullopt;
        data.value = getLittleEndian32(payload + 1);
        break;
    default:
        // Moves and unknown sub-kinds end here with value still 0, whatever bytes follow the
        // sub-kind.
        break;
    }
    return data;
}

std::optional<bool> readReadyFlag(const NetworkMessage& message)
{
    if (message.getMessageType() != NetworkMessage::READY_MESSAGE || message.getPayloadLength() < 1)
        return std::nullopt;
    return message.payloadBytes()[0] != 0;
}

std::optional<uint8_t> readDisconnectReason(const NetworkMessage& message)
{
    if (message.getMessageType() != NetworkMessage::DISCONNECT_MESSAGE || message.getPayloadLength() < 1)
        return std::nullopt;
    return message.payloadBytes()[0];
}
