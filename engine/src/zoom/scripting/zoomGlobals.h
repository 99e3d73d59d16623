// The global functions of the interface Lua state: pointer and key polling, status masks,
// text splitting, the platform, the safe area, the pointer image, GUI modes, sound and the
// asset folder.
#pragma once

struct lua_State;

void registerZoomGlobals(lua_State* L);
