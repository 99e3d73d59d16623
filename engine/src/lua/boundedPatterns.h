// The pattern functions of the string library (find, match, gmatch, gsub) with their matching
// work counted: within a limited entry against the entry's budget of matching steps
// (ScriptLimits), elsewhere against a budget of each call. They answer as the library's own
// functions do, errors included; a spent budget is one more error.
#pragma once

struct lua_State;

namespace kvlua {

// Puts the bounded functions into the state's string table in place of the library's.
void openBoundedPatterns(lua_State* L);

} // namespace kvlua
