// The payloads of the match messages that have a fixed layout: the fire hint and the game data
// of the match screen and the shop. Each reader checks the message type and the payload length
// the protocol requires; anything else reads as nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class NetworkMessage;

// The shooter's shot record in the match model's wire form.
constexpr size_t SHOT_RECORD_SIZE = 39;
constexpr size_t FIRE_HINT_PAYLOAD_SIZE = 2 + SHOT_RECORD_SIZE;

struct FireHint {
    uint8_t round = 0; // the shot number the hint belongs to
    std::array<uint8_t, SHOT_RECORD_SIZE> shot{};
};

// Type 15 with exactly 41 payload bytes: the value 4, the round, the shot record.
std::shared_ptr<NetworkMessage> makeFireHintMessage(const FireHint& hint);
std::optional<FireHint> readFireHint(const NetworkMessage& message);

// Game data (types 10 and 13): a sub-kind chosen by the sender in payload byte 0, then a value
// laid out by the sub-kind.
enum GameDataKind : uint8_t {
    GAME_DATA_ANGLE = 1,      // type 10: angle x 100000, big-endian 32 bits, then 4 unread bytes
    GAME_DATA_POWER = 2,      // type 10: one byte
    GAME_DATA_WEAPON_SLOT = 3, // type 10: one byte
    GAME_DATA_MOVE_LEFT = 5,  // type 13: nothing more
    GAME_DATA_MOVE_RIGHT = 6, // type 13: nothing more
    GAME_DATA_SHOP_PICK = 16, // type 13: the picked row, little-endian 32 bits
    GAME_DATA_SHOP_AUTO_PICK = 17, // type 13: the same, picked automatically
};

struct GameData {
    uint8_t kind = 0;
    int32_t value = 0; // 0 for a sub-kind that carries none
};

// The message of the sub-kind's type and length; null for a sub-kind the protocol does not know.
std::shared_ptr<NetworkMessage> makeGameDataMessage(const GameData& data);
// A sub-kind the protocol does not know reads as that sub-kind with no value.
std::optional<GameData> readGameData(const NetworkMessage& message);

// Type 2: non-zero means ready. Type 9: the reason.
std::optional<bool> readReadyFlag(const NetworkMessage& message);
std::optional<uint8_t> readDisconnectReason(const NetworkMessage& message);
