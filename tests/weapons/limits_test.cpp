#include "WeapScriptFixture.h"
#include "support/ProcessorAllowance.h"

#include "weapons/script/objectenv.h"

#include "common/commonTiming.h"

#include <lua.h>

namespace {

class LimitsTest : public WeapScriptTest {
protected:
    void Hook(uint32_t serial, const char* f)
    {
        RunObjectFunction(&host(), WEAPSCRIPT_SUSPENDING, serial, nullptr, f, "test hook", nullptr);
    }
    // Runs a hook that must fail for the reason given: the hook error path runs (the reports,
    // suspension) and game time runs on.
    void HookFails(uint32_t serial, const char* f, const std::string& why)
    {
        const ProcessorAllowance allowance(why);
        const size_t scriptLogBefore = ScriptLog().size();
        const size_t mainLogBefore = MainLog().size();
        Hook(serial, f);
        EXPECT_TRUE(host().IsSuspended()) << why;
        EXPECT_NE(ScriptLog().find(why, scriptLogBefore), std::string::npos) << ScriptLog().substr(scriptLogBefore);
        EXPECT_NE(MainLog().find("FUNCTION SCRIPTING ERROR IN\n--> test hook\n", mainLogBefore), std::string::npos);
        EXPECT_EQ(lua_gettop(L()), 0);
        EXPECT_FALSE(isCommonFrozen());
    }
};

const char* const kBudgetSpent = "the script ran 10000000 instructions without returning";
const char* const kOutOfTime = "the script spent more than 2000 ms of processor time without returning";

TEST_F(LimitsTest, ARunawayHookStopsAtTheSameInstructionEveryTime)
{
    std::string turns[2];
    for (std::string& t : turns) {
        host().Reset();
        Run("function spin() declare('turns', 0) while true do turns = turns + 1 end end");
        uint32_t s = Lua_CreateObjectENV(&host());
        HookFails(s, "spin", kBudgetSpent);
        t = Field(s, "turns");
    }
    EXPECT_NE(turns[0], "0");
    EXPECT_EQ(turns[0], turns[1]) << "the budget counts instructions, not time";
}

TEST_F(LimitsTest, ARunawayScriptCannotEscapeItsBudget)
{
    uint32_t inner = 0;
    const struct {
        const char* name;
        const char* source;
    } cases[] = {
        {"catching the error", "function run() while true do pcall(function() while true do end end) end end"},
        {"catching it in a handler", "function run() while true do xpcall(function() while true do end end, "
                                     "function() while true do end end) end end"},
        {"nested hooks, each short", "function innerHook() end function run() while true do runInner() end end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host().Reset();
        // A bound function that runs another hook, as launching an object runs its init hook.
        Bind("runInner", [&inner]() {
            RunObjectFunction(&getWeapScript(), WEAPSCRIPT_SUSPENDING, inner, nullptr, "innerHook", "inner hook",
                              nullptr);
        });
        ASSERT_EQ(Run(c.source), WEAPSCRIPT_OK);
        inner = Lua_CreateObjectENV(&host());
        HookFails(Lua_CreateObjectENV(&host()), "run", kBudgetSpent);
    }
}

TEST_F(LimitsTest, ARunawayScriptFileIsStoppedAsItLoads)
{
    WriteScript("weapdata/spin.lua", "while true do end");
    EXPECT_EQ(host().LoadFile("weapdata\\spin.lua"), 1);
    EXPECT_TRUE(host().IsSuspended());
    EXPECT_NE(ScriptLog().find(kBudgetSpent), std::string::npos) << ScriptLog();
    EXPECT_NE(ScriptLog().find("RUN BUFFER ERROR AT 'FILENAME:spin.lua'"), std::string::npos);
}

TEST_F(LimitsTest, APatternThatBacktracksStopsWithinItsSteps)
{
    // 25 letters against 24 lazy repetitions and a letter that is not there: the library's
    // own matcher would try every way of sharing the letters out, for minutes.
    Run("function match() local s, p = '', '' for i = 1, 25 do s = s .. 'a' end "
        "for i = 1, 24 do p = p .. 'a-' end string.find(s, p .. 'b') end");
    HookFails(Lua_CreateObjectENV(&host()), "match", "pattern matching ran out of its steps");
    host().Reset();
    EXPECT_EQ(Eval("string.find('aaab', 'a-a-b')"), "1") << "an ordinary pattern still matches";
}

TEST_F(LimitsTest, WorkInsideLibraryFunctionsIsBounded)
{
    const std::string longText = "local s = 'x' for _ = 1, 24 do s = s .. s end ";
    const std::string longList = "local t = {} for i = 1, 1000000 do t[i] = i end ";
    const struct {
        std::string body;
        const char* why;
    } cases[] = {
        {longText + "while true do local u = s:upper() end", kBudgetSpent},
        {longText + "while true do local u = string.reverse(s) end", kBudgetSpent},
        {longList + "while true do table.insert(t, 1, 0) table.remove(t, 1) end", kBudgetSpent},
        {longList + "while true do local joined = table.concat(t, ',', 1, 1) .. table.concat(t) end", kBudgetSpent},
        // Comparing two equal long texts is the machine's own work: the clock stops it, also
        // with cheap steps between the comparisons. The steps are few enough that the
        // instruction budget lasts some 100,000 comparisons, which no machine makes within the
        // allowance: the clock, not the budget, ends the loop on a machine of any speed.
        {longText + "local copy = s:lower() while true do local same = s == copy end", kOutOfTime},
        {longText + "local copy = s:lower() while true do local same = s == copy for _ = 1, 100 do end end",
         kOutOfTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        host().Reset();
        ASSERT_EQ(Run("function attack() " + c.body + " end"), WEAPSCRIPT_OK) << ScriptLog();
        HookFails(Lua_CreateObjectENV(&host()), "attack", c.why);
        EXPECT_LE(host().MemoryInUse(), WeapScript::MEMORY_CAP);
    }
    host().Reset();
    EXPECT_EQ(Eval("(function() local t = {} for i = 1, 100000 do table.insert(t, i) end "
                   "return #table.concat(t, ',') end)()"),
              "588894")
        << "building a list the ordinary way stays well inside the budget";
}

TEST_F(LimitsTest, APrintFloodLeavesTheLogSmall)
{
    Run("function flood() local line = 'flood flood flood flood flood flood flood' "
        "while true do print(line) printf('%s', line) stackdump(line) end end");
    HookFails(Lua_CreateObjectENV(&host()), "flood", kBudgetSpent);
    EXPECT_LT(ScriptLog().size(), kvlua::ScriptOutputAllowance::PER_RUN);
    EXPECT_NE(ScriptLog().find("** LUA: the scripts print too much at once; some of it is left out **"),
              std::string::npos);
}

TEST_F(LimitsTest, ScriptsCannotTakeMoreThanTheCap)
{
    Run("function grow() local s = 'x' while true do s = s .. s end end");
    HookFails(Lua_CreateObjectENV(&host()), "grow", "'Memory Allocation Error' **\nnot enough memory");
    EXPECT_LE(host().MemoryInUse(), WeapScript::MEMORY_CAP);

    // Memory a script keeps stays taken: later scripts fail cleanly for want of it, the
    // host's own work on the state goes on, and a reset gives it all back.
    host().Reset();
    Run("function hoard() declare('kept', {}) local pad = ('x'):upper() "
        "  for _ = 1, 7 do pad = pad .. pad end "
        "  local i = 0 while true do i = i + 1 kept[i] = pad .. i end end "
        "function small() declare('list', {}) for i = 1, 1000 do list[i] = {} end end");
    uint32_t hoarder = Lua_CreateObjectENV(&host());
    HookFails(hoarder, "hoard", "not enough memory");
    EXPECT_GT(host().MemoryInUse(), WeapScript::MEMORY_CAP * 9 / 10);
    const size_t before = ScriptLog().size();
    RunObjectFunctionWithKwargs(&host(), WEAPSCRIPT_REPORT_ONLY, hoarder, nullptr, "small", "small", nullptr, 1,
                                "text", SCRIPTVALUE_TEXT, "argument tables are made outside the script");
    EXPECT_NE(ScriptLog().find("not enough memory", before), std::string::npos);
    host().Reset();
    EXPECT_LT(host().MemoryInUse(), size_t(1) << 20);
    Run("function small() declare('list', {}) for i = 1, 1000 do list[i] = {} end end");
    Hook(Lua_CreateObjectENV(&host()), "small");
    EXPECT_FALSE(host().IsSuspended()) << ScriptLog();
}

TEST_F(LimitsTest, TweensCountTheirCurvesAgainstTheCap)
{
    // A Bezier curve's text and its points live outside the state, 2 MB a tween here (six
    // numbers spread over the text). Ten tweens a call, as a pack would make them step by
    // step: tweens a script keeps meet the cap in a later call, tweens it drops give their
    // share back once collected.
    const std::string curve = "local c = ' ' for _ = 1, 21 do c = c .. c end c = '[0,0,1,1,1,1' .. c .. ']' ";
    const std::string start = "local t = Tween() t:Start(0, 1, 1, 41, false, false, 0, 0, 0, c) ";
    Run("function churn() " + curve + "for _ = 1, 10 do " + start + "end end "
        "function keep() local kept = getglobal('kept') or {} setglobal('kept', kept) " + curve + "for _ = 1, 10 do " + start +
        "kept[#kept + 1] = t end end");
    const uint32_t object = Lua_CreateObjectENV(&host());
    for (int call = 0; call < 5; ++call)
        Hook(object, "churn");
    EXPECT_FALSE(host().IsSuspended()) << ScriptLog();
    for (int call = 0; call < 10 && !host().IsSuspended(); ++call)
        Hook(object, "keep");
    EXPECT_TRUE(host().IsSuspended());
    EXPECT_NE(ScriptLog().find("not enough memory"), std::string::npos) << ScriptLog();
    EXPECT_LE(host().MemoryInUse(), WeapScript::MEMORY_CAP + (size_t(8) << 20));
    host().Reset();
    EXPECT_LT(host().MemoryInUse(), size_t(1) << 20);
}

TEST_F(LimitsTest, LibraryTablesAreReadOnlyForScripts)
{
    const struct {
        const char* change;
        const char* refusal;
    } cases[] = {
        {"math.floor = nil", "read-only table math (field floor)"},
        {"math.extra = 1", "read-only table math (field extra)"},
        {"string.upper = function() return 'x' end", "read-only table string (field upper)"},
        {"table.insert = print", "read-only table table (field insert)"},
        {"utf8.char = nil", "read-only table utf8 (field char)"},
        {"os.time = nil", "read-only table os (field time)"},
        {"local _, shared = pairs(math) shared.floor = function() return 'HIJACKED' end",
         "read-only table math (field floor)"},
        {"local _, shared = pairs(string) shared.upper = nil", "read-only table string (field upper)"},
        {"local _, shared = pairs(table) shared.insert = nil", "read-only table table (field insert)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.change), WEAPSCRIPT_ERROR) << c.change;
        EXPECT_NE(ScriptLog().find(std::string("attempt to change the ") + c.refusal), std::string::npos) << c.change;
    }
    EXPECT_EQ(Eval("math.floor(2.5) .. ('abc'):upper() .. string.upper('d') .. #table.pack(1, 2) .. "
                   "tostring(math.extra)"),
              "2ABCD2nil");
    EXPECT_EQ(Eval("(function() local n = 0 for _ in pairs(math) do n = n + 1 end return n end)()"), "25")
        << "a read-only table still lists its members";

    // An environment that holds a library table passes it on to its copies, functions and all.
    Run("function keep() declare('lib', math) end function use() declare('floor', lib.floor(3.7)) end");
    uint32_t parent = Lua_CreateObjectENV(&host());
    Hook(parent, "keep");
    uint32_t child = Lua_CopyObjectENV(&host(), parent);
    Hook(child, "use");
    EXPECT_FALSE(host().IsSuspended()) << ScriptLog();
    EXPECT_EQ(Field(child, "floor"), "3");
}

} // namespace
