// The two players of a match as the match changes them: who they are, how a person, the
// computer or the other device plays them, their score and the inventory of weapons each shot
// uses up. Game thread only.
#pragma once

#include "PlayerRecord.h"

#include <cstdint>

class StateHash;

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

// Removes the used slot; the player's tank moves off a slot beyond the new end.
void useInventorySlot(Player& player, int32_t slot);

// The players' part of the match state once `shotsPlayed` shots have been played: a player's
// weapons count from the player's first turn on (player 0's is the first shot, player 1's the
// second), since the second player of an Internet match picks them only then and the first
// player's device cannot know them before.
void hashPlayers(StateHash& hash, int32_t shotsPlayed);
void hashShotRecord(StateHash& hash, const ShotRecord& record);
