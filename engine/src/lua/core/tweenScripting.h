// The script class "Tween" of both Lua states: a tween whose target is its own m_value.
#pragma once

struct lua_State;

void registerTweenScripting(lua_State* L);
