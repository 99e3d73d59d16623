/*
 * Puts match model records through the byte format players exchange, and checks what comes out at
 * the byte level and as values. The helpers at the top write a shot or a whole payload into a
 * buffer of exactly the expected size and read it back, and randomRecord supplies records with
 * many values out of range. The first tests pin single fields: scaling, rounding, clamping and bit
 * packing. The later ones take whole payloads and check which are refused, when terrain is read,
 * and that bytes written from a record just read no longer change on further trips. Reading is
 * where limits are applied, so a first trip may alter a record but a second must not.
 */
#include "game/netmodel/modelWire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The counts are exclusive upper bounds: with 30 weapons the highest number kept is 29, and an
// option with 5 choices keeps 0 to 4. The fourth option has a single choice, so 0 is all it can
// hold.
ModelLimits limits(int32_t weapons = 30)
{
    ModelLimits l;
    l.weaponCount = weapons;
    const int32_t options[] = {5, 3, 3, 1, 4, 4, 4};
    std::copy(std::begin(options), std::end(options), l.optionCounts);
    return l;
}

// The writer moves the cursor it is given, and records follow one another in a payload, so a
// writer that advanced by one byte too many or too few would shift everything after it. The check
// on the cursor catches that here.
Bytes shotBytes(const ShotRecord& record)
{
    Bytes bytes(SHOT_RECORD_SIZE);
    uint8_t* cursor = bytes.data();
    writeShotRecord(record, cursor);
    EXPECT_EQ(cursor, bytes.data() + SHOT_RECORD_SIZE);
    return bytes;
}

ShotRecord readShot(const Bytes& bytes)
{
    ShotRecord record;
    const uint8_t* cursor = bytes.data();
    readShotRecord(record, cursor);
    EXPECT_EQ(cursor, bytes.data() + SHOT_RECORD_SIZE);
    return record;
}

ShotRecord roundTrip(const ShotRecord& record)
{
    return readShot(shotBytes(record));
}

// The writer gets a bare pointer and no size, so the buffer must be chosen by the same flag that
// is passed on: the terrain flag with the smaller buffer would write past its end.
Bytes payload(const MatchModelRecord& record, bool withTerrain)
{
    Bytes bytes(withTerrain ? MODEL_PAYLOAD_SIZE_WITH_TERRAIN : MODEL_PAYLOAD_SIZE);
    writeModelPayload(record, withTerrain, bytes.data());
    return bytes;
}

// A record full of values from a seeded generator, some of them beyond what a peer may send.
std::unique_ptr<MatchModelRecord> randomRecord(uint32_t seed)
{
    // Each value comes from the same sequence of draws, so adding, removing or moving one changes
    // everything drawn after it for that seed.
    std::mt19937 random(seed);
    auto any = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto shot = [&](ShotRecord& s) {
        // Thousandths from -100 to 90000, far outside the terrain's 0 to 799, while the end point
        // below is drawn within its range. One record thus holds both clamped and untouched
        // coordinates.
        s.fireX = any(-100000, 90000000) / 1000.0;
        s.fireY = any(-100000, 50000000) / 1000.0;
        s.endX = any(0, 799000) / 1000.0;
        s.endY = any(0, 424000) / 1000.0;
        s.fireOrientation = any(-10, 400);
        s.endOrientation = any(0, 360000) / 1000.0;
        for (uint8_t& move : s.moves)
            move = uint8_t(any(0, 3));
        s.moveUnits = any(0, 7);
        s.weaponSlot = any(-3, 12);
        s.angle = any(-5000, 1000000) / 100.0;
        s.power = any(0, 255);
        s.score = any(-50, 5000);
    };
    auto record = std::make_unique<MatchModelRecord>();
    // 27 is the newest version the reader accepts. A higher one would be refused as too new, and
    // the round trips that use these records would stop at their first read.
    record->version = uint8_t(any(0, 27));
    record->round = int16_t(any(-40, 40));
    for (int32_t& w : record->shopWeapons)
        w = any(-9, 40);
    for (ModelPlayer& p : record->players) {
        for (char& c : p.name)
            c = char(any(0, 255));
        p.color = any(-1, 14);
        p.weaponCount = any(-2, 13);
        for (int32_t& w : p.weapons)
            w = any(-9, 40);
        shot(p.shot);
    }
    for (auto& round : record->roundShots)
        for (ShotRecord& s : round)
            shot(s);
    for (uint32_t& seed : record->roundSeeds)
        seed = uint32_t(random());
    record->currentSeed = uint32_t(random());
    record->terrainSeed = uint32_t(random());
    for (uint8_t& setting : record->matchSettings)
        setting = uint8_t(any(0, 255));
    for (TerrainBlock* block : {&record->previousTerrain, &record->currentTerrain}) {
        // Lengths go past the 8192 bytes a block carries, so some records need the length cut. The
        // data is filled whole whatever the length says.
        block->length = uint16_t(any(0, 9000));
        for (uint8_t& b : block->data)
            b = uint8_t(random());
    }
    return record;
}

} // namespace

TEST(ModelWire, AShotRecordKeepsItsValuesWithinTheTerrain)
{
    // Nearly every field is set just outside its range, on one side or the other. endX and
    // endOrientation are within range and have at most five decimals, which the wire's steps of
    // 1/100000 can hold, so they must come back unchanged.
    ShotRecord record;
    record.fireX = 1000.0;
    record.fireY = -3;
    record.endX = 123.45678;
    record.endY = 424.9;
    record.fireOrientation = -5;
    record.endOrientation = 359.5;
    record.angle = -1;
    record.power = 300;
    record.moveUnits = 9;
    record.weaponSlot = 12;
    record.score = -4;
    const ShotRecord read = roundTrip(record);
    EXPECT_EQ(read.fireX, 799);
    EXPECT_EQ(read.fireY, 0);
    EXPECT_NEAR(read.endX, 123.45678, 1e-9);
    EXPECT_EQ(read.endY, 424);
    EXPECT_EQ(read.fireOrientation, 0);
    EXPECT_EQ(read.endOrientation, 359.5);
    EXPECT_EQ(read.angle, 0);
    EXPECT_EQ(read.power, 44); // the low byte of 300, under 100
    EXPECT_EQ(read.moveUnits, 4);
    EXPECT_EQ(read.weaponSlot, 9);
    EXPECT_EQ(read.score, 0);
}

TEST(ModelWire, ScaledValuesRoundAndSaturate)
{
    // An angle travels as a whole number of 1/100000 steps: 0.000014 is 1.4 steps and becomes 1,
    // 0.000016 is 1.6 and becomes 2. 1e9 would need 1e14 steps, more than 32 bits hold, so it
    // stops at the largest value instead of wrapping.
    const std::pair<double, int32_t> cases[] = {
        {1e9, std::numeric_limits<int32_t>::max()},
        {-1e9, std::numeric_limits<int32_t>::min()},
        {0.000014, 1},
        {0.000016, 2},
        {-0.000016, -2},
        {0.00003, 3}, // 3.0000000000000004 or 2.9999999999999996 as a product: 3 either way
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [angle, wire] : cases) {
        ShotRecord record;
        record.angle = angle;
        const Bytes bytes = shotBytes(record);
        // The angle's four bytes start at offset 34, highest first. They are examined directly
        // because reading turns a negative angle into 0, which would hide the -2 and the smallest
        // value expected here.
        const int32_t written = int32_t(uint32_t(bytes[34]) << 24 | uint32_t(bytes[35]) << 16 |
                                        uint32_t(bytes[36]) << 8 | bytes[37]);
        EXPECT_EQ(written, wire) << angle;
    }
}

// Numbers whose quotient by 100000, multiplied back, falls a hair below them: cut toward zero
// they would come back one less, so a model read and passed on would change rounds nobody
// played again, and a tank put at wire precision would not fire what its hint says.
TEST(ModelWire, AValueReadFromTheWireWritesBackAsItCame)
{
    const int32_t numbers[] = {7, 13, 14, 15, 26, 6400003, 51200002};
    for (int32_t number : numbers) {
        ShotRecord record;
        record.fireX = record.endOrientation = record.angle = number / 100000.0;
        // 36000000 is 360 degrees on the wire. The largest number, 51200002, stands for 512.00002:
        // still a valid x below 799 and a valid angle, but no orientation, so that field is left
        // out for it.
        if (number > 36000000)
            record.endOrientation = 0;
        // Two writes with a read between them: the first puts the number on the wire, and the
        // second shows whether the value read from it turns into the same number again.
        const Bytes bytes = shotBytes(readShot(shotBytes(record)));
        const auto at = [&](size_t offset) {
            return int32_t(uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 |
                           uint32_t(bytes[offset + 2]) << 8 | bytes[offset + 3]);
        };
        EXPECT_EQ(at(4), number);
        EXPECT_EQ(at(34), number);
        if (number <= 36000000) {
            EXPECT_EQ(at(30), number);
        }
    }
}

TEST(ModelWire, MovesPackIntoPairsOfBits)
{
    // The first move sits in the lowest two bits. 0x06 is 00 00 01 10 in binary, so it reads as 2,
    // 1, 0, 0. The pair 11 is no known move and reads as 0, which is why 0xFF gives four zeros.
    const std::pair<uint8_t, std::array<uint8_t, 4>> reads[] = {
        {0xFF, {0, 0, 0, 0}}, {0x99, {1, 2, 1, 2}}, {0x00, {0, 0, 0, 0}}, {0x06, {2, 1, 0, 0}}};
    for (const auto& [packed, moves] : reads) {
        Bytes bytes(SHOT_RECORD_SIZE, 0);
        bytes[21] = packed;
        const ShotRecord read = readShot(bytes);
        EXPECT_TRUE(std::equal(moves.begin(), moves.end(), read.moves)) << int(packed);
    }
    ShotRecord record;
    const uint8_t moves[4] = {1, 2, 3, 2};
    std::memcpy(record.moves, moves, 4);
    // 1 in the lowest pair, 2 in the next (8), 0 in place of the 3, and 2 in the highest (128) add
    // up to 137, which is 0x89.
    EXPECT_EQ(shotBytes(record)[21], 0x89); // an unknown move is written as none
}

TEST(ModelWire, PlayerRecordsClampWhatAPeerSends)
{
    ModelPlayer player;
    std::memset(player.name, 'A', sizeof player.name); // 17 letters, no terminator
    player.color = 0;
    player.weaponCount = 11;
    const int32_t weapons[] = {-7, 0, 29, 30, 1000, -1, 5, 5, 5, 5};
    std::copy(std::begin(weapons), std::end(weapons), player.weapons);
    Bytes bytes(PLAYER_RECORD_WIRE_SIZE);
    uint8_t* out = bytes.data();
    writePlayerRecord(player, out);
    ASSERT_EQ(out, bytes.data() + PLAYER_RECORD_WIRE_SIZE);

    ModelPlayer read;
    const uint8_t* in = bytes.data();
    readPlayerRecord(read, in, limits(30));
    // The name comes back with 16 letters and a terminator, so it can be used as a C string even
    // when the sender filled the whole field.
    EXPECT_EQ(std::string(read.name), std::string(16, 'A'));
    EXPECT_EQ(read.color, 2);
    EXPECT_EQ(read.weaponCount, 10);
    // Numbers below zero all become -1, the empty slot, and those past the list become its last
    // weapon, 29.
    const int32_t expected[] = {-1, 0, 29, 29, 29, -1, 5, 5, 5, 5};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), read.weapons));

    player.color = 12;
    out = bytes.data();
    writePlayerRecord(player, out);
    in = bytes.data();
    readPlayerRecord(read, in, limits(0));
    EXPECT_EQ(read.color, 9);
    EXPECT_EQ(read.weapons[2], -1); // no weapons at all: every slot empty
}

TEST(ModelWire, AFreshRecordStartsWithItsVersionAndRoundMinusTwenty)
{
    MatchModelRecord record;
    Bytes bytes = payload(record, false);
    EXPECT_EQ(bytes.size(), 2244u);
    // The version takes one byte and the round two, highest first: -20 as a signed 16-bit number
    // is 0xFFEC.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{23, 0xFF, 0xEC}));
    record.version = MODEL_VERSION_WITH_TERRAIN;
    bytes = payload(record, true);
    // 16388 bytes more than without terrain: two blocks, each a two-byte length and 8192 bytes of
    // data.
    EXPECT_EQ(bytes.size(), 18632u);
    EXPECT_EQ(bytes[0], 21);
}

TEST(ModelWire, OnlyTheTwoModelSizesAndKnownVersionsAreRead)
{
    const MatchModelRecord record;
    const Bytes whole = payload(record, false);
    struct Case {
        size_t length;
        uint8_t version;
        ModelReadResult result;
    };
    // The order of the checks shows in the rows with version 255: 100 bytes are refused for their
    // size, but 3000 bytes, also no valid size, are refused as too new. A newer model may well
    // have another size, so its version is reported once the payload is long enough.
    const Case cases[] = {
        {2243, 23, ModelReadResult::WrongSize}, {2244, 23, ModelReadResult::Read},
        {2245, 23, ModelReadResult::WrongSize}, {18631, 21, ModelReadResult::WrongSize},
        {18632, 21, ModelReadResult::Read},     {18633, 21, ModelReadResult::WrongSize},
        {2244, 27, ModelReadResult::Read},      {2244, 28, ModelReadResult::TooNew},
        {3000, 255, ModelReadResult::TooNew},   {100, 255, ModelReadResult::WrongSize},
        {0, 0, ModelReadResult::WrongSize},
    };
    for (const Case& c : cases) {
        // At least one byte is allocated so that the version can be set even in the empty case.
        // The reader is still told the length is 0.
        Bytes bytes(std::max<size_t>(c.length, 1), 0);
        std::copy(whole.begin(), whole.begin() + std::min(whole.size(), c.length), bytes.begin());
        bytes[0] = c.version;
        auto out = std::make_unique<MatchModelRecord>();
        // A fresh payload carries round -20, so a 7 that survives proves the refused read wrote
        // nothing to the round.
        out->round = 7;
        EXPECT_EQ(readModelPayload(bytes.data(), c.length, true, limits(), *out), c.result) << c.length;
        if (c.result != ModelReadResult::Read) {
            EXPECT_EQ(out->round, 7) << c.length; // untouched
        }
    }
}

TEST(ModelWire, RoundsSettingsAndTerrainLengthsAreClamped)
{
    auto record = std::make_unique<MatchModelRecord>();
    record->version = MODEL_VERSION_WITH_TERRAIN;
    record->matchSettings[0] = 9;
    record->matchSettings[3] = 1;
    record->matchSettings[6] = 3;
    record->previousTerrain.length = 9000;
    record->currentTerrain.length = 0x8001; // negative as a signed 16-bit value
    Bytes bytes = payload(*record, true);
    auto read = std::make_unique<MatchModelRecord>();
    // Only the two round bytes change between passes. The settings and terrain lengths checked
    // after the loop come from the last read, but each pass reads them from the same bytes.
    for (const auto& [round, expected] : std::vector<std::pair<int16_t, int16_t>>{{300, 21}, {-300, -21}, {-20, -20}}) {
        bytes[1] = uint8_t(uint16_t(round) >> 8);
        bytes[2] = uint8_t(round);
        ASSERT_EQ(readModelPayload(bytes.data(), bytes.size(), true, limits(), *read), ModelReadResult::Read);
        EXPECT_EQ(read->round, expected);
    }
    // With 5 choices a 9 falls to 4, with one choice a 1 falls to 0, and a 3 out of 4 stays.
    EXPECT_EQ(read->matchSettings[0], 4);
    EXPECT_EQ(read->matchSettings[3], 0);
    EXPECT_EQ(read->matchSettings[6], 3);
    EXPECT_EQ(read->previousTerrain.length, 8192);
    EXPECT_EQ(read->currentTerrain.length, 0);
}

TEST(ModelWire, TerrainIsReadOnlyWhenWantedAndWrittenWithItsVersion)
{
    auto record = std::make_unique<MatchModelRecord>();
    record->version = MODEL_VERSION_WITH_TERRAIN;
    record->currentTerrain.length = 3;
    record->currentTerrain.data[0] = 0x78;
    const Bytes withTerrain = payload(*record, true);
    auto read = std::make_unique<MatchModelRecord>();
    ASSERT_EQ(readModelPayload(withTerrain.data(), withTerrain.size(), true, limits(), *read), ModelReadResult::Read);
    EXPECT_EQ(read->currentTerrain.length, 3);
    EXPECT_EQ(read->currentTerrain.data[0], 0x78);

    // Not wanted, or of another version: the first 2244 bytes, no terrain.
    ASSERT_EQ(readModelPayload(withTerrain.data(), withTerrain.size(), false, limits(), *read), ModelReadResult::Read);
    // The same record held three bytes of terrain from the read before, so this also shows that a
    // read without terrain clears what was there.
    EXPECT_EQ(read->currentTerrain.length, 0);
    Bytes otherVersion = withTerrain;
    // The payload keeps its full size with terrain, and the version byte alone makes the reader
    // pass over the blocks.
    otherVersion[0] = 23;
    ASSERT_EQ(readModelPayload(otherVersion.data(), otherVersion.size(), true, limits(), *read), ModelReadResult::Read);
    EXPECT_EQ(read->currentTerrain.length, 0);
    EXPECT_EQ(read->currentTerrain.data[0], 0);
}

TEST(ModelWire, ARecordWithinTheLimitsSurvivesTheWayThereAndBack)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Written once, the record holds what a peer may send; from then on its bytes stay.
        auto record = randomRecord(seed);
        const Bytes first = payload(*record, false);
        auto read = std::make_unique<MatchModelRecord>();
        ASSERT_EQ(readModelPayload(first.data(), first.size(), false, limits(), *read), ModelReadResult::Read);
        const Bytes second = payload(*read, false);
        // Reading repeatedly into one record shows that nothing left from the read before gets
        // into the next.
        for (int pass = 0; pass < 3; ++pass) {
            ASSERT_EQ(readModelPayload(second.data(), second.size(), false, limits(), *read), ModelReadResult::Read);
            EXPECT_EQ(payload(*read, false), second) << seed << " pass " << pass;
        }
    }
}

TEST(ModelWire, AnyBytesReadBecomeBytesThatReadToThemselves)
{
    std::mt19937 random(11);
    for (int i = 0; i < 20; ++i) {
        Bytes bytes(MODEL_PAYLOAD_SIZE);
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        // A random version byte would mostly be above 27 and be refused. 0 to 19 keeps every
        // payload readable, while all its other bytes stay arbitrary.
        bytes[0] = uint8_t(i);
        auto read = std::make_unique<MatchModelRecord>();
        ASSERT_EQ(readModelPayload(bytes.data(), bytes.size(), false, limits(), *read), ModelReadResult::Read);
        const Bytes normalised = payload(*read, false);
        ASSERT_EQ(readModelPayload(normalised.data(), normalised.size(), false, limits(), *read), ModelReadResult::Read);
        EXPECT_EQ(payload(*read, false), normalised) << i;
    }
}

TEST(ModelWire, WhatIsReadWritesBackToTheSameBytes)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Even seeds travel with terrain and odd ones without, so both sizes are covered. Even
        // ones need the terrain version set, since under another version the blocks would be
        // skipped on reading.
        const bool withTerrain = seed % 2 == 0;
        auto record = randomRecord(seed);
        if (withTerrain)
            record->version = MODEL_VERSION_WITH_TERRAIN;
        const Bytes first = payload(*record, withTerrain);
        auto read = std::make_unique<MatchModelRecord>();
        ASSERT_EQ(readModelPayload(first.data(), first.size(), withTerrain, limits(), *read), ModelReadResult::Read);
        const Bytes second = payload(*read, withTerrain);
        auto again = std::make_unique<MatchModelRecord>();
        ASSERT_EQ(readModelPayload(second.data(), second.size(), withTerrain, limits(), *again), ModelReadResult::Read);
        EXPECT_EQ(payload(*again, withTerrain), second) << seed;
    }
}
