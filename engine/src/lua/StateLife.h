// Whether a Lua state is still open: shared by the state's bindings and every reference
// into the state, so a reference that outlives its state knows not to touch it.
#pragma once

struct lua_State;

namespace kvlua {

struct StateLife {
    lua_State* main = nullptr; // the state's main thread
    bool open = true;
};

} // namespace kvlua
