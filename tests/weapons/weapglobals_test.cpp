/*
 * Runs short Lua scripts through the weapon script host and compares what they return, write to
 * the log or raise as errors with fixed texts. The log keeps growing, so the helpers note its
 * length before a run and look only at what was added. Several tests change state that outlives a
 * script, such as keys, buttons, the time scale and the extension hooks, and put it back before
 * they end. The last two tests look at the set of registered globals itself and at how a rebuilt
 * state picks up further ones.
 */
#include "WeapScriptFixture.h"

#include "weapons/script/weapextensions.h"
#include "weapons/script/weapglobals.h"

#include "common/commonTiming.h"
#include "lua/LuaClass.h"
#include "platform/cp_app.h"
#include "platform/input/cp_input.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

class GlobalsTest : public WeapScriptTest {
protected:
    // What running the code adds to the weapon-script log.
    std::string Written(const std::string& code)
    {
        const size_t start = ScriptLog().size();
        EXPECT_EQ(Run(code), WEAPSCRIPT_OK) << ScriptLog().substr(start);
        return ScriptLog().substr(start);
    }
    // The error message of running code that must fail.
    std::string ErrorOf(const std::string& code)
    {
        const size_t start = ScriptLog().size();
        EXPECT_EQ(Run(code), WEAPSCRIPT_ERROR) << code;
        return ScriptLog().substr(start);
    }
    // Calls global name from C, outside any run of the host, with one string argument.
    std::string CallOutsideHost(const char* name, const char* argument = nullptr)
    {
        setRunningWeapScript(nullptr);
        lua_getglobal(L(), name);
        int count = 0;
        // The comma always goes along with the argument: it is the separator that split needs, and
        // the other functions simply receive it as a second argument.
        if (argument) {
            lua_pushstring(L(), argument);
            lua_pushstring(L(), ",");
            count = 2;
        }
        // Exactly one result is asked for, so a function that returns nothing yields nil and the
        // text "nil". The text is copied into result before the stack is cleared, since Lua owns
        // the original.
        std::string result = lua_pcall(L(), count, 1, 0) == LUA_OK ? luaL_tolstring(L(), -1, nullptr) : "(error)";
        lua_settop(L(), 0);
        return result;
    }
};

TEST_F(GlobalsTest, PrintingGlobalsWriteTheirExactTexts)
{
    const struct {
        const char* code;
        const char* written;
    } cases[] = {
        {"stackdump(1, 'a', true, nil)", "1, 'a', true, <nil>\n"},
        {"stackdump()", "\n"},
        {"stackdump({}, 0.5, false)", "<table>, 0.5, false\n"},
        {"print('a', 1, false)", "a1false"},
        {"print({})", "<table>"},
        {"print(1.5e300, 'x', nil)", "1.5e+300x<nil>"},
        {"printf('%s', 2.5)", "2.5"},
        {"printf('%d-%s', 3, 'b')", "3-b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.code), c.written) << c.code;

    EXPECT_EQ(Eval("select('#', stackdump(1, nil, 'z'))"), "3") << "stackdump hands back its arguments";
    // The names are not local, so the values are still there for the next Eval, which runs as a
    // script of its own.
    ASSERT_EQ(Run("a, b, c = stackdump(1, nil, 'z')"), WEAPSCRIPT_OK);
    EXPECT_EQ(Eval("tostring(a) .. tostring(b) .. c"), "1nilz");
    EXPECT_EQ(Eval("select('#', print(1))"), "0");

    // Eleven doublings make 2^11 = 2048 characters, well over the limit. The y is still written
    // after the cut, so the limit holds for each argument and not for the whole text.
    const std::string longPiece = Written("local s = 'x' for i = 1, 11 do s = s .. s end print(s, 'y')");
    EXPECT_EQ(longPiece, std::string(1023, 'x') + "y") << "each piece is cut to 1023 characters";

    const std::string error = ErrorOf("printf('%d')");
    EXPECT_NE(error.find("bad argument #2 to 'string.format'"), std::string::npos) << "format errors are script errors\n"
                                                                            << error;
}

TEST_F(GlobalsTest, ScriptGlobalsAreReadAndWrittenThroughGlobalENV)
{
    ASSERT_EQ(Run("stored = 'here' setglobal('made', 41) setglobal('', 1) setglobal('nilled', nil)"), WEAPSCRIPT_OK);
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"getglobal('stored')", "here"},
        {"getglobal('made') + 1", "42"},
        {"getglobal()", "nil"},
        {"getglobal('stored', 'stored')", "nil"},
        {"getglobal({})", "nil"},
        {"getglobal('')", "nil"},
        {"getglobal('print') == print", "true"},
        {"getglobal('keymap')", "nil"},
        {"getglobal('nilled')", "nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
    ASSERT_EQ(Run("setglobal('5', 'five')"), WEAPSCRIPT_OK);
    EXPECT_EQ(Eval("getglobal(5)"), "five") << "a number is looked up by its text";
    EXPECT_EQ(Eval("version()"), "1.0");
}

TEST_F(GlobalsTest, WithoutARunningHostTheGlobalsAnswerNeutrally)
{
    EXPECT_EQ(CallOutsideHost("version"), "-1.0");
    EXPECT_EQ(CallOutsideHost("split", "a,b"), "nil");
    const size_t start = ScriptLog().size();
    EXPECT_EQ(CallOutsideHost("print", "a"), "nil");
    EXPECT_EQ(CallOutsideHost("stackdump", "a"), "a");
    EXPECT_EQ(CallOutsideHost("getglobal", "print"), "nil");
    EXPECT_EQ(ScriptLog().size(), start) << "nothing is written";
}

TEST_F(GlobalsTest, SplitCutsAtTheFirstCharacterOfTheSeparator)
{
    // Empty pieces are dropped, and an empty separator cuts at spaces. Only the first character of
    // the separator counts, so ';,' leaves "b,c" whole. A character may take several bytes:
    // \xC3\xA9 is one separator, and the text \xC3\xBC\xC3\x9F stays in one piece although its
    // bytes begin with \xC3 as well.
    const struct {
        const char* call;
        const char* joined; // the pieces joined with '|'
    } cases[] = {
        {"split('a,,b,', ',')", "a|b"},
        {"split(',a', ',')", "a"},
        {"split('a b  c', '')", "a|b|c"},
        {"split(',,,', ',')", ""},
        {"split('', ',')", ""},
        {"split('a;b,c', ';,')", "a|b,c"},
        {"split('x\xC3\xA9y\xC3\xA9\xC3\xA9z', '\xC3\xA9')", "x|y|z"},
        {"split('gr\xC3\xBC\xC3\x9F,e', ',')", "gr\xC3\xBC\xC3\x9F|e"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(std::string("table.concat(") + c.call + ", '|')"), c.joined) << c.call;
    // An empty table and a table holding one empty text both join to "", so the length is checked
    // separately.
    EXPECT_EQ(Eval("#split(',,,', ',')"), "0");

    EXPECT_NE(ErrorOf("split('a\\xFFb', ',')").find("Invalid UTF-8"), std::string::npos);
    EXPECT_NE(ErrorOf("split('a\\xC3', ',')").find("Not enough space"), std::string::npos);
    EXPECT_NE(ErrorOf("split('ab', ',\\xFF')").find("Invalid UTF-8"), std::string::npos)
        << "the unused rest of the separator must be text too";
}

TEST_F(GlobalsTest, KeysAreAskedByTheirPlatformCodes)
{
    const struct {
        int key;
        int platformCode; // 0: no key at all
    } cases[] = {{7, 0},   {8, 8},    {10, 0},  {13, 10}, {19, 30}, {46, 127}, {48, 48},  {65, 65},  {90, 90},
                 {112, 241}, {123, 252}, {144, 1}, {165, 15}, {192, 96}, {222, 39}, {223, 0}, {-1, 0}};
    for (const auto& c : cases) {
        // Holds down just the expected key. For a case with code 0 nothing is held, since the
        // codes start at 1; the check with every key held, further down, covers such numbers.
        for (int code = 1; code < 256; ++code)
            cp_setRawKeyState(code, code == c.platformCode ? CP_KEYSTATE_HIT : CP_KEYSTATE_UP);
        EXPECT_EQ(Eval("pollkeydown(" + std::to_string(c.key) + ")"), c.platformCode ? "true" : "false") << c.key;
        if (c.platformCode) {
            cp_setRawKeyState(c.platformCode, CP_KEYSTATE_UP);
            EXPECT_EQ(Eval("pollkeydown(" + std::to_string(c.key) + ")"), "false") << c.key;
        }
    }
    // Every other platform key held at once: no key number reaches one it should not.
    for (int code = 1; code < 256; ++code)
        cp_setRawKeyState(code, CP_KEYSTATE_HIT);
    // The four numbers have no platform key. One true answer among them would make the whole
    // expression true, so "false" means that all four are false.
    EXPECT_EQ(Eval("pollkeydown(11) or pollkeydown(47) or pollkeydown(124) or pollkeydown(193)"), "false");
    cp_clearRawKeys();
}

// Button 1 of the scripts is the mouse's right button, 2 its middle one and any other the left
// one, which is the touch.
TEST_F(GlobalsTest, EachPointerButtonAnswersForItself)
{
    cp_getAppDelegate().buttonHit = true;
    // Lua cannot join booleans with the .. operator, hence the tostring around each answer.
    EXPECT_EQ(Eval("tostring(pollmousebutton(1)) .. tostring(pollmousebutton(2)) .. tostring(pollmousebutton(3))"),
              "falsefalsetrue");
    cp_getAppDelegate().buttonHit = false;
    cp_setMouseButtonState(CP_MOUSE_RIGHT, true);
    cp_setMouseButtonState(CP_MOUSE_MIDDLE, true);
    EXPECT_EQ(Eval("tostring(pollmousebutton(1)) .. tostring(pollmousebutton(2)) .. tostring(pollmousebutton(3))"),
              "truetruefalse");
    cp_setMouseButtonState(CP_MOUSE_RIGHT, false);
    cp_setMouseButtonState(CP_MOUSE_MIDDLE, false);
}

TEST_F(GlobalsTest, SystemNamesAndTimeControl)
{
    EXPECT_EQ(Eval("getos()"), "4");
    EXPECT_EQ(Eval("osname(getos())"), "CP_IPHONE");
    EXPECT_EQ(Eval("osname(1) .. osname(3) .. osname(6)"), "CP_WIN32CP_LINUXCP_WINRT");
    EXPECT_EQ(Eval("osname(0)"), "(no OS name found!)");
    EXPECT_EQ(Eval("osname(7)"), "(no OS name found!)");

    for (const auto& [code, scale] : {std::pair{"timeControl(100)", 8.0}, {"timeControl(0)", 0.125},
                                      {"timeControl(1)", 1.0}, {"timeControl(0/0)", 0.125}}) {
        // Starts each round from 2, which is none of the expected results, so a call that did
        // nothing would be noticed. The scale is kept between 0.125 and 8: 100 gives 8, 0 gives
        // 0.125, and 0/0, which is not a number, ends at the lower limit too.
        timeControl(2);
        ASSERT_EQ(Run(code), WEAPSCRIPT_OK);
        EXPECT_EQ(getCommonTimeScale(), scale) << code;
    }
    timeControl(1);
}

TEST_F(GlobalsTest, ArgumentsThatFitNoParameterListAreScriptErrors)
{
    const std::string error = ErrorOf("pollkeydown('a')");
    EXPECT_NE(error.find("No matching overload found, candidates:\npollkeydown(number)"), std::string::npos) << error;
    EXPECT_NE(ErrorOf("split('a')").find("split(string, string)"), std::string::npos);
    EXPECT_NE(ErrorOf("timeControl()").find("No matching overload found"), std::string::npos);
}

// The sets of overloads of the binding layer carry this metatable.
bool isBoundFunction(lua_State* L, int index)
{
    const int top = lua_gettop(L);
    // A relative index such as -1 would point at something else as soon as a value is pushed, so
    // it is made absolute first.
    index = lua_absindex(L, index);
    bool bound = false;
    if (lua_iscfunction(L, index) && lua_getupvalue(L, index, 1) && lua_getmetatable(L, -1)) {
        luaL_getmetatable(L, "kvlua.FunctionSet");
        bound = lua_rawequal(L, -1, -2);
    }
    // The checks above push a different number of values depending on where they stop, so the
    // stack is put back to its remembered height instead of popping a fixed count.
    lua_settop(L, top);
    return bound;
}

TEST_F(GlobalsTest, EachGlobalIsRegisteredOnceAndScriptsReachIt)
{
    const std::vector<std::string>& names = weaponScriptGlobalNames();
    EXPECT_EQ(names.size(), 201u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

    int registered = 0;
    for (const std::string& name : names) {
        lua_getglobal(L(), name.c_str());
        const bool present = !lua_isnil(L(), -1);
        lua_pop(L(), 1);
        // A listed name may be absent from this state, as some globals come in through the
        // extensions. The minimum of 30 after the loop keeps the test from passing with nearly
        // everything skipped.
        if (!present)
            continue;
        ++registered;
        EXPECT_EQ(Eval(name + " == getglobal('" + name + "')"), "true") << name << " is on the whitelist";
        if (name == "stackdump" || name == "print" || name == "printf" || name == "getglobal")
            continue;
        // A call that fits no parameter list lists every overload: a name registered twice
        // would list two.
        std::string error = ErrorOf("local ok, message = pcall(" + name + ", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}) "
                                    "error(message)");
        const size_t header = error.find("candidates:\n");
        ASSERT_NE(header, std::string::npos) << name << ": " << error;
        // The text runs from "candidates:" to the next blank line, or to the end if there is none.
        // The heading brings one line break and each further overload adds another, so a count of
        // 1 means a single overload.
        const std::string candidates = error.substr(header, error.find("\n\n", header) - header);
        EXPECT_EQ(std::count(candidates.begin(), candidates.end(), '\n'), 1) << candidates;
    }
    EXPECT_GE(registered, 30);

    // And nothing else: every bound function of the real global table is one of the set.
    lua_pushglobaltable(L());
    // A nil key starts the traversal. Each round pops the value and keeps the key for the next
    // lua_next. The key's type is checked before lua_tostring, because that call would turn a
    // number key into a string in place and upset the traversal.
    lua_pushnil(L());
    while (lua_next(L(), -2)) {
        if (lua_type(L(), -2) == LUA_TSTRING && isBoundFunction(L(), -1)) {
            EXPECT_NE(std::find(names.begin(), names.end(), lua_tostring(L(), -2)), names.end())
                << lua_tostring(L(), -2);
        }
        lua_pop(L(), 1);
    }
    lua_pop(L(), 1);
}

struct FakeTank {
    int number = 3;
    kvlua::ScriptHandle scriptHandle;
};

TEST_F(GlobalsTest, ExtensionsAddTheirClassesAndGlobalsWhenTheStateIsBuilt)
{
    WeapScriptExtensions& extensions = weapScriptExtensions();
    EXPECT_EQ(Eval("getWind"), "nil") << "absent until the game hands it in";
    extensions.exportTank = [](lua_State* L) { kvlua::Class<FakeTank>(L, "Tank").readonly("number", &FakeTank::number); };
    extensions.gameGlobals = [](lua_State* L) {
        // Static because getTank hands out its address, which must stay valid after this hook has
        // returned.
        static FakeTank tank;
        kvlua::def(L, "getWind", [] { return 2.5; });
        kvlua::def(L, "getTank", [](int) { return &tank; });
    };
    extensions.objectGlobals = [](lua_State* L) { kvlua::def(L, "totalBullets", [] { return 0; }); };
    // The hooks take effect only when a state is built, so they are set before this Reset. They
    // can be cleared right after it, because the state keeps the globals it was given; the second
    // Reset then builds one without them.
    host().Reset();
    extensions = WeapScriptExtensions{};

    EXPECT_EQ(Eval("getWind()"), "2.5");
    EXPECT_EQ(Eval("getTank(0).number"), "3");
    EXPECT_EQ(Eval("totalBullets()"), "0");
    EXPECT_EQ(Eval("Tank"), "nil") << "scripts receive tanks, they do not name the class";
    host().Reset();
    EXPECT_EQ(Eval("getWind"), "nil");
}

} // namespace
