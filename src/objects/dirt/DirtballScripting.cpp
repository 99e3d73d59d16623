/*
 * Binds the dirtball's record, its live objects and its list functions to Lua. The bindings use
 * the list returned by dirtballClass, so scripts see the same balls that the game steps.
 */
#include "Dirtball.h"

#include "objects/WeaponObjectScripting.h"

void exportDirtballScripting(lua_State* L)
{
    using R = DIRTBALL_STRUCT;
    // These names are what weapon scripts refer to, so renaming one breaks them even if the C++
    // field keeps its name.
    bindObjectRecord<R>(L, "DIRTBALL_STRUCT")
        .property("radius", &R::radius)
        .property("spikeCount", &R::spikeCount)
        .property("lowColor", &R::lowColor)
        .property("highColor", &R::highColor)
        .property("dirtIndex", &R::dirtIndex)
        .property("fillDirtFlag", &R::fillDirtFlag)
        .property("dirtNoGravityFlag", &R::dirtNoGravityFlag)
        .property("easingDoNotTrackFlag", &R::easingDoNotTrackFlag);
    using D = Dirtball;
    // Values changed here steer the growth: m_time is the tick length, m_distance the current ray
    // length, and m_mode = 1 stops a ball.
    bindLiveObject(L, "Dirtball", dirtballClass(), "m_dirtballStruct", &D::m_dirtballStruct)
        .property("m_mode", &D::m_mode)
        .property("m_x", &D::m_x)
        .property("m_y", &D::m_y)
        .property("m_x2", &D::m_x2)
        .property("m_y2", &D::m_y2)
        .property("m_vx", &D::m_vx)
        .property("m_vy", &D::m_vy)
        .property("m_tank", &D::m_tank)
        .property("m_ax", &D::m_ax)
        .property("m_bx", &D::m_bx)
        .property("m_cx", &D::m_cx)
        .property("m_dx", &D::m_dx)
        .property("m_distance", &D::m_distance)
        .property("m_time", &D::m_time)
        .property("m_accumulator", &D::m_accumulator);
}

void registerDirtballGlobals(lua_State* L)
{
    // CreateDirtball is passed along so that scripts launch through the same function as the game.
    registerObjectListGlobals(L, dirtballClass(), ObjectListNames{"Dirtball", "Dirtballs"}, CreateDirtball);
}
