/*
 * Meters a Lua state through its allocator, a count hook and explicit charges, and turns a spent
 * bound into a Lua error. The ScriptLimits is the allocator's user data, so the static functions
 * recover it from a bare lua_State. Enter and Leave must pair: the outermost Enter refills the
 * budgets and sets the hook, and its Leave takes the hook off. OnHook and Charge draw on one
 * instruction count and both end in Fail, while memory kept outside the state joins the
 * allocator's byte count through Count.
 */
#include "ScriptLimits.h"

#include "ClassInfo.h"
#include "ScriptHandle.h"
#include "boundedPatterns.h"
#include "chargedLibraries.h"

#include "platform/cp_log.h"
#include "platform/cp_time.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <atomic>
#include <cstdlib>
#include <iterator>

namespace kvlua {

namespace {

int onPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    cp_log("PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "error object is not a string");
    return 0; // the library aborts
}

} // namespace

ScriptLimits::ScriptLimits(size_t memoryCap, int instructionBudget, int64_t matchStepBudget)
    : memoryCap(memoryCap), instructionBudget(instructionBudget), matchStepBudget(matchStepBudget)
{
}

lua_State* ScriptLimits::NewState()
{
    // Reset first, because lua_newstate already calls Allocate for the state's own structures.
    bytes = 0;
    depth = 0;
    engineHeld.clear();
    lua_State* L = lua_newstate(Allocate, this);
    if (L)
        lua_atpanic(L, onPanic);
    return L;
}

void ScriptLimits::OpenLibraries(lua_State* L)
{
    luaL_openlibs(L);
    openBoundedPatterns(L);
    openChargedLibraries(L);
}

ScriptLimits* ScriptLimits::Of(lua_State* L)
{
    void* self = nullptr;
    // The allocator's address marks a state as ours; coroutines share it, so any thread of the
    // state works here.
    return lua_getallocf(L, &self) == Allocate ? static_cast<ScriptLimits*>(self) : nullptr;
}

// A block's old size is swapped for its new one: with 900 bytes counted, growing a block from 200
// to 350 gives 1050, which a cap of 1000 refuses while a script runs.
void* ScriptLimits::Allocate(void* self, void* block, size_t oldSize, size_t newSize)
{
    auto* limits = static_cast<ScriptLimits*>(self);
    // Without a block, the old size names the kind of object being made, not a size.
    const size_t had = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        limits->bytes -= had;
        return nullptr;
    }
    // A refused allocation makes Lua collect garbage and try once more before it raises its
    // memory error.
    if (newSize > had && limits->depth > 0 && limits->bytes - had + newSize > limits->memoryCap)
        return nullptr;
    // When realloc fails, the old block stays valid, so the count stays as it was.
    void* grown = std::realloc(block, newSize);
    if (grown)
        limits->bytes = limits->bytes - had + newSize;
    return grown;
}

namespace {
std::atomic<uint32_t> g_processorTimeAllowance{ScriptLimits::RUN_TIME_LIMIT_MS};
} // namespace

uint32_t ScriptLimits::ProcessorTimeAllowance()
{
    return g_processorTimeAllowance.load(std::memory_order_relaxed);
}

void ScriptLimits::SetProcessorTimeAllowance(uint32_t milliseconds)
{
    g_processorTimeAllowance.store(milliseconds, std::memory_order_relaxed);
}

void ScriptLimits::Enter(lua_State* L)
{
    if (depth++ == 0) {
        // Measured before the script starts, so that what dead objects held no longer weighs on
        // it. The empty exception matches no entry, as a live handle's generation, and so its key,
        // is never 0.
        SettleEngineHeld(L, {});
        matchStepsLeft = matchStepBudget;
        instructionsLeft = instructionBudget;
        lastLookAt = cp_getRealMilliseconds();
        processorTimeAtEntry = cp_getThreadCpuMilliseconds();
        spent = Spent::NOTHING;
        lua_sethook(L, OnHook, LUA_MASKCOUNT, HOOK_INTERVAL);
    }
}

void ScriptLimits::Leave(lua_State* L)
{
    // This also ends the one-instruction interval that Fail may have set.
    if (--depth == 0)
        lua_sethook(L, nullptr, 0, 0);
}

void ScriptLimits::Fail(lua_State* L)
{
    // From now on every instruction fails, so a script that catches this error with pcall
    // fails again at its next instruction and the entry ends.
    lua_sethook(L, OnHook, LUA_MASKCOUNT, 1);
    if (spent == Spent::TIME)
        luaL_error(L,
                   "the script spent more than %d ms of processor time without returning (%I instructions run)",
                   int(ProcessorTimeAllowance()), lua_Integer(int64_t(instructionBudget) - instructionsLeft));
    luaL_error(L, "the script ran %d instructions without returning", instructionBudget);
    std::abort(); // luaL_error does not return
}

void ScriptLimits::OnHook(lua_State* L, lua_Debug*)
{
    ScriptLimits* limits = Of(L);
    if (!limits) {
        luaL_error(L, "the script ran out of its instructions");
        return;
    }
    // Once a bound is spent, nothing is counted any more and each call goes straight to Fail.
    if (limits->spent == Spent::NOTHING) {
        limits->instructionsLeft -= HOOK_INTERVAL;
        if (limits->instructionsLeft <= 0) {
            limits->spent = Spent::INSTRUCTIONS;
        } else {
            const uint32_t now = cp_getRealMilliseconds();
            // The unsigned difference survives the clock's wrap: from 0xFFFFFFF6 to 0x0000000A it
            // is 20, which is enough for a look.
            if (now - limits->lastLookAt < CLOCK_LOOK_INTERVAL_MS)
                return;
            limits->lastLookAt = now;
            if (cp_getThreadCpuMilliseconds() - limits->processorTimeAtEntry <= ProcessorTimeAllowance())
                return;
            limits->spent = Spent::TIME;
        }
    }
    limits->Fail(L);
}

void ScriptLimits::Charge(lua_State* L, int64_t instructions)
{
    ScriptLimits* limits = Of(L);
    if (!limits || limits->depth == 0 || instructions <= 0)
        return;
    limits->instructionsLeft -= instructions;
    // The first bound to be spent keeps its place, so the error names the true cause.
    if (limits->instructionsLeft <= 0 && limits->spent == Spent::NOTHING)
        limits->spent = Spent::INSTRUCTIONS;
    if (limits->spent != Spent::NOTHING)
        limits->Fail(L);
}

// Held is updated with the total, so repeated calls add only the difference: 40 held and 100 now
// adds 60.
void ScriptLimits::Count(lua_State* L, size_t& held, size_t now)
{
    ScriptLimits* limits = Of(L);
    if (!limits)
        return;
    limits->bytes = limits->bytes - held + now;
    held = now;
}

bool ScriptLimits::Recount(lua_State* L, size_t& held, size_t now)
{
    // Kept because Count overwrites held; shrinking must pass even when the total is above the
    // cap.
    const size_t before = held;
    Count(L, held, now);
    ScriptLimits* limits = Of(L);
    return !limits || now <= before || limits->depth == 0 || limits->WithinCap(L);
}

bool ScriptLimits::WithinCap(lua_State* L)
{
    if (bytes <= memoryCap)
        return true;
    // Objects the script has dropped give their memory back only when they are collected.
    lua_gc(L, LUA_GCCOLLECT);
    // Read again, since the collection lowers it through Allocate.
    return bytes <= memoryCap;
}

void ScriptLimits::OutOfMemory(lua_State* L)
{
    lua_pushliteral(L, "not enough memory");
    lua_error(L);
    std::abort(); // lua_error does not return
}

namespace {

// What an engine object keeps; nothing once it has died.
size_t engineHeldBytes(uint64_t handleKey, ptrdiff_t offset, const ClassInfo& cls)
{
    // The key carries the slot in its low half and the generation in its high half:
    // 0x0000000300000005 is slot 5, generation 3. The offset is applied only to a handle that was
    // found.
    const ScriptHandle* handle = ScriptHandle::Find(uint32_t(handleKey), uint32_t(handleKey >> 32));
    return handle ? cls.HeldBytes(reinterpret_cast<const char*>(handle) + offset) : 0;
}

} // namespace

bool ScriptLimits::RecountEngineHeld(lua_State* L, uint64_t handleKey, ptrdiff_t offset, const ClassInfo& cls)
{
    ScriptLimits* limits = Of(L);
    if (!limits)
        return true;
    const EngineObject object{handleKey, offset};
    const size_t now = engineHeldBytes(handleKey, offset, cls);
    auto found = limits->engineHeld.find(object);
    if (found == limits->engineHeld.end()) {
        if (now == 0)
            return true;
        // The entry starts at 0 bytes, so the Count below adds the whole of now.
        found = limits->engineHeld.emplace(object, EngineHeld{&cls, 0}).first;
    }
    found->second.cls = &cls;
    const size_t before = found->second.bytes;
    Count(L, found->second.bytes, now);
    // Erased only after Count has written through the entry; before is a copy and outlives it.
    if (now == 0)
        limits->engineHeld.erase(found);
    if (now <= before || limits->depth == 0 || limits->bytes <= limits->memoryCap)
        return true;
    // Other engine objects may have let go of memory since they were measured; this one was
    // measured just now.
    limits->SettleEngineHeld(L, object);
    return limits->WithinCap(L);
}

void ScriptLimits::SettleEngineHeld(lua_State* L, EngineObject except)
{
    for (auto it = engineHeld.begin(); it != engineHeld.end();) {
        if (it->first == except) {
            ++it;
            continue;
        }
        const size_t now = engineHeldBytes(it->first.first, it->first.second, *it->second.cls);
        // Must precede the erase, so that a dead object's bytes leave the total with its entry.
        Count(L, it->second.bytes, now);
        it = now == 0 ? engineHeld.erase(it) : std::next(it);
    }
}

int limitedCall(ScriptLimits& limits, lua_State* L, int argumentCount, int resultCount)
{
    limits.Enter(L);
    // lua_pcall catches the script's errors, so Leave is reached and depth stays balanced.
    const int status = lua_pcall(L, argumentCount, resultCount, 0);
    limits.Leave(L);
    return status;
}

} // namespace kvlua
