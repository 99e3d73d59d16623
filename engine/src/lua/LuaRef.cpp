#include "LuaRef.h"

#include "Error.h"
#include "StateBindings.h"

#include <lauxlib.h>

#include <utility>

namespace kvlua {

LuaRef::LuaRef(lua_State* L, int index)
{
    if (lua_isnoneornil(L, index))
        return;
    lua_pushvalue(L, index);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
    life = StateBindings::Of(L).Life();
}

LuaRef::~LuaRef()
{
    Reset();
}

LuaRef::LuaRef(LuaRef&& other) noexcept : life(std::move(other.life)), ref(std::exchange(other.ref, -1)) {}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept
{
    if (this != &other) {
        Reset();
        life = std::move(other.life);
        ref = std::exchange(other.ref, -1);
    }
    return *this;
}

bool LuaRef::IsSet() const
{
    return life && life->open;
}

lua_State* LuaRef::State() const
{
    return IsSet() ? life->main : nullptr;
}

void LuaRef::Push(lua_State* L) const
{
    if (!life) {
        lua_pushnil(L);
        return;
    }
    if (!life->open)
        throw Error("a Lua reference was used after its state was closed");
    // A reference made in a coroutine is kept by the main thread, which lives as long as
    // the state; any thread of that state may push it.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    bool sameState = lua_tothread(L, -1) == life->main;
    lua_pop(L, 1);
    if (!sameState)
        throw Error("a Lua reference was pushed into another Lua state");
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

void LuaRef::Reset()
{
    if (life && life->open)
        luaL_unref(life->main, LUA_REGISTRYINDEX, ref);
    life.reset();
    ref = -1;
}

} // namespace kvlua
