/*
 * Connects weapon scripting to the match through stored functions; the lambdas look up the tank,
 * terrain or game afresh at each call, so no pointer to a match's objects is kept here.
 */
#include "gameGlobals.h"

#include "Game.h"
#include "Tank.h"
#include "Terrain.h"
#include "gameRandom.h"
#include "gameTerrain.h"

#include "lua/LuaFunction.h"
#include "weapons/triggergame.h"
#include "weapons/weapextensions.h"

#include <cstdint>

void registerGameGlobals(lua_State* L)
{
    // n is taken as an unsigned number, as the game's own draws take it.
    kvlua::def(L, "commonNetRnd", [](int32_t n) { return uint32_t(commonNetRndAt(n, __FILE__, __LINE__)); });
}

void installGameScripting()
{
    weapScriptExtensions().gameGlobals = registerGameGlobals;
    TriggerGameLinks& links = triggerGameLinks();
    links.getTankPoints = [](int n, TankPoints* out) {
        const Tank* tank = getTank(n);
        // Without a tank n the points stay unwritten, so the result must be checked before they
        // are read.
        if (!tank)
            return false;
        *out = {tank->m_x, tank->m_y, tank->m_x, tank->m_y, tank->GetTurretX(), tank->GetTurretY()};
        return true;
    };
    // The last row, counted from 0: a height of 600 gives 599.
    links.getTerrainBottom = [] { return getTerrain().Height() - 1; };
    links.random = [](uint32_t bound) { return uint32_t(commonNetRndAt(int(bound), __FILE__, __LINE__)); };
    links.terrainEffectsActive = [] { return getGame().AreEffectsRunning(); };
    links.tanksActive = tanksActive;
}
