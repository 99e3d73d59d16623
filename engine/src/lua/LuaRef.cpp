#include "LuaRef.h"

#include <lauxlib.h>
#include <lua.h>

#include <utility>

namespace kvlua {

LuaRef::LuaRef(lua_State* L, int index)
{
    if (lua_isnoneornil(L, index))
        return;
    lua_pushvalue(L, index);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // L may be a coroutine that is collected long before this reference is released; the
    // main thread lives as long as the state.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    state = lua_tothread(L, -1);
    lua_pop(L, 1);
}

LuaRef::~LuaRef()
{
    Reset();
}

LuaRef::LuaRef(LuaRef&& other) noexcept
    : state(std::exchange(other.state, nullptr)), ref(std::exchange(other.ref, -1))
{
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept
{
    if (this != &other) {
        Reset();
        state = std::exchange(other.state, nullptr);
        ref = std::exchange(other.ref, -1);
    }
    return *this;
}

void LuaRef::Push(lua_State* L) const
{
    if (state)
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    else
        lua_pushnil(L);
}

void LuaRef::Reset()
{
    if (state)
        luaL_unref(state, LUA_REGISTRYINDEX, ref);
    state = nullptr;
    ref = -1;
}

} // namespace kvlua
