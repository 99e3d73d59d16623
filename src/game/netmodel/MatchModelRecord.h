// The whole state of a two-player network match in one fixed-size record: the weapons the
// shop offers, four player entries, both tanks' shot records of every round, the random state of
// every round, the match settings and two compressed terrain snapshots. Both devices of a
// match keep the same record; it travels as the model message.
#pragma once

#include "game/tanks/Player.h"

#include <cstddef>
#include <cstdint>

constexpr int MODEL_SHOP_WEAPONS = 20;
constexpr int MODEL_PLAYERS = 4;    // 0, 1: the lists taken from the shop; 2, 3: the players now
constexpr int MODEL_ROUNDS = 21;    // round indices 0 .. 20
constexpr int MODEL_WEAPONS = 10;   // a player's weapon list
constexpr int MODEL_NAME_SIZE = 17; // 16 characters and a zero
constexpr int MODEL_SETTINGS = 7;   // in the order of local.cfg
constexpr int TERRAIN_BLOCK_SIZE = 8192;

constexpr size_t MODEL_PAYLOAD_SIZE = 2244;
constexpr size_t MODEL_PAYLOAD_SIZE_WITH_TERRAIN = 18632;
constexpr uint8_t MODEL_VERSION = 23;
constexpr uint8_t MODEL_VERSION_WITH_TERRAIN = 21;
constexpr uint8_t MODEL_NEWEST_READABLE_VERSION = 27;

struct ModelPlayer {
    char name[MODEL_NAME_SIZE] = {};
    int32_t color = 0;
    int32_t weaponCount = 0;            // 0 .. 10
    int32_t weapons[MODEL_WEAPONS] = {}; // weapon ids, -1 for an empty slot
    ShotRecord shot;
};

// A terrain snapshot compressed by the terrain, of which the first `length` bytes count.
struct TerrainBlock {
    uint16_t length = 0;
    uint8_t data[TERRAIN_BLOCK_SIZE] = {};
};

struct MatchModelRecord {
    uint8_t version = MODEL_VERSION; // of the last message written or read
    // -20 after a reset, up through the shop's picks to 0, then one more per stored shot.
    int16_t round = -20;
    int32_t shopWeapons[MODEL_SHOP_WEAPONS] = {};
    ModelPlayer players[MODEL_PLAYERS];
    ShotRecord roundShots[MODEL_ROUNDS][2];
    uint32_t roundSeeds[MODEL_ROUNDS] = {}; // the game generator's state at the start of each round
    uint32_t currentSeed = 0;                // its latest state
    uint32_t terrainSeed = 0;                // the state the match terrain is made from
    uint8_t matchSettings[MODEL_SETTINGS] = {};
    TerrainBlock previousTerrain; // before the last stored round
    TerrainBlock currentTerrain;  // after it
    int8_t localPlayerIndex = 0;  // which of players[2] and players[3] is this device's
};
