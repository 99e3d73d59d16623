// The two players of a match: who they are, how a person, the computer or the other device
// plays them, their score and the inventory of weapons each shot uses up; and the record of
// one player's tank in one round. Game thread only.
#pragma once

#include <cstdint>

class StateHash;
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

// The tank colour a second player takes: the one asked for, or the next one (9 wraps to 2) when
// it is the first player's, so that two tanks never look alike.
int32_t secondPlayerColour(int32_t asked, int32_t firstPlayers);

// List mode off; both players named and coloured from the main settings, every other field of
// both zeroed.
void resetPlayers();
// In list mode every inventory is the weapon list's weapons that are not removed, and nothing
// is used up (test matches).
void setListMode(bool on);
bool getListMode();

// The player of index 0 or 1 (any other index gives player 0).
Player& playerRecord(int index);
int playerIndex(const Player& player);

// The weapon in the inventory slot, or null.
WEAPLIST_STRUCT* playerWeapon(const Player& player, int32_t slot);
// Removes the used slot; the player's tank moves off a slot beyond the new end.
void useInventorySlot(Player& player, int32_t slot);
int32_t inventoryCount(const Player& player);

// The players' part of the match state once `shotsPlayed` shots have been played: a player's
// weapons count from the player's first turn on (player 0's is the first shot, player 1's the
// second), since the second player of an Internet match picks them only then and the first
// player's device cannot know them before.
void hashPlayers(StateHash& hash, int32_t shotsPlayed);
void hashShotRecord(StateHash& hash, const ShotRecord& record);
