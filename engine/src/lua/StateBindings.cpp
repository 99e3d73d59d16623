#include "StateBindings.h"

#include "Error.h"
#include "ScriptHandle.h"

#include "platform/cp_log.h"

#include <lauxlib.h>

#include <string>

namespace kvlua {

namespace {

// The registry key of the userdata that owns a state's bindings.
const char kBindingsKey = 0;

} // namespace

StateBindings& StateBindings::Of(lua_State* L)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kBindingsKey) == LUA_TUSERDATA) {
        auto* bindings = *static_cast<StateBindings**>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (!bindings)
            throw Error("the Lua state is closing");
        return *bindings;
    }
    lua_pop(L, 1);
    // Finalizers run in the reverse order of their objects' creation when the state closes,
    // so this one, made before any object of a bound class, runs after all of theirs.
    auto** holder = static_cast<StateBindings**>(lua_newuserdatauv(L, sizeof(StateBindings*), 0));
    *holder = nullptr;
    lua_newtable(L);
    lua_pushcfunction(L, &StateBindings::Collect);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    *holder = new StateBindings(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kBindingsKey);
    return **holder;
}

StateBindings::StateBindings(lua_State* L) : life(std::make_shared<StateLife>())
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    life->main = lua_tothread(L, -1);
    lua_pop(L, 1);

    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    handledCache = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    fields = luaL_ref(L, LUA_REGISTRYINDEX);
}

StateBindings::~StateBindings()
{
    life->open = false;
}

int StateBindings::Collect(lua_State* L)
{
    auto** holder = static_cast<StateBindings**>(lua_touserdata(L, 1));
    delete *holder;
    *holder = nullptr;
    return 0;
}

ClassInfo* StateBindings::Find(const std::type_info& type) const
{
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second;
}

ClassInfo& StateBindings::Add(lua_State* L, uint32_t typeIndex, const std::type_info& type, const char* name)
{
    if (ClassInfo* existing = Find(typeIndex))
        throw Error(std::string("class ") + name + " is already registered in this state as " + existing->Name());
    if (luaL_getmetatable(L, name) != LUA_TNIL) {
        lua_pop(L, 1);
        throw Error(std::string("the name ") + name + " is already taken in this state");
    }
    lua_pop(L, 1);
    auto ordinal = static_cast<uint32_t>(classes.size());
    classes.push_back(std::make_unique<ClassInfo>(*this, name, ordinal, typeIndex));
    ClassInfo& cls = *classes.back();
    if (byIndex.size() <= typeIndex)
        byIndex.resize(typeIndex + 1, nullptr);
    byIndex[typeIndex] = &cls;
    byType[type] = &cls;
    return cls;
}

void StateBindings::SetErrorHandler(ErrorHandler handler)
{
    errorHandler = std::move(handler);
}

void StateBindings::ReportError(const char* message) const
{
    if (errorHandler)
        errorHandler(message);
    else
        cp_log("Lua error: %s", message);
}

void StateBindings::PushFields(lua_State* L, uint64_t key, bool create)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, fields);
    if (lua_rawgeti(L, -1, static_cast<lua_Integer>(key)) != LUA_TNIL || !create) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    if (fieldTables >= nextSweep)
        SweepFields(L);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, static_cast<lua_Integer>(key));
    lua_remove(L, -2);
    ++fieldTables;
}

// Drops the fields of objects that died. Run when the count of tables has doubled since
// the last sweep, so the cost per new table stays constant and the dead never outnumber
// the living for long.
void StateBindings::SweepFields(lua_State* L)
{
    // fields table on top
    std::vector<lua_Integer> dead;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        auto key = static_cast<uint64_t>(lua_tointeger(L, -2));
        if (!ScriptHandle::Find(uint32_t(key), uint32_t(key >> 32)))
            dead.push_back(lua_tointeger(L, -2));
        lua_pop(L, 1);
    }
    for (lua_Integer key : dead) {
        lua_pushnil(L);
        lua_rawseti(L, -2, key);
    }
    fieldTables -= dead.size();
    nextSweep = fieldTables * 2 > 64 ? fieldTables * 2 : 64;
}

} // namespace kvlua
