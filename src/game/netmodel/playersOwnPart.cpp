/*
 * Overwrites parts of a received model with what this device holds for one player, leaving the
 * rest as received.
 */
#include "playersOwnPart.h"

#include "game/match/Game.h"
#include "game/netmodel/MatchModelRecord.h"

#include <algorithm>
#include <cstring>

void keepPlayersOwnPart(MatchModelRecord& received, const MatchModelRecord& held, int player)
{
    if (held.round < 1)
        return;
    // Any value other than 1 is treated as player 0.
    const int p = player == 1 ? 1 : 0;
    received.players[p] = held.players[p];

    ModelPlayer& latest = received.players[2 + p];
    const ModelPlayer& own = held.players[2 + p];
    // Fields are copied one by one because the score and tank poses in this entry must remain the
    // received ones.
    std::memcpy(latest.name, own.name, sizeof latest.name);
    latest.color = own.color;
    latest.weaponCount = own.weaponCount;
    std::copy(std::begin(own.weapons), std::end(own.weapons), latest.weapons);
    latest.shot.angle = own.shot.angle;
    latest.shot.power = own.shot.power;
    latest.shot.weaponSlot = own.shot.weaponSlot;
    latest.shot.moveUnits = own.shot.moveUnits;

    // held.round is one past the last stored shot: at 5, rounds 1 to 4 are looked at.
    const int stored = std::min<int>(held.round, MODEL_ROUNDS);
    for (int round = 1; round < stored; ++round)
        if (Game::TurnOfRound(round) == p)
            received.roundShots[round][p] = held.roundShots[round][p];
}
