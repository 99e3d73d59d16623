#include "matchStateHash.h"

#include "Match.h"
#include "gameApi.h"
#include "matchRecords.h"
#include "wind.h"
#include "game/effects/gameEffects.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/dirtFall.h"

#include "core/StateHash.h"
#include "weapons/triggers/triggers.h"

// Every part read here is the match owner's: the functions that hash a part read it in the
// match being played, and the weapon-object classes hash their live objects kept there.
uint64_t hashMatchState()
{
    const Match& match = getMatch();
    StateHash hash;
    match.terrain.Hash(hash);
    hash.AddU32(match.random.GetState());
    hashMatchRecords(hash, match.records);
    hashPlayers(hash, 2 * match.records.volley + match.records.shotsInVolley);
    hashTanks(hash);
    hashWind(hash);
    hashDirtFall(hash);
    hashGameApi(hash);
    hashTriggers(hash);
    hashGamePlasmaLayers(hash);
    for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
        if (auto hashState = getActionClass(kind).hashState)
            hashState(hash);
    return hash.Value();
}
