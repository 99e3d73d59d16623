#include "matchRecords.h"

#include "game/tanks/Player.h"

#include "core/StateHash.h"

#include <initializer_list>

void hashMatchRecords(StateHash& hash, const MatchRecords& r)
{
    for (int32_t v : {r.phase, r.volley, r.shotsInVolley, r.shotsEnded, r.winner, r.lastRound, r.replaying,
                      r.fireState, r.fireWait, r.moveCount})
        hash.AddI32(v);
    // Whether this device waits for the other side is the view's, and differs between the two
    // devices of one match.
    for (bool v : {r.shotInProgress, r.holdDirt, r.computerStarted})
        hash.AddBool(v);
    hash.AddDouble(r.computerWait);
    for (const ShotRecord& record : r.shotRecords)
        hashShotRecord(hash, record);
}
