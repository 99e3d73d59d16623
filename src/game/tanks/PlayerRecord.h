// A player's record and the record of one player's tank in one round, and what any part may
// read of them. Only the match changes them (Player.h); the match screen includes this header
// alone, so that it reads the players and never writes them. Game thread only.
#pragma once

#include <cstdint>

struct WEAPLIST_STRUCT;

enum PlayerType {
    PLAYER_LOCAL = 0,    // a person on this device
    PLAYER_COMPUTER = 1, // the computer
    PLAYER_REMOTE = 2,   // a player on the other device
};

constexpr int INVENTORY_SLOTS = 10;

struct Player {
    char name[20] = {};
    int32_t color = 0;
    int32_t type = PLAYER_LOCAL;
    int32_t difficulty = 0;
    int32_t score = 0;
    int32_t inventory[INVENTORY_SLOTS] = {}; // weapon numbers, in the order bought
    int32_t inventoryCount = 0;
};

// How a shot record notes each of a round's moves; 0 ends the list.
constexpr uint8_t SHOT_MOVE_LEFT = 1;
constexpr uint8_t SHOT_MOVE_RIGHT = 2;

// The state of one player's tank in one round.
struct ShotRecord {
    double fireX = 0, fireY = 0, fireOrientation = 0; // when the shot is launched
    double endX = 0, endY = 0, endOrientation = 0;    // when it has ended
    uint8_t moves[4] = {};                            // in order, 0 after the last
    int32_t moveUnits = 0;
    int32_t weaponSlot = 0;
    double angle = 0;
    int32_t power = 0;
    int32_t score = 0;
};

// The player of index 0 or 1 (any other index gives player 0), to read.
const Player& readPlayerRecord(int index);
int playerIndex(const Player& player);

// The weapon in the inventory slot, or null.
WEAPLIST_STRUCT* playerWeapon(const Player& player, int32_t slot);
int32_t inventoryCount(const Player& player);
