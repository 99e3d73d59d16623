// Output to the weapon-script log, the script globals, the version, pointer and keys, text
// splitting, the system names and the time-control factor.
#include "WeapScript.h"
#include "weapglobals.h"

#include "common/art/commonSheets.h"
#include "common/commonTiming.h"
#include "graphics/banks/SpriteSheet.h"
#include "lua/LuaFunction.h"
#include "lua/scriptGlobals.h"
#include "platform/input/cp_input.h"

#include <lauxlib.h>
#include <lua.h>

#include <cmath>
#include <string>

namespace {

// One piece of a printed value: booleans and numbers by their text, strings as quoted (for
// stackdump) or plain, anything else as its type name in angle brackets.
void logValue(WeapScript& host, lua_State* L, int index, bool quoteStrings)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: host.LogScriptOutput("%s", lua_toboolean(L, index) ? "true" : "false"); break;
    case LUA_TNUMBER: host.LogScriptOutput("%g", double(lua_tonumber(L, index))); break;
    // The log's lines are shorter than this: the formatter is not made to walk a longer text.
    case LUA_TSTRING:
        host.LogScriptOutput(quoteStrings ? "'%.2000s'" : "%.2000s", lua_tostring(L, index));
        break;
    default: host.LogScriptOutput("<%s>", luaL_typename(L, index)); break;
    }
}

int stackdump(lua_State* L)
{
    const int count = lua_gettop(L);
    if (WeapScript* host = getRunningWeapScript()) {
        for (int i = 1; i <= count; ++i) {
            if (i > 1)
                host->LogScriptOutput(", ");
            logValue(*host, L, i, true);
        }
        host->LogScriptOutput("\n");
    }
    return count;
}

int print(lua_State* L)
{
    if (WeapScript* host = getRunningWeapScript())
        for (int i = 1; i <= lua_gettop(L); ++i)
            logValue(*host, L, i, false);
    return 0;
}

int printf(lua_State* L)
{
    if (!getRunningWeapScript())
        return 0;
    const int count = lua_gettop(L);
    // Both from the real global table, whatever a script's environment holds.
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "format");
    lua_remove(L, -2);
    lua_insert(L, 1);
    lua_call(L, count, 1);
    lua_getglobal(L, "print");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
    return 0;
}

int getglobal(lua_State* L)
{
    if (!getRunningWeapScript() || lua_gettop(L) != 1 ||
        (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER)) {
        lua_pushnil(L);
        return 1;
    }
    std::string name = lua_tostring(L, 1);
    if (name.empty() || lua_getglobal(L, "GlobalENV") != LUA_TTABLE) {
        lua_pushnil(L);
        return 1;
    }
    lua_getfield(L, -1, name.c_str());
    return 1;
}

void setglobal(lua_State* L, std::string name, kvlua::LuaRef value)
{
    if (!getRunningWeapScript() || name.empty())
        return;
    if (lua_getglobal(L, "GlobalENV") == LUA_TTABLE) {
        value.Push(L);
        lua_setfield(L, -2, name.c_str());
    }
    lua_pop(L, 1);
}

// The pointer (the first touch) in design coordinates of the common native sheet; screen
// pixels while the sheet has no design transform yet.
double pollmouse(bool horizontal)
{
    if (!getRunningWeapScript())
        return 0;
    int x = 0, y = 0;
    cp_getMousePos(&x, &y);
    const SpriteSheet& sheet = getCommonNativeSheet();
    if (horizontal)
        return sheet.GetScaleX() != 0 ? sheet.ToDesignX(x) : x;
    return sheet.GetScaleY() != 0 ? sheet.ToDesignY(y) : y;
}

// The pieces of text between separator characters; empty pieces are dropped. Invalid UTF-8
// in either text is a script error with the decoder's message.
kvlua::LuaRef split(lua_State* L, std::string text, std::string separator)
{
    if (!getRunningWeapScript())
        return {};
    kvlua::pushTextList(L, kvlua::splitText(text, separator));
    kvlua::LuaRef table(L, -1);
    lua_pop(L, 1);
    return table;
}

} // namespace

void registerStackGlobals(lua_State* L)
{
    lua_pushglobaltable(L);
    for (const luaL_Reg& f : {luaL_Reg{"stackdump", stackdump}, luaL_Reg{"print", print}, luaL_Reg{"printf", printf},
                              luaL_Reg{"getglobal", getglobal}}) {
        lua_pushcfunction(L, f.func);
        lua_setfield(L, -2, f.name);
    }
    lua_pop(L, 1);
}

void registerCoreGlobals(lua_State* L)
{
    kvlua::def(L, "setglobal", &setglobal);
    kvlua::def(L, "version", [] { return getRunningWeapScript() ? 1.0 : -1.0; });
    kvlua::def(L, "pollmousex", [] { return pollmouse(true); });
    kvlua::def(L, "pollmousey", [] { return pollmouse(false); });
    kvlua::def(L, "pollmousebutton", &kvlua::pollMouseButton);
    kvlua::def(L, "pollkeydown", &kvlua::pollKeyDown);
    kvlua::def(L, "split", &split);
    kvlua::def(L, "getos", [] { return kvlua::kThisOs; });
    kvlua::def(L, "osname", &kvlua::osName);
    kvlua::def(L, "timeControl", [](double factor) { timeControl(std::isnan(factor) ? 0.125 : factor); });
}
