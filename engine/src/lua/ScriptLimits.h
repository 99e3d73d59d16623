// The bounds of a script state. Scripts can come with downloaded content (weapon packs,
// interface documents), so a script must not be able to hang the game or take all of its
// memory. The state's allocator refuses to grow it past a cap, and each entry of the host into
// the state gets a budget of Lua instructions and one of pattern-matching steps (the string
// library's matcher runs in C, where the instruction count does not tick). Each ends the
// running script with an ordinary Lua error, which the host reports like any other. The
// budgets count work, not time, so a script stops at the same point on every machine.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;
struct lua_Debug;

namespace kvlua {

class ScriptLimits {
public:
    ScriptLimits(size_t memoryCap, int instructionBudget, int64_t matchStepBudget);
    ScriptLimits(const ScriptLimits&) = delete;
    ScriptLimits& operator=(const ScriptLimits&) = delete;

    // A fresh state whose memory is counted here, with the pattern functions of its string
    // library bounded; null when none can be made. Open the libraries before anything runs.
    lua_State* NewState();
    // The standard libraries, their pattern functions replaced by the bounded ones.
    static void OpenLibraries(lua_State* L);
    // The limits of a state made by NewState; null for any other state.
    static ScriptLimits* Of(lua_State* L);

    // Around every protected call that runs script code. The outermost entry starts fresh
    // budgets; entries nested in it (a hook run from a hook) share what is left of them. The
    // cap applies only while a script runs, so the host's own work on the state outside a
    // protected call never meets a refused allocation.
    void Enter(lua_State* L);
    void Leave(lua_State* L);
    bool ScriptRunning() const { return depth > 0; }

    // What is left of the running entry's pattern-matching steps; null outside an entry.
    int64_t* MatchStepsLeft() { return depth > 0 ? &matchStepsLeft : nullptr; }

    size_t BytesInUse() const { return bytes; }
    size_t MemoryCap() const { return memoryCap; }
    int InstructionBudget() const { return instructionBudget; }
    int64_t MatchStepBudget() const { return matchStepBudget; }

private:
    static void* Allocate(void* self, void* block, size_t oldSize, size_t newSize);
    static void OnBudgetSpent(lua_State* L, lua_Debug* where);

    const size_t memoryCap;
    const int instructionBudget;
    const int64_t matchStepBudget;
    size_t bytes = 0;
    int depth = 0;
    int64_t matchStepsLeft = 0;
};

// A protected call inside the limits' entry: lua_pcall's status.
int limitedCall(ScriptLimits& limits, lua_State* L, int argumentCount, int resultCount);

} // namespace kvlua
