/*
 * Converts between integer arrays and Lua tables by way of the Lua stack, which each function
 * leaves as high as it found it.
 */
#include "objectTables.h"

#include "weapons/script/WeapScript.h"

#include <lua.h>

#include <cmath>

kvlua::LuaRef intArrayToTable(const std::vector<int32_t>& values, int first)
{
    lua_State* L = getWeapLuaState();
    lua_createtable(L, int(values.size()), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        lua_pushinteger(L, values[i]);
        lua_rawseti(L, -2, lua_Integer(i) + first);
    }
    kvlua::LuaRef table(L, -1);
    lua_pop(L, 1);
    return table;
}

void tableToIntArray(const kvlua::LuaRef& table, std::vector<int32_t>& values, int first)
{
    lua_State* L = table.State();
    if (!L)
        return;
    table.Push(L);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER) {
            // With first = 1, key 3 lands in index 2; a key of 1.5 is passed over, and a value of
            // 2.7 is stored as 2.
            const double key = lua_tonumber(L, -2) - first;
            const double value = lua_tonumber(L, -1);
            if (key >= 0 && key < double(values.size()) && key == std::floor(key) && std::isfinite(value) &&
                value >= INT32_MIN && value <= INT32_MAX)
                values[size_t(key)] = int32_t(value);
        }
        // Pops only the value: lua_next needs the key on top to find the next entry.
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}
