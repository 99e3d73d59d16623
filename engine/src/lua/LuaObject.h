// The userdata behind every bound object and the runtime that makes, checks and resolves them.
// Included only by binding code (it pulls in the Lua headers).
#pragma once

#include "ClassInfo.h"

#include <lua.h>

#include <cstdint>
#include <stdexcept>

namespace kvlua {

// A failure inside bound C++ code; the dispatcher turns it into a Lua error once the C++
// frames have unwound.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one record in every userdata.
struct Box {
    const ClassInfo* cls;
    uint64_t serial; // non-zero: the object lives in C++ behind a ScriptHandle of this serial
    void* base;      // serial 0: the object's storage (here, or in a parent kept as user value)
    size_t offset;   // with a serial: where the object lies inside the handled one
    bool owned;      // the value lives in this userdata and is destroyed with it
};

// The box at index when it is one of ours, else null.
Box* toBox(lua_State* L, int index);
// The object a box stands for, or null when it has died.
void* resolve(const Box* box);
// The object at index as a `want`; null for a value that is no such object. Throws Error for
// an object of the right class that has died.
void* toObject(lua_State* L, int index, const ClassInfo* want);
bool isObject(lua_State* L, int index, const ClassInfo* want);

// Pushes a userdata that will own a new value of cls and returns its storage; the caller
// constructs the value there and then calls markOwned. Throws Error for an unregistered class.
void* pushValueStorage(lua_State* L, const ClassInfo* cls);
void markOwned(lua_State* L, int index);
// Pushes the userdata of a handled object: the same userdata for as long as scripts hold it.
void pushHandled(lua_State* L, const ClassInfo* cls, uint64_t serial);
// Pushes a reference to a member (of class cls, at address member) of the object whose box
// is at parentIndex; it keeps the parent alive and dies with a handled parent.
void pushMember(lua_State* L, int parentIndex, const ClassInfo* cls, const void* member);

// Creates the metatable of a class (registry key cls->name) with its method, getter and
// setter tables, and the global class table; leaves nothing on the stack.
void createClass(lua_State* L, const ClassInfo* cls);
// Copies the parent's methods and properties into the class's tables.
void inheritClass(lua_State* L, const ClassInfo* cls, const ClassInfo* parent);
// Pushes one of the class's tables: "methods", "getters", "setters", or the global class table.
void pushClassTable(lua_State* L, const ClassInfo* cls, const char* which);

} // namespace kvlua
