// Registers a C++ class in a Lua state:
//
//   kvlua::Class<POINT>(L, "POINT").constructor<>().property("x", &POINT::x).property("y", &POINT::y);
//
// Objects are userdata with the class's metatable; methods live in its method table, and
// properties go through its getter and setter tables. A class with a parent gets the
// parent's methods and properties and is accepted wherever the parent is.
#pragma once

#include "LuaFunction.h"

#include <lauxlib.h>

#include <cstring>
#include <new>
#include <string>

namespace kvlua {

template <class T>
class Class {
public:
    Class(lua_State* L, const char* name) : L(L)
    {
        ClassInfo& info = classInfo<T>();
        info.name = name;
        info.size = sizeof(T);
        info.align = alignof(T);
        info.destroy = [](void* p) { static_cast<T*>(p)->~T(); };
        createClass(L, &info);
    }

    // Declares the parent; call it before the class's own members.
    template <class Parent>
    Class& base()
    {
        static_assert(std::is_base_of_v<Parent, T>);
        ClassInfo& info = classInfo<T>();
        info.parent = &classInfo<Parent>();
        info.toParent = [](void* p) -> void* { return static_cast<Parent*>(static_cast<T*>(p)); };
        inheritClass(L, &info, info.parent);
        return *this;
    }

    template <class... A>
    Class& constructor()
    {
        pushClassTable(L, &classInfo<T>(), "class");
        lua_getmetatable(L, -1);
        addOverload(L, -1, "__call", Name(), bindFunction([](A... a) { return T(std::forward<A>(a)...); }), 2);
        lua_pop(L, 2);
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
        return Add("methods", name, std::move(callable));
    }

    // A field that scripts read and write.
    template <class M>
    Class& property(const char* name, M T::*member)
    {
        Getter(name, member);
        if constexpr (std::is_array_v<M>) {
            static_assert(std::is_same_v<std::remove_extent_t<M>, char>, "only text arrays are fields");
            return Add("setters", name, bindFunction([member](T& self, const char* text) {
                           char* field = self.*member;
                           std::strncpy(field, text, sizeof(M) - 1);
                           field[sizeof(M) - 1] = '\0';
                       }));
        } else {
            return Add("setters", name, bindFunction([member](T& self, const M& value) { self.*member = value; }));
        }
    }

    template <class M>
    Class& readonly(const char* name, M T::*member)
    {
        Getter(name, member);
        return *this;
    }

    // A property served by functions: getter (T&) -> value, setter (T&, value).
    template <class G, class S>
    Class& property(const char* name, G getter, S setter)
    {
        Add("getters", name, bindFunction(std::move(getter)));
        return Add("setters", name, bindFunction(std::move(setter)));
    }

private:
    const char* Name() const { return classInfo<T>().name; }

    Class& Add(const char* which, const char* name, std::unique_ptr<Callable> callable)
    {
        std::string shown = std::string(Name()) + ":" + name;
        pushClassTable(L, &classInfo<T>(), which);
        addOverload(L, -1, name, shown.c_str(), std::move(callable));
        lua_pop(L, 1);
        return *this;
    }

    template <class M>
    void Getter(const char* name, M T::*member)
    {
        if constexpr (std::is_array_v<M>) {
            Add("getters", name, bindFunction([member](T& self) -> std::string {
                    const char* field = self.*member;
                    return std::string(field, strnlen(field, sizeof(M)));
                }));
        } else if constexpr (BoundClass<M>) {
            // A nested record is reached in place, so rec.pos.x = 1 changes rec; assigning a
            // whole record copies it.
            pushClassTable(L, &classInfo<T>(), "getters");
            new (lua_newuserdatauv(L, sizeof(MemberPointer<M>), 0)) MemberPointer<M>{member};
            lua_pushcclosure(L, &NestedGetter<M>, 1);
            lua_setfield(L, -2, name);
            lua_pop(L, 1);
        } else {
            Add("getters", name, bindFunction([member](T& self) -> M { return self.*member; }));
        }
    }

    template <class M>
    struct MemberPointer {
        M T::*member;
    };

    template <class M>
    static int NestedGetter(lua_State* L)
    {
        Box* box = toBox(L, 1);
        if (!box || !isA(box->cls, &classInfo<T>()))
            return luaL_error(L, "%s expected", classInfo<T>().name);
        void* object = resolve(box);
        if (!object)
            return luaL_error(L, "attempt to use a %s that no longer exists", box->cls->name);
        if (!classInfo<M>().name)
            return luaL_error(L, "a nested record without script binding");
        T* self = static_cast<T*>(castTo(object, box->cls, &classInfo<T>()));
        auto* pointer = static_cast<MemberPointer<M>*>(lua_touserdata(L, lua_upvalueindex(1)));
        bool failed = false;
        try {
            pushMember(L, 1, &classInfo<M>(), &(self->*(pointer->member)));
        } catch (const Error&) {
            failed = true;
        }
        if (failed)
            return luaL_error(L, "class %s is not registered in this state", classInfo<M>().name);
        return 1;
    }

    lua_State* L;
};

} // namespace kvlua
