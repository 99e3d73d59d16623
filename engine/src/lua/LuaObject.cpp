#include "LuaObject.h"

#include "ScriptHandle.h"

#include <lauxlib.h>

#include <cstring>

namespace kvlua {

namespace {

const char* const kHandledCache = "kvlua.handled";
// The key under which a class metatable holds its ClassInfo: the address of this variable,
// so the check is one raw look-up that no script can fake.
const char kClassKey = 0;

Box* newBox(lua_State* L, const ClassInfo* cls, size_t extra)
{
    if (!cls->name)
        throw Error("a C++ class without script binding was handed to a script");
    auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box) + extra, 1));
    *box = Box{cls, 0, nullptr, 0, false};
    if (luaL_getmetatable(L, cls->name) != LUA_TTABLE) {
        lua_pop(L, 2);
        throw Error(std::string("class ") + cls->name + " is not registered in this state");
    }
    lua_setmetatable(L, -2);
    return box;
}

int objectIndex(lua_State* L)
{
    // upvalues: getters, methods
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    return 1;
}

int objectNewIndex(lua_State* L)
{
    // upvalues: setters, getters, class name
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    const char* className = lua_tostring(L, lua_upvalueindex(3));
    const char* key = luaL_tolstring(L, 2, nullptr);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL)
        return luaL_error(L, "property '%s' of %s is read-only", key, className);
    return luaL_error(L, "%s has no property '%s'", className, key);
}

int objectGc(lua_State* L)
{
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    if (box && box->owned) {
        box->owned = false;
        box->cls->destroy(box->base);
    }
    return 0;
}

int objectToString(lua_State* L)
{
    Box* box = toBox(L, 1);
    if (!box)
        return 0;
    if (!resolve(box))
        lua_pushfstring(L, "%s (dead)", box->cls->name);
    else
        lua_pushfstring(L, "%s: %p", box->cls->name, resolve(box));
    return 1;
}

void pushHandledCache(lua_State* L)
{
    if (lua_getfield(L, LUA_REGISTRYINDEX, kHandledCache) == LUA_TTABLE)
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kHandledCache);
}

} // namespace

Box* toBox(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) < sizeof(Box))
        return nullptr;
    index = lua_absindex(L, index);
    if (!lua_getmetatable(L, index))
        return nullptr;
    lua_rawgetp(L, -1, &kClassKey);
    auto* box = static_cast<Box*>(lua_touserdata(L, index));
    // A foreign metatable has no class: its userdata is not ours whatever its bytes say.
    bool ours = lua_type(L, -1) == LUA_TLIGHTUSERDATA && lua_touserdata(L, -1) == box->cls;
    lua_pop(L, 2);
    return ours ? box : nullptr;
}

void* resolve(const Box* box)
{
    if (box->serial == 0)
        return box->base;
    void* object = ScriptHandle::Find(box->serial);
    return object ? static_cast<char*>(object) + box->offset : nullptr;
}

bool isObject(lua_State* L, int index, const ClassInfo* want)
{
    Box* box = toBox(L, index);
    return box && isA(box->cls, want);
}

void* toObject(lua_State* L, int index, const ClassInfo* want)
{
    Box* box = toBox(L, index);
    if (!box || !isA(box->cls, want))
        return nullptr;
    void* object = resolve(box);
    if (!object)
        throw Error(std::string("attempt to use a ") + box->cls->name + " that no longer exists");
    return castTo(object, box->cls, want);
}

void* pushValueStorage(lua_State* L, const ClassInfo* cls)
{
    size_t pad = cls->align > alignof(Box) ? cls->align : 0;
    Box* box = newBox(L, cls, cls->size + pad);
    auto address = reinterpret_cast<uintptr_t>(box + 1);
    address = (address + cls->align - 1) / cls->align * cls->align;
    box->base = reinterpret_cast<void*>(address);
    return box->base;
}

void markOwned(lua_State* L, int index)
{
    static_cast<Box*>(lua_touserdata(L, index))->owned = true;
}

void pushHandled(lua_State* L, const ClassInfo* cls, uint64_t serial)
{
    pushHandledCache(L);
    auto key = static_cast<lua_Integer>(serial);
    if (lua_rawgeti(L, -1, key) == LUA_TUSERDATA) {
        Box* box = toBox(L, -1);
        if (box && isA(box->cls, cls)) {
            lua_remove(L, -2);
            return;
        }
    }
    lua_pop(L, 1);
    Box* box = newBox(L, cls, 0);
    box->serial = serial;
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, key);
    lua_remove(L, -2);
}

void pushMember(lua_State* L, int parentIndex, const ClassInfo* cls, const void* member)
{
    parentIndex = lua_absindex(L, parentIndex);
    const Box* parent = static_cast<const Box*>(lua_touserdata(L, parentIndex));
    void* parentObject = resolve(parent);
    Box* box = newBox(L, cls, 0);
    if (parent->serial) {
        box->serial = parent->serial;
        box->offset = parent->offset + (static_cast<const char*>(member) - static_cast<char*>(parentObject));
    } else {
        box->base = const_cast<void*>(member);
        lua_pushvalue(L, parentIndex);
        lua_setiuservalue(L, -2, 1);
    }
}

void createClass(lua_State* L, const ClassInfo* cls)
{
    luaL_newmetatable(L, cls->name);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_rawsetp(L, -2, &kClassKey);
    lua_newtable(L);
    lua_setfield(L, -2, "methods");
    lua_newtable(L);
    lua_setfield(L, -2, "getters");
    lua_newtable(L);
    lua_setfield(L, -2, "setters");

    lua_getfield(L, -1, "getters");
    lua_getfield(L, -2, "methods");
    lua_pushcclosure(L, objectIndex, 2);
    lua_setfield(L, -2, "__index");
    lua_getfield(L, -1, "setters");
    lua_getfield(L, -2, "getters");
    lua_pushstring(L, cls->name);
    lua_pushcclosure(L, objectNewIndex, 3);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, objectGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, objectToString);
    lua_setfield(L, -2, "__tostring");
    // Scripts never get the metatable itself: with it they could call __gc on a live object
    // or change what every object of the class does.
    lua_pushliteral(L, "protected");
    lua_setfield(L, -2, "__metatable");

    // The global class table: called to construct; its metatable gets __call from constructors.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "protected");
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "class");
    lua_setglobal(L, cls->name);
    lua_pop(L, 1);
}

void pushClassTable(lua_State* L, const ClassInfo* cls, const char* which)
{
    luaL_getmetatable(L, cls->name);
    lua_getfield(L, -1, which);
    lua_remove(L, -2);
}

void inheritClass(lua_State* L, const ClassInfo* cls, const ClassInfo* parent)
{
    for (const char* which : {"methods", "getters", "setters"}) {
        pushClassTable(L, cls, which);
        pushClassTable(L, parent, which);
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            lua_pushvalue(L, -2);
            if (lua_rawget(L, -5) == LUA_TNIL) {
                lua_pop(L, 1);
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, -5);
            } else {
                lua_pop(L, 2);
            }
        }
        lua_pop(L, 2);
    }
}

} // namespace kvlua
