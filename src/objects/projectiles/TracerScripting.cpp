/*
 * Exposes tracers to Lua as a record class, a live object class and global list functions.
 */
#include "Tracer.h"

#include "objects/WeaponObjectScripting.h"

void exportTracerScripting(lua_State* L)
{
    bindObjectRecord<TRACER_STRUCT>(L, "TRACER_STRUCT")
        .property("text", &TRACER_STRUCT::text)
        .property("displayTime", &TRACER_STRUCT::displayTime);
    // Writing m_x and m_y moves the label and m_displayTime alters the seconds left, while editing
    // displayTime in m_tracerStruct has no effect once the countdown has started. Setting m_mode
    // to 0 ends the label.
    bindLiveObject(L, "Tracer", tracerClass(), "m_tracerStruct", &Tracer::m_tracerStruct)
        .property("m_mode", &Tracer::m_mode)
        .property("m_x", &Tracer::m_x)
        .property("m_y", &Tracer::m_y)
        .property("m_x2", &Tracer::m_x2)
        .property("m_y2", &Tracer::m_y2)
        .property("m_vx", &Tracer::m_vx)
        .property("m_vy", &Tracer::m_vy)
        .property("m_tank", &Tracer::m_tank)
        .property("m_ax", &Tracer::m_ax)
        .property("m_bx", &Tracer::m_bx)
        .property("m_cx", &Tracer::m_cx)
        .property("m_dx", &Tracer::m_dx)
        .property("m_displayTime", &Tracer::m_displayTime);
}

void registerTracerGlobals(lua_State* L)
{
    registerObjectListGlobals(L, tracerClass(), ObjectListNames{"Tracer", "Tracers"}, CreateTracer);
}
