/*
 * Supports hosts that run chunks in chosen environments. A run can push its arguments from a
 * global table and swap the function's _ENV upvalue for a named global. With restore,
 * swapEnvironment comes before the call and restoreEnvironment after it, with the kept stack slots
 * untouched in between.
 */
#include "scriptRuns.h"

#include <cstring>

namespace kvlua {

const char* const NIL_PLACEHOLDER = "{NIL_PLACEHOLDER}";

namespace {

// The writer for lua_dump, which delivers the bytecode in pieces; 0 tells it to go on.
int appendBytes(lua_State*, const void* data, size_t size, void* target)
{
    static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
    return 0;
}

int copyEnvironment(lua_State* L)
{
    // The metatable function is pushed first so that it already lies below the result of deepcopy,
    // which becomes its argument. Both names are looked up when the copier runs, not when it is
    // created.
    lua_getglobal(L, lua_tostring(L, lua_upvalueindex(1)));
    lua_getglobal(L, "deepcopy");
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    lua_call(L, 1, 1);
    return 1;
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
    // The position of _ENV differs between functions, so the upvalues are searched by name until
    // Lua reports no more.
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
    // A raw read, so a metatable of the argument cannot run code here.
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

EnvironmentSwap swapEnvironment(lua_State* L, const char* envName, bool restore)
{
    EnvironmentSwap swap;
    int function = lua_gettop(L);
    swap.upvalue = envName ? environmentUpvalue(L, function) : 0;
    if (!swap.upvalue)
        return swap;
    if (restore) {
        lua_getupvalue(L, function, swap.upvalue);
        // The copy is another reference to the same closure. With the function at slot 5, its
        // globals are kept at 6 and the copy sits at 7 for the call to consume.
        lua_pushvalue(L, function);
        swap.saved = function;
        function = lua_gettop(L);
    }
    lua_getglobal(L, envName);
    lua_setupvalue(L, function, swap.upvalue);
    return swap;
}

void restoreEnvironment(lua_State* L, const EnvironmentSwap& swap)
{
    if (!swap.saved)
        return;
    lua_pushvalue(L, swap.saved + 1);
    lua_setupvalue(L, swap.saved, swap.upvalue);
    // Results of the call lie above the kept slot and go too, so they must be read before this.
    lua_settop(L, swap.saved - 1);
}

int pushArguments(lua_State* L, const char* argsName)
{
    if (lua_getglobal(L, argsName) != LUA_TTABLE) {
        lua_pop(L, 1);
        return 0;
    }
    const int table = lua_gettop(L);
    const auto count = lua_Integer(lua_rawlen(L, table));
    // Two more slots than elements, since the placeholder test pushes a value of its own. The
    // limit also keeps the count within an int.
    if (count > 1000000 || !lua_checkstack(L, int(count) + 2)) {
        lua_pop(L, 1);
        return 0;
    }
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(L, table, i);
        if (isNilPlaceholder(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
    }
    // Taking the table out from below lets the arguments slide down to where it was, directly
    // above whatever the caller had pushed.
    lua_remove(L, table);
    return int(count);
}

void pushEnvironmentCopier(lua_State* L, const char* metatableFunction)
{
    lua_pushstring(L, metatableFunction);
    lua_pushcclosure(L, copyEnvironment, 1);
}

} // namespace kvlua
