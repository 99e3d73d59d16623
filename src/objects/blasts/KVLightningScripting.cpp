/*
 * Opens the lightning records and the live bolts to Lua. exportLightningScripting describes the
 * two classes member by member, and registerLightningGlobals adds the list functions over the same
 * lightningClass object that the game steps, so scripts see the bolts actually in play.
 * installLightnings hands both functions to the action class.
 */
#include "KVLightning.h"

#include "objects/WeaponObjectScripting.h"

void exportLightningScripting(lua_State* L)
{
    using R = LIGHTNING_STRUCT;
    bindObjectRecord<R>(L, "LIGHTNING_STRUCT")
        .property("colorStart", &R::colorStart)
        .property("colorEnd", &R::colorEnd)
        .property("minRun", &R::minRun)
        .property("maxRun", &R::maxRun)
        .property("minJump", &R::minJump)
        .property("maxJump", &R::maxJump)
        .property("maxYDelta", &R::maxYDelta)
        .property("vPositionTop", &R::vPositionTop)
        .property("vPositionCenter", &R::vPositionCenter)
        .property("vPositionBottom", &R::vPositionBottom)
        .property("vPositionStart", &R::vPositionStart)
        .property("frameWidth", &R::frameWidth)
        .property("useRotation", &R::useRotation)
        .property("liveTime", &R::liveTime)
        .property("lightningDamage", &R::lightningDamage)
        .property("easingWeight", &R::easingWeight);
    using K = KVLightning;
    // The points, counters and flags here are the ones moveLightning works with: were
    // m_damageCalced set back to false, the next new path would deal the damage again. The path
    // generator and the image are not in this list.
    bindLiveObject(L, "KVLightning", lightningClass(), "m_lightningStruct", &K::m_lightningStruct)
        .property("m_vx", &K::m_vx)
        .property("m_vy", &K::m_vy)
        .property("m_tank", &K::m_tank)
        .property("m_ax", &K::m_ax)
        .property("m_bx", &K::m_bx)
        .property("m_cx", &K::m_cx)
        .property("m_dx", &K::m_dx)
        .property("m_spawnPoint", &K::m_spawnPoint)
        .property("m_targetPoint", &K::m_targetPoint)
        .property("m_width", &K::m_width)
        .property("m_height", &K::m_height)
        .property("m_counter", &K::m_counter)
        .property("m_clearCounter", &K::m_clearCounter)
        .property("m_displayCounter", &K::m_displayCounter)
        .property("m_display", &K::m_display)
        .property("m_boltLifeCounter", &K::m_boltLifeCounter)
        .property("m_boltDead", &K::m_boltDead)
        .property("m_soundEffectFlag", &K::m_soundEffectFlag)
        .property("m_damageCalced", &K::m_damageCalced)
        .property("m_localizer", &K::m_localizer);
}

void registerLightningGlobals(lua_State* L)
{
    // CreateLightning is passed as the creator, so a bolt made through it from Lua gets the same
    // set-up and hooks as a launched one.
    registerObjectListGlobals(L, lightningClass(), ObjectListNames{"Lightning", "Lightnings"}, CreateLightning);
}
