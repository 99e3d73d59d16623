/*
 * Exercises the host that runs weapon scripts: what scripts can see, how files are loaded, how
 * settings are kept and how errors are reported. Scripts work in a table called GlobalENV, apart
 * from Lua's real globals, which the host and these tests reach through the C interface. A failed
 * suspending run or file load writes a report and suspends the host; further suspending runs are
 * then refused, while report-only runs go ahead. Init reads the settings file again, and Reset
 * runs the loaded files again. Results come back as text through Eval or are read from the log.
 */
#include "WeapScriptFixture.h"

#include "core/math/exactMath.h"
#include "platform/files/cp_path.h"
#include "text/console/CommandConsole.h"
#include "weapons/script/objectenv.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <string>

namespace {

// Compared character by character in the reports below, line breaks included.
const char* const kBanner = "\n** LUA: ALL SCRIPTING IS NOW SUSPENDED **\n**      FIX ERRORS AND RUN AGAIN       **\n";

TEST_F(WeapScriptTest, ScriptsSeeOnlyTheWhitelist)
{
    for (const char* name : {"io", "debug", "load", "require", "keymap", "dofile", "package", "os.exit", "math.random",
                             "math.randomseed", "string.dump", "string.rep", "getmetatable", "setmetatable",
                             "collectgarbage", "rawset", "sandbox", "GlobalENV"})
        EXPECT_EQ(Eval(name), "nil") << name;
    // math.pow gives a float even for whole results, hence the decimal part.
    EXPECT_EQ(Eval("math.pow(2, 10)"), "1024.0");
    EXPECT_EQ(Eval("string.format('%d', 3)"), "3");
    EXPECT_EQ(Eval("type(os.clock())"), "number");
    // A chain of comparisons joined by and is true only if none of the names is nil.
    EXPECT_EQ(Eval("POINT ~= nil and RECT ~= nil and RGBA ~= nil and PALETTEENTRY ~= nil and REGISTERS ~= nil and "
                   "Color ~= nil and Tween ~= nil"),
              "true");
    EXPECT_EQ(Eval("Trigger"), "nil");
    EXPECT_EQ(Eval("string == GlobalENV"), "false");
    // The real global table still has what the host itself uses, minus the blacklist.
    lua_getglobal(L(), "keymap");
    lua_getfield(L(), -1, "CP_Z");
    EXPECT_EQ(lua_tointeger(L(), -1), 90);
    // Takes off the value and the keymap table beneath it.
    lua_pop(L(), 2);
    lua_getglobal(L(), "io");
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_pop(L(), 1);
}

// Weapon scripts compute what the match computes on every machine: math's transcendental
// functions are the exact ones, not the C library's.
TEST_F(WeapScriptTest, MathFunctionsAreTheExactOnes)
{
    // The expected values come from the same exact functions the scripts should be using. A
    // logarithm to another base is a quotient of two exact ones, but bases 10 and 2 must give
    // whole results: 3 for 1000 and -3 for 1/8. The -0.0 case matters because the sign of zero
    // decides between pi and -pi.
    const struct {
        const char* expression;
        double value;
    } cases[] = {
        {"math.sin(1e22)", exactSin(1e22)},
        {"math.cos(2.5)", exactCos(2.5)},
        {"math.tan(1.2)", exactTan(1.2)},
        {"math.asin(0.3)", exactAsin(0.3)},
        {"math.acos(-0.3)", exactAcos(-0.3)},
        {"math.atan(3)", exactAtan(3)},
        {"math.atan(1, -1)", exactAtan2(1, -1)},
        {"math.atan(-0.0, -2)", exactAtan2(-0.0, -2)},
        {"math.exp(10.5)", exactExp(10.5)},
        {"math.log(7)", exactLog(7)},
        {"math.log(9, 3.5)", exactLog(9) / exactLog(3.5)},
        {"math.log(1000, 10)", 3},
        {"math.log(1 / 8, 2)", -3},
        {"math.pow(1.007, 612.5)", exactPow(1.007, 612.5)},
        {"math.pow(-2, 3)", -8},
    };
    for (const auto& c : cases) {
        char expected[64];
        // Hexadecimal floats show all the bits, so a difference in the last one fails the test
        // where rounded decimals could hide it.
        std::snprintf(expected, sizeof expected, "%a", c.value);
        EXPECT_EQ(Eval(std::string("string.format('%a', ") + c.expression + ")"), expected) << c.expression;
    }
}

TEST_F(WeapScriptTest, ScriptsCannotClimbOutOfTheSandbox)
{
    // A string value finds its methods through its metatable, not through the name string, so
    // (\"\").dump has to be checked apart from string.dump. The select case counts two results,
    // false and the nil error value, which shows that pcall caught the error.
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"(\"\").dump", "nil"},
        {"(\"\").rep", "nil"},
        {"(\"\").gsub", "nil"},
        {"(\"abc\"):upper() .. (\"%d\"):format(4)", "ABC4"},
        {"_G", "nil"},
        {"rawget or rawequal or rawlen or coroutine or next == nil", "false"},
        {"(function() local _ENV = {} return string end)()", "nil"},
        {"getmetatable == nil and select('#', pcall(error)) == 2", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
    // A script that swaps its own globals out reaches nothing hidden and spoils nothing for
    // the next run.
    EXPECT_EQ(Run("function probe() _ENV = {io = 1} end probe()"), WEAPSCRIPT_OK);
    // The assignment changed the _ENV of that one chunk. The next chunk is loaded with its own, so
    // the planted io is not seen.
    EXPECT_EQ(Eval("io"), "nil");
}

TEST_F(WeapScriptTest, RecordsAreBound)
{
    // Eval takes an expression, so the statements are wrapped in a function that is called on the
    // spot.
    EXPECT_EQ(Eval("(function() local p = POINT() p.x = -5 p.y = 7 return p.x + p.y end)()"), "2");
    // A colour part is held at its upper limit: 300 becomes 255 and does not wrap round to 44.
    EXPECT_EQ(Eval("(function() local c = RGBA() c.r = 300 return c.r end)()"), "255");
    // left is not set here, so the result also shows that a new record starts at 0.
    EXPECT_EQ(Eval("(function() local r = RECT() r.right = 640 return r.right - r.left end)()"), "640");
    EXPECT_EQ(Eval("(function() local c = Color() c.g = 0.5 return c.g end)()"), "0.5");
}

TEST_F(WeapScriptTest, BytecodeIsRefusedFromOutside)
{
    // A compiled chunk made elsewhere.
    lua_State* other = luaL_newstate();
    // Compiles without running and leaves the function on the stack for lua_dump.
    luaL_loadstring(other, "return 1");
    std::string bytecode;
    lua_dump(
        other, [](lua_State*, const void* p, size_t n, void* ud) {
            static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
            return 0;
        },
        &bytecode, 0);
    // The bytes are already copied into the string, so the state that made them can go.
    lua_close(other);

    // The length is passed along because bytecode contains zero bytes, at which a C string would
    // end.
    EXPECT_EQ(host().RunBuffer(WEAPSCRIPT_REPORT_ONLY, bytecode.data(), int(bytecode.size()), "dump", "GlobalENV"),
              WEAPSCRIPT_ERROR);
    EXPECT_NE(ScriptLog().find("** LUA: LOAD SCRIPT ERROR(#3) 'Syntax Error' **"), std::string::npos) << ScriptLog();

    WriteScript("weapdata/binary.lua", bytecode);
    EXPECT_EQ(host().LoadFile("weapdata\\binary.lua"), 0);
    // Loading a file counts as a suspending run, unlike the report-only run above.
    EXPECT_TRUE(host().IsSuspended());
}

TEST_F(WeapScriptTest, SettingsFileIsReadAndWritten)
{
    // Nothing is stored yet, so this is the fallback value; GetSetting likewise returns the
    // default its caller passes.
    EXPECT_EQ(host().ReadConfig(), 6) << "the console path kind is the default";
    EXPECT_EQ(host().GetSetting("memorywarninglimit", "16384"), "16384");
    host().WriteConfig("cspath", "cp_path_home");
    host().WriteConfig("tools.width", "320");
    // Read straight after the writes, so WriteConfig has to put a setting on disk at once and not
    // at shutdown.
    std::string file = readTextFile(folders.Save("weapscript.cfg"));
    EXPECT_NE(file.find("<cspath>cp_path_home</cspath>"), std::string::npos) << file;
    EXPECT_NE(file.find("encoding=\"utf-8\""), std::string::npos) << file;

    // Makes the host read the file again, so the values below come from disk and not from memory.
    host().Init();
    EXPECT_EQ(host().ReadConfig(), 1);
    EXPECT_EQ(host().GetSetting("tools.width", "0"), "320");
    host().WriteConfig("cspath", "SOMEWHERE");
    // A name that is stored but unknown gives 0, which differs from the 6 for a setting that is
    // not there.
    EXPECT_EQ(host().ReadConfig(), 0);

    // White space in values is trimmed and collapsed as the file is read.
    writeTextFile(folders.Save("weapscript.cfg"),
                  "<cspath>\n  cp_path_desktop \t</cspath><cwdir>  some \t\n  dir  </cwdir>");
    host().Init();
    EXPECT_EQ(host().ReadConfig(), 5);
    EXPECT_EQ(host().GetSetting("cwdir", ""), "some dir");

    // The closing tag is missing, which makes the whole file unreadable and not just this setting.
    writeTextFile(folders.Save("weapscript.cfg"), "<cspath>CP_PATH_ROOT");
    host().Init();
    EXPECT_EQ(host().ReadConfig(), 6) << "a broken file leaves every setting at its default";
    EXPECT_NE(host().GetState(), nullptr);
    // Kept aside, so the next setting written does not replace it.
    EXPECT_EQ(readTextFile(folders.Save("weapscript.cfg.bak")), "<cspath>CP_PATH_ROOT");
}

TEST_F(WeapScriptTest, DeepSettingsFileIsSetAsideAtStart)
{
    // Deep enough to overflow the reader's stack; a quote in the first name once hid it all.
    std::string deep = "<a\"b>";
    // Opens 60000 elements and closes none, so the nesting grows with each step.
    for (int i = 0; i < 60000; ++i)
        deep += "<c>";
    writeTextFile(folders.Save("weapscript.cfg"), deep);
    host().Init();
    EXPECT_NE(host().GetState(), nullptr);
    EXPECT_EQ(readTextFile(folders.Save("weapscript.cfg.bak")), deep);
    // With the old file moved aside this starts a new one, which the next Init reads back as kind
    // 1.
    host().WriteConfig("cspath", "CP_PATH_HOME");
    host().Init();
    EXPECT_EQ(host().ReadConfig(), 1);
}

TEST_F(WeapScriptTest, ScriptFilesLoadIntoGlobalENVOnce)
{
    // The counter goes up whenever the file really runs, which tells a repeated run from a load
    // that was merely answered.
    WriteScript("weapdata/a.lua", "loads = (loads or 0) + 1\nfunction fire() return true end\n");
    EXPECT_EQ(host().LoadFile("weapdata\\a.lua"), 1);
    // Reports success without running the file again, so loads stays at 1.
    EXPECT_EQ(host().LoadFile("weapdata\\a.lua"), 1);
    EXPECT_EQ(Eval("loads"), "1");
    EXPECT_EQ(host().LoadFile("weapdata/a.lua"), 1) << "another spelling is another path";
    // Loaded files are remembered by the path as it was spelled, so the forward slash makes this a
    // new file and the counter reaches 2.
    EXPECT_EQ(Eval("loads"), "2");
    EXPECT_TRUE(host().FunctionExists("fire"));
    EXPECT_TRUE(host().FunctionExists("pairs"));
    // loads exists but is a number, and only functions count.
    EXPECT_FALSE(host().FunctionExists("loads"));

    writeTextFile(folders.Data("weapdata/empty.lua"), "");
    EXPECT_EQ(host().LoadFile("weapdata\\empty.lua"), 1);

    EXPECT_EQ(host().LoadFile("weapdata\\missing.lua"), 0);
    EXPECT_NE(ScriptLog().find("\n** LUA: LOAD FILE ERROR - FILE NOT FOUND 'FILENAME:missing.lua' **\n"),
              std::string::npos);
    EXPECT_EQ(host().LoadFile("weapdata\\missing.lua"), 0) << "a file that failed is not counted as loaded";
    // The file really exists, so the paths below that climb to it fail because of their form. The
    // same file loads further down under its plain name.
    WriteScript("outside.lua", "escaped = true");
    for (const char* path : {"weapdata\\..\\outside.lua", "weapdata:..:outside.lua", ":weapdata:..:outside.lua",
                             "/etc/hostname", "::etc:hostname", "x:/etc/hostname"})
        EXPECT_EQ(host().LoadFile(path), 0) << path;
    WriteScript("weapdata/colon.lua", "colon = 'loaded'");
    EXPECT_EQ(host().LoadFile(":weapdata:colon.lua"), 1) << "a colon path names weapdata/colon.lua";
    EXPECT_EQ(Eval("colon"), "loaded");
    EXPECT_EQ(host().LoadFile("outside.lua"), 1);
    EXPECT_EQ(Eval("escaped"), "true");
    // Missing files and refused paths return 0 without stopping scripts, unlike a syntax error.
    EXPECT_FALSE(host().IsSuspended());
}

TEST_F(WeapScriptTest, SyntaxErrorWritesTheReportAndSuspends)
{
    WriteScript("weapdata/bad.lua", "function broken(\n");
    EXPECT_EQ(host().LoadFile("weapdata\\bad.lua"), 0);
    std::string expected = std::string("\n** LUA: BYTECODE COMPILE ERROR(#3) 'Syntax Error' **\n") +
                           "[string \"FILENAME:bad.lua\"]:2: <name> or '...' expected near <eof>\n" + kBanner +
                           "\n** LUA: IN-LINE SCRIPT ENCODING ERROR **\n 'FILENAME:bad.lua' **\n";
    EXPECT_EQ(ScriptLog(), expected);
    EXPECT_TRUE(host().IsSuspended());

    size_t before = ScriptLog().size();
    // The 5 is the length of the script text.
    EXPECT_EQ(host().RunBuffer(WEAPSCRIPT_SUSPENDING, "x = 1", 5, "s", "GlobalENV"), WEAPSCRIPT_REFUSED);
    EXPECT_EQ(ScriptLog().size(), before) << "a refused run writes nothing";
    EXPECT_EQ(Run("y = 2"), WEAPSCRIPT_OK) << "report-only runs go ahead";

    // A second compile error does not repeat the banner.
    WriteScript("weapdata/bad2.lua", "(");
    host().LoadFile("weapdata\\bad2.lua");
    EXPECT_EQ(ScriptLog().substr(before).find("SUSPENDED"), std::string::npos);
}

TEST_F(WeapScriptTest, RunTimeErrorWritesTheReportAndResetLiftsIt)
{
    WriteScript("weapdata/ok.lua", "count = (count or 0) + 1\n");
    // Raises the counter before failing, so what ran ahead of the error stays visible in count.
    WriteScript("weapdata/fail.lua", "count = count + 1\nerror('boom')\n");
    host().LoadFile("weapdata\\ok.lua");
    // The result is 1 because the file was found and compiled; its failure while running shows in
    // the log and the suspended state.
    EXPECT_EQ(host().LoadFile("weapdata\\fail.lua"), 1);
    // Here the banner comes last, after the place of the error, while a compile error puts it
    // before the file name.
    std::string expected = std::string("\n** LUA: CALL FUNCTION ERROR(#2) 'Runtime Error' **\n") +
                           "[string \"FILENAME:fail.lua\"]:2: boom\n" +
                           "\n** LUA: RUN BUFFER ERROR AT 'FILENAME:fail.lua' **\n" + kBanner;
    EXPECT_EQ(ScriptLog(), expected);
    EXPECT_TRUE(host().IsSuspended());

    uint32_t serial = Lua_CreateObjectENV(&host());
    // Reset runs the files again in their first order on fresh globals: ok.lua brings count to 1
    // and fail.lua to 2. Had the old globals stayed, count would end at 4.
    EXPECT_EQ(host().Reset(), WEAPSCRIPT_ERROR) << "the failing file fails again, last";
    EXPECT_EQ(Eval("count"), "2");
    // The index counts from 0, so 1 is the second file, fail.lua.
    EXPECT_NE(ScriptLog().find("RUN BUFFER ERROR AT 'RESET ADDFILE INDEX[1]'"), std::string::npos);
    EXPECT_EQ(Lua_CreateObjectENV(&host()), serial + 1) << "numbering goes on across a reset";
}

TEST_F(WeapScriptTest, RunFunctionReportsWhatIsNoFunction)
{
    EXPECT_EQ(host().RunFunction(WEAPSCRIPT_SUSPENDING, "nothing", "GlobalENV", nullptr, nullptr), WEAPSCRIPT_ERROR);
    EXPECT_EQ(ScriptLog(), std::string("\n** LUA: CALL FUNCTION ERROR - NOT OF TYPE FUNCTION **\n") +
                               "\n** LUA: RUN FUNCTION ERROR AT 'nothing' **\n" + kBanner);
    EXPECT_TRUE(host().IsSuspended());
    // The stack must be as empty after a failed call as before it, or repeated errors would fill
    // it.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(WeapScriptTest, ResultFlagAndArgumentTable)
{
    // A table holding just the placeholder text stands for a nil argument, since a real nil would
    // leave a hole in the list. The second argument must arrive as nil while 3 keeps the third
    // place.
    ASSERT_EQ(Run("function yes() return true end function one() return 1 end "
                  "function collect(a, b, c) seen = {a, b, c, n = select('#', a, b, c)} return a == 'a' end "
                  "args = {'a', {'{NIL_PLACEHOLDER}'}, 3}"),
              WEAPSCRIPT_OK);
    bool flag = false;
    host().RunFunction(WEAPSCRIPT_SUSPENDING, "yes", "GlobalENV", "GlobalENV", nullptr, &flag);
    EXPECT_TRUE(flag);
    host().RunFunction(WEAPSCRIPT_SUSPENDING, "one", "GlobalENV", "GlobalENV", nullptr, &flag);
    // 1 counts as true in Lua, but the flag wants the boolean itself. It was true from the run
    // before, so this also shows that it is cleared.
    EXPECT_FALSE(flag);
    lua_getglobal(L(), "GlobalENV");
    lua_getfield(L(), -1, "args");
    // RunFunction looks up the argument table by name among the real globals, so the table scripts
    // made in GlobalENV is given a name there. The call takes the table off the stack and leaves
    // GlobalENV for the pop below.
    lua_setglobal(L(), "testArgs");
    lua_pop(L(), 1);
    EXPECT_EQ(host().RunFunction(WEAPSCRIPT_SUSPENDING, "collect", "GlobalENV", "GlobalENV", "testArgs", &flag),
              WEAPSCRIPT_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(Eval("tostring(seen[1]) .. tostring(seen[2]) .. tostring(seen[3]) .. seen.n"), "anil33");
}

TEST_F(WeapScriptTest, NestedSuspendingRunsRepeatTheBanner)
{
    // A C function that runs another suspending run, as a hook launching an object would.
    lua_pushcfunction(L(), [](lua_State*) -> int {
        getWeapScript().RunFunction(WEAPSCRIPT_SUSPENDING, "inner", "GlobalENV", "GlobalENV", nullptr);
        return 0;
    });
    lua_setglobal(L(), "runInner");
    ASSERT_EQ(Run("function inner() error('inner failed') end function outer() runInner() end"), WEAPSCRIPT_OK);
    lua_getglobal(L(), "runInner");
    lua_getglobal(L(), "GlobalENV");
    // Puts GlobalENV beneath the function, because lua_setfield takes its value from the top. This
    // makes runInner visible to scripts, which do not see the real globals.
    lua_insert(L(), -2);
    lua_setfield(L(), -2, "runInner");
    lua_pop(L(), 1);
    // The inner error is caught and reported by the inner run, and the C function then returns
    // normally, so the outer run succeeds.
    EXPECT_EQ(host().RunFunction(WEAPSCRIPT_SUSPENDING, "outer", "GlobalENV", "GlobalENV", nullptr), WEAPSCRIPT_OK);
    std::string log = ScriptLog();
    size_t first = log.find("ALL SCRIPTING IS NOW SUSPENDED");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("ALL SCRIPTING IS NOW SUSPENDED", first + 1), std::string::npos) << log;
}

TEST_F(WeapScriptTest, SetConsoleRestartsTheLog)
{
    Run("error('first')");
    EXPECT_NE(ScriptLog().find("first"), std::string::npos);
    // Naming the same file again starts it empty, so the first error is gone.
    host().SetConsole("weapscriptlog.txt", nullptr);
    Run("error('second')");
    EXPECT_EQ(ScriptLog().find("first"), std::string::npos);
    EXPECT_NE(ScriptLog().find("second"), std::string::npos);
}

TEST_F(WeapScriptTest, TheConsoleGetsTheLogTheCommandAndTheStoredDirectory)
{
    CommandConsole console;
    console.Init(0, 0, 320, 160, 8, 16, 80, 1.0, 40, nullptr, false);
    std::string printed;
    // The listener is a plain function pointer and cannot capture the local string, so it reaches
    // it through this static pointer.
    static std::string* sink = nullptr;
    sink = &printed;
    console.AddPrintListener([](const char* text) { *sink += text; });

    host().SetConsole("weapscriptlog.txt", &console);
    // The console has to be handed over first, since this adds the command to it.
    host().SetConsoleMode(true);
    EXPECT_TRUE(console.HasCommand("WEAPLUA"));
    Run("error('shown')");
    EXPECT_NE(printed.find("shown"), std::string::npos) << printed;

    // Init forgets the command and points the console at the resource folder, then at
    // what the settings file keeps.
    host().WriteConfig("cspath", "cp_path_save");
    host().WriteConfig("cwdir", "logs");
    host().Init();
    EXPECT_FALSE(console.HasCommand("WEAPLUA"));
    EXPECT_EQ(console.GetPathKind(), CP_PATH_SAVE);
    EXPECT_EQ(console.GetCurrentDir(), "logs");

    // Moves the console away from the stored path kind, so that ApplyConsoleSettings is seen to
    // bring it back without another Init, leaving the command in place.
    console.SetPathKind(CP_PATH_DATA);
    host().SetConsoleMode(true);
    host().ApplyConsoleSettings();
    EXPECT_EQ(console.GetPathKind(), CP_PATH_SAVE);
    EXPECT_TRUE(console.HasCommand("WEAPLUA"));
    host().SetConsoleMode(false);
    EXPECT_FALSE(console.HasCommand("WEAPLUA"));
    // The console is a local of this test, so the host must let go of it before it is destroyed.
    host().SetConsole("weapscriptlog.txt", nullptr);
}

TEST_F(WeapScriptTest, HighMemoryIsReportedOnce)
{
    // A check at ordinary use comes first, to show that the message is not there from the start.
    host().CheckMemory();
    EXPECT_EQ(MainLog().find("High WeapLua memory usage detected."), std::string::npos);
    // The global keeps more than a million entries alive, so the next check finds the use high.
    ASSERT_EQ(Run("big = {} for i = 1, 1200000 do big[i] = i end"), WEAPSCRIPT_OK);
    host().CheckMemory();
    // Dropping the name only makes the table garbage; the collection below is what frees it. The
    // check after that must add no second message.
    Run("big = nil");
    host().CollectGarbage();
    host().CheckMemory();
    std::string log = MainLog();
    size_t first = log.find("High WeapLua memory usage detected.\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("High WeapLua memory usage detected.", first + 1), std::string::npos);
}

TEST_F(WeapScriptTest, HostWithoutStateDoesNotCrash)
{
    // From here on the host has no Lua state, and the calls below must still return.
    host().Shutdown();
    EXPECT_EQ(host().RunBuffer(WEAPSCRIPT_REPORT_ONLY, "x = 1", 5, "s", "GlobalENV"), WEAPSCRIPT_ERROR);
    EXPECT_FALSE(host().FunctionExists("print"));
    // An object's environment can be made and deleted without a state; there is nothing to
    // compare, so coming back is the test.
    Lua_DeleteObjectENV(&host(), Lua_CreateObjectENV(&host()));
    RunObjectFunction(&host(), 1, 1, nullptr, "f", nullptr, nullptr);
    host().CheckMemory();
    WriteScript("weapdata/a.lua", "x = 1");
    // The log still works without a state, so the reason for the failed load can be read there.
    EXPECT_EQ(host().LoadFile("weapdata\\a.lua"), 0);
    EXPECT_NE(ScriptLog().find("LUA STATE UNAVAILABLE"), std::string::npos);
}

} // namespace
