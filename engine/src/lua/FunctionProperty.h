// A property served by functions: getter (T&) -> value and setter (T&, value); a getter
// alone serves a read-only property.
#pragma once

#include "LuaFunction.h"
#include "Property.h"

#include <type_traits>

namespace kvlua {

// Extracts V, the type of a setter's second parameter, from a signature R(Self, V). Only
// two-parameter signatures have a definition, so a setter of any other arity fails to compile.
template <class F>
struct ValueParameter;
template <class R, class Self, class V>
struct ValueParameter<R(Self, V)> {
    using Type = V;
};

template <class T, class G, class S>
class FunctionProperty final : public Property {
public:
    FunctionProperty(const ClassInfo& owner, const char* name, G getter, S setter)
        : Property(owner, name), getter(std::move(getter)), setter(std::move(setter))
    {
    }

    void Get(lua_State* L, int, void* object) const override
    {
        // The conversion follows the getter's own return type, which may differ from the type the
        // setter takes.
        StackOf<std::invoke_result_t<const G&, T&>>::Push(L, getter(*static_cast<T*>(object)));
    }

    bool Writable() const override { return true; }

    bool Set(lua_State* L, void* object, int value) const override
    {
        // The type is tested before the value is converted; on a mismatch the setter does not run
        // and false reports the refusal.
        if (!StackOf<Value>::Is(L, value))
            return false;
        setter(*static_cast<T*>(object), StackOf<Value>::Get(L, value));
        return true;
    }

    // Names what the setter accepts, not what the getter returns.
    const char* ValueName(lua_State* L) const override { return StackOf<Value>::Name(L); }

private:
    using Value = typename ValueParameter<typename Signature<S>::Type>::Type;

    G getter;
    S setter;
};

template <class T, class G>
class GetterProperty final : public Property {
public:
    GetterProperty(const ClassInfo& owner, const char* name, G getter) : Property(owner, name), getter(std::move(getter))
    {
    }

    void Get(lua_State* L, int, void* object) const override
    {
        StackOf<std::invoke_result_t<const G&, T&>>::Push(L, getter(*static_cast<T*>(object)));
    }
    bool Writable() const override { return false; }
    // Refuses whatever the value is, leaving the object and the stack untouched.
    bool Set(lua_State*, void*, int) const override { return false; }
    // With no setter to consult, the getter's result type supplies the name.
    const char* ValueName(lua_State* L) const override { return StackOf<std::invoke_result_t<const G&, T&>>::Name(L); }

private:
    G getter;
};

} // namespace kvlua
