// The interface state's view of the root and its objects: the classes Zoom and ZObject and
// the global zoom.
#pragma once

struct lua_State;
class Zoom;

void registerZoomScripting(lua_State* L, Zoom& zoom);
