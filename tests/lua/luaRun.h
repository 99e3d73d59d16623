// Running Lua text from a test; the stack is left as it was.
#pragma once

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <string>

// "" when the code ran, else its error message.
inline std::string runLua(lua_State* L, const char* code)
{
    int top = lua_gettop(L);
    std::string message;
    if (luaL_dostring(L, code) != LUA_OK)
        message = lua_tostring(L, -1);
    lua_settop(L, top);
    return message;
}

// tostring(expression); a failure of the test when it cannot be evaluated.
inline std::string luaText(lua_State* L, const char* expression)
{
    int top = lua_gettop(L);
    std::string code = std::string("return tostring(") + expression + ")";
    std::string text;
    if (luaL_dostring(L, code.c_str()) == LUA_OK)
        text = lua_tostring(L, -1);
    else
        ADD_FAILURE() << expression << ": " << lua_tostring(L, -1);
    lua_settop(L, top);
    return text;
}
