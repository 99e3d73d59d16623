// Registers a C++ class in a Lua state:
//
//   kvlua::Class<POINT>(L, "POINT").constructor<>().property("x", &POINT::x).property("y", &POINT::y);
//
// Objects are userdata with the class's metatable; methods and properties live in its
// member table behind __index and __newindex. Each state keeps its own record of the class,
// so two states may register it differently; one state registers it once. A class with a
// parent (registered before it, and declared before the class's own members) gets the
// parent's methods and properties, overrides those it declares again, and is accepted
// wherever the parent is.
#pragma once

#include "FunctionProperty.h"
#include "LuaFunction.h"
#include "MemberProperty.h"

#include <memory>
#include <string>
#include <typeinfo>

namespace kvlua {

template <class T>
class Class {
public:
    Class(lua_State* L, const char* name) : L(L), cls(createClass(L, typeIndex<T>(), typeid(T), name))
    {
        cls.SetStorage(sizeof(T), alignof(T), [](void* p) { static_cast<T*>(p)->~T(); });
    }

    template <class Parent>
    Class& base()
    {
        static_assert(std::is_base_of_v<Parent, T> && !std::is_same_v<Parent, T>);
        const ClassInfo* parent = classOf<Parent>(L);
        if (!parent)
            throw Error(std::string("the base class of ") + cls.Name() + " is not registered in this state");
        inheritClass(L, cls, *parent, [](void* p) -> void* { return static_cast<Parent*>(static_cast<T*>(p)); });
        return *this;
    }

    template <class... A>
    Class& constructor()
    {
        pushClassTable(L, cls);
        lua_getmetatable(L, -1);
        addOverload(L, -1, "__call", cls.Name(), bindFunction([](A... a) { return T(std::forward<A>(a)...); }), 2,
                    &cls);
        lua_pop(L, 2);
        return *this;
    }

    // The objects keep memory outside the state (a text or a list handed to them), which
    // Measure gives: it counts against the state's memory cap after every method and property
    // set, so a script cannot hold more than the cap through them. For the objects a script
    // owns it goes back when they are collected; for the engine's own objects (with a
    // ScriptHandle), when they let go of it or die.
    // Release lets go of it, when keeping it would pass the cap and the call fails.
    template <size_t (T::*Measure)() const, void (T::*Release)()>
    Class& countsHeldBytes()
    {
        cls.SetHeldBytes([](const void* p) { return (static_cast<const T*>(p)->*Measure)(); },
                         [](void* p) { (static_cast<T*>(p)->*Release)(); });
        return *this;
    }

    // Scripts may keep fields of their own on the objects (obj.onClick = f); the fields live
    // as long as the C++ object, whatever becomes of its userdata. Subclasses have them too.
    Class& scriptFields()
    {
        static_assert(Handled<T>, "only objects with a ScriptHandle keep script fields");
        cls.EnableScriptFields();
        return *this;
    }

    template <class F>
    Class& method(const char* name, F f)
    {
        std::unique_ptr<Callable> callable;
        if constexpr (std::is_member_function_pointer_v<F>)
            callable = bindMethod(f);
        else
            callable = bindFunction(std::move(f)); // takes the object (T&) first
        std::string shown = std::string(cls.Name()) + ":" + name;
        pushMembers(L, cls);
        addOverload(L, -1, name, shown.c_str(), std::move(callable), 1, &cls);
        lua_pop(L, 1);
        return *this;
    }

    // A metamethod of the objects: "__tostring", "__eq", "__lt" ... (the object comes first).
    template <class F>
    Class& metamethod(const char* name, F f)
    {
        if constexpr (std::is_member_function_pointer_v<F>)
            addMetamethod(L, cls, name, bindMethod(f));
        else
            addMetamethod(L, cls, name, bindFunction(std::move(f)));
        return *this;
    }

    // A field that scripts read and write.
    template <class M>
    Class& property(const char* name, M T::*member)
    {
        static_assert(std::is_array_v<M> || std::is_copy_assignable_v<M>, "a field that cannot be assigned is readonly");
        addProperty(L, cls, std::make_unique<MemberProperty<T, M>>(cls, name, member, true));
        return *this;
    }

    template <class M>
    Class& readonly(const char* name, M T::*member)
    {
        addProperty(L, cls, std::make_unique<MemberProperty<T, M>>(cls, name, member, false));
        return *this;
    }

    // A read-only property served by a getter (T&) -> value.
    template <class G>
        requires(std::is_invocable_v<G, T&> && !std::is_member_pointer_v<G>)
    Class& readonly(const char* name, G getter)
    {
        addProperty(L, cls, std::make_unique<GetterProperty<T, G>>(cls, name, std::move(getter)));
        return *this;
    }

    // A property served by functions: getter (T&) -> value, setter (T&, value).
    template <class G, class S>
    Class& property(const char* name, G getter, S setter)
    {
        addProperty(L, cls, std::make_unique<FunctionProperty<T, G, S>>(cls, name, std::move(getter), std::move(setter)));
        return *this;
    }

private:
    lua_State* L;
    ClassInfo& cls;
};

} // namespace kvlua
