#include "scriptRuns.h"

#include <cstring>

namespace kvlua {

const char* const NIL_PLACEHOLDER = "{NIL_PLACEHOLDER}";

namespace {

int appendBytes(lua_State*, const void* data, size_t size, void* target)
{
    static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
    return 0;
}

} // namespace

const char* loadStatusName(int status)
{
    switch (status) {
    case LUA_ERRSYNTAX: return "Syntax Error";
    case LUA_ERRMEM: return "Memory Allocation Error";
    default: return "Undefined Error";
    }
}

const char* callStatusName(int status)
{
    switch (status) {
    case LUA_ERRRUN: return "Runtime Error";
    case LUA_ERRMEM: return "Memory Allocation Error";
    case LUA_ERRERR: return "Message Handler Error";
    default: return "Undefined Error";
    }
}

const char* errorText(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    return text ? text : "(error object is not a string)";
}

int environmentUpvalue(lua_State* L, int function)
{
    if (lua_iscfunction(L, function))
        return 0;
    for (int i = 1;; ++i) {
        const char* name = lua_getupvalue(L, function, i);
        if (!name)
            return 0;
        lua_pop(L, 1);
        if (std::strcmp(name, "_ENV") == 0)
            return i;
    }
}

void pushNilPlaceholder(lua_State* L)
{
    lua_createtable(L, 1, 0);
    lua_pushstring(L, NIL_PLACEHOLDER);
    lua_rawseti(L, -2, 1);
}

bool isNilPlaceholder(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return false;
    lua_rawgeti(L, index, 1);
    bool placeholder = lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), NIL_PLACEHOLDER) == 0;
    lua_pop(L, 1);
    return placeholder;
}

std::string dumpFunction(lua_State* L)
{
    std::string bytes;
    lua_dump(L, appendBytes, &bytes, 0);
    return bytes;
}

} // namespace kvlua
