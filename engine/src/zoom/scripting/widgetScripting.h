// The Lua classes of the interface's widgets, each registered on ZObject as its base; the
// root registers them in this order after ZObject.
#pragma once

struct lua_State;

void registerZShapeScripting(lua_State* L);
void registerZRectangleScripting(lua_State* L);
void registerZTextScripting(lua_State* L);
void registerZTextEditScripting(lua_State* L);
void registerZMouseAreaScripting(lua_State* L);
void registerZViewerScripting(lua_State* L);
void registerZScrollBarScripting(lua_State* L);
void registerZLayoutScripting(lua_State* L);
void registerZImageScripting(lua_State* L);
void registerZGradientScripting(lua_State* L);
void registerZSceneScripting(lua_State* L);

// All of the above, in their order.
void registerWidgetScripting(lua_State* L);
