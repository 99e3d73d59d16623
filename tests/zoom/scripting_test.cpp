// The interface Lua state: its sandbox and environments, the printing functions, how runs
// pass arguments and nest, and what a failing script does to the rest.
#include "ZoomFixture.h"

#include <lauxlib.h>
#include <lua.h>

namespace {

// Builds a document fragment with one object and one handler. The code sits in CDATA, so Lua may
// use quotes, < and & as they are; it must not hold the sequence that closes CDATA. The id and
// event name are pasted in unescaped.
std::string inlineHandler(const std::string& id, const std::string& event, const std::string& code)
{
    return "<OBJECT id=\"" + id + "\"><Scripts><" + event + "><![CDATA[" + code + "]]></" + event +
           "></Scripts></OBJECT>";
}

} // namespace

// Object a runs its handler three times and b once in between. The guard with is_declared makes
// a's first run declare x as 1 and each later one add to it, so a's third run gives 3 although b
// has set its own x to 10 just before.
TEST_F(ZoomTest, AnObjectKeepsStateOnlyInVariablesItDeclares)
{
    ASSERT_TRUE(LoadText(document(inlineHandler("a", "OnCount", R"(
            if not is_declared('x') then declare('x', 1) else x = x + 1 end
            record(x)
        )") + inlineHandler("b", "OnCount", "declare('x', 10) record(x)") +
                                  inlineHandler("c", "OnWrite", "y = 1") + inlineHandler("d", "OnRead", "record(z)"))));
    Object("a").SendEvent("OnCount", DispatchMode::UNICAST, 0, 0);
    Object("a").SendEvent("OnCount", DispatchMode::UNICAST, 0, 0);
    Object("b").SendEvent("OnCount", DispatchMode::UNICAST, 0, 0);
    Object("a").SendEvent("OnCount", DispatchMode::UNICAST, 0, 0);
    EXPECT_EQ(Seen(), "1 2 10 3") << "each object has its own x";

    // Called for its side effect: NewLog hands out the text since its last call, so the search
    // below sees only what OnWrite logs.
    NewLog();
    Object("c").SendEvent("OnWrite", DispatchMode::UNICAST, 0, 0);
    EXPECT_NE(NewLog().find("attempt to write to undeclared var. y"), std::string::npos);
    // A script error suspends scripting, so the failed write needs a Reset before another handler
    // can run. Reset also drops the Lua state, which is why record and the document are set up
    // again.
    zoom->Reset();
    DefineRecord();
    ASSERT_TRUE(LoadText(document(inlineHandler("d", "OnRead", "record(z)") +
                                  inlineHandler("e", "OnRead", "declare('w') record(w)"))));
    // The reader that succeeds goes first: the undeclared read in d is an error, and after it e
    // would not run.
    Object("e").SendEvent("OnRead", DispatchMode::UNICAST, 0, 0);
    EXPECT_EQ(Seen(), "nil") << "a declared variable without a value reads as nil";
    Object("d").SendEvent("OnRead", DispatchMode::UNICAST, 0, 0);
    EXPECT_NE(NewLog().find("attempt to read undeclared var. z"), std::string::npos);
}

TEST_F(ZoomTest, TheCommandLineEnvironmentReachesOnlyTheSandbox)
{
    // The probe runs once inside the sandbox and keeps a boolean for each name in reach. The
    // method call on rep is wrapped in pcall because calling a missing method raises an error,
    // which would end the probe before reach is assigned.
    const std::string probe = R"(
        reach = {io = io ~= nil, dofile = dofile ~= nil, require = require ~= nil, debug = debug ~= nil,
                 load = load ~= nil, exit = os.exit ~= nil, time = os.time ~= nil, getmetatable = getmetatable ~= nil,
                 rep = pcall(function() return ("x"):rep(3) end), upper = ("x"):upper() == "X",
                 keymap = keymap.CP_F1 == 112, zoom = zoom ~= nil, Tween = Tween ~= nil}
    )";
    // The last argument names the environment the chunk runs in. The loop below passes the same
    // name, or its chunks would not find reach.
    ASSERT_EQ(zoom->Lua_RunBuffer(ZOOM_RUN_HOST, probe.data(), probe.size(), "stdin", "ZReplENV"), ZOOM_RUN_OK) << Log();
    struct Case {
        const char* name;
        const char* reachable;
    } cases[] = {{"io", "false"},           {"dofile", "false"}, {"require", "false"}, {"debug", "false"},
                 {"load", "false"},         {"exit", "false"},   {"time", "true"},     {"getmetatable", "false"},
                 {"rep", "false"},          {"upper", "true"},   {"keymap", "true"},   {"zoom", "true"},
                 {"Tween", "true"}};
    for (const Case& c : cases) {
        // For io this becomes "__result = tostring(reach.io)". The conversion gives lua_tostring a
        // string to read, since it returns null for a boolean.
        const std::string source = std::string("__result = tostring(reach.") + c.name + ")";
        ASSERT_EQ(zoom->Lua_RunBuffer(ZOOM_RUN_HOST, source.data(), source.size(), "stdin", "ZReplENV"), ZOOM_RUN_OK);
        lua_State* L = zoom->GetLuaState();
        // A chunk from luaL_loadstring has the real global table as its environment, so it must go
        // through ZReplENV to find the result.
        luaL_loadstring(L, "return ZReplENV.__result");
        lua_call(L, 0, 1);
        // The text belongs to the Lua value on the stack, so it is compared before the pop.
        EXPECT_STREQ(lua_tostring(L, -1), c.reachable) << c.name;
        lua_pop(L, 1);
    }
    EXPECT_EQ(Eval("reach"), "nil") << "what the command line assigns stays in its own environment";
}

TEST_F(ZoomTest, PrintShowsNumbersWithPercentGAndOtherValuesByType)
{
    NewLog();
    // print puts neither separators nor a line end of its own into the log, so the blanks are
    // passed as arguments. %g keeps six significant digits, which turns 1234567 into 1.23457e+06.
    ASSERT_EQ(Run("print(1234567, ' ', 0.5, ' ', true, ' ', {}, ' ', nil)"), ZOOM_RUN_OK);
    EXPECT_EQ(NewLog(), "1.23457e+06 0.5 true <table> <nil>");
    ASSERT_EQ(Run("printf('%d-%s|', 3, 'x')"), ZOOM_RUN_OK);
    EXPECT_EQ(NewLog(), "3-x|");
    // stackdump logs its arguments, with strings in quotes and a line end after them, and returns
    // them; select('#') then counts three.
    ASSERT_EQ(Run("record(select('#', stackdump('a', 2, false)))"), ZOOM_RUN_OK);
    EXPECT_EQ(NewLog(), "'a', 2, false\n");
    EXPECT_EQ(Seen(), "3") << "stackdump hands its arguments back";
    ASSERT_EQ(Run("print('%s%d')"), ZOOM_RUN_OK);
    EXPECT_EQ(NewLog(), "%s%d") << "script text is never taken as a format";
}

// The first return value alone decides, and it must be the boolean: 1 and 'yes' count as true in a
// Lua condition but do not take the event, while "return true, false" does.
TEST_F(ZoomTest, OnlyTheBooleanTrueTakesAnEvent)
{
    struct Case {
        const char* code;
        bool taken;
    } cases[] = {{"return true", true},   {"return 1", false},     {"return 'yes'", false},
                 {"", false},             {"return false", false}, {"return true, false", true}};
    for (const Case& c : cases) {
        zoom->Reset();
        // The leading statement gives the handler a body even in the case with empty code, which
        // then ends without returning a value.
        ASSERT_TRUE(LoadText(document(inlineHandler("o", "OnAsk", std::string("local _ = 0 ") + c.code))));
        EXPECT_EQ(Object("o").SendEvent("OnAsk", DispatchMode::UNICAST, 0, 0), c.taken) << c.code;
    }
}

// The record reads: count, a, b, c, kwargs.a, kwargs.b, args[2]. The leading nil holds position 1,
// so "two" is both the second parameter and args[2]; were nil dropped, it would move to the front.
TEST_F(ZoomTest, KeywordArgumentsReachFunctionsInOrderWithNilKeepingItsPlace)
{
    ASSERT_EQ(Run("function probe(a, b, c) record(select('#', a, b, c), a, b, c, kwargs.a, kwargs.b, args[2]) "
                  "return true end"),
              ZOOM_RUN_OK);
    bool result = false;
    // After the count come three C arguments for each keyword: name, type, value. NIL still needs
    // a value slot, here nullptr, or the following triples would shift. Variadic arguments are not
    // converted to what the callee expects, so the number is written 3.0 to travel as a double.
    EXPECT_EQ(zoom->RunFunctionWithVarargs("probe", &result, 3, "a", int(KwargType::NIL), nullptr, "b",
                                           int(KwargType::TEXT), "two", "c", int(KwargType::NUMBER), 3.0),
              ZOOM_RUN_OK);
    EXPECT_TRUE(result);
    EXPECT_EQ(Seen(), "3 nil two 3.0 nil two two") << "numbers arrive as floats";
    // The three names must be nil after the run, so their texts join to "nilnilnil".
    EXPECT_EQ(Eval("tostring(globalArgs) .. tostring(globalKwargs) .. tostring(args)"), "nilnilnil")
        << "nothing of the run is left behind";
}

// The outer handler records its id and step before and after it sends an event to inner. The
// nested run installs its own self, kwargs and args, and the outer values 1.0 must be back when it
// returns.
TEST_F(ZoomTest, AHandlerSeesItsObjectAndArgumentsAndNestedRunsGiveThemBack)
{
    ASSERT_TRUE(LoadText(document(
        inlineHandler("outer", "OnGo", R"(
            record(select('#', ...), self.id, kwargs.step)
            zoom:LookUpById('inner'):SendEvent('OnGo', 'UNICAST', 0, {{'step', 'NUMBER', 2}})
            record(self.id, kwargs.step, args[1])
        )") + inlineHandler("inner", "OnGo", "record(self.id, kwargs.step)"))));
    // The leading 0 in the expected text is select('#', ...): an inline handler gets no Lua
    // varargs, and its arguments come through kwargs and args.
    Object("outer").SendEventKwargs("OnGo", DispatchMode::UNICAST, 0, {{"step", 1.0}});
    EXPECT_EQ(Seen(), "0 outer 1.0 inner 2.0 outer 1.0 1.0");
    EXPECT_EQ(zoom->GetRunDepth(), 0);
}

// Four well-formed triples come first, with 'unicast' and 'text' in lower case to show that case
// does not matter. Then six bad forms follow: a value of the wrong type, a missing value, an entry
// that is no table, a list that is no table, a name that is no string and an unknown type. Each
// call goes through pcall, so its error stays in the script and does not suspend scripting.
TEST_F(ZoomTest, ScriptsPassKeywordArgumentsAsTriplesAndAreToldWhenTheFormIsWrong)
{
    ASSERT_TRUE(LoadText(document(
        inlineHandler("sender", "OnSend", R"(
            local target = zoom:LookUpById('target')
            target:SendEvent('OnGet', 'unicast', 0, {{'n', 'NUMBER', 2}, {'t', 'text', 'x'}, {'o', 'OBJECT', self},
                                                     {'f', 'BOOL', false}})
            for _, bad in ipairs({ {{'n', 'NUMBER', 'two'}}, {{'n', 'NUMBER'}}, {'n'}, 'x', {{1, 'TEXT', 'y'}},
                                  {{'n', 'COLOR', 1}} }) do
                local ok, message = pcall(target.SendEvent, target, 'OnGet', 'UNICAST', 0, bad)
                record(ok, message:find('keyword arguments') ~= nil)
            end
            record(pcall(target.SendEvent, target, 'OnGet', 'SIDEWAYS'))
        )") + inlineHandler("target", "OnGet", "record(kwargs.n, kwargs.t, kwargs.o.id, kwargs.f, #args)"))));
    Object("sender").SendEvent("OnSend", DispatchMode::UNICAST, 0, 0);
    const std::string seen = Seen();
    // The first 31 characters are what target records, with #args as 4, and then "false true" for
    // the first bad form: the call failed and its message names keyword arguments.
    EXPECT_EQ(seen.substr(0, 31), "2.0 x sender false 4 false true") << seen;
    EXPECT_NE(seen.find("false true false true false true false true false true false"), std::string::npos) << seen;
    EXPECT_NE(seen.find("unknown dispatch mode"), std::string::npos) << seen;
}

TEST_F(ZoomTest, AFailingScriptSuspendsScriptsUntilTheNextReset)
{
    WriteDataFile("zoom/late.lua", "record('file')");
    ASSERT_TRUE(LoadText(document(inlineHandler("bad", "OnGo", "error('boom')") +
                                  inlineHandler("good", "OnGo", "record('good')"))));
    NewLog();
    // The error reaches the caller only as an event not taken; the details go to the log.
    EXPECT_FALSE(Object("bad").SendEvent("OnGo", DispatchMode::UNICAST, 0, 0));
    const std::string log = NewLog();
    EXPECT_NE(log.find("** LUA: CALL FUNCTION ERROR(#2) 'Runtime Error' **"), std::string::npos) << log;
    EXPECT_NE(log.find("boom"), std::string::npos);
    EXPECT_NE(log.find("** LUA: RUN BUFFER ERROR AT 'OBJECT(s/n="), std::string::npos);
    EXPECT_NE(log.find("** LUA: ALL SCRIPTING IS NOW SUSPENDED **"), std::string::npos);
    EXPECT_NE(log.find("XML IN-LINE SCRIPTING ERROR IN OBJECT"), std::string::npos);
    EXPECT_TRUE(zoom->IsScriptingSuspended());

    // The handler of another object is suspended too: nothing is checked here, but "good" must be
    // absent from Seen below.
    Object("good").SendEvent("OnGo", DispatchMode::UNICAST, 0, 0);
    EXPECT_FALSE(zoom->Lua_LoadFile("zoom/late.lua")) << "a file is refused while scripts are suspended";
    EXPECT_EQ(Run("record('console')"), ZOOM_RUN_OK) << "the host's own runs go on";
    EXPECT_EQ(Seen(), "console");

    // The new Lua state has no record function, so it is defined before late.lua runs and calls
    // it.
    zoom->Reset();
    DefineRecord();
    EXPECT_FALSE(zoom->IsScriptingSuspended());
    EXPECT_TRUE(zoom->Lua_LoadFile("zoom/late.lua"));
    EXPECT_EQ(Seen(), "file");
}

TEST_F(ZoomTest, ALuaFileRunsOncePerStateAndAMissingOneIsRememberedAsTried)
{
    WriteDataFile("zoom/once.lua", "record('ran') function fromFile() return 'file' end");
    EXPECT_TRUE(zoom->Lua_LoadFile("zoom/once.lua"));
    // The second load returns true without running the file, so "ran" is recorded once.
    EXPECT_TRUE(zoom->Lua_LoadFile("zoom/once.lua"));
    EXPECT_EQ(Seen(), "ran");
    EXPECT_TRUE(zoom->IsGlobalFunction("fromFile"));
    EXPECT_FALSE(zoom->IsGlobalFunction("notThere"));

    NewLog();
    // The first attempt fails and is remembered. The second returns true although the file, which
    // exists by then, is not run, so true from Lua_LoadFile does not prove that the code has run
    // in this state.
    EXPECT_FALSE(zoom->Lua_LoadFile("zoom/later.lua"));
    EXPECT_NE(NewLog().find("** LUA: LOAD FILE ERROR - FILE NOT FOUND 'FILENAME:later.lua' **"), std::string::npos);
    WriteDataFile("zoom/later.lua", "record('later')");
    EXPECT_TRUE(zoom->Lua_LoadFile("zoom/later.lua")) << "not looked for again in this state";
    EXPECT_EQ(Seen(), "");
    EXPECT_FALSE(zoom->Lua_LoadFile("../outside.lua")) << "a path that climbs out of the resource folder";

    WriteDataFile("zoom/broken.lua", "this is not lua");
    EXPECT_FALSE(zoom->Lua_LoadFile("zoom/broken.lua")) << "a file that fails reports failure";
}

// In Lua a global name is looked up through the upvalue _ENV, while counter is an upvalue of its
// own. Run as a handler, probe sees the marker declared by the object; run by name, it sees the
// global one. Both runs share counter, which goes from 1 to 2.
TEST_F(ZoomTest, AFunctionRunAsAHandlerGetsTheObjectsGlobalsOnlyForThatRun)
{
    WriteDataFile("zoom/probe.lua", R"(
        local counter = 0
        marker = 'global'
        function probe() counter = counter + 1 record(marker, counter) end
    )");
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="o"><Scripts>
            <OnInit>declare('marker', 'object')</OnInit>
            <OnProbe file="probe.lua" function="probe"/>
        </Scripts></OBJECT>)")));
    // OnInit must run first, since it declares the object's marker that OnProbe reads.
    Object("o").SendEvent("OnInit", DispatchMode::UNICAST, 0, 0);
    Object("o").SendEvent("OnProbe", DispatchMode::UNICAST, 0, 0);
    bool result = false;
    EXPECT_EQ(zoom->RunFunctionByName("probe", &result), ZOOM_RUN_OK);
    EXPECT_EQ(Seen(), "object 1 global 2") << "its other upvalues are left alone";
}
