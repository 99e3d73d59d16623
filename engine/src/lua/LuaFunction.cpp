#include "LuaFunction.h"

#include "LuaObject.h"
#include "guardedCall.h"

#include <lauxlib.h>

namespace kvlua {

namespace {

struct FunctionSet {
    std::string name;
    int first = 1;
    const ClassInfo* owner = nullptr;
    std::vector<std::shared_ptr<const Callable>> overloads;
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
        luaL_addstring(&b, overload->Parameters(L).insert(0, set.name).c_str());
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
    const int results = guardedCall(L, [&] { return chosen->Call(L, set->first); });
    // A method may have handed its object a text or a list to keep.
    if (set->owner && set->first == 1)
        recountHeldBytes(L, 1);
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
                 int first, const ClassInfo* owner)
{
    table = lua_absindex(L, table);
    FunctionSet* existing = existingSet(L, table, name);
    if (existing && existing->owner == owner) {
        existing->overloads.push_back(std::move(overload));
        return;
    }
    auto** holder = static_cast<FunctionSet**>(lua_newuserdatauv(L, sizeof(FunctionSet*), 0));
    *holder = nullptr;
    if (luaL_newmetatable(L, kFunctionSetMeta)) {
        lua_pushcfunction(L, freeFunctionSet);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    *holder = new FunctionSet{shownName, first, owner, {}};
    (*holder)->overloads.push_back(std::move(overload));
    if (existing)
        (*holder)->overloads.insert((*holder)->overloads.end(), existing->overloads.begin(), existing->overloads.end());
    lua_pushcclosure(L, dispatch, 1);
    lua_setfield(L, table, name);
}

void defRaw(lua_State* L, const char* name, lua_CFunction f)
{
    lua_pushcfunction(L, f);
    lua_setglobal(L, name);
}

} // namespace kvlua
