// How C++ values cross into and out of Lua. Stack<T> says, for a parameter or result type T:
// whether the value at an index is one (Is), what its C++ value is (Get), how to push one
// (Push) and how signatures name it in a state (Name). Get runs only after Is said yes.
#pragma once

#include "LuaObject.h"
#include "LuaRef.h"
#include "ScriptHandle.h"
#include "StateBindings.h"
#include "typeIndex.h"

#include <lua.h>

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace kvlua {

// A class whose objects scripts hold by handle (it has a ScriptHandle named scriptHandle).
template <class T>
concept Handled = requires(const T& t) {
    { t.scriptHandle } -> std::convertible_to<const ScriptHandle&>;
};

template <class T>
struct IsOptionalType : std::false_type {};
template <class T>
struct IsOptionalType<std::optional<T>> : std::true_type {};

template <class T>
concept BoundClass = std::is_class_v<T> && !std::is_same_v<T, std::string> && !std::is_same_v<T, LuaRef> &&
                     !IsOptionalType<T>::value;

template <class T>
struct Stack;

// A number for an integer or enum field: truncated towards zero and clamped to the type,
// so an out-of-range script value never has undefined behaviour.
template <class T>
T fromNumber(lua_Number n)
{
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(n);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(fromNumber<std::underlying_type_t<T>>(n));
    } else {
        if (std::isnan(n))
            return 0;
        auto lo = static_cast<lua_Number>(std::numeric_limits<T>::min());
        auto hi = static_cast<lua_Number>(std::numeric_limits<T>::max());
        if (n <= lo)
            return std::numeric_limits<T>::min();
        if (n >= hi)
            return std::numeric_limits<T>::max();
        return static_cast<T>(n);
    }
}

template <class T>
    requires((std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>)
struct Stack<T> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static T Get(lua_State* L, int i) { return fromNumber<T>(lua_tonumber(L, i)); }
    static void Push(lua_State* L, T v)
    {
        if constexpr (std::is_floating_point_v<T>)
            lua_pushnumber(L, v);
        else
            lua_pushinteger(L, static_cast<lua_Integer>(v));
    }
    static const char* Name(lua_State*) { return "number"; }
};

template <>
struct Stack<bool> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
    static bool Get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static const char* Name(lua_State*) { return "boolean"; }
};

template <>
struct Stack<const char*> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static const char* Get(lua_State* L, int i) { return lua_tostring(L, i); }
    static void Push(lua_State* L, const char* v)
    {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
    static const char* Name(lua_State*) { return "string"; }
};

template <>
struct Stack<std::string> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string Get(lua_State* L, int i)
    {
        size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        return std::string(s, n);
    }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static const char* Name(lua_State*) { return "string"; }
};

// Any value, kept by reference (callbacks).
template <>
struct Stack<LuaRef> {
    static bool Is(lua_State*, int) { return true; }
    static LuaRef Get(lua_State* L, int i) { return LuaRef(L, i); }
    static void Push(lua_State* L, const LuaRef& v) { v.Push(L); }
    static const char* Name(lua_State*) { return "value"; }
};

// A trailing parameter that may be left out (or given as nil).
template <class T>
struct Stack<std::optional<T>> {
    static constexpr bool optional = true;
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || Stack<T>::Is(L, i); }
    static std::optional<T> Get(lua_State* L, int i)
    {
        if (lua_isnoneornil(L, i))
            return std::nullopt;
        return Stack<T>::Get(L, i);
    }
    static const char* Name(lua_State* L) { return Stack<T>::Name(L); }
};

template <class T>
concept Optional = requires { Stack<T>::optional; };

// The record of T in L's state, or null when T is not registered there.
template <class T>
const ClassInfo* classOf(lua_State* L)
{
    return StateBindings::Of(L).Find(typeIndex<T>());
}

// How signatures name a bound class: its Lua name in L's state.
template <class T>
const char* typeName(lua_State* L)
{
    const ClassInfo* cls = classOf<T>(L);
    return cls ? cls->Name() : "?";
}

template <class T>
const ClassInfo& registeredClass(lua_State* L)
{
    const ClassInfo* cls = classOf<T>(L);
    if (!cls)
        throw Error(std::string("a C++ class without script binding in this state was handed to a script (") +
                    typeid(T).name() + ")");
    return *cls;
}

// An object with a handle goes out as its real class when that class is registered, so a
// finder that returns a base pointer still gives the whole object.
template <class T>
void pushObject(lua_State* L, const T& v)
{
    if constexpr (Handled<T>) {
        const ClassInfo* cls = &registeredClass<T>(L);
        const void* object = &v;
        if constexpr (std::is_polymorphic_v<T>) {
            if (typeid(v) != typeid(T)) {
                if (const ClassInfo* real = cls->Bindings().Find(typeid(v))) {
                    cls = real;
                    object = dynamic_cast<const void*>(&v);
                }
            }
        }
        pushHandled(L, *cls, object, v.scriptHandle);
    } else {
        void* storage = pushValueStorage(L, registeredClass<T>(L));
        new (storage) T(v);
        markOwned(L, -1);
    }
}

// A bound record by value: a copy in, a copy out (an object with a handle goes out by handle).
template <BoundClass T>
struct Stack<T> {
    static bool Is(lua_State* L, int i) { return isObject(L, i, typeIndex<T>()); }
    static T Get(lua_State* L, int i) { return *static_cast<T*>(objectOf(L, i, typeIndex<T>())); }
    static void Push(lua_State* L, const T& v) { pushObject(L, v); }
    static const char* Name(lua_State* L) { return typeName<T>(L); }
};

template <BoundClass T>
struct Stack<T&> {
    static bool Is(lua_State* L, int i) { return isObject(L, i, typeIndex<T>()); }
    static T& Get(lua_State* L, int i) { return *static_cast<T*>(objectOf(L, i, typeIndex<T>())); }
    static void Push(lua_State* L, const T& v) { pushObject(L, v); }
    static const char* Name(lua_State* L) { return typeName<T>(L); }
};

template <BoundClass T>
struct Stack<T*> {
    static bool Is(lua_State* L, int i) { return lua_isnil(L, i) || isObject(L, i, typeIndex<T>()); }
    static T* Get(lua_State* L, int i)
    {
        return lua_isnil(L, i) ? nullptr : static_cast<T*>(objectOf(L, i, typeIndex<T>()));
    }
    static void Push(lua_State* L, const T* v)
    {
        static_assert(Handled<T>, "a pointer goes to scripts only for an object with a ScriptHandle");
        if (v)
            pushObject(L, *v);
        else
            lua_pushnil(L);
    }
    static const char* Name(lua_State* L) { return typeName<T>(L); }
};

// The Stack that serves a declared parameter or result type.
template <class T>
using StackOf = Stack<std::conditional_t<
    std::is_pointer_v<std::remove_cvref_t<T>>,
    std::conditional_t<std::is_same_v<std::remove_cvref_t<T>, const char*> ||
                           std::is_same_v<std::remove_cvref_t<T>, char*>,
                       const char*, std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<T>>>*>,
    std::conditional_t<std::is_lvalue_reference_v<T> && BoundClass<std::remove_cvref_t<T>>,
                       std::remove_cvref_t<T>&, std::remove_cvref_t<T>>>>;

} // namespace kvlua
