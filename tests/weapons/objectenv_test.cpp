/*
 * Exercises the per-object variable environments that weapon script hooks run in, from creation
 * and copying through hook calls to failure. A typical test loads Lua functions with Run, creates
 * an environment, runs hooks against its serial and reads back what they stored with declare,
 * through Field or the Lua stack. The host, its Lua state and the suspended flag are shared by the
 * steps of a test, so order matters: functions must be loaded before a hook names them, and a
 * failing hook suspends the host, which then refuses further runs until Reset.
 */
#include "WeapScriptFixture.h"

#include "weapons/script/objectenv.h"

#include "common/commonTiming.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "lua/LuaFunction.h"
#include "zoom/model/commonZoom.h"

#include <lua.h>

namespace {

class ObjectEnvTest : public WeapScriptTest {
protected:
    // Runs hook f of GlobalENV in the environment of serial, with self taken from the global
    // "hookSelf" when withSelf is set.
    void Hook(uint32_t serial, const char* f, bool withSelf = false)
    {
        // Self is passed as the name of a Lua global, not as a value, and nullptr means the hook
        // gets none. The suspending mode turns a script error into a suspended host, which is why
        // callers test IsSuspended afterwards instead of a return value.
        RunObjectFunction(&host(), WEAPSCRIPT_SUSPENDING, serial, withSelf ? "hookSelf" : nullptr, f, "test hook",
                          nullptr);
    }
    // Must run before the call that names "hookSelf", since the run looks the global up by that
    // name when it starts.
    void SetSelf(const char* value)
    {
        lua_pushstring(L(), value);
        lua_setglobal(L(), "hookSelf");
    }
};

TEST_F(ObjectEnvTest, SerialsStartAtC000AndWrap)
{
    // 49152 is 0xC000.
    EXPECT_EQ(Lua_CreateObjectENV(&host()), 49152u);
    EXPECT_EQ(Lua_CreateObjectENV(&host()), 49153u);
    // The serial after this one is 1, not the next integer: the counter turns back 498000 short of
    // the largest uint32_t. Zero is skipped as well, and other tests here use serial 0 for a hook
    // that has no environment.
    host().SetNextSerial(4294469295u);
    EXPECT_EQ(Lua_CreateObjectENV(&host()), 4294469295u);
    EXPECT_EQ(Lua_CreateObjectENV(&host()), 1u);
}

TEST_F(ObjectEnvTest, VariablesMustBeDeclared)
{
    uint32_t serial = Lua_CreateObjectENV(&host());
    // Declaring a variable as nil still counts as declaring it, so use() may assign empty later.
    // The name flagged is declared nowhere and is found in GlobalENV instead, so two calls of
    // use() take shadow from 5 to 7 and hits from 0 to 2.
    ASSERT_EQ(Run("function setup() declare('hits', 0) declare('empty', nil) declare('shadow', 5) end "
                  "function use() hits = hits + 1 empty = 'now' shadow = shadow + flagged end "
                  "function report() result = tostring(hits) .. ' ' .. tostring(empty) .. ' ' .. shadow end "
                  "flagged = 1 off = false "
                  "function readUndeclared() return missing end "
                  "function writeUndeclared() fresh = 1 end "
                  "function readFalse() return off end"),
              WEAPSCRIPT_OK);
    Hook(serial, "setup");
    Hook(serial, "use");
    Hook(serial, "use");
    EXPECT_FALSE(host().IsSuspended()) << ScriptLog();
    lua_getglobal(L(), "ObjectENVTable");
    lua_rawgeti(L(), -1, serial);
    // The values read stay on the stack, so the environment moves one slot further down with each
    // read: -1 here, then -2, then -3.
    lua_getfield(L(), -1, "hits");
    EXPECT_EQ(lua_tointeger(L(), -1), 2);
    lua_getfield(L(), -2, "shadow");
    EXPECT_EQ(lua_tointeger(L(), -1), 7);
    lua_getfield(L(), -3, "empty");
    EXPECT_STREQ(lua_tostring(L(), -1), "now");
    lua_settop(L(), 0);

    // The third case sets a limit on the fallback to GlobalENV: off exists there but holds false,
    // and reading it is reported just like a name that does not exist.
    struct Case {
        const char* hook;
        const char* message;
    } cases[] = {{"readUndeclared", "attempt to read undeclared var. missing"},
                 {"writeUndeclared", "attempt to write to undeclared var. fresh"},
                 {"readFalse", "attempt to read undeclared var. off"}};
    for (const Case& c : cases) {
        // The previous case left the host suspended with a run level still pushed. Reset clears
        // that, after which the functions and the environment have to be made again.
        host().Reset();
        Run("flagged = 1 off = false function readUndeclared() return missing end "
            "function writeUndeclared() fresh = 1 end function readFalse() return off end");
        uint32_t s = Lua_CreateObjectENV(&host());
        Hook(s, c.hook);
        EXPECT_TRUE(host().IsSuspended()) << c.hook;
        EXPECT_NE(ScriptLog().find(c.message), std::string::npos) << c.hook << ScriptLog();
        EXPECT_NE(MainLog().find("FUNCTION SCRIPTING ERROR IN\n--> test hook\n"), std::string::npos);
        EXPECT_EQ(host().RunDepth(), 1) << "the failed level stays pushed until a reset";
        EXPECT_FALSE(isCommonFrozen()) << "game time runs on without scripts";
    }
}

TEST_F(ObjectEnvTest, AFailingHookAsksTheInterfaceForItsScriptErrorBox)
{
    SpriteSheet view;
    view.Create(800, 480, 1024);
    Image brush;
    brush.CreateDefault(4, 4);
    Zoom& zoom = getCommonZoom();
    zoom.Init(&view, &brush, "fallback_unicode.ttf", "", 6, "zoom", nullptr, 1, true);
    // Stands in for the interface's own box function and records its arguments. They go through
    // tostring because table.concat raises an error on booleans, and select('#') counts nil
    // arguments that the length operator could miss.
    const std::string box = "asked = {} function showCommonZoomConfirmationBox(...) "
                            "for i = 1, select('#', ...) do asked[i] = tostring((select(i, ...))) end return true end";
    ASSERT_EQ(zoom.Lua_RunBuffer(ZOOM_RUN_HOST, box.data(), box.size(), "box", "ZGlobalENV"), ZOOM_RUN_OK);
    ASSERT_EQ(Run("function fails() error('boom') end"), WEAPSCRIPT_OK);
    Hook(Lua_CreateObjectENV(&host()), "fails");
    EXPECT_FALSE(isCommonFrozen());

    // The recorded arguments live in the interface's Lua state, not in the one the weapon scripts
    // use, so they are joined there and fetched through GetLuaState.
    const std::string read = "answer = table.concat(asked, '|')";
    zoom.Lua_RunBuffer(ZOOM_RUN_HOST, read.data(), read.size(), "read", "ZGlobalENV");
    lua_State* Z = zoom.GetLuaState();
    lua_getglobal(Z, "ZGlobalENV");
    lua_getfield(Z, -1, "answer");
    EXPECT_STREQ(lua_tostring(Z, -1), "Internal Error|An error in Kelvador's internal scripts has occurred. Please email "
                                      "tech support.|true|OK|game_scripterror_sendemail|Don't Email|"
                                      "game_scripterror_noemail|game_scripterror_noemail");
    lua_pop(Z, 2);
    // Init was given the addresses of view and brush, both locals, so the interface is freed while
    // they still exist.
    zoom.Free();
}

TEST_F(ObjectEnvTest, ChildIsAnIndependentDeepCopy)
{
    // The table loop contains itself, so a copy has to map a table it has already met to the same
    // new table; a plain recursive copy would never end. The child's check loop.self == loop also
    // fails if the inner reference still points at the parent's table.
    ASSERT_EQ(Run("function parent() declare('list', {1, 2}) declare('n', 1) "
                  "  local loop = {} loop.self = loop declare('loop', loop) end "
                  "function changeParent() n = 10 list[1] = 100 end "
                  "function child() declare('result', n .. ' ' .. list[1] .. ' ' .. tostring(loop.self == loop) "
                  ") declare('own', 1) n = 2 end"),
              WEAPSCRIPT_OK);
    uint32_t p = Lua_CreateObjectENV(&host());
    Hook(p, "parent");
    // The copy is taken between the two parent hooks. Afterwards the parent sets n to 10 and
    // list[1] to 100, and the child still reads 1 and 1, which shows that nested tables were
    // copied and not shared.
    uint32_t c = Lua_CopyObjectENV(&host(), p);
    Hook(p, "changeParent");
    Hook(c, "child");
    EXPECT_FALSE(host().IsSuspended()) << ScriptLog();
    EXPECT_EQ(Field(c, "result"), "1 1 true");

    lua_getglobal(L(), "ObjectENVTable");
    lua_rawgeti(L(), -1, p);
    lua_getfield(L(), -1, "n");
    EXPECT_EQ(lua_tointeger(L(), -1), 10) << "the child's write stays in the child";
    lua_settop(L(), 0);

    // The parent does not know what the child declared.
    Run("function readOwn() return own end");
    Hook(p, "readOwn");
    EXPECT_TRUE(host().IsSuspended());
}

TEST_F(ObjectEnvTest, CopiesWhileSuspendedOrOfMissingParents)
{
    Run("function setup() declare('v', 3) end function readV() declare('result', v) end");
    uint32_t gone = Lua_CreateObjectENV(&host());
    Lua_DeleteObjectENV(&host(), gone);
    uint32_t fresh = Lua_CopyObjectENV(&host(), gone);
    Hook(fresh, "setup");
    Hook(fresh, "readV");
    EXPECT_EQ(Field(fresh, "result"), "3") << "a fresh environment stands in for a lost parent";

    host().Suspend();
    // A copy asked for while suspended still uses up a serial, but nothing is stored under it. The
    // caller gets a number that leads to nil in ObjectENVTable.
    uint32_t none = Lua_CopyObjectENV(&host(), fresh);
    EXPECT_EQ(none, fresh + 1);
    lua_getglobal(L(), "ObjectENVTable");
    lua_rawgeti(L(), -1, none);
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_settop(L(), 0);
}

TEST_F(ObjectEnvTest, HooksGetSelfArgumentsAndKeywords)
{
    ASSERT_EQ(Run("function hook(a, b, c, d) "
                  "  declare('got', {a, b, c, d, n = select('#', a, b, c, d)}) "
                  "  declare('argc', #args) declare('hole', args[2][1]) declare('me', self) "
                  "  local k = 0 for _ in pairs(kwargs) do k = k + 1 end declare('kwc', k) "
                  "  declare('dt', kwargs.speed) end"),
              WEAPSCRIPT_OK);
    uint32_t s = Lua_CreateObjectENV(&host());
    SetSelf("tank");
    // Each keyword is a name, a type and a value, and the 4 before them is their count. The values
    // arrive in order as parameters, in args and by name in kwargs. The nil one keeps its place in
    // args through a placeholder table, so #args stays 4, but it is absent from kwargs, which
    // counts 3.
    RunObjectFunctionWithKwargs(&host(), WEAPSCRIPT_SUSPENDING, s, "hookSelf", "hook", "label", nullptr, 4, "name",
                                SCRIPTVALUE_TEXT, "a", "gap", SCRIPTVALUE_NIL, 0, "speed", SCRIPTVALUE_NUMBER, 2.5,
                                "on", SCRIPTVALUE_BOOL, 1);
    ASSERT_FALSE(host().IsSuspended()) << ScriptLog();
    ASSERT_EQ(Run("function check() declare('result', tostring(got[1]) .. tostring(got[2]) .. got[3] .. tostring(got[4]) .. "
                  "got.n .. ' ' .. argc .. hole .. ' ' .. me .. kwc .. dt) end"),
              WEAPSCRIPT_OK);
    Hook(s, "check");
    // Reads as a, nil, 2.5, true and the parameter count 4, then #args 4 and the placeholder, then
    // self, the 3 entries of kwargs and the speed 2.5.
    EXPECT_EQ(Field(s, "result"), "anil2.5true4 4{NIL_PLACEHOLDER} tank32.5");
    EXPECT_EQ(host().RunDepth(), 0);
    // The globals that carry self and the arguments into a run must be empty once it ends, or a
    // later hook could pick up values that were not meant for it.
    for (const char* g : {"globalSelf", "globalArgs", "globalKwargs"}) {
        lua_getglobal(L(), g);
        EXPECT_TRUE(lua_isnil(L(), -1)) << g;
        lua_pop(L(), 1);
    }
}

TEST_F(ObjectEnvTest, NestedHooksSeeTheirOwnLevel)
{
    // A bound function that runs another object's hook from inside a hook.
    lua_pushcfunction(L(), [](lua_State* L) -> int {
        auto serial = uint32_t(lua_tointeger(L, 1));
        lua_pushstring(L, "inner self");
        lua_setglobal(L, "innerSelf");
        RunObjectFunctionWithKwargs(&getWeapScript(), WEAPSCRIPT_SUSPENDING, serial, "innerSelf", "inner", "inner",
                                    nullptr, 1, "deltaTime", SCRIPTVALUE_NUMBER, 0.004);
        return 0;
    });
    lua_setglobal(L(), "launchInner");
    ASSERT_EQ(Run("launch = nil"), WEAPSCRIPT_OK);
    // Script code looks its names up in GlobalENV, so a function registered as an ordinary Lua
    // global has to be copied there before a hook can call it.
    lua_getglobal(L(), "GlobalENV");
    lua_getglobal(L(), "launchInner");
    lua_setfield(L(), -2, "launchInner");
    lua_pop(L(), 1);
    // The outer hook reads self, args and kwargs again after the inner run. The inner run was
    // given deltaTime and the outer one was not, so a nil there proves that the outer level was
    // restored.
    ASSERT_EQ(Run("function outer(x) declare('before', self .. x) launchInner(innerSerial) "
                  "  declare('after', self .. args[1] .. tostring(kwargs.deltaTime)) declare('where', tag) end "
                  "function inner() declare('seen', self .. kwargs.deltaTime) declare('where', tag) end"),
              WEAPSCRIPT_OK);
    uint32_t outerEnv = Lua_CreateObjectENV(&host());
    uint32_t innerEnv = Lua_CreateObjectENV(&host());
    // Both environments get a variable of the same name with different values, so reading tag
    // shows which environment a hook is really using. The declare function is taken from the
    // environment itself and writes to that one, without a self argument.
    for (auto [serial, tag] : {std::pair{outerEnv, "outer env"}, std::pair{innerEnv, "inner env"}}) {
        lua_getglobal(L(), "ObjectENVTable");
        lua_rawgeti(L(), -1, serial);
        lua_getfield(L(), -1, "declare");
        lua_pushstring(L(), "tag");
        lua_pushstring(L(), tag);
        lua_call(L(), 2, 0);
        lua_settop(L(), 0);
    }
    Run("innerSerial = " + std::to_string(innerEnv));
    SetSelf("outer self");
    RunObjectFunctionWithKwargs(&host(), WEAPSCRIPT_SUSPENDING, outerEnv, "hookSelf", "outer", "outer", nullptr, 1,
                                "x", SCRIPTVALUE_TEXT, "!");
    ASSERT_FALSE(host().IsSuspended()) << ScriptLog();

    EXPECT_EQ(Field(outerEnv, "before"), "outer self!");
    EXPECT_EQ(Field(innerEnv, "seen"), "inner self0.004");
    EXPECT_EQ(Field(outerEnv, "after"), "outer self!nil");
    EXPECT_EQ(Field(innerEnv, "where"), "inner env");
    EXPECT_EQ(Field(outerEnv, "where"), "outer env") << "the outer hook keeps its own globals after the inner one";
    EXPECT_EQ(host().RunDepth(), 0);
}

TEST_F(ObjectEnvTest, EntryPointsLeaveTheStackAsTheyFoundIt)
{
    ASSERT_EQ(Run("function ok() declare('v', {1, {2}}) return true end function bad() error('no') end"), WEAPSCRIPT_OK);
    // What a caller in the middle of its own work has on the stack.
    lua_pushstring(L(), "below");
    lua_pushinteger(L(), 42);
    const int top = lua_gettop(L());
    // Checks the top value as well as the height, because a call that popped one value too many
    // and pushed another would leave the height unchanged.
    auto balanced = [&](const char* what) {
        EXPECT_EQ(lua_gettop(L()), top) << what;
        EXPECT_EQ(lua_tointeger(L(), top), 42) << what;
    };
    const std::string broken = "return +";

    uint32_t a = Lua_CreateObjectENV(&host());
    balanced("create");
    Hook(a, "ok");
    balanced("hook");
    Lua_CopyObjectENV(&host(), a);
    balanced("copy");
    // Serials start at 49152, so 7 names no environment.
    Lua_CopyObjectENV(&host(), 7);
    balanced("copy of a missing parent");
    host().FunctionExists("ok");
    host().FunctionExists("nothing");
    balanced("exists");
    host().RunFunction(WEAPSCRIPT_REPORT_ONLY, "nothing", "GlobalENV", nullptr, nullptr);
    balanced("not a function");
    host().RunFunction(WEAPSCRIPT_REPORT_ONLY, "ok", "NoSuchTable", "NoSuchEnv", "NoSuchArgs");
    balanced("missing tables");
    host().RunBuffer(WEAPSCRIPT_REPORT_ONLY, broken.c_str(), int(broken.size()), "broken", "GlobalENV");
    balanced("syntax error");
    host().LoadFile("weapdata\\missing.lua");
    balanced("missing file");
    // This has to come after the calls that need a running host: from here on the host is
    // suspended, and the remaining calls test the paths that refuse work.
    Hook(a, "bad");
    balanced("failing hook");
    ASSERT_TRUE(host().IsSuspended());
    Lua_CopyObjectENV(&host(), a);
    Lua_CreateObjectENV(&host());
    Hook(a, "ok");
    host().RunBuffer(WEAPSCRIPT_SUSPENDING, broken.c_str(), int(broken.size()), "broken", "GlobalENV");
    balanced("refused while suspended");
    Lua_DeleteObjectENV(&host(), a);
    balanced("delete");
}

TEST_F(ObjectEnvTest, HookFailingInsideAnotherLeavesTheOuterRunning)
{
    // A bound function that runs a failing hook and a copy from inside a hook, as launching an
    // object does, and reports whether its own stack came back as it was.
    lua_pushcfunction(L(), [](lua_State* L) -> int {
        lua_pushliteral(L, "mine");
        int before = lua_gettop(L);
        // This failure suspends the host, so the copy that follows is asked for in the suspended
        // state, still inside the outer hook.
        RunObjectFunction(&getWeapScript(), WEAPSCRIPT_SUSPENDING, 0, nullptr, "bad", "inner", nullptr);
        Lua_CopyObjectENV(&getWeapScript(), 1);
        // The height is compared before the result is pushed, since C++ evaluates the argument
        // first. The index in before is the slot of "mine", so the test also covers the value
        // below the nested calls.
        lua_pushboolean(L, lua_gettop(L) == before && lua_isstring(L, before));
        return 1;
    });
    lua_setglobal(L(), "nest");
    lua_getglobal(L(), "GlobalENV");
    lua_getglobal(L(), "nest");
    lua_setfield(L(), -2, "nest");
    lua_pop(L(), 1);
    ASSERT_EQ(Run("function bad() error('inner failure') end "
                  "function outer() declare('balanced', nest()) declare('after', 'went on') end"),
              WEAPSCRIPT_OK);
    uint32_t serial = Lua_CreateObjectENV(&host());
    Hook(serial, "outer");
    EXPECT_EQ(Field(serial, "balanced"), "true");
    // Suspension refuses new runs but does not stop the one already under way, so the outer hook
    // reaches its last declare.
    EXPECT_EQ(Field(serial, "after"), "went on");
    EXPECT_TRUE(host().IsSuspended());
    EXPECT_NE(MainLog().find("FUNCTION SCRIPTING ERROR IN\n--> inner"), std::string::npos);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ObjectEnvTest, BoundFunctionsRunAsHooksKeepTheirOwnUpvalues)
{
    // A bound C++ function keeps its overloads in its first upvalue: a hook call must not put
    // an environment there.
    kvlua::def(L(), "scale", [](double a) { return a * 2; });
    ASSERT_EQ(Run("function probe() declare('doubled', scale(21)) end"), WEAPSCRIPT_OK);
    lua_getglobal(L(), "GlobalENV");
    lua_getglobal(L(), "scale");
    lua_setfield(L(), -2, "scale");
    lua_pop(L(), 1);
    uint32_t serial = Lua_CreateObjectENV(&host());
    // Runs the bound function itself as a hook. The probe afterwards calls it from a script, where
    // scale(21) gives 42.0 only if the overloads in its upvalue survived the first call.
    RunObjectFunctionWithKwargs(&host(), WEAPSCRIPT_SUSPENDING, serial, nullptr, "scale", "bound", nullptr, 1, "a",
                                SCRIPTVALUE_NUMBER, 1.5);
    Hook(serial, "probe");
    EXPECT_FALSE(host().IsSuspended()) << ScriptLog();
    EXPECT_EQ(Field(serial, "doubled"), "42.0");
}

// A copy that fails inside a hook fails that hook, as an error raised in it would: the hook
// stops there and the hook error path runs. With no script running, it fails like a
// suspending run.
TEST_F(ObjectEnvTest, ACopyThatFailsFailsTheEnclosingHook)
{
    Bind("launchChild", [](double parent) { return double(Lua_CopyObjectENV(&getWeapScript(), uint32_t(parent))); });
    // Builds a chain of 300000 tables, each inside the one before. A loop can build it without any
    // nesting of calls, but it is too deep for the environment copy, which makes the copy fail on
    // demand.
    ASSERT_EQ(Run("function nest() declare('deep', {}) local t = deep "
                  "  for i = 1, 300000 do t.next = {} t = t.next end end "
                  "function launch() declare('before', true) launchChild(deepSerial) declare('after', true) end"),
              WEAPSCRIPT_OK);
    uint32_t deep = Lua_CreateObjectENV(&host());
    Hook(deep, "nest");
    ASSERT_FALSE(host().IsSuspended()) << ScriptLog();
    Run("deepSerial = " + std::to_string(deep));

    uint32_t shot = Lua_CreateObjectENV(&host());
    Hook(shot, "launch");
    EXPECT_TRUE(host().IsSuspended());
    EXPECT_EQ(Field(shot, "before"), "true");
    lua_getglobal(L(), "ObjectENVTable");
    lua_rawgeti(L(), -1, shot);
    // Reading an undeclared name through the environment raises an error, here outside any
    // protected call. The missing variable is therefore looked up in the __dpvars table that holds
    // the declared ones.
    EXPECT_EQ(lua_getfield(L(), -1, "__dpvars"), LUA_TTABLE);
    EXPECT_EQ(lua_getfield(L(), -1, "after"), LUA_TNIL) << "the hook stops at the failed copy";
    lua_settop(L(), 0);
    EXPECT_NE(ScriptLog().find("** LUA: RUN FUNCTION ERROR AT 'launch' **"), std::string::npos) << ScriptLog();
    EXPECT_NE(MainLog().find("FUNCTION SCRIPTING ERROR IN\n--> test hook"), std::string::npos);
    EXPECT_FALSE(isCommonFrozen());
    EXPECT_EQ(lua_gettop(L()), 0);

    // The same copy asked for by the engine itself, with no script running.
    host().Reset();
    Run("function nest() declare('deep', {}) local t = deep for i = 1, 300000 do t.next = {} t = t.next end end");
    deep = Lua_CreateObjectENV(&host());
    Hook(deep, "nest");
    ASSERT_FALSE(host().IsSuspended()) << ScriptLog();
    // Remembers the length of the log so that the checks below see only what this copy reports,
    // not the messages of earlier steps.
    const size_t before = ScriptLog().size();
    uint32_t child = Lua_CopyObjectENV(&host(), deep);
    EXPECT_TRUE(host().IsSuspended());
    // The failed copy still returns a serial, but there is no environment behind it.
    EXPECT_EQ(Field(child, "deep"), "(no environment)");
    const std::string report = ScriptLog().substr(before);
    EXPECT_NE(report.find("** LUA: CALL FUNCTION ERROR(#"), std::string::npos) << report;
    EXPECT_NE(report.find("** LUA: ALL SCRIPTING IS NOW SUSPENDED **"), std::string::npos) << report;
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ObjectEnvTest, HookWithoutEnvironmentFailsOnItsFirstGlobal)
{
    // The first function uses nothing but its parameter and so needs no environment. The second
    // reads math, and even the name of a standard library is a global that has to be looked up in
    // one.
    Run("function pure(a) return a end function touches() return math end");
    Hook(0, "pure");
    EXPECT_FALSE(host().IsSuspended());
    Hook(0, "touches");
    EXPECT_TRUE(host().IsSuspended());
    EXPECT_NE(MainLog().find("FUNCTION SCRIPTING ERROR IN\n--> test hook"), std::string::npos);
}

TEST_F(ObjectEnvTest, SuspendedHooksDoNothing)
{
    // Reading calls, which is never declared, would raise an error and write to the log. An
    // unchanged log therefore shows that the hook did not start at all.
    Run("function count() calls = (calls or 0) + 1 end");
    uint32_t s = Lua_CreateObjectENV(&host());
    host().Suspend();
    size_t before = ScriptLog().size();
    Hook(s, "count");
    EXPECT_EQ(ScriptLog().size(), before);
    EXPECT_EQ(host().RunDepth(), 0);
}

using ObjectEnvDeathTest = ObjectEnvTest;

// Breaking the hook-call protocol is a programming error that stops the program, in release
// builds too.
TEST_F(ObjectEnvDeathTest, BrokenProtocolStops)
{
    // The death check runs the statement in a child process, so this process keeps its host intact
    // and can go on to the second case.
    EXPECT_DEATH(WeapScript::Lua_PopRunWithArgumentsFromGlobalVariablesAndRunStacks(&host()),
                 "a run level popped that was never pushed");
    uint32_t serial = Lua_CreateObjectENV(&host());
    EXPECT_DEATH(RunObjectFunctionWithKwargs(&host(), WEAPSCRIPT_SUSPENDING, serial, nullptr, "f", "label", nullptr, 1,
                                             "odd", 7, 0),
                 "keyword argument of an unknown type");
}

} // namespace
