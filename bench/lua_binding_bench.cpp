// The cost of reaching a bound object with a handle from a script: a property get, a
// property set and a method call, each beside the same operation on a plain Lua table.
// Two shapes: one operation per protected call from C++ (what a hook that touches an object
// costs; a bare protected call is the floor), and 1000 operations in a script loop (the cost
// of the operation alone; a C metamethod that does nothing is the floor of any binding).
#include "lua/LuaClass.h"

#include <benchmark/benchmark.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

namespace {

struct Probe {
    double value = 1;
    double Twice() const { return value * 2; }
    kvlua::ScriptHandle scriptHandle;
};

const char* const kScripts = R"(
function get(o) return o.value end
function set(o) o.value = 2 end
function call(o) return o:Twice() end
function loopGet(o) local v for i = 1, 1000 do v = o.value end return v end
function loopSet(o) for i = 1, 1000 do o.value = i end end
function loopCall(o) local v for i = 1, 1000 do v = o:Twice() end return v end
function empty() end
plain = {value = 1, Twice = function(self) return self.value * 2 end}
)";

constexpr int kLoopOperations = 1000;

int emptyIndex(lua_State* L)
{
    lua_pushnumber(L, 1);
    return 1;
}

enum Target { TABLE, OBJECT, EMPTY_METAMETHOD };

class Fixture {
public:
    explicit Fixture(Target target)
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        kvlua::Class<Probe>(L, "Probe").property("value", &Probe::value).method("Twice", &Probe::Twice);
        luaL_dostring(L, kScripts);
        if (target == TABLE) {
            lua_getglobal(L, "plain");
        } else if (target == OBJECT) {
            kvlua::Stack<Probe*>::Push(L, &probe);
        } else {
            lua_newuserdatauv(L, 8, 0);
            lua_newtable(L);
            lua_pushcfunction(L, emptyIndex);
            lua_setfield(L, -2, "__index");
            lua_setmetatable(L, -2);
        }
        argument = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~Fixture() { lua_close(L); }

    bool Run(const char* function)
    {
        lua_getglobal(L, function);
        lua_rawgeti(L, LUA_REGISTRYINDEX, argument);
        if (lua_pcall(L, 1, 0, 0) == LUA_OK)
            return true;
        lua_pop(L, 1);
        return false;
    }

    lua_State* L;
    Probe probe;
    int argument;
};

// Runs the script function on the target once per iteration; each run is that many operations.
void runScript(benchmark::State& state, const char* function, Target target, int operations)
{
    Fixture fixture(target);
    for (auto _ : state)
        if (!fixture.Run(function)) {
            state.SkipWithError("the script failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * operations);
}

void BM_PerCall(benchmark::State& state, const char* function, Target target)
{
    runScript(state, function, target, 1);
}
BENCHMARK_CAPTURE(BM_PerCall, table_field_get, "get", TABLE);
BENCHMARK_CAPTURE(BM_PerCall, property_get, "get", OBJECT);
BENCHMARK_CAPTURE(BM_PerCall, property_set, "set", OBJECT);
BENCHMARK_CAPTURE(BM_PerCall, method_call, "call", OBJECT);

void BM_BarePcall(benchmark::State& state)
{
    Fixture fixture(TABLE);
    for (auto _ : state) {
        lua_getglobal(fixture.L, "empty");
        lua_pcall(fixture.L, 0, 0, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarePcall);

void BM_InLoop(benchmark::State& state, const char* function, Target target)
{
    runScript(state, function, target, kLoopOperations);
}
BENCHMARK_CAPTURE(BM_InLoop, table_field_get, "loopGet", TABLE);
BENCHMARK_CAPTURE(BM_InLoop, table_field_set, "loopSet", TABLE);
BENCHMARK_CAPTURE(BM_InLoop, table_method_call, "loopCall", TABLE);
BENCHMARK_CAPTURE(BM_InLoop, empty_c_metamethod_get, "loopGet", EMPTY_METAMETHOD);
BENCHMARK_CAPTURE(BM_InLoop, property_get, "loopGet", OBJECT);
BENCHMARK_CAPTURE(BM_InLoop, property_set, "loopSet", OBJECT);
BENCHMARK_CAPTURE(BM_InLoop, method_call, "loopCall", OBJECT);

} // namespace
