/*
 * Exposes cruisers to Lua: the CRUISER_STRUCT record, the CRUISER_POINT value type, the live
 * Cruiser object and the global list functions. Nearly all the fields are bound by member pointer,
 * but m_trail goes through trailTable and setTrail, which convert between the C++ array and a Lua
 * table. Both take their point count from trailShown, so reading and writing cover the same range
 * for the same trailLength.
 */
#include "Cruiser.h"

#include "objects/WeaponObjectScripting.h"

#include "lua/LuaRef.h"

#include <algorithm>

namespace {

// How many trail points may be indexed. trailLength is itself a script property, so it is clamped
// before use: -3 gives 0, and a value above CRUISER_MAX_TRAIL_LENGTH gives that maximum. Without
// this a script could drive the loops below past the array.
int trailShown(const Cruiser& c)
{
    return std::clamp(c.m_cruiserStruct.trailLength, 0, CRUISER_MAX_TRAIL_LENGTH);
}

// The trail points 0 .. trailLength - 1 as a table of CRUISER_POINT copies keyed from 0.
kvlua::LuaRef trailTable(Cruiser& c)
{
    lua_State* L = getWeapLuaState();
    // The size hint goes to the hash part because the keys start at 0, whereas Lua's array part
    // starts at 1.
    lua_createtable(L, 0, trailShown(c));
    for (int k = 0; k < trailShown(c); ++k) {
        kvlua::Stack<CRUISER_POINT>::Push(L, c.trail[k]);
        // The pushed point lies on top of the table, hence index -2; lua_rawseti pops the point,
        // leaving the table on top for the next round.
        lua_rawseti(L, -2, k);
    }
    // The reference must be taken before the pop, since it keeps the table alive once it has left
    // the stack. The points are copies, so a script that edits one has to assign the table back to
    // m_trail to move the cruiser's trail.
    kvlua::LuaRef table(L, -1);
    lua_pop(L, 1);
    return table;
}

// Writes back every point of the table under a key 0 .. trailLength - 1; other entries are
// passed over.
void setTrail(Cruiser& c, kvlua::LuaRef table)
{
    lua_State* L = getWeapLuaState();
    table.Push(L);
    // A value that is not a table leaves the trail as it was, and the final pop still removes it,
    // so the stack is balanced either way.
    if (lua_istable(L, -1))
        for (int k = 0; k < trailShown(c); ++k) {
            // A missing key yields nil, which fails the type check and keeps the old point. The
            // value is popped whether or not it was used; otherwise index -1 would no longer be
            // the table in the next round.
            lua_rawgeti(L, -1, k);
            if (kvlua::Stack<CRUISER_POINT>::Is(L, -1))
                c.trail[k] = kvlua::Stack<CRUISER_POINT>::Get(L, -1);
            lua_pop(L, 1);
        }
    lua_pop(L, 1);
}

} // namespace

void exportCruiserScripting(lua_State* L)
{
    using R = CRUISER_STRUCT;
    bindObjectRecord<R>(L, "CRUISER_STRUCT")
        .property("drawColor", &R::drawColor)
        .property("drawMethod", &R::drawMethod)
        .property("drawSize", &R::drawSize)
        .property("trailLength", &R::trailLength)
        .property("animFlag", &R::animFlag)
        .property("animCount", &R::animCount)
        .property("animXOffset", &R::animXOffset)
        .property("animYOffset", &R::animYOffset)
        .property("animSpeed", &R::animSpeed)
        .property("animDirection", &R::animDirection)
        .property("bypassShieldsFlag", &R::bypassShieldsFlag)
        .property("explosionTriggerName", &R::explosionTriggerName)
        .property("timeoutTriggerName", &R::timeoutTriggerName)
        .property("proximityFlag", &R::proximityFlag)
        .property("proximityDistance", &R::proximityDistance)
        .property("proximityTriggerName", &R::proximityTriggerName)
        .property("directionMode", &R::directionMode)
        .property("activeTime", &R::activeTime)
        .property("bumpDelta", &R::bumpDelta)
        .property("cruiserEmitterName", &R::cruiserEmitterName)
        .property("cruiserEmitterType", &R::cruiserEmitterType)
        .property("cruiserEmitterSetPivotAngleFlag", &R::cruiserEmitterSetPivotAngleFlag)
        .property("cruiserEmitterSetPivotAngleNode", &R::cruiserEmitterSetPivotAngleNode)
        .property("cruiserEmitterSetPivotAngleOffset", &R::cruiserEmitterSetPivotAngleOffset)
        .property("cruiserEmitterSetSprayAngleFlag", &R::cruiserEmitterSetSprayAngleFlag)
        .property("cruiserEmitterSetSprayAngleNode", &R::cruiserEmitterSetSprayAngleNode)
        .property("cruiserEmitterSetSprayAngleOffset", &R::cruiserEmitterSetSprayAngleOffset)
        .property("cruiserFPSSpeed", &R::cruiserFPSSpeed)
        .property("cruiserPixelMoveSpeed", &R::cruiserPixelMoveSpeed)
        .property("fallFlag", &R::fallFlag)
        .property("ignoreGlueFlag", &R::ignoreGlueFlag)
        .property("repeatTriggerFlag", &R::repeatTriggerFlag)
        .property("repeatTriggerTime", &R::repeatTriggerTime)
        .property("repeatTriggerName", &R::repeatTriggerName)
        .property("bypassTankFlag", &R::bypassTankFlag)
        .property("easingDoNotTrackFlag", &R::easingDoNotTrackFlag);
    kvlua::Class<CRUISER_POINT>(L, "CRUISER_POINT")
        .property("x", &CRUISER_POINT::x)
        .property("y", &CRUISER_POINT::y);
    using C = Cruiser;
    // The quoted names are what scripts use, so renaming a C++ member need not change them.
    bindLiveObject(L, "Cruiser", cruiserClass(), "m_cruiserStruct", &C::m_cruiserStruct)
        .method("GetAngle", &C::GetAngle)
        .property("m_cruiserAccumulator", &C::m_cruiserAccumulator)
        .property("m_mode", &C::m_mode)
        .property("m_pt", &C::m_pt)
        .property("m_x", &C::m_x)
        .property("m_y", &C::m_y)
        .property("m_x2", &C::m_x2)
        .property("m_y2", &C::m_y2)
        .property("m_vx", &C::m_vx)
        .property("m_vy", &C::m_vy)
        .property("m_moveDir", &C::m_moveDir)
        .property("m_direction", &C::m_direction)
        .property("m_tank", &C::m_tank)
        .property("m_ax", &C::m_ax)
        .property("m_bx", &C::m_bx)
        .property("m_cx", &C::m_cx)
        .property("m_dx", &C::m_dx)
        .property("m_trailAccumulator", &C::m_trailAccumulator)
        .property("m_trail", trailTable, setTrail)
        .property("m_animAccumulator", &C::m_animAccumulator)
        .property("m_animFrame", &C::m_animFrame)
        .property("m_animDirection", &C::m_animDirection)
        .property("m_angle", &C::m_angle)
        .property("m_activeTime", &C::m_activeTime)
        .property("m_endTime", &C::m_endTime)
        .property("m_repeatTriggerTimeLeft", &C::m_repeatTriggerTimeLeft);
}

void registerCruiserGlobals(lua_State* L)
{
    ObjectListNames names{"Cruiser", "Cruisers"};
    // Options have to be set before the call below, which receives the filled struct.
    names.named = true;
    names.namedMissGivesFirst = true;
    registerObjectListGlobals(L, cruiserClass(), names, CreateCruiser);
}
