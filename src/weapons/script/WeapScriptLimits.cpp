#include "WeapScriptLimits.h"

#include "platform/cp_log.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstdlib>

namespace {

int onPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    cp_log("PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "error object is not a string");
    return 0; // the library aborts
}

} // namespace

lua_State* WeapScriptLimits::NewState()
{
    bytes = 0;
    depth = 0;
    lua_State* L = lua_newstate(Allocate, this);
    if (L)
        lua_atpanic(L, onPanic);
    return L;
}

void* WeapScriptLimits::Allocate(void* self, void* block, size_t oldSize, size_t newSize)
{
    auto* limits = static_cast<WeapScriptLimits*>(self);
    // Without a block, the old size names the kind of object being made, not a size.
    const size_t had = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        limits->bytes -= had;
        return nullptr;
    }
    // A refused allocation makes Lua collect garbage and try once more before it raises its
    // memory error.
    if (newSize > had && limits->depth > 0 && limits->bytes - had + newSize > MEMORY_CAP)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown)
        limits->bytes = limits->bytes - had + newSize;
    return grown;
}

void WeapScriptLimits::Enter(lua_State* L)
{
    if (depth++ == 0)
        lua_sethook(L, OnBudgetSpent, LUA_MASKCOUNT, INSTRUCTION_BUDGET);
}

void WeapScriptLimits::Leave(lua_State* L)
{
    if (--depth == 0)
        lua_sethook(L, nullptr, 0, 0);
}

void WeapScriptLimits::OnBudgetSpent(lua_State* L, lua_Debug*)
{
    // From now on every instruction fails, so a script that catches this error with pcall
    // fails again at its next instruction and the entry ends.
    lua_sethook(L, OnBudgetSpent, LUA_MASKCOUNT, 1);
    luaL_error(L, "the script ran %d instructions without returning", INSTRUCTION_BUDGET);
}
