/*
 * Exposes super balls to Lua as a record class, a live object class and global list functions. The
 * live object carries both its own record and the values CreateSuperBall derived from it, so
 * scripts meet some settings twice.
 */
#include "SuperBall.h"

#include "objects/WeaponObjectScripting.h"

void exportSuperBallScripting(lua_State* L)
{
    using R = SUPERBALL_STRUCT;
    // Units differ from the live object: activeTime here is in milliseconds and animSpeed in
    // frames a second, while m_activeTime and m_endTime are in seconds and m_animSpeed is seconds
    // a frame.
    bindObjectRecord<R>(L, "SUPERBALL_STRUCT")
        .property("blitMode", &R::blitMode)
        .property("pixelColor", &R::pixelColor)
        .property("pixelSize", &R::pixelSize)
        .property("animCount", &R::animCount)
        .property("animSpeed", &R::animSpeed)
        .property("activeTime", &R::activeTime)
        .property("bounceImpulse", &R::bounceImpulse)
        .property("gravityMode", &R::gravityMode)
        .property("collisionMethod", &R::collisionMethod)
        .property("damagePerSecond", &R::damagePerSecond)
        .property("damageRadius", &R::damageRadius)
        .property("splatMode", &R::splatMode)
        .property("splatSize", &R::splatSize)
        .property("splatThickness", &R::splatThickness)
        .property("xOffset", &R::xOffset)
        .property("yOffset", &R::yOffset)
        .property("hitTriggerFlag", &R::hitTriggerFlag)
        .property("hitTriggerDelayTime", &R::hitTriggerDelayTime)
        .property("hitTriggerName", &R::hitTriggerName)
        .property("easingDoNotTrackFlag", &R::easingDoNotTrackFlag);
    using B = SuperBall;
    // On a flying ball, bounceImpulse, gravityMode and the splat fields of m_superBallStruct are
    // read afresh at each use, so edits act at once. Edits to its animSpeed, activeTime or
    // damagePerSecond do nothing after the INIT hook; change m_animSpeed, m_endTime or
    // m_damagePerFrame instead.
    bindLiveObject(L, "SuperBall", superBallClass(), "m_superBallStruct", &B::m_superBallStruct)
        .method("GetAngle", &B::GetAngle)
        .method("GetPower", &B::GetPower)
        .property("m_mode", &B::m_mode)
        .property("m_x", &B::m_x)
        .property("m_y", &B::m_y)
        .property("m_x2", &B::m_x2)
        .property("m_y2", &B::m_y2)
        .property("m_vx", &B::m_vx)
        .property("m_vy", &B::m_vy)
        .property("m_ax", &B::m_ax)
        .property("m_bx", &B::m_bx)
        .property("m_cx", &B::m_cx)
        .property("m_dx", &B::m_dx)
        .property("m_animAccumulator", &B::m_animAccumulator)
        .property("m_animSpeed", &B::m_animSpeed)
        .property("m_animFrame", &B::m_animFrame)
        .property("m_activeTime", &B::m_activeTime)
        .property("m_endTime", &B::m_endTime)
        .property("m_oldX", &B::m_oldX)
        .property("m_oldY", &B::m_oldY)
        .property("m_damagePerFrame", &B::m_damagePerFrame)
        .property("m_hitTriggerFlag", &B::m_hitTriggerFlag)
        .property("m_hitTriggerDelayTimeLeft", &B::m_hitTriggerDelayTimeLeft);
}

// CreateSuperBall is passed along as the function that makes new balls for the list functions.
void registerSuperBallGlobals(lua_State* L)
{
    registerObjectListGlobals(L, superBallClass(), ObjectListNames{"SuperBall", "SuperBalls"}, CreateSuperBall);
}
