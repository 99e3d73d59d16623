// A Lua value held by C++ (a callback, a table): a registry reference released when the
// holder goes away. Move-only. It knows its state: once the state has closed (a reset makes
// a new one) the reference is dead, and pushing it is an Error, never a crash.
#pragma once

#include <memory>

struct lua_State;

namespace kvlua {

struct StateLife;

class LuaRef {
public:
    LuaRef() = default;
    // References the value at index; a nil value gives an empty reference.
    LuaRef(lua_State* L, int index);
    ~LuaRef();
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(LuaRef&& other) noexcept;
    LuaRef(const LuaRef&) = delete;
    LuaRef& operator=(const LuaRef&) = delete;

    // Holds a value of a state that is still open.
    bool IsSet() const;
    // The main thread of its state, while the reference is set.
    lua_State* State() const;
    // Pushes the value onto L, a thread of the reference's state (nil when empty). Throws
    // Error when that state has closed or L belongs to another state.
    void Push(lua_State* L) const;
    void Reset();

private:
    std::shared_ptr<const StateLife> life;
    int ref = -1;
};

} // namespace kvlua
