// The bounds of a script state. Scripts can come with downloaded content (weapon packs,
// interface documents), so a script must not be able to hang the game or take all of its
// memory. The state's allocator refuses to grow it past a cap, and each entry of the host into
// the state gets a budget of Lua instructions and one of pattern-matching steps (the string
// library's matcher runs in C, where the instruction count does not tick). Each ends the
// running script with an ordinary Lua error, which the host reports like any other. The
// budgets count work, not time, so a script stops at the same point on every machine: the
// library functions whose work grows with the text or table they are handed charge that work
// to the instruction budget (chargedLibraries.h). What one instruction of the machine itself
// can do to a long text (comparing or joining two of them) no count sees, so each entry also
// has a hard allowance of processor time, RUN_TIME_LIMIT_MS, whatever its instructions were:
// cheap steps mixed in between costly ones cannot stretch it. Honest content stays far below
// it (the whole instruction budget, run flat out, takes a fraction of it in an optimised
// build); where it ends a hostile weapon script in a match, that device's match may part from
// the other's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

struct lua_State;
struct lua_Debug;

namespace kvlua {

class ClassInfo;

class ScriptLimits {
public:
    // The count hook looks at the budget and the clock every HOOK_INTERVAL instructions; the
    // budget is a multiple of it, so a runaway script stops at the budget's very instruction.
    static constexpr int HOOK_INTERVAL = 100;
    static constexpr uint32_t RUN_TIME_LIMIT_MS = 2000;
    // The allowance in force: RUN_TIME_LIMIT_MS unless set otherwise. A test of the other bounds
    // lifts it, so that which bound ends its script does not hang on the build's pace: a
    // sanitized build needs more than RUN_TIME_LIMIT_MS for the whole instruction budget.
    static uint32_t ProcessorTimeAllowance();
    static void SetProcessorTimeAllowance(uint32_t milliseconds);
    // How often, in real time, the hook reads the processor clock (a system call).
    static constexpr uint32_t CLOCK_LOOK_INTERVAL_MS = 20;

    ScriptLimits(size_t memoryCap, int instructionBudget, int64_t matchStepBudget);
    ScriptLimits(const ScriptLimits&) = delete;
    ScriptLimits& operator=(const ScriptLimits&) = delete;

    // A fresh state whose memory is counted here, with the pattern functions of its string
    // library bounded; null when none can be made. Open the libraries before anything runs.
    lua_State* NewState();
    // The standard libraries, their pattern functions replaced by the bounded ones and their
    // costly functions by charged ones (chargedLibraries.h).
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
    // Takes work done outside the machine's instructions from the running entry's budget, as
    // that many instructions; a spent budget raises the budget's error. Nothing outside an entry.
    static void Charge(lua_State* L, int64_t instructions);

    // Counts what an object a script owns keeps outside the state (texts and lists handed to
    // it) with the state's own bytes: held is what was counted for it so far, now what it
    // keeps. False for growth that takes the count past the cap while a script runs, when a
    // collection does not bring it back: the caller lets go of it and raises OutOfMemory.
    static bool Recount(lua_State* L, size_t& held, size_t now);
    // The same without the check, for an object being made or collected.
    static void Count(lua_State* L, size_t& held, size_t now);
    // The same for an object of the engine's own (the object at offset from the ScriptHandle
    // of that key, of class cls): what it keeps of what scripts handed it counts until it lets
    // go of it or dies, which is looked at again at each outermost entry and before growth is
    // refused, so a script cannot hold more than the cap through the engine's objects either.
    static bool RecountEngineHeld(lua_State* L, uint64_t handleKey, ptrdiff_t offset, const ClassInfo& cls);
    // Ends the running script with the memory error.
    [[noreturn]] static void OutOfMemory(lua_State* L);

    size_t BytesInUse() const { return bytes; }
    size_t MemoryCap() const { return memoryCap; }
    int InstructionBudget() const { return instructionBudget; }
    int64_t MatchStepBudget() const { return matchStepBudget; }

private:
    // An engine object (or a member of one): its handle's key and its offset from the handle.
    using EngineObject = std::pair<uint64_t, ptrdiff_t>;
    struct EngineHeld {
        const ClassInfo* cls;
        size_t bytes;
    };
    // Measures again what the engine's objects counted so far keep, but the one given.
    void SettleEngineHeld(lua_State* L, EngineObject except);
    // Whether the count is within the cap, after a collection when it is not.
    bool WithinCap(lua_State* L);
    static void* Allocate(void* self, void* block, size_t oldSize, size_t newSize);
    static void OnHook(lua_State* L, lua_Debug* where);
    [[noreturn]] void Fail(lua_State* L);

    const size_t memoryCap;
    const int instructionBudget;
    const int64_t matchStepBudget;
    size_t bytes = 0;
    int depth = 0;
    int64_t matchStepsLeft = 0;
    int64_t instructionsLeft = 0;
    uint32_t lastLookAt = 0;
    uint32_t processorTimeAtEntry = 0;
    std::map<EngineObject, EngineHeld> engineHeld;
    enum class Spent { NOTHING, INSTRUCTIONS, TIME } spent = Spent::NOTHING;
};

// A protected call inside the limits' entry: lua_pcall's status.
int limitedCall(ScriptLimits& limits, lua_State* L, int argumentCount, int resultCount);

} // namespace kvlua
