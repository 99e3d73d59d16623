#include "matchRecords.h"

#include "game/tanks/Player.h"

#include "core/StateHash.h"

#include <initializer_list>

void hashMatchRecords(StateHash& hash, const MatchRecords& r)
{
    // A device that catches up on stored rounds plays the turns the shooter played: whether it
    // replays them and how fast, and how many shots it has seen end since it joined the match,
    // are its own.
    hash.AddI32(r.phase == PHASE_CATCHING_UP ? PHASE_TURN : r.phase);
    // Who won belongs to the match once it is over: a device that opens a finished Internet
    // match hears it from the server before its replay of the last shot ends.
    const bool over = r.phase == PHASE_GAME_OVER || r.phase == PHASE_INTERNET_END;
    for (int32_t v : {r.volley, r.shotsInVolley, over ? r.winner : -1, r.lastRound, r.fireState, r.fireWait,
                      r.moveCount})
        hash.AddI32(v);
    // Whether this device waits for the other side is the view's, and differs between the two
    // devices of one match.
    for (bool v : {r.shotInProgress, r.holdDirt, r.computerStarted})
        hash.AddBool(v);
    hash.AddDouble(r.computerWait);
    for (const ShotRecord& record : r.shotRecords)
        hashShotRecord(hash, record);
}
