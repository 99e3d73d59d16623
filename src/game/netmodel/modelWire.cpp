/*
 * Turns model records into the bytes of the network message and back. Writers and readers pass a
 * cursor by reference through nested records, each advancing it by exactly what it handles, so the
 * field order in a writer and its reader must stay the same. Writers send fixed sizes whatever the
 * content, which lets readModelPayload judge a payload by its length before it reads a field.
 * Readers clamp nearly every value as it arrives, with weapon ids and match settings bounded by
 * the caller's ModelLimits.
 */
#include "modelWire.h"

#include "online/messages/bigEndian.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// With a 17-byte name and ten weapons this is 17 + 8 + 40 + 39 = 104; the 8 are the colour and the
// weapon count.
static_assert(MODEL_NAME_SIZE + 8 + 4 * MODEL_WEAPONS + SHOT_RECORD_SIZE == PLAYER_RECORD_WIRE_SIZE);
// The 3 are the version byte and the two bytes of the round; the 16 are the two seeds after the
// rounds, each followed by four zero bytes. A field added to a writer must be added to this sum as
// well.
static_assert(3 + 4 * MODEL_SHOP_WEAPONS + MODEL_PLAYERS * PLAYER_RECORD_WIRE_SIZE +
                  MODEL_ROUNDS * (2 * SHOT_RECORD_SIZE + 4) + 16 + MODEL_SETTINGS ==
              MODEL_PAYLOAD_SIZE);
// Each terrain block is a two-byte length followed by its full data area.
static_assert(MODEL_PAYLOAD_SIZE + 2 * (2 + TERRAIN_BLOCK_SIZE) == MODEL_PAYLOAD_SIZE_WITH_TERRAIN);

namespace {

// At this scale a 32-bit value reaches about 21474.8 either way, well beyond the terrain and a
// full turn.
constexpr double kScale = 100000.0;
// The last column and row of the 800 x 425 terrain.
constexpr double kLastColumn = 799.0;
constexpr double kLastRow = 424.0;

void putI32(uint8_t*& cursor, int32_t value)
{
    putBigEndian32(cursor, uint32_t(value));
    cursor += 4;
}

int32_t getI32(const uint8_t*& cursor)
{
    const int32_t value = int32_t(getBigEndian32(cursor));
    cursor += 4;
    return value;
}

uint32_t getU32(const uint8_t*& cursor)
{
    const uint32_t value = getBigEndian32(cursor);
    cursor += 4;
    return value;
}

// The value x 100000 rounded to the nearest whole number, saturated at the 32-bit limits (0 for
// no number). Rounding, not truncation: a value read from the wire (n / 100000) then writes back
// as n, whereas its product may fall a hair below n and truncate to n - 1, so a model passed on
// by the other device would drift by a unit at every pass.
int32_t scaled(double value)
{
    const double product = std::round(value * kScale);
    // NaN must be caught first, since it would fail both limit tests below and reach the cast.
    // Converting a NaN or an out-of-range double to int32_t is undefined, so the limits are tested
    // before the cast too.
    if (std::isnan(product))
        return 0;
    if (product >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (product <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(product);
}

double unscaled(int32_t value, double low, double high)
{
    return std::clamp(value / kScale, low, high);
}

// Two bits per move, the first move in the lowest pair: moves 1, 2, 0, 1 give 1 + 8 + 0 + 64 = 73.
// Anything but 1 or 2 is packed as 0.
uint8_t packMoves(const uint8_t moves[4])
{
    uint8_t packed = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t pair = moves[i] == 1 ? 1 : moves[i] == 2 ? 2 : 0;
        packed = uint8_t(packed | (pair << (2 * i)));
    }
    return packed;
}

// Reverses packMoves, so 73 gives 1, 2, 0, 1 again. The bit pattern 3, which packMoves does not
// produce, is read as 0.
void unpackMoves(uint8_t packed, uint8_t moves[4])
{
    for (int i = 0; i < 4; ++i) {
        const int pair = (packed >> (2 * i)) & 3;
        moves[i] = pair == 1 ? 1 : pair == 2 ? 2 : 0;
    }
}

// A weapon id from a peer: -1 (empty) or one of the weapons there are.
int32_t weaponId(int32_t value, const ModelLimits& limits)
{
    // With 60 weapons an id of 75 becomes 59. With a weaponCount of 0, the default of ModelLimits,
    // every id becomes -1.
    return value < 0 ? -1 : std::min(value, limits.weaponCount - 1);
}

} // namespace

// Nine 32-bit fields and three single bytes make the 39 bytes of a record. Move units and power
// are cut to one byte, so callers should keep them within 0 to 255.
void writeShotRecord(const ShotRecord& record, uint8_t*& cursor)
{
    putI32(cursor, record.score);
    putI32(cursor, scaled(record.fireX));
    putI32(cursor, scaled(record.fireY));
    putI32(cursor, scaled(record.endX));
    putI32(cursor, scaled(record.endY));
    *cursor++ = uint8_t(record.moveUnits);
    *cursor++ = packMoves(record.moves);
    putI32(cursor, record.weaponSlot);
    putI32(cursor, scaled(record.fireOrientation));
    putI32(cursor, scaled(record.endOrientation));
    putI32(cursor, scaled(record.angle));
    *cursor++ = uint8_t(record.power);
}

// Reads the fields in the order writeShotRecord puts them. It has no error result: each value out
// of range is pulled to the nearest limit, and the cursor moves 39 bytes whatever they hold, so
// the caller must have checked the length.
void readShotRecord(ShotRecord& record, const uint8_t*& cursor)
{
    record.score = std::max(getI32(cursor), 0);
    record.fireX = unscaled(getI32(cursor), 0, kLastColumn);
    record.fireY = unscaled(getI32(cursor), 0, kLastRow);
    record.endX = unscaled(getI32(cursor), 0, kLastColumn);
    record.endY = unscaled(getI32(cursor), 0, kLastRow);
    // The byte is unsigned, so only an upper limit is needed; the same goes for the power below.
    record.moveUnits = std::min<int32_t>(*cursor++, 4);
    unpackMoves(*cursor++, record.moves);
    record.weaponSlot = std::clamp(getI32(cursor), 0, 9);
    record.fireOrientation = unscaled(getI32(cursor), 0, 360);
    record.endOrientation = unscaled(getI32(cursor), 0, 360);
    // Only negative angles are corrected here. One of 360 degrees or more gets through and is left
    // for shotFitsMatch to refuse.
    record.angle = std::max(getI32(cursor) / kScale, 0.0);
    record.power = std::min<int32_t>(*cursor++, 100);
}

void writePlayerRecord(const ModelPlayer& player, uint8_t*& cursor)
{
    // The full name field is sent, including whatever follows the terminator.
    std::memcpy(cursor, player.name, MODEL_NAME_SIZE);
    cursor += MODEL_NAME_SIZE;
    putI32(cursor, player.color);
    putI32(cursor, player.weaponCount);
    for (int32_t weapon : player.weapons)
        putI32(cursor, weapon);
    writeShotRecord(player.shot, cursor);
}

void readPlayerRecord(ModelPlayer& player, const uint8_t*& cursor, const ModelLimits& limits)
{
    // The 17th byte is the terminator's place, whatever the peer put there.
    std::memcpy(player.name, cursor, MODEL_NAME_SIZE - 1);
    player.name[MODEL_NAME_SIZE - 1] = '\0';
    cursor += MODEL_NAME_SIZE;
    player.color = std::clamp(getI32(cursor), 2, 9);
    player.weaponCount = std::clamp(getI32(cursor), 0, MODEL_WEAPONS);
    for (int32_t& weapon : player.weapons)
        weapon = weaponId(getI32(cursor), limits);
    readShotRecord(player.shot, cursor);
}

int16_t modelPayloadRound(const uint8_t* payload, size_t length)
{
    // Bytes 1 and 2 hold the round behind the version byte: 0 and 5 give 5, and two bytes of 255
    // give -1. Unlike readModelPayload this does not clamp, so the result may lie outside the
    // match's rounds.
    return length < 3 ? 0 : int16_t(uint16_t(payload[1] << 8 | payload[2]));
}

void writeModelPayload(const MatchModelRecord& record, bool withTerrain, uint8_t* payload)
{
    uint8_t* cursor = payload;
    *cursor++ = record.version;
    putBigEndian16(cursor, uint16_t(record.round));
    cursor += 2;
    for (int32_t weapon : record.shopWeapons)
        putI32(cursor, weapon);
    for (const ModelPlayer& player : record.players)
        writePlayerRecord(player, cursor);
    for (int i = 0; i < MODEL_ROUNDS; ++i) {
        writeShotRecord(record.roundShots[i][0], cursor);
        writeShotRecord(record.roundShots[i][1], cursor);
        putI32(cursor, int32_t(record.roundSeeds[i]));
    }
    putI32(cursor, int32_t(record.currentSeed));
    // These four zero bytes, and the four after terrainSeed, are skipped by readModelPayload but
    // must be sent to keep the later fields in place.
    putI32(cursor, 0);
    putI32(cursor, int32_t(record.terrainSeed));
    putI32(cursor, 0);
    std::memcpy(cursor, record.matchSettings, MODEL_SETTINGS);
    cursor += MODEL_SETTINGS;
    if (!withTerrain)
        return;
    // The previous terrain goes first, and the reader relies on that order. Each block is sent at
    // full size even when its length is 0.
    for (const TerrainBlock* block : {&record.previousTerrain, &record.currentTerrain}) {
        putBigEndian16(cursor, block->length);
        cursor += 2;
        std::memcpy(cursor, block->data, TERRAIN_BLOCK_SIZE);
        cursor += TERRAIN_BLOCK_SIZE;
    }
}

ModelReadResult readModelPayload(const uint8_t* payload, size_t length, bool withTerrain, const ModelLimits& limits,
                                 MatchModelRecord& out)
{
    // The version is tested before the exact size, so a newer format with a longer payload is
    // reported as TooNew and not as WrongSize. Neither early return touches out.
    if (length >= MODEL_PAYLOAD_SIZE && payload[0] > MODEL_NEWEST_READABLE_VERSION)
        return ModelReadResult::TooNew;
    if (length != MODEL_PAYLOAD_SIZE && length != MODEL_PAYLOAD_SIZE_WITH_TERRAIN)
        return ModelReadResult::WrongSize;

    const uint8_t* cursor = payload;
    MatchModelRecord& record = out;
    record.version = *cursor++;
    // The inner cast restores the sign before clamping: 65535 becomes -1 and stays so, while 300
    // becomes 21, the number of rounds.
    record.round = int16_t(std::clamp<int>(int16_t(getBigEndian16(cursor)), -MODEL_ROUNDS, MODEL_ROUNDS));
    cursor += 2;
    for (int32_t& weapon : record.shopWeapons)
        weapon = weaponId(getI32(cursor), limits);
    for (ModelPlayer& player : record.players)
        readPlayerRecord(player, cursor, limits);
    for (int i = 0; i < MODEL_ROUNDS; ++i) {
        readShotRecord(record.roundShots[i][0], cursor);
        readShotRecord(record.roundShots[i][1], cursor);
        record.roundSeeds[i] = getU32(cursor);
    }
    record.currentSeed = getU32(cursor);
    cursor += 4;
    record.terrainSeed = getU32(cursor);
    cursor += 4;
    // A setting with 3 options turns a received 7 into 2; one with an option count of 0 gives 0.
    for (int i = 0; i < MODEL_SETTINGS; ++i)
        record.matchSettings[i] = uint8_t(std::min<int>(cursor[i], std::max(limits.optionCounts[i] - 1, 0)));
    cursor += MODEL_SETTINGS;

    // Both blocks are emptied first, so terrain left in out from earlier use does not survive a
    // payload whose terrain is not read.
    record.previousTerrain = TerrainBlock{};
    record.currentTerrain = TerrainBlock{};
    if (withTerrain && record.version == MODEL_VERSION_WITH_TERRAIN && length == MODEL_PAYLOAD_SIZE_WITH_TERRAIN) {
        for (TerrainBlock* block : {&record.previousTerrain, &record.currentTerrain}) {
            // The length is read as signed, so values from 32768 up count as negative and become
            // 0; others are capped at the block size.
            block->length = uint16_t(std::clamp<int>(int16_t(getBigEndian16(cursor)), 0, TERRAIN_BLOCK_SIZE));
            cursor += 2;
            std::memcpy(block->data, cursor, TERRAIN_BLOCK_SIZE);
            cursor += TERRAIN_BLOCK_SIZE;
        }
    }
    return ModelReadResult::Read;
}
