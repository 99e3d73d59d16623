// The cost of calling into the weapon state: the floor (a bare protected call), a weapon
// object's hook with self and keyword arguments, a bound method, and operator lines.
#include "weapons/triggers/Trigger.h"
#include "weapons/script/WeapScript.h"
#include "weapons/script/objectenv.h"
#include "weapons/triggers/operatorline.h"
#include "weapons/triggers/triggers.h"

#include "lua/LuaStack.h"
#include "platform/cp_log.h"

#include <benchmark/benchmark.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The host is initialised on the first call and shared by the benchmarks that ask for it.
// Functions and globals they define in it therefore outlive them, and object environments have to
// be deleted by whoever created them.
WeapScript& readyHost()
{
    static bool started = false;
    if (!started) {
        auto folder = std::filesystem::temp_directory_path() / "kelvador-bench";
        std::filesystem::create_directories(folder);
        setenv("KELVADOR_SAVE_DIR", folder.c_str(), 1);
        cp_setAppName("Kelvador Bench"); // the save folder is named after the application
        getWeapScript().Init();
        started = true;
    }
    return getWeapScript();
}

void BM_EmptyPcall(benchmark::State& state)
{
    // A private state with no libraries opened, apart from the shared host. The call takes no
    // arguments and asks for no results, so the stack is level again after each round.
    lua_State* L = luaL_newstate();
    luaL_dostring(L, "function empty() end");
    for (auto _ : state) {
        lua_getglobal(L, "empty");
        lua_pcall(L, 0, 0, 0);
    }
    state.SetItemsProcessed(state.iterations());
    lua_close(L);
}
BENCHMARK(BM_EmptyPcall);

void BM_HookWithSelfAndKwargs(benchmark::State& state)
{
    WeapScript& host = readyHost();
    // The body reads kwargs.deltaTime and tests self, so both have to be prepared for each call.
    // Indexing a missing kwargs table would be a Lua error.
    std::string source = "function onStep(dt) declare('t', 0) t = t + kwargs.deltaTime + (self and 1 or 0) end";
    host.RunBuffer(WEAPSCRIPT_REPORT_ONLY, source.c_str(), int(source.size()), "bench", "GlobalENV");
    uint32_t serial = Lua_CreateObjectENV(&host);
    // The object is passed to the hook by the name of a global, so thisExport must be set before
    // the loop. A plain integer is enough here, because the body only tests self for truth.
    lua_pushinteger(host.GetState(), 7);
    lua_setglobal(host.GetState(), "thisExport");
    for (auto _ : state)
        RunObjectFunctionWithKwargs(&host, WEAPSCRIPT_SUSPENDING, serial, "thisExport", "onStep", "bench", nullptr, 1,
                                    "deltaTime", SCRIPTVALUE_NUMBER, 0.004);
    state.SetItemsProcessed(state.iterations());
    if (host.IsSuspended())
        state.SkipWithError("the hook failed");
    Lua_DeleteObjectENV(&host, serial);
}
BENCHMARK(BM_HookWithSelfAndKwargs);

void BM_CreateAndCopyObjectENV(benchmark::State& state)
{
    WeapScript& host = readyHost();
    for (auto _ : state) {
        // Both environments are deleted within the round that made them, the copy before its
        // parent, so the number alive does not grow with the iteration count.
        uint32_t parent = Lua_CreateObjectENV(&host);
        uint32_t child = Lua_CopyObjectENV(&host, parent);
        Lua_DeleteObjectENV(&host, child);
        Lua_DeleteObjectENV(&host, parent);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateAndCopyObjectENV);

// A hook that does real work in Lua: 1000 turns of a loop of arithmetic and table writes,
// the interpreter's own speed inside the weapon state.
void BM_HookRunningALoop(benchmark::State& state)
{
    WeapScript& host = readyHost();
    // The index i % 16 + 1 stays within 1 to 16, so the table stops growing after 16 turns: i = 1
    // writes t[2] = 0.5 and i = 16 writes t[1] = 8. One call adds 0.5 * 500,500 = 250,250 to sum.
    std::string source = "function busy() declare('sum', 0) local t = {} "
                         "for i = 1, 1000 do t[i % 16 + 1] = i * 0.5 sum = sum + t[i % 16 + 1] end end";
    host.RunBuffer(WEAPSCRIPT_REPORT_ONLY, source.c_str(), int(source.size()), "bench", "GlobalENV");
    uint32_t serial = Lua_CreateObjectENV(&host);
    for (auto _ : state)
        RunObjectFunction(&host, WEAPSCRIPT_SUSPENDING, serial, nullptr, "busy", "bench", nullptr);
    state.SetItemsProcessed(state.iterations());
    if (host.IsSuspended())
        state.SkipWithError("the hook failed");
    Lua_DeleteObjectENV(&host, serial);
}
BENCHMARK(BM_HookRunningALoop);

void BM_BoundPropertyAndMethod(benchmark::State& state)
{
    WeapScript& host = readyHost();
    lua_State* L = host.GetState();
    Trigger trigger;
    // One call of touch reads the bound property, calls the bound method and writes the property
    // back, so the figure covers these crossings into C++ together, along with the protected call
    // itself.
    luaL_dostring(L, "function touch(t) t.m_ax = t.m_ax + t:GetOP_LOOP_COUNT() end");
    for (auto _ : state) {
        lua_getglobal(L, "touch");
        kvlua::Stack<Trigger*>::Push(L, &trigger);
        lua_pcall(L, 1, 0, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoundPropertyAndMethod);

void BM_OperatorLine(benchmark::State& state, const char* line, bool expression)
{
    float words[MAX_TRIGGER_OPERATORS];
    int count = 0;
    // Parsing happens once, outside the loop; only the processing of the parsed words is timed.
    // The program is those words plus one closing 0, and the size passed on counts that extra
    // word.
    parseOperatorLine(line, words, &count, expression);
    std::vector<float> program(words, words + count);
    program.push_back(0);
    Trigger trigger;
    trigger.m_ax = 3;
    for (auto _ : state) {
        // Both are passed by address, so they are set afresh to give each round the same starting
        // value and the first word of the program.
        double target = 1;
        int cursor = 0;
        ProcessOperatorLine(&trigger, &target, program.data(), int(program.size()), &cursor, 0, 0);
        benchmark::DoNotOptimize(target);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_OperatorLine, legacy, "SET 5 + 2 * 3", false);
BENCHMARK_CAPTURE(BM_OperatorLine, infix, "( AX * 2 + 100 ) % 7 ^ 2 >= 3 && ! 0", true);

// One game step of a hostile pack: a trigger that launches child triggers without delay,
// each child running commands without delay for as long as the step's bounds let it. The
// step's time is what the bounds on one step leave a pack.
void BM_HostileTriggerStep(benchmark::State& state, const char* childCommand)
{
    WeapScript& host = readyHost();
    const std::string source = "function touch() end";
    host.RunBuffer(WEAPSCRIPT_REPORT_ONLY, source.c_str(), int(source.size()), "bench", "GlobalENV");
    // The cases of this benchmark reuse the names ROOT and CHILD, so what an earlier case loaded
    // is cleared first.
    freeTriggers();
    // Left to run out, a million launches of a child with a million turns would be 10^12 commands,
    // with no delay to spread them over later steps. The round can only end soon because the step
    // is bounded.
    loadTriggerConfig("{ LOOP 1000000\nTIMEDELAY: 0\nCOMMAND: CHILD\nTYPE: TRIGGER\nENDLOOP }", "ROOT");
    const std::string child = std::string("{ LOOP 1000000\nTIMEDELAY: 0\n") + childCommand + "\nENDLOOP }";
    loadTriggerConfig(child.c_str(), "CHILD");
    // Has to follow both loads, because ROOT names CHILD before CHILD has been loaded.
    resolveTriggerCommands();
    for (auto _ : state) {
        // The launch is timed together with the step. The reset is not, and it clears the triggers
        // still running so that the next round again starts from a single ROOT.
        launchTrigger("ROOT", 0, 0, 45, 50, 0, REGISTERS{}, 0);
        DoTriggers(4);
        state.PauseTiming();
        ResetTriggers();
        state.ResumeTiming();
    }
    freeTriggers();
}
BENCHMARK_CAPTURE(BM_HostileTriggerStep, bare_commands, "COMMAND: NONE")->Unit(benchmark::kMillisecond);
// Each turn of the child evaluates four operator lines besides its command, including one marked
// RPN and one marked INFIX, so the step is loaded with expression work.
BENCHMARK_CAPTURE(BM_HostileTriggerStep, operator_lines,
                  "COMMAND: NONE\nAX: + 1 * 2\nBX: RPN AX 2 ^ 3 %\nXOFFSET: STANK_X - 20\nANGLE: INFIX ( AX + BX ) / 2")
    ->Unit(benchmark::kMillisecond);
// Each turn names the empty Lua function touch, so the added cost over bare_commands is that of
// calling into Lua.
BENCHMARK_CAPTURE(BM_HostileTriggerStep, lua_functions, "COMMAND: NONE\nLUA: touch")->Unit(benchmark::kMillisecond);

} // namespace
