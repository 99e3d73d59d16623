#include "LuaFunction.h"

#include <lauxlib.h>

#include <cstring>

namespace kvlua {

namespace {

struct FunctionSet {
    std::string name;
    int first = 1;
    std::vector<std::unique_ptr<Callable>> overloads;
};

const char* const kFunctionSetMeta = "kvlua.FunctionSet";

int freeFunctionSet(lua_State* L)
{
    auto** set = static_cast<FunctionSet**>(lua_touserdata(L, 1));
    delete *set;
    *set = nullptr;
    return 0;
}

int noMatch(lua_State* L, const FunctionSet& set)
{
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    luaL_addstring(&b, "No matching overload found, candidates:");
    for (const auto& overload : set.overloads) {
        luaL_addchar(&b, '\n');
        luaL_addstring(&b, overload->Parameters().insert(0, set.name).c_str());
    }
    luaL_pushresult(&b);
    return lua_error(L);
}

int dispatch(lua_State* L)
{
    const FunctionSet* set = *static_cast<FunctionSet**>(lua_touserdata(L, lua_upvalueindex(1)));
    const Callable* chosen = nullptr;
    for (const auto& overload : set->overloads)
        if (overload->Matches(L, set->first)) {
            chosen = overload.get();
            break;
        }
    if (!chosen)
        return noMatch(L, *set);

    // Lua's error jumps over C++ frames, so the message is copied out and raised only after
    // the try block (and every destructor in it) is done.
    char message[512] = "";
    int results = 0;
    try {
        results = chosen->Call(L, set->first);
    } catch (const std::exception& e) {
        std::strncpy(message, e.what(), sizeof message - 1);
        if (!message[0])
            std::strcpy(message, "error in C++ code");
    } catch (...) {
        std::strcpy(message, "unknown error in C++ code");
    }
    if (message[0])
        return luaL_error(L, "%s", message);
    return results;
}

FunctionSet* existingSet(lua_State* L, int table, const char* name)
{
    FunctionSet* found = nullptr;
    lua_getfield(L, table, name);
    if (lua_tocfunction(L, -1) == dispatch && lua_getupvalue(L, -1, 1)) {
        found = *static_cast<FunctionSet**>(lua_touserdata(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return found;
}

} // namespace

void addOverload(lua_State* L, int table, const char* name, const char* shownName, std::unique_ptr<Callable> overload,
                 int first)
{
    table = lua_absindex(L, table);
    if (FunctionSet* set = existingSet(L, table, name)) {
        set->overloads.push_back(std::move(overload));
        return;
    }
    auto** holder = static_cast<FunctionSet**>(lua_newuserdatauv(L, sizeof(FunctionSet*), 0));
    *holder = nullptr;
    if (luaL_newmetatable(L, kFunctionSetMeta)) {
        lua_pushcfunction(L, freeFunctionSet);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    *holder = new FunctionSet{shownName, first, {}};
    (*holder)->overloads.push_back(std::move(overload));
    lua_pushcclosure(L, dispatch, 1);
    lua_setfield(L, table, name);
}

void defRaw(lua_State* L, const char* name, lua_CFunction f)
{
    lua_pushcfunction(L, f);
    lua_setglobal(L, name);
}

} // namespace kvlua
