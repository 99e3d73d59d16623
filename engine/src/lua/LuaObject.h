// The userdata behind every bound object and the runtime that makes, checks and resolves them.
// Included only by binding code (it pulls in the Lua headers).
#pragma once

#include "ClassInfo.h"
#include "Error.h"

#include <lua.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>

namespace kvlua {

class Callable;
class Property;
class ScriptHandle;

// The one record in every userdata.
struct Box {
    const ClassInfo* cls; // the object's own class, as far as this state knows it
    uintptr_t seal;       // ties the box to its own address and class: see toBox
    void* object;         // without a handle: the object (a value held here, or a member of one)
    ptrdiff_t offset;     // with a handle: where the object lies from its ScriptHandle
    uint32_t slot;
    uint32_t generation; // non-zero: the object lives in C++ behind the ScriptHandle (slot, generation)
    bool owned;          // the value lives in this userdata and is destroyed with it
    size_t held;         // an owned value's bytes outside the state, as last counted
};

// The box at index when it is one of ours, else null.
Box* toBox(lua_State* L, int index);
// Counts again what the object at index keeps outside the state, after a method or a property
// may have changed it: an owned value, or an engine object behind a handle (what it keeps of
// what scripts handed it); past the cap the running script fails with the memory error.
void recountHeldBytes(lua_State* L, int index);
// The object a box stands for, as its class; null when it has died.
void* resolve(const Box* box);
// Whether the value at index is an object of the C++ type (or of a subclass).
bool isObject(lua_State* L, int index, uint32_t typeIndex);
// The object at index, already accepted by isObject, as the C++ type. Throws Error for an
// object that has died.
void* objectOf(lua_State* L, int index, uint32_t typeIndex);

// Pushes a userdata that will own a new value of cls and returns its storage; the caller
// constructs the value there and then calls markOwned.
void* pushValueStorage(lua_State* L, const ClassInfo& cls);
void markOwned(lua_State* L, int index);
// Pushes the userdata of a handled object of class cls at address object: the same userdata
// for as long as scripts hold it, whatever class it was pushed as.
void pushHandled(lua_State* L, const ClassInfo& cls, const void* object, const ScriptHandle& handle);
// Pushes a reference to a member (of class cls, at address member) of the object whose box
// is at parentIndex; it keeps the parent alive and dies with a handled parent.
void pushMember(lua_State* L, int parentIndex, const ClassInfo& cls, const void* member);

// A new class record in L's state with its metatable (methods and properties behind
// __index and __newindex) and its global class table; leaves nothing on the stack.
ClassInfo& createClass(lua_State* L, uint32_t typeIndex, const std::type_info& type, const char* name);
// Makes cls a subclass of parent: it gets the parent's methods and properties, except those
// it declares itself, and is accepted wherever the parent is.
void inheritClass(lua_State* L, ClassInfo& cls, const ClassInfo& parent, void* (*toParent)(void*));
// Pushes the table of the class's methods and properties.
void pushMembers(lua_State* L, const ClassInfo& cls);
// Pushes the global class table (called to construct).
void pushClassTable(lua_State* L, const ClassInfo& cls);
void addProperty(lua_State* L, ClassInfo& cls, std::unique_ptr<Property> property);
// Adds a form of a metamethod ("__tostring", "__eq", ...) to the class's metatable; classes
// derived from it later inherit it. The names the binding layer serves itself (__index,
// __newindex, __gc, __metatable ...) are refused with Error.
void addMetamethod(lua_State* L, const ClassInfo& cls, const char* name, std::unique_ptr<Callable> callable);

} // namespace kvlua
