// The game's global functions of the weapon state and what the triggers ask of the match,
// handed to the weapon scripting at start-up.
#pragma once

struct lua_State;

// commonNetRnd (n): the shared generator's next value below n.
void registerGameGlobals(lua_State* L);
// Fills the weapon state's extension for the game's globals and the triggers' links to the
// match (tank points, the terrain's bottom, the shared generator, the end-of-shot terms).
void installGameScripting();
