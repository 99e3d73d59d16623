/*
 * Each bound name is a C closure over dispatch whose single upvalue is a userdata pointing to a
 * FunctionSet. addOverload creates or extends that set, dispatch runs its first matching overload,
 * and boundForms walks the same closures to describe them. A closure is recognised as bound by
 * comparing its C function with dispatch, and its upvalue is read only after that test.
 */
#include "LuaFunction.h"

#include "LuaObject.h"
#include "Property.h"
#include "StateBindings.h"
#include "guardedCall.h"

#include <lauxlib.h>

namespace kvlua {

namespace {

struct FunctionSet {
    std::string name;
    // Stack index of the first argument to match: 1 for methods, whose object counts as an
    // argument, and 2 for constructors, because __call puts the called class table at 1.
    int first = 1;
    const ClassInfo* owner = nullptr;
    // Shared, because a set that replaces another keeps using the overloads of the old one.
    std::vector<std::shared_ptr<const Callable>> overloads;
};

const char* const kFunctionSetMeta = "kvlua.FunctionSet";

int freeFunctionSet(lua_State* L)
{
    auto** set = static_cast<FunctionSet**>(lua_touserdata(L, 1));
    // Deleting null does nothing, which covers a holder collected before its set was made.
    delete *set;
    *set = nullptr;
    return 0;
}

int noMatch(lua_State* L, const FunctionSet& set)
{
    // The message is built in a Lua buffer, so no std::string of this function is still alive when
    // lua_error leaves without returning.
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
    // The order in the set decides: if two overloads fit the arguments, the earlier one runs.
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
        // The pointer stays usable after the pops because the closure still in the table keeps the
        // userdata alive.
        found = *static_cast<FunctionSet**>(lua_touserdata(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return found;
}

// The forms of the bound functions in the table on top whose set belongs to owner.
void listForms(lua_State* L, const ClassInfo* owner, const std::string& prefix, std::vector<std::string>& forms)
{
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (lua_tocfunction(L, -1) == dispatch && lua_getupvalue(L, -1, 1)) {
            const FunctionSet* set = *static_cast<FunctionSet**>(lua_touserdata(L, -1));
            // Removing the upvalue puts the key back at -2. The key is read only if it is already
            // a string, since lua_tostring would convert a number key in place and confuse
            // lua_next.
            lua_pop(L, 1);
            if (set && set->owner == owner && lua_type(L, -2) == LUA_TSTRING)
                for (const auto& overload : set->overloads)
                    forms.push_back(prefix + lua_tostring(L, -2) + overload->Parameters(L));
        } else if (owner && lua_islightuserdata(L, -1)) {
            const auto* property = static_cast<const Property*>(lua_touserdata(L, -1));
            if (&property->Owner() == owner && property->Writable())
                forms.push_back(std::string(owner->Name()) + "." + property->Name() + " = " + property->ValueName(L));
        }
        lua_pop(L, 1);
    }
}

} // namespace

std::vector<std::string> boundForms(lua_State* L)
{
    std::vector<std::string> forms;
    lua_pushglobaltable(L);
    listForms(L, nullptr, "", forms);
    lua_pop(L, 1);
    StateBindings::Of(L).ForEachClass([&](const ClassInfo& cls) {
        pushClassTable(L, cls);
        if (lua_getmetatable(L, -1)) {
            // Constructors sit in the __call field of the class table's metatable, so listing the
            // members would not find them.
            lua_getfield(L, -1, "__call");
            if (lua_tocfunction(L, -1) == dispatch && lua_getupvalue(L, -1, 1)) {
                const FunctionSet* set = *static_cast<FunctionSet**>(lua_touserdata(L, -1));
                for (const auto& overload : set->overloads)
                    forms.push_back(cls.Name() + overload->Parameters(L));
                lua_pop(L, 1);
            }
            lua_pop(L, 2);
        }
        lua_pop(L, 1);
        pushMembers(L, cls);
        listForms(L, &cls, std::string(cls.Name()) + ":", forms);
        lua_pop(L, 1);
    });
    return forms;
}

void addOverload(lua_State* L, int table, const char* name, const char* shownName, std::unique_ptr<Callable> overload,
                 int first, const ClassInfo* owner)
{
    table = lua_absindex(L, table);
    FunctionSet* existing = existingSet(L, table, name);
    // When the owner is the same the set grows in place, and the shownName and first passed here
    // are ignored in favour of those it was created with.
    if (existing && existing->owner == owner) {
        existing->overloads.push_back(std::move(overload));
        return;
    }
    // The holder has a null pointer and its __gc before the set is allocated, so the collector can
    // free it at any later point.
    auto** holder = static_cast<FunctionSet**>(lua_newuserdatauv(L, sizeof(FunctionSet*), 0));
    *holder = nullptr;
    if (luaL_newmetatable(L, kFunctionSetMeta)) {
        lua_pushcfunction(L, freeFunctionSet);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    *holder = new FunctionSet{shownName, first, owner, {}};
    (*holder)->overloads.push_back(std::move(overload));
    // If the replaced set has f(number) and f(string) and the subclass adds f(string), the new set
    // tries the subclass's f(string), then the two old ones. Copying must come before the field is
    // overwritten, which may leave the old set to the collector.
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
