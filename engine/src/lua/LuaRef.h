// A Lua value held by C++ (a callback, a table): a registry reference released when the
// holder goes away. Move-only; the state must outlive the reference.
#pragma once

struct lua_State;

namespace kvlua {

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

    bool IsSet() const { return state != nullptr; }
    lua_State* State() const { return state; }
    // Pushes the value (nil when empty).
    void Push(lua_State* L) const;
    void Reset();

private:
    lua_State* state = nullptr;
    int ref = -1;
};

} // namespace kvlua
