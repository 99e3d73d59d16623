// A property served by a data member: numbers and enums clamped to the member's type,
// booleans, strings, fixed-length text fields, nested records reached in place, and objects
// with handles reached by their handle.
#pragma once

#include "LuaStack.h"
#include "Property.h"

#include <cstring>
#include <type_traits>

namespace kvlua {

template <class T, class M>
class MemberProperty final : public Property {
public:
    MemberProperty(const ClassInfo& owner, const char* name, M T::*member, bool writable)
        : Property(owner, name), member(member), writable(writable)
    {
    }

    void Get(lua_State* L, int self, void* object) const override
    {
        auto& field = static_cast<T*>(object)->*member;
        if constexpr (std::is_array_v<M>) {
            lua_pushlstring(L, field, strnlen(field, sizeof(M)));
        } else if constexpr (BoundClass<M> && Handled<M>) {
            pushObject(L, field);
        } else if constexpr (BoundClass<M>) {
            // A nested record is reached in place, so rec.pos.x = 1 changes rec; assigning a
            // whole record copies it.
            pushMember(L, self, registeredClass<M>(L), &field);
        } else {
            Stack<M>::Push(L, field);
        }
    }

    bool Writable() const override { return writable; }

    bool Set(lua_State* L, void* object, int value) const override
    {
        auto& field = static_cast<T*>(object)->*member;
        if constexpr (std::is_array_v<M>) {
            static_assert(std::is_same_v<std::remove_extent_t<M>, char>, "only text arrays are fields");
            if (lua_type(L, value) != LUA_TSTRING)
                return false;
            std::strncpy(field, lua_tostring(L, value), sizeof(M) - 1);
            field[sizeof(M) - 1] = '\0';
            return true;
        } else if constexpr (std::is_copy_assignable_v<M>) {
            if (!StackOf<const M&>::Is(L, value))
                return false;
            field = StackOf<const M&>::Get(L, value);
            return true;
        } else {
            return false;
        }
    }

    const char* ValueName(lua_State* L) const override
    {
        if constexpr (std::is_array_v<M>)
            return "string";
        else
            return StackOf<const M&>::Name(L);
    }

private:
    M T::*member;
    bool writable;
};

} // namespace kvlua
