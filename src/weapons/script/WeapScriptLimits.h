// The bounds of the weapon state. Weapon scripts come from packs, and packs can be downloaded,
// so a script must not be able to hang the game or take all of its memory. The state's
// allocator refuses to grow it past a cap, and each entry of the host into the state gets a
// budget of Lua instructions. Both end the running script with an ordinary Lua error, which
// the host reports (and suspends scripting for) like any other. The budget counts
// instructions, not time, so a script stops at the same instruction on every machine.
#pragma once

#include <cstddef>

struct lua_State;
struct lua_Debug;

class WeapScriptLimits {
public:
    static constexpr size_t MEMORY_CAP = size_t(64) << 20;
    static constexpr int INSTRUCTION_BUDGET = 10'000'000;

    // A fresh state whose memory is counted here; null when none can be made.
    lua_State* NewState();

    // Around every protected call that runs script code. The outermost entry starts a fresh
    // budget; entries nested in it (a hook run from a hook) share what is left of it. The
    // cap applies only while a script runs, so the host's own work on the state outside a
    // protected call never meets a refused allocation.
    void Enter(lua_State* L);
    void Leave(lua_State* L);
    bool ScriptRunning() const { return depth > 0; }

    size_t BytesInUse() const { return bytes; }

private:
    static void* Allocate(void* self, void* block, size_t oldSize, size_t newSize);
    static void OnBudgetSpent(lua_State* L, lua_Debug* where);

    size_t bytes = 0;
    int depth = 0;
};
