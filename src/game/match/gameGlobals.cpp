/*
 * Connects the match to the weapon scripts and triggers, which reach its tanks, dirt, wind,
 * damage, plasma and random draws this way. Installing only stores function hooks; the Lua names
 * come into being when a hook is later called with a Lua state. The lambdas look up the tank,
 * terrain or game when they are called, so the answer reflects the match at that moment. Script
 * and trigger draws both go through commonNetRndAt, so an extra or missing draw on one device can
 * put the two out of step.
 */
#include "gameGlobals.h"

#include "Game.h"
#include "gameApi.h"
#include "gameRandom.h"
#include "wind.h"
#include "game/effects/plasmaSettings.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFall.h"
#include "game/terrain/gameTerrain.h"

#include "lua/LuaClass.h"
#include "lua/LuaFunction.h"
#include "weapons/triggers/triggergame.h"
#include "weapons/script/weapextensions.h"

#include <cstdint>
#include <string>

namespace {

// The opposing tank of tank n: tank 1 for 0, tank 0 for any other number.
int32_t opponent(int32_t n)
{
    // Any number but 0 gives 0, so an opponent query with n = 7 still reads tank 0, while a source
    // query passes the 7 on to getTank.
    return n == 0 ? 1 : 0;
}

// A coordinate of tank n; 0 when there is no such tank.
template <class Read>
double tankValue(int32_t n, Read read)
{
    // A script cannot tell the 0 of a missing tank from a real coordinate of 0.
    const Tank* tank = getTank(n);
    return tank ? read(*tank) : 0.0;
}

// Each row becomes one Lua function of a tank number: the number is swapped for the opponent's
// where the row says so, then the row's reader is applied. With n = 0, getOpponentsTankX answers
// tank 1's turret base.
void registerTankQueries(lua_State* L)
{
    struct Query {
        const char* name;
        bool opposing;
        double (*read)(const Tank&);
    };
    // Must stay static: the registered functions keep pointers to these rows and are called long
    // after this function has returned.
    static const Query kQueries[] = {
        {"getSourceTankX", false, [](const Tank& t) { return t.GetTurretBaseX(); }},
        {"getSourceTankY", false, [](const Tank& t) { return t.GetTurretBaseY(); }},
        {"getOpponentsTankX", true, [](const Tank& t) { return t.GetTurretBaseX(); }},
        {"getOpponentsTankY", true, [](const Tank& t) { return t.GetTurretBaseY(); }},
        {"getSourceTankGroundX", false, [](const Tank& t) { return t.m_x; }},
        {"getSourceTankGroundY", false, [](const Tank& t) { return t.m_y; }},
        {"getOpponentsTankGroundX", true, [](const Tank& t) { return t.m_x; }},
        {"getOpponentsTankGroundY", true, [](const Tank& t) { return t.m_y; }},
        {"getSourceTankTurretX", false, [](const Tank& t) { return t.GetTurretX(); }},
        {"getSourceTankTurretY", false, [](const Tank& t) { return t.GetTurretY(); }},
        {"getOpponentsTankTurretX", true, [](const Tank& t) { return t.GetTurretX(); }},
        {"getOpponentsTankTurretY", true, [](const Tank& t) { return t.GetTurretY(); }},
    };
    for (const Query& q : kQueries) {
        const Query* query = &q;
        kvlua::def(L, q.name, [query](int32_t n) { return tankValue(query->opposing ? opponent(n) : n, query->read); });
    }
}

} // namespace

// The quoted names are what scripts use. Renaming a member in C++ fails to compile here, but
// changing a string shows up only when a script runs.
void exportTankToScripting(lua_State* L)
{
    kvlua::Class<Tank>(L, "Tank")
        .property("m_mode", &Tank::m_mode)
        .property("m_x", &Tank::m_x)
        .property("m_y", &Tank::m_y)
        .property("m_vx", &Tank::m_vx)
        .property("m_vy", &Tank::m_vy)
        .property("m_orientation", &Tank::m_orientation)
        .property("m_angle", &Tank::m_angle)
        .property("m_power", &Tank::m_power)
        .property("m_color", &Tank::m_color)
        .property("m_shieldX", &Tank::m_shieldX)
        .property("m_shieldY", &Tank::m_shieldY)
        .property("m_flashMode", &Tank::m_flashMode)
        .property("m_flashAccumulator", &Tank::m_flashAccumulator)
        .property("m_flashPosition", &Tank::m_flashPosition)
        .property("m_flashDirection", &Tank::m_flashDirection)
        .property("m_flashHigh", &Tank::m_flashHigh)
        .property("m_flashLow", &Tank::m_flashLow)
        .property("m_particleAccumulator", &Tank::m_particleAccumulator)
        .property("m_groundAccumulator", &Tank::m_groundAccumulator)
        .property("m_weaponNumber", &Tank::m_weaponNumber)
        .property("m_moveUnits", &Tank::m_moveUnits)
        .property("m_movingFlag", &Tank::m_movingFlag)
        .property("m_moveDirection", &Tank::m_moveDirection)
        .property("m_moveShiftAccumulator", &Tank::m_moveShiftAccumulator)
        .property("m_moveShiftTime", &Tank::m_moveShiftTime)
        .property("m_moveShiftTotalTimeAccumulator", &Tank::m_moveShiftTotalTimeAccumulator)
        .property("m_moveShiftTotalTime", &Tank::m_moveShiftTotalTime)
        .property("m_slidingFlag", &Tank::m_slidingFlag)
        .property("m_slideFallFlag", &Tank::m_slideFallFlag)
        .property("m_cumulativeDamageTime", &Tank::m_cumulativeDamageTime)
        .property("m_cumulativeDamageAccumulator", &Tank::m_cumulativeDamageAccumulator)
        .property("m_cumulativeDamage", &Tank::m_cumulativeDamage)
        .property("m_slideGlitchCount", &Tank::m_slideGlitchCount)
        .property("m_slideGlitchIndex", &Tank::m_slideGlitchIndex)
        .property("m_tankMovedFlag", &Tank::m_tankMovedFlag)
        .property("m_tankActiveFlag", &Tank::m_tankActiveFlag)
        .property("m_tankActiveAccumulator", &Tank::m_tankActiveAccumulator)
        .method("DropTank", &Tank::DropTank)
        .method("ThrowTank", &Tank::ThrowTank)
        .method("IsTouching", &Tank::IsTouching)
        .method("ShiftTime", &Tank::ShiftTime)
        .method("GetTurretBaseX", &Tank::GetTurretBaseX)
        .method("GetTurretBaseY", &Tank::GetTurretBaseY)
        .method("GetTurretX", &Tank::GetTurretX)
        .method("GetTurretY", &Tank::GetTurretY)
        .method("GetRelativeAngle", &Tank::GetRelativeAngle)
        .method("GetRelativeAngleFrom", &Tank::GetRelativeAngleFrom)
        .method("GetRelativeAngleTo", &Tank::GetRelativeAngleTo)
        .method("AddCumulativeDamage", &Tank::AddCumulativeDamage)
        .method("ClearCumulativeDamage", &Tank::ClearCumulativeDamage)
        .method("CheckDirtDepth", &Tank::CheckDirtDepth)
        .method("SlideCheck", &Tank::SlideCheck)
        .method("UndergroundCheck", &Tank::UndergroundCheck)
        .method("TiltTank", &Tank::TiltTank)
        .method("TerrainSlope", &Tank::TerrainSlope);
}

void registerGameGlobals(lua_State* L)
{
    // n is taken as an unsigned number, as the game's own draws take it.
    kvlua::def(L, "commonNetRnd", [](int32_t n) { return uint32_t(commonNetRndAt(n, __FILE__, __LINE__)); });

    kvlua::def(L, "dirtActive", isDirtFalling);
    kvlua::def(L, "dirtHold", areDirtZonesHeld);
    kvlua::def(L, "dropAllDirt", dropAllDirt);
    // The lambda returns nothing to the script, whatever markDirtZone answers.
    kvlua::def(L, "dirtZone", [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool hold) {
        markDirtZone(x1, y1, x2, y2, hold);
    });
    // A script that changes terrain pixels must pass the changed rectangle here, or the texture
    // keeps showing the old ones.
    kvlua::def(L, "updateTerrainBackground", updateTerrainBackground);

    // With tank 0 to play and damage not inverted, tankDamage(1, 30) gives side 0 30 points and
    // tankDamage(0, 30) takes 30 from it, within the shot's cap. Inverted, tankDamage(1, 30) takes
    // 30 from side 1.
    kvlua::def(L, "tankDamage", tankDamage);
    // resetShotDamage clears totals and sets caps but leaves this flag as it was.
    kvlua::def(L, "invertDamage", invertDamage);
    registerTankQueries(L);
    kvlua::def(L, "getWind", getWind);
    // Hands out a Tank pointer, usable in Lua through what exportTankToScripting binds.
    kvlua::def(L, "getTank", [](int32_t n) { return getTank(n); });
    kvlua::def(L, "totalTanks", totalTanks);
    kvlua::def(L, "currentTank", currentTank);
    kvlua::def(L, "tanksActive", tanksActive);

    kvlua::def(L, "resetPlasma", resetPlasma);
    kvlua::def(L, "setPlasmaFrameRate", setPlasmaFrameRate);
    kvlua::def(L, "setPlasmaBurnRate", setPlasmaBurnRate);
    kvlua::def(L, "setPlasmaBurnDirection", setPlasmaBurnDirection);
    kvlua::def(L, "setPlasmaColor", setPlasmaColor);
    // The by-value string keeps the characters alive until the load call returns, and no longer.
    kvlua::def(L, "loadPlasmaPalette256", [](int layer, std::string name) { loadPlasmaPalette256(layer, name.c_str()); });
    kvlua::def(L, "loadPlasmaAlphaMask256",
               [](int layer, std::string name) { loadPlasmaAlphaMask256(layer, name.c_str()); });
}

// Has to run before the hooks are needed. Running it again merely assigns the same functions.
void installGameScripting()
{
    WeapScriptExtensions& extensions = weapScriptExtensions();
    extensions.gameGlobals = registerGameGlobals;
    extensions.exportTank = exportTankToScripting;
    TriggerGameLinks& links = triggerGameLinks();
    links.getTankPoints = [](int n, TankPoints* out) {
        const Tank* tank = getTank(n);
        // On false, *out is left untouched, so the caller must check the answer before reading the
        // points.
        if (!tank)
            return false;
        *out = {tank->GetTurretBaseX(), tank->GetTurretBaseY(), tank->m_x, tank->m_y, tank->GetTurretX(),
                tank->GetTurretY()};
        return true;
    };
    // Rows count from 0, so a terrain 512 rows high answers 511.
    links.getTerrainBottom = [] { return getTerrain().Height() - 1; };
    // A bound above 2147483647 turns negative in the cast, 3000000000 becoming -1294967296, and
    // counts as the same unsigned number again in the draw.
    links.random = [](uint32_t bound) { return uint32_t(commonNetRndAt(int(bound), __FILE__, __LINE__)); };
    links.terrainEffectsActive = [] { return getGame().AreEffectsRunning(); };
    links.isDirtFalling = isDirtFalling;
    links.tanksActive = tanksActive;
}
