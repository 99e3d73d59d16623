/*
 * Makes five plain value types available to Lua scripts through the kvlua class binder. Each gets
 * a constructor without arguments and its fields as properties bound straight to the members, so a
 * script creates a record first and then fills it in field by field.
 */
#include "weaprecords.h"

#include "core/Color.h"
#include "lua/LuaClass.h"

void registerWeaponRecords(lua_State* L)
{
    kvlua::Class<POINT>(L, "POINT").constructor<>().property("x", &POINT::x).property("y", &POINT::y);
    kvlua::Class<PALETTEENTRY>(L, "PALETTEENTRY")
        .constructor<>()
        .property("peRed", &PALETTEENTRY::peRed)
        .property("peGreen", &PALETTEENTRY::peGreen)
        .property("peBlue", &PALETTEENTRY::peBlue)
        .property("peFlags", &PALETTEENTRY::peFlags);
    kvlua::Class<RECT>(L, "RECT")
        .constructor<>()
        .property("left", &RECT::left)
        .property("top", &RECT::top)
        .property("right", &RECT::right)
        .property("bottom", &RECT::bottom);
    kvlua::Class<RGBA>(L, "RGBA")
        .constructor<>()
        .property("r", &RGBA::r)
        .property("g", &RGBA::g)
        .property("b", &RGBA::b)
        .property("a", &RGBA::a);
    // Has the same four property names as RGBA but is a class of its own in Lua.
    kvlua::Class<Color>(L, "Color")
        .constructor<>()
        .property("r", &Color::r)
        .property("g", &Color::g)
        .property("b", &Color::b)
        .property("a", &Color::a);
}
