// The table serialiser of the interface state: what dump writes loads back equal, shared
// tables and cycles included, and load runs nothing but data.
#include "ZoomFixture.h"

#include <lua.h>

namespace {

// Runs as the host's own code in the global table, where the serialiser lives.
int runGlobal(Zoom& zoom, const std::string& source)
{
    // The null environment name selects the global table, where a name such as ZReplENV would
    // select a sandbox.
    return zoom.Lua_RunBuffer(ZOOM_RUN_HOST, source.data(), source.size(), "test", nullptr);
}

// Copies the text before the pop, while Lua still holds it. Nil, booleans and tables give
// "(none)", so the scripts below pass booleans through tostring first. The copy ends at the first
// zero byte.
std::string globalText(Zoom& zoom, const char* name)
{
    lua_State* L = zoom.GetLuaState();
    lua_getglobal(L, name);
    std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(none)";
    lua_pop(L, 1);
    return text;
}

} // namespace

// The script compares original and copy itself. pairsSeen maps each original table to its partner,
// which stops the walk on cycles and fails if one shared table came back as two. math.type is
// compared as well because 1 == 1.0 in Lua. Function values are passed over, and a second loop
// looks for keys found only in the copy.
TEST_F(ZoomTest, WhatDumpWritesLoadsBackEqualWithItsSharedTablesAndCycles)
{
    ASSERT_EQ(runGlobal(*zoom, R"(
        local shared = {1, 2, 3}
        local original = {
            10, 20, 30, name = "a \"quoted\"\nline\0with a zero", float = 1.0, tiny = 0.1, big = 2^63,
            huge = math.huge, minus = -math.huge, least = math.mininteger, yes = true, no = false,
            a = shared, b = shared, nested = {deeper = {shared}}, [1.5] = "float key", [true] = "bool key",
            ["end"] = "keyword key", ["with space"] = 1, skipped = print,
        }
        original.self = original
        original.nested.up = original.nested

        local ok, copy = serpent.load(serpent.dump(original))
        assert(ok, copy)
        local function same(x, y, pairsSeen)
            if type(x) ~= "table" then
                return x == y and math.type(x) == math.type(y)
            end
            if type(y) ~= "table" then return false end
            if pairsSeen[x] then return pairsSeen[x] == y end
            pairsSeen[x] = y
            for k, v in pairs(x) do
                if type(v) ~= "function" and not same(v, y[k], pairsSeen) then return false end
            end
            for k in pairs(y) do
                if x[k] == nil then return false end
            end
            return true
        end
        result = tostring(same(original, copy, {})) .. " " .. tostring(copy.a == copy.b) .. " " ..
                 tostring(copy.self == copy) .. " " .. tostring(copy.nested.up == copy.nested) .. " " ..
                 tostring(copy.nested.deeper[1] == copy.a) .. " " .. tostring(copy.skipped) .. " " ..
                 math.type(copy.float) .. " " .. tostring(copy.name == original.name)
    )"),
              ZOOM_RUN_OK)
        << Log();
    // In order: all equal, a and b still one table, both cycles closed, the deeper entry the same
    // table as a, the function left out, 1.0 still a float, and the name intact past its zero
    // byte.
    EXPECT_EQ(globalText(*zoom, "result"), "true true true true true nil float true");
}

TEST_F(ZoomTest, EveryFormLoadsBackWhenATableIsSharedOrCyclic)
{
    // Keys whose paths hold "]]" or "]==]" would end a plain long comment early.
    ASSERT_EQ(runGlobal(*zoom, R"(
        local shared = {1}
        local t = {a = shared, b = shared, ["]]"] = {x = shared}, ["k]==]"] = {shared}, note = "a function of x"}
        t.self = t
        local out = {}
        for _, form in ipairs({"dump", "line", "block"}) do
            local ok, copy = serpent.load(serpent[form](t))
            out[#out + 1] = form .. " " .. tostring(ok) .. " " .. tostring(type(copy) == "table" and copy.note)
        end
        result = table.concat(out, ", ")
    )"),
              ZOOM_RUN_OK)
        << Log();
    // The note holds the word "function" inside a string, so each form also shows that load does
    // not refuse data for that word.
    EXPECT_EQ(globalText(*zoom, "result"), "dump true a function of x, line true a function of x, "
                                           "block true a function of x");
}

// pairs gives no fixed order, so the writer has to sort: number keys come before text keys, each
// group in rising order, at every level.
TEST_F(ZoomTest, TheSerialiserWritesInKeyOrderSoItsTextIsTheSameEveryTime)
{
    ASSERT_EQ(runGlobal(*zoom, R"(
        local t = {b = 1, a = {c = 2, [2] = true, [1] = "x"}, [3] = false}
        dumped = serpent.dump(t)
        lined = serpent.line(t)
        blocked = serpent.block(t)
        empty = serpent.block({})
    )"),
              ZOOM_RUN_OK);
    // dump writes a chunk that returns the table, while line and block write the bare table.
    // Nothing is shared here, so no assignments follow the constructor.
    EXPECT_EQ(globalText(*zoom, "dumped"), "do local _={[3]=false,a={[1]=\"x\",[2]=true,c=2},b=1};return _;end");
    EXPECT_EQ(globalText(*zoom, "lined"), "{[3] = false, a = {[1] = \"x\", [2] = true, c = 2}, b = 1}");
    EXPECT_EQ(globalText(*zoom, "blocked"),
              "{\n  [3] = false,\n  a = {\n    [1] = \"x\",\n    [2] = true,\n    c = 2\n  },\n  b = 1\n}");
    EXPECT_EQ(globalText(*zoom, "empty"), "{}");
}

// Plain tables and the assignments that dump writes for cycles are accepted; calls and function
// bodies are refused. In the later cases the scan must find where strings and comments end: an
// escaped quote does not close its string, "]]" does not close a "[==[" string, and a line end
// closes a short comment, so a function after it is code.
TEST_F(ZoomTest, TheSerialisersLoadReadsDataAndRunsNothing)
{
    struct Case {
        const char* text;
        const char* loaded;
    } cases[] = {
        {"{a = 1}", "true"},
        {"do local _={};_[\"me\"]=_;return _;end", "true"},
        {"os.exit()", "false"},
        {"(function() end)()", "false"},
        {"(\"x\"):rep(1e9)", "false"},
        {"print('hi')", "false"},
        {"{a = 1", "false"},
        {"function() end", "false"},
        // The word is data inside strings and comments, and code anywhere else.
        {"{a = \"a function\", ['function'] = 1, [ [[function]] ] = 2, b = [==[x]]function]==]}", "true"},
        {"{a = 1} -- function\n", "true"},
        {"{a = 1} --[[ function ]]", "true"},
        {"{a = '\\'', b = function() end}", "false"},
        {"{[ [[x]] ] = function() end}", "false"},
        {"--[[ ]] function() end", "false"},
        {"{a = 'x'}--\nfunction() end", "false"},
    };
    for (const Case& c : cases) {
        lua_State* L = zoom->GetLuaState();
        // The text is handed over as a global and not pasted into the source, so its quotes and
        // brackets need no escaping.
        lua_pushstring(L, c.text);
        lua_setglobal(L, "text");
        // The first call only finds out whether load raises an error; the second, reached if it
        // does not, gives its result. A raised error and a returned false both read as "false".
        ASSERT_EQ(runGlobal(*zoom, "loaded = tostring((pcall(serpent.load, text)) and (serpent.load(text)))"),
                  ZOOM_RUN_OK)
            << c.text;
        EXPECT_EQ(globalText(*zoom, "loaded"), c.loaded) << c.text;
    }
}
