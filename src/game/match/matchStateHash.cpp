#include "matchStateHash.h"

#include "Game.h"
#include "NetRandom.h"
#include "gameApi.h"
#include "gameRandom.h"
#include "wind.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFall.h"
#include "game/terrain/gameTerrain.h"

#include "core/StateHash.h"
#include "weapons/triggers/triggers.h"

uint64_t hashMatchState()
{
    StateHash hash;
    getTerrain().Hash(hash);
    hash.AddU32(getGameRandom().GetState());
    getGame().HashState(hash);
    hashPlayers(hash);
    hashTanks(hash);
    hashWind(hash);
    hashDirtFall(hash);
    hashGameApi(hash);
    hashTriggers(hash);
    for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
        if (auto hashState = getActionClass(kind).hashState)
            hashState(hash);
    return hash.Value();
}
