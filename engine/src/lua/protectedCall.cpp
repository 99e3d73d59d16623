/*
 * Runs Lua functions under lua_pcall with a message handler that adds a traceback while the failed
 * call's stack still exists. The overload for a held function pushes it, moves it below its
 * arguments and hands over to the plain one. Failures of both go to ReportError of the state's
 * bindings.
 */
#include "protectedCall.h"

#include "LuaRef.h"
#include "StateBindings.h"

#include <lauxlib.h>

#include <exception>

namespace kvlua {

namespace {

int traceback(lua_State* L)
{
    const char* message = lua_tostring(L, 1);
    if (!message) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            message = lua_tostring(L, -1);
        else
            message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, message, 1);
    return 1;
}

} // namespace

bool protectedCall(lua_State* L, int nargs, int nresults)
{
    // The handler takes the function's slot and moves the call up by one: with 5 values and 2
    // arguments it lands at 3 and the function at 4.
    int handler = lua_gettop(L) - nargs;
    lua_pushcfunction(L, traceback);
    lua_insert(L, handler);
    if (lua_pcall(L, nargs, nresults, handler) == LUA_OK) {
        lua_remove(L, handler);
        return true;
    }
    const char* message = lua_tostring(L, -1);
    StateBindings::Of(L).ReportError(message ? message : "(error without a message)");
    // Drops the message together with the handler.
    lua_settop(L, handler - 1);
    return false;
}

bool protectedCall(lua_State* L, const LuaRef& function, int nargs, int nresults)
{
    try {
        function.Push(L);
    } catch (const std::exception& e) {
        lua_pop(L, nargs);
        StateBindings::Of(L).ReportError(e.what());
        return false;
    }
    lua_insert(L, -nargs - 1);
    return protectedCall(L, nargs, nresults);
}

void setErrorHandler(lua_State* L, std::function<void(const char* message)> handler)
{
    StateBindings::Of(L).SetErrorHandler(std::move(handler));
}

} // namespace kvlua
