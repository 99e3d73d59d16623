// Runs C++ code for a Lua call. An exception becomes a Lua error only after the try block
// (and every destructor in it) is done, because Lua's error jumps over C++ frames.
#pragma once

#include <lauxlib.h>
#include <lua.h>

#include <cstring>
#include <exception>

namespace kvlua {

template <class F>
int guardedCall(lua_State* L, F&& body)
{
    char message[512];
    message[0] = '\0';
    try {
        return body();
    } catch (const std::exception& e) {
        std::strncpy(message, e.what(), sizeof message - 1);
        message[sizeof message - 1] = '\0';
        if (!message[0])
            std::strcpy(message, "error in C++ code");
    } catch (...) {
        std::strcpy(message, "unknown error in C++ code");
    }
    return luaL_error(L, "%s", message);
}

} // namespace kvlua
