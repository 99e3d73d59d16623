#include "LuaObject.h"

#include "LuaFunction.h"

#include "Property.h"
#include "ScriptHandle.h"
#include "ScriptLimits.h"
#include "StateBindings.h"
#include "guardedCall.h"

#include <lauxlib.h>

#include <cstring>
#include <string>

namespace kvlua {

namespace {

uintptr_t address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Scripts cannot write the bytes of a userdata, and no other userdata in a state holds its
// own address mixed with a live class record's at this place, so a seal that matches proves
// the box is one of ours (and its class real) before the class pointer is ever followed.
uintptr_t sealOf(const Box* box, const ClassInfo* cls)
{
    return address(box) ^ address(cls) ^ uintptr_t(0x6b76'6c75'615f'626fu);
}

void setClass(Box* box, const ClassInfo& cls)
{
    box->cls = &cls;
    box->seal = sealOf(box, &cls);
}

Box* newBox(lua_State* L, const ClassInfo& cls, size_t extra, int userValues)
{
    auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box) + extra, userValues));
    *box = Box{nullptr, 0, nullptr, 0, 0, 0, false, 0};
    setClass(box, cls);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.Metatable());
    lua_setmetatable(L, -2);
    return box;
}

// The object whose metamethod runs, as the class that declares a member. The box's seal is
// checked as in toBox: a script that found a way to call the metamethod on something else
// gets an error, never a misread.
void* selfObject(lua_State* L, const ClassInfo& declaring, Box** boxOut = nullptr)
{
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    if (!box || lua_rawlen(L, 1) < sizeof(Box) || box->seal != sealOf(box, box->cls))
        luaL_error(L, "%s expected", declaring.Name());
    void* object = resolve(box);
    if (!object)
        luaL_error(L, "attempt to use a %s that no longer exists", box->cls->Name());
    if (box->cls != &declaring) {
        object = box->cls->CastTo(object, declaring.TypeIndex());
        if (!object)
            luaL_error(L, "%s expected", declaring.Name());
    }
    if (boxOut)
        *boxOut = box;
    return object;
}

const char* keyText(lua_State* L, int index)
{
    return luaL_tolstring(L, index, nullptr);
}

// Pushes the script fields of the object whose metamethod runs (nil when it has none yet).
// Only handled objects have them: their fields outlive any one userdata of the object.
void pushFields(lua_State* L, const ClassInfo& cls, bool create)
{
    Box* box = nullptr;
    selfObject(L, cls, &box);
    if (box->generation == 0) {
        lua_pushnil(L);
        return;
    }
    cls.Bindings().PushFields(L, uint64_t(box->generation) << 32 | box->slot, create);
}

int objectIndex(lua_State* L)
{
    // upvalues: the members table, the class
    lua_pushvalue(L, 2);
    int kind = lua_rawget(L, lua_upvalueindex(1));
    if (kind == LUA_TFUNCTION)
        return 1;
    if (kind == LUA_TLIGHTUSERDATA) {
        const auto& property = *static_cast<const Property*>(lua_touserdata(L, -1));
        void* object = selfObject(L, property.Owner());
        return guardedCall(L, [&] {
            property.Get(L, 1, object);
            return 1;
        });
    }
    const auto& cls = *static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (!cls.HasScriptFields())
        return 1; // nil
    pushFields(L, cls, false);
    if (lua_type(L, -1) != LUA_TTABLE)
        return 1;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}

int objectNewIndex(lua_State* L)
{
    // upvalues: the members table, the class
    lua_pushvalue(L, 2);
    int kind = lua_rawget(L, lua_upvalueindex(1));
    if (kind == LUA_TLIGHTUSERDATA) {
        const auto& property = *static_cast<const Property*>(lua_touserdata(L, -1));
        if (!property.Writable())
            return luaL_error(L, "property '%s' of %s is read-only", property.Name(), property.Owner().Name());
        void* object = selfObject(L, property.Owner());
        bool set = false;
        guardedCall(L, [&] {
            set = property.Set(L, object, 3);
            return 0;
        });
        if (!set)
            return luaL_error(L, "No matching overload found, candidates:\n%s:%s(%s, %s)", property.Owner().Name(),
                              property.Name(), property.Owner().Name(), property.ValueName(L));
        recountHeldBytes(L, 1);
        return 0;
    }
    const auto& cls = *static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (kind == LUA_TNIL && cls.HasScriptFields()) {
        pushFields(L, cls, true);
        if (lua_type(L, -1) != LUA_TTABLE)
            return luaL_error(L, "%s has no property '%s'", cls.Name(), keyText(L, 2));
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_rawset(L, -3);
        return 0;
    }
    return luaL_error(L, "%s has no property '%s'", cls.Name(), keyText(L, 2));
}

int objectGc(lua_State* L)
{
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    if (box && box->owned) {
        box->owned = false;
        ScriptLimits::Count(L, box->held, 0);
        box->cls->Destroy(box->object);
    }
    return 0;
}

int objectToString(lua_State* L)
{
    Box* box = toBox(L, 1);
    if (!box)
        return 0;
    if (void* object = resolve(box))
        lua_pushfstring(L, "%s: %p", box->cls->Name(), object);
    else
        lua_pushfstring(L, "%s (dead)", box->cls->Name());
    return 1;
}

} // namespace

Box* toBox(lua_State* L, int index)
{
    // A light userdata has no length, so it fails the size test.
    auto* box = static_cast<Box*>(lua_touserdata(L, index));
    if (!box || lua_rawlen(L, index) < sizeof(Box) || box->seal != sealOf(box, box->cls))
        return nullptr;
    return box;
}

void* resolve(const Box* box)
{
    if (box->generation == 0)
        return box->object;
    const ScriptHandle* handle = ScriptHandle::Find(box->slot, box->generation);
    return handle ? reinterpret_cast<void*>(address(handle) + box->offset) : nullptr;
}

bool isObject(lua_State* L, int index, uint32_t typeIndex)
{
    Box* box = toBox(L, index);
    if (!box)
        return false;
    if (box->cls->TypeIndex() == typeIndex)
        return true;
    const ClassInfo* want = box->cls->Bindings().Find(typeIndex);
    return want && box->cls->IsA(*want);
}

void* objectOf(lua_State* L, int index, uint32_t typeIndex)
{
    const auto* box = static_cast<const Box*>(lua_touserdata(L, index));
    void* object = resolve(box);
    if (!object)
        throw Error(std::string("attempt to use a ") + box->cls->Name() + " that no longer exists");
    return box->cls->CastTo(object, typeIndex);
}

void* pushValueStorage(lua_State* L, const ClassInfo& cls)
{
    size_t pad = cls.Align() > alignof(Box) ? cls.Align() : 0;
    Box* box = newBox(L, cls, cls.Size() + pad, 0);
    uintptr_t at = address(box + 1);
    at = (at + cls.Align() - 1) / cls.Align() * cls.Align();
    box->object = reinterpret_cast<void*>(at);
    return box->object;
}

void markOwned(lua_State* L, int index)
{
    auto* box = static_cast<Box*>(lua_touserdata(L, index));
    box->owned = true;
    ScriptLimits::Count(L, box->held, box->cls->HeldBytes(box->object));
}

void recountHeldBytes(lua_State* L, int index)
{
    Box* box = toBox(L, index);
    if (!box || !box->cls->CountsHeldBytes())
        return;
    const uint64_t key = uint64_t(box->generation) << 32 | box->slot;
    if (box->owned) {
        if (ScriptLimits::Recount(L, box->held, box->cls->HeldBytes(box->object)))
            return;
        box->cls->ReleaseHeld(box->object);
        ScriptLimits::Count(L, box->held, box->cls->HeldBytes(box->object));
    } else if (box->generation != 0) {
        if (ScriptLimits::RecountEngineHeld(L, key, box->offset, *box->cls))
            return;
        if (void* object = resolve(box))
            box->cls->ReleaseHeld(object);
        ScriptLimits::RecountEngineHeld(L, key, box->offset, *box->cls);
    } else {
        return;
    }
    ScriptLimits::OutOfMemory(L);
}

void pushHandled(lua_State* L, const ClassInfo& cls, const void* object, const ScriptHandle& handle)
{
    cls.Bindings().PushHandledCache(L);
    auto key = static_cast<lua_Integer>(handle.Key());
    ptrdiff_t offset = static_cast<ptrdiff_t>(address(object) - address(&handle));
    if (lua_rawgeti(L, -1, key) == LUA_TUSERDATA) {
        auto* box = static_cast<Box*>(lua_touserdata(L, -1));
        if (box->cls->IsA(cls)) {
            lua_remove(L, -2);
            return;
        }
        if (cls.IsA(*box->cls)) {
            // Pushed before through a base class whose real class was not known: the same
            // userdata now shows the whole object.
            setClass(box, cls);
            box->offset = offset;
            lua_rawgeti(L, LUA_REGISTRYINDEX, cls.Metatable());
            lua_setmetatable(L, -2);
            lua_remove(L, -2);
            return;
        }
    }
    lua_pop(L, 1);
    Box* box = newBox(L, cls, 0, 0);
    box->slot = handle.Slot();
    box->generation = handle.Generation();
    box->offset = offset;
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, key);
    lua_remove(L, -2);
}

void pushMember(lua_State* L, int parentIndex, const ClassInfo& cls, const void* member)
{
    parentIndex = lua_absindex(L, parentIndex);
    const auto* parent = static_cast<const Box*>(lua_touserdata(L, parentIndex));
    if (parent->generation) {
        Box* box = newBox(L, cls, 0, 0);
        box->slot = parent->slot;
        box->generation = parent->generation;
        box->offset = parent->offset + static_cast<ptrdiff_t>(address(member) - address(resolve(parent)));
    } else {
        Box* box = newBox(L, cls, 0, 1);
        box->object = const_cast<void*>(member);
        lua_pushvalue(L, parentIndex);
        lua_setiuservalue(L, -2, 1);
    }
}

ClassInfo& createClass(lua_State* L, uint32_t typeIndex, const std::type_info& type, const char* name)
{
    ClassInfo& cls = StateBindings::Of(L).Add(L, typeIndex, type, name);
    luaL_newmetatable(L, name);

    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "members");
    lua_pushvalue(L, -1);
    lua_pushlightuserdata(L, &cls);
    lua_pushcclosure(L, objectIndex, 2);
    lua_setfield(L, -3, "__index");
    lua_pushlightuserdata(L, &cls);
    lua_pushcclosure(L, objectNewIndex, 2);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, objectGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, objectToString);
    lua_setfield(L, -2, "__tostring");
    // Scripts never get the metatable itself: with it they could call __gc on a live object
    // or change what every object of the class does.
    lua_pushliteral(L, "protected");
    lua_setfield(L, -2, "__metatable");
    // The names of the metamethods the class declares or inherits (see addMetamethod).
    lua_newtable(L);
    lua_setfield(L, -2, "metamethods");

    // The global class table: called to construct; its metatable gets __call from constructors.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "protected");
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "class");
    lua_setglobal(L, name);

    cls.SetMetatable(luaL_ref(L, LUA_REGISTRYINDEX));
    return cls;
}

void pushMembers(lua_State* L, const ClassInfo& cls)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.Metatable());
    lua_getfield(L, -1, "members");
    lua_remove(L, -2);
}

void pushClassTable(lua_State* L, const ClassInfo& cls)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.Metatable());
    lua_getfield(L, -1, "class");
    lua_remove(L, -2);
}

void inheritClass(lua_State* L, ClassInfo& cls, const ClassInfo& parent, void* (*toParent)(void*))
{
    if (cls.Parent())
        throw Error(std::string("class ") + cls.Name() + " already has a base class");
    cls.SetParent(parent, toParent);
    if (parent.HasScriptFields())
        cls.EnableScriptFields();
    pushMembers(L, cls);
    pushMembers(L, parent);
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

    // Metamethods are inherited the same way: the parent's unless the class declares its own
    // (which it can only do after this, since the base comes first).
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.Metatable());
    lua_getfield(L, -1, "metamethods");
    lua_rawgeti(L, LUA_REGISTRYINDEX, parent.Metatable());
    lua_getfield(L, -1, "metamethods");
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, -6); // the class's list
        lua_pushvalue(L, -1);
        lua_pushvalue(L, -1);
        lua_rawget(L, -5); // the parent's metamethod
        lua_rawset(L, -7); // into the class's metatable
    }
    lua_pop(L, 4);
}

void addMetamethod(lua_State* L, const ClassInfo& cls, const char* name, std::unique_ptr<Callable> callable)
{
    static const char* const reserved[] = {"__index", "__newindex", "__gc", "__metatable", "__mode", "__name",
                                           "__close"};
    if (std::strncmp(name, "__", 2) != 0)
        throw Error(std::string(name) + " is not a metamethod name");
    for (const char* taken : reserved)
        if (std::strcmp(name, taken) == 0)
            throw Error(std::string("the binding layer keeps ") + name + " of " + cls.Name() + " for itself");
    std::string shown = std::string(cls.Name()) + ":" + name;
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.Metatable());
    addOverload(L, -1, name, shown.c_str(), std::move(callable), 1, &cls);
    lua_getfield(L, -1, "metamethods");
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

void addProperty(lua_State* L, ClassInfo& cls, std::unique_ptr<Property> property)
{
    const Property& added = cls.AddProperty(std::move(property));
    pushMembers(L, cls);
    lua_pushlightuserdata(L, const_cast<Property*>(&added));
    lua_setfield(L, -2, added.Name());
    lua_pop(L, 1);
}

} // namespace kvlua
