// The game's global functions and the class Tank of the weapon state, and what the triggers
// ask of the match, handed to the weapon scripting at start-up.
#pragma once

struct lua_State;

// The class Tank with its members and methods.
void exportTankToScripting(lua_State* L);
// commonNetRnd; the dirt-fall and terrain-texture functions; damage, the tank queries and the
// tank list; the wind; the plasma settings.
void registerGameGlobals(lua_State* L);
// Fills the weapon state's extensions for the game's globals and the class Tank, and the
// triggers' links to the match (tank points, the terrain's bottom, the shared generator, the
// end-of-shot terms).
void installGameScripting();
