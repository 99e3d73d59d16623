// How interface values cross into the interface Lua state beyond what the binding layer
// knows: lists of objects as tables, arguments that count only when they are objects, and
// texts that count only when they are strings. Included only by the binding files.
#pragma once

#include "zoom/model/ZObject.h"

#include "lua/LuaStack.h"

#include <string>
#include <vector>

// A finder's list; an empty one goes out as nil when nilWhenEmpty, else as an empty table.
struct ZObjectList {
    std::vector<ZObject*> objects;
    bool nilWhenEmpty = false;
};

// Any value: an interface object, or null for anything else.
struct ObjectArgument {
    ZObject* object = nullptr;
};

// Any value: a string, or the empty text for anything else.
struct TextArgument {
    std::string text;
};

namespace kvlua {

template <>
struct Stack<ZObjectList> {
    static void Push(lua_State* L, const ZObjectList& list)
    {
        if (list.objects.empty() && list.nilWhenEmpty) {
            lua_pushnil(L);
            return;
        }
        lua_createtable(L, int(list.objects.size()), 0);
        for (size_t i = 0; i < list.objects.size(); ++i) {
            Stack<ZObject*>::Push(L, list.objects[i]);
            lua_rawseti(L, -2, lua_Integer(i + 1));
        }
    }
    static const char* Name(lua_State*) { return "table"; }
};

template <>
struct Stack<ObjectArgument> {
    static bool Is(lua_State*, int) { return true; }
    static ObjectArgument Get(lua_State* L, int i)
    {
        if (!isObject(L, i, typeIndex<ZObject>()))
            return {};
        return {static_cast<ZObject*>(objectOf(L, i, typeIndex<ZObject>()))};
    }
    static const char* Name(lua_State*) { return "value"; }
};

template <>
struct Stack<TextArgument> {
    static bool Is(lua_State*, int) { return true; }
    static TextArgument Get(lua_State* L, int i)
    {
        if (lua_type(L, i) != LUA_TSTRING)
            return {};
        return {Stack<std::string>::Get(L, i)};
    }
    static const char* Name(lua_State*) { return "value"; }
};

} // namespace kvlua

// The dispatch mode named by a script (any letter case); a Lua error for any other name.
DispatchMode scriptDispatchMode(const std::string& name);
// The keyword-argument table of a script; none when the value is nil.
Kwargs scriptKwargs(Zoom* zoom, const kvlua::LuaRef* table);
// A script's PostEvent from the object: refused with a Lua error when the interface holds as
// many waiting events as scripts may post, or their texts would pass their bound.
void postScriptEvent(ZObject& from, const std::string& name, const std::string& mode, uint32_t mask, double delay,
                     const kvlua::LuaRef* kwargs);
