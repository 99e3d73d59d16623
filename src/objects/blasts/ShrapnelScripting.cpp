/*
 * Opens the Shrapnel records, the live objects and their list to Lua. The properties are bound by
 * member pointer, so scripts work on the same fields that the blast and the move read, and a
 * change takes effect the next time those run.
 */
#include "Shrapnel.h"

#include "objects/WeaponObjectScripting.h"

void exportShrapnelScripting(lua_State* L)
{
    using R = SHRAPNEL_STRUCT;
    bindObjectRecord<R>(L, "SHRAPNEL_STRUCT")
        .property("radius", &R::radius)
        .property("damage", &R::damage)
        .property("throwTankFlag", &R::throwTankFlag)
        .property("throwTankStyle", &R::throwTankStyle)
        .property("throwTankMagnitude", &R::throwTankMagnitude)
        .property("throwTankAngleFlag", &R::throwTankAngleFlag)
        .property("throwTankAngle", &R::throwTankAngle)
        .property("emitterName", &R::emitterName)
        .property("emitterTime", &R::emitterTime)
        .property("emitterType", &R::emitterType)
        .property("emitterSetPivotAngleFlag", &R::emitterSetPivotAngleFlag)
        .property("emitterSetPivotAngleNode", &R::emitterSetPivotAngleNode)
        .property("emitterSetPivotAngleOffset", &R::emitterSetPivotAngleOffset)
        .property("emitterSetSprayAngleFlag", &R::emitterSetSprayAngleFlag)
        .property("emitterSetSprayAngleNode", &R::emitterSetSprayAngleNode)
        .property("emitterSetSprayAngleOffset", &R::emitterSetSprayAngleOffset)
        .property("totalTime", &R::totalTime)
        .property("easingDoNotTrackFlag", &R::easingDoNotTrackFlag);
    using S = Shrapnel;
    // Writing m_mode is how a script ends a Shrapnel early, since any value but 0 finishes it.
    // Clearing m_launchFlag makes the next move blast and start the emitter again.
    bindLiveObject(L, "Shrapnel", shrapnelClass(), "m_shrapnelStruct", &S::m_shrapnelStruct)
        .property("m_mode", &S::m_mode)
        .property("m_x", &S::m_x)
        .property("m_y", &S::m_y)
        .property("m_x2", &S::m_x2)
        .property("m_y2", &S::m_y2)
        .property("m_timeAccumulator", &S::m_timeAccumulator)
        .property("m_vx", &S::m_vx)
        .property("m_vy", &S::m_vy)
        .property("m_tank", &S::m_tank)
        .property("m_launchFlag", &S::m_launchFlag)
        .property("m_ax", &S::m_ax)
        .property("m_bx", &S::m_bx)
        .property("m_cx", &S::m_cx)
        .property("m_dx", &S::m_dx);
}

void registerShrapnelGlobals(lua_State* L)
{
    ObjectListNames names{"Shrapnel", "Shrapnels"};
    names.named = true;
    names.namedMissGivesFirst = true;
    // Scripts are given the same CreateShrapnel as the game, so their objects pass through the
    // same hooks and start in the same mode.
    registerObjectListGlobals(L, shrapnelClass(), names, CreateShrapnel);
}
