// The model message's payload: every number big-endian, every value read from a peer clamped
// to what the match can hold. Readers fill a record of their own and answer whether the whole
// payload was acceptable; a caller applies the record only then.
#pragma once

#include "game/netmodel/MatchModelRecord.h"

#include "online/messages/matchMessages.h"

#include <cstddef>
#include <cstdint>

// A shot record travels in SHOT_RECORD_SIZE bytes, also inside the fire hint.
constexpr size_t PLAYER_RECORD_WIRE_SIZE = 104;

// What a record read from a peer may hold: weapon ids below weaponCount, each match setting
// below its option count.
struct ModelLimits {
    int32_t weaponCount = 0;
    int32_t optionCounts[MODEL_SETTINGS] = {};
};

// The 39 bytes of a shot record at the cursor, which moves past them. Positions, orientations
// and the angle travel as their value x 100000 in 32 bits (rounded, saturated).
void writeShotRecord(const ShotRecord& record, uint8_t*& cursor);
void readShotRecord(ShotRecord& record, const uint8_t*& cursor);

void writePlayerRecord(const ModelPlayer& player, uint8_t*& cursor);
void readPlayerRecord(ModelPlayer& player, const uint8_t*& cursor, const ModelLimits& limits);

// The payload of the model message: MODEL_PAYLOAD_SIZE bytes, or MODEL_PAYLOAD_SIZE_WITH_TERRAIN
// with both terrain blocks. The version byte is the record's.
void writeModelPayload(const MatchModelRecord& record, bool withTerrain, uint8_t* payload);

// The round a payload names, without reading the rest; 0 for a payload too short to name one.
int16_t modelPayloadRound(const uint8_t* payload, size_t length);

enum class ModelReadResult { Read, WrongSize, TooNew };
// Reads a payload of `length` bytes into `out`, which is fully written only for Read. The
// terrain blocks are read only from a payload of the terrain size and version when terrain data
// is wanted; otherwise they are left empty.
ModelReadResult readModelPayload(const uint8_t* payload, size_t length, bool withTerrain, const ModelLimits& limits,
                                 MatchModelRecord& out);
