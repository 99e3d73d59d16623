// Calling Lua from C++ (callbacks held by C++, hooks): a protected call whose errors, with a
// traceback, go to the state's error handler instead of jumping through C++ frames.
#pragma once

#include <functional>

struct lua_State;

namespace kvlua {

class LuaRef;

// Calls the function below the nargs arguments on top of L's stack. On success leaves
// nresults results (LUA_MULTRET: all) and answers true; on failure hands the message and a
// traceback to the error handler, leaves nothing of the call and answers false.
bool protectedCall(lua_State* L, int nargs, int nresults);
// The same for a held function, called with the nargs arguments on top of L's stack; a
// reference whose state has closed, or of another state, is a failure like any other.
bool protectedCall(lua_State* L, const LuaRef& function, int nargs, int nresults);

// Where the failures of L's state go; by default the log.
void setErrorHandler(lua_State* L, std::function<void(const char* message)> handler);

} // namespace kvlua
