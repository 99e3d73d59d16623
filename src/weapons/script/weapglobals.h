// The global functions of the weapon Lua state, by theme. WeapScript::RegisterGlobalFunctions
// registers each once, every time it builds the state; the themes of the game and the weapon
// objects come in through WeapScriptExtensions. Scripts reach them through the sandbox's
// whitelist, which holds every name of the set.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// stackdump, print, printf and getglobal: plain functions of the real global table that
// read their arguments from the stack.
void registerStackGlobals(lua_State* L);
// setglobal, version, the pointer and key polls, split, the system names and timeControl.
void registerCoreGlobals(lua_State* L);
// The pixels, colours, size and surface of the terrain.
void registerTerrainGlobals(lua_State* L);
// The weapon images, the scratch bank of terrain blocks and the sound cache.
void registerImageGlobals(lua_State* L);
// The weapon list queries, weaponsActive, launchTrigger and triggersActive.
void registerWeaponListGlobals(lua_State* L);

// Every name of the whole set, whether this build registers it or not.
const std::vector<std::string>& weaponScriptGlobalNames();
