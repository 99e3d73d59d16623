// The interface state's class ZObject, the base of every object class scripts see.
#pragma once

struct lua_State;

void registerZObjectScripting(lua_State* L);
