// The bounded pattern functions against the string library's own, as the oracle: the same
// results and the same errors for thousands of drawn patterns, subjects and arguments; and
// the work they may do, within one call or one limited entry.
#include "lua/ScriptLimits.h"
#include "lua/boundedPatterns.h"

#include "luaRun.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lualib.h>

namespace {

// Keeps the library's functions as lib.find ... before the bounded ones take their places.
lua_State* newStateWithBothMatchers()
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The table holds the function values themselves, so filling it before the next call is what
    // keeps the library's versions: once the entries of string are replaced, lib.find still
    // reaches the old function.
    EXPECT_EQ(runLua(L, "lib = {find = string.find, match = string.match, gmatch = string.gmatch, "
                        "gsub = string.gsub}"),
              "");
    kvlua::openBoundedPatterns(L);
    return L;
}

// Draws calls from pattern pieces (malformed ones too), short subjects, starts and
// replacements, and compares what both sets of functions answer: values with their types,
// or the error message.
const char* const kComparison = R"LUA(
math.randomseed(20240613)
local pieces = {"a", "b", ".", "%a", "%d", "%s", "%w", "%W", "%p", "[ab]", "[^a]", "[a-c]", "[%a_]", "[]]",
                "%%", "(", ")", "()", "%1", "%2", "%0", "%b()", "%bxy", "%f[%w]", "%f[%W]", "%f", "*", "+", "-", "?",
                "^", "$", "%", "[", "]", "x", "%z", "%x", "%.", "[^%s]"}
local letters = {"a", "b", " ", "c", "1", "(", ")", "_", "x", "y", "%", "\0", "]"}
local starts = {false, 1, 2, -1, -3, 0, 4, 20, -20}
local replacements = {"%1-%0", "<%%>", "x", "%2", "%", "%q", {a = "A", b = false, ["1"] = 7}, 3,
                      function(c, d) if c == "a" then return nil end return (c or "") .. "!" end,
                      function() return {} end}

local function pick(list) return list[math.random(#list)] end
local function draw(list, most)
    local t = {}
    for i = 1, math.random(0, most) do t[i] = pick(list) end
    return table.concat(t)
end
local function shown(ok, ...)
    local out = {tostring(ok)}
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        out[#out + 1] = type(v) .. ":" .. tostring(v)
    end
    return table.concat(out, " ")
end
local function iterated(gmatch, s, p, init)
    local ok, f = pcall(gmatch, s, p, init)
    if not ok then return shown(false, f) end
    local out = {}
    for _ = 1, 40 do
        local results = table.pack(pcall(f))
        out[#out + 1] = shown(table.unpack(results, 1, results.n))
        if not results[1] or results[2] == nil then break end
    end
    return table.concat(out, " | ")
end

differences, compared = {}, 0
for _ = 1, 6000 do
    local s, p, init = draw(letters, 12), draw(pieces, 6), pick(starts) or nil
    local repl, most = pick(replacements), math.random(0, 3) > 0 and nil or math.random(0, 2)
    local calls = {
        {"find", shown(pcall(lib.find, s, p, init)), shown(pcall(string.find, s, p, init))},
        {"find plain", shown(pcall(lib.find, s, p, init, true)), shown(pcall(string.find, s, p, init, true))},
        {"match", shown(pcall(lib.match, s, p, init)), shown(pcall(string.match, s, p, init))},
        {"gmatch", iterated(lib.gmatch, s, p, init), iterated(string.gmatch, s, p, init)},
        {"gsub", shown(pcall(lib.gsub, s, p, repl, most)), shown(pcall(string.gsub, s, p, repl, most))},
    }
    for _, c in ipairs(calls) do
        compared = compared + 1
        if c[2] ~= c[3] and #differences < 10 then
            differences[#differences + 1] = string.format("%s(%q, %q, %s): library %s, bounded %s", c[1], s, p,
                                                          tostring(init), c[2], c[3])
        end
    end
end
differences = table.concat(differences, "\n")
)LUA";

// The script sets a fixed seed, so a failing draw can be run again. Errors count as answers,
// because each call goes through pcall and its message is compared like a value. A gmatch iterator
// is followed for at most 40 steps, so one that never ends cannot hang the test.
TEST(BoundedPatterns, AnswerAsTheLibraryDoesForDrawnCalls)
{
    lua_State* L = newStateWithBothMatchers();
    ASSERT_EQ(runLua(L, kComparison), "");
    // 6000 rounds of five calls each make 30000. Checking the count shows that the loop ran in
    // full, since an empty list of differences would also come from a loop that compared nothing.
    EXPECT_EQ(luaText(L, "compared"), "30000");
    // The script stops recording after ten differences and joins them into one text, so a failure
    // prints the calls with both answers.
    EXPECT_EQ(luaText(L, "differences"), "");
    lua_close(L);
}

TEST(BoundedPatterns, CallsOfEverydayPatternsAnswerAsTheLibraryDoes)
{
    // answers compiles the expression once and runs it twice, swapping the entries of the string
    // table in between. The number of results comes first in the text, so a missing result differs
    // from a trailing nil: ('aaa'):find('()a()', 2) gives "4 2 2 2 3".
    lua_State* L = newStateWithBothMatchers();
    // "same", or both answers: the call as it stands, then with the library's functions back
    // in the string table (where methods on strings find them too).
    ASSERT_EQ(runLua(L, R"LUA(
        function answers(code)
            local f = assert(load("return " .. code))
            local function shown(...)
                local t = {select("#", ...)}
                for i = 1, select("#", ...) do t[#t + 1] = tostring((select(i, ...))) end
                return table.concat(t, " ")
            end
            local bounded = shown(f())
            local saved = {}
            for name, fn in pairs(lib) do saved[name], string[name] = string[name], fn end
            local library = shown(f())
            for name, fn in pairs(saved) do string[name] = fn end
            return bounded == library and "same" or bounded .. " / " .. library
        end)LUA"),
              "");
    // Each entry is pasted between [[ and ]] below, so it needs no escaping for Lua but must not
    // contain ]] itself. It must also run without an error, since answers calls it unprotected.
    const char* const calls[] = {
        "('hello world'):find('o w')",
        "('hello world'):find('l+')",
        "('key = value'):match('^(%w+)%s*=%s*(%w+)$')",
        "('THE (quick) fox'):find('%((%a+)%)')",
        "('f(a(b)c)d'):match('%b()')",
        "('THE quick'):gsub('%f[%a]%a+', string.lower)",
        "('abc'):gsub('', '-')",
        "('abc'):gsub('b*', '-')",
        "('hello'):gsub('l', {l = 'L'})",
        "('x = 1, y = 2'):gsub('(%w+) = (%w+)', '%2 = %1')",
        "('aaa'):find('()a()', 2)",
        "('a.b'):find('.', 1, true)",
        "('abab'):match('(ab)%1')",
        "('  trim  '):match('^%s*(.-)%s*$')",
    };
    for (const char* call : calls)
        EXPECT_EQ(luaText(L, (std::string("answers([[") + call + "]])").c_str()), "same") << call;
    // Checked after the loop, so it also shows that the last swap was undone and the bounded
    // functions are back in place.
    EXPECT_EQ(luaText(L, "string.find == ('').find and string.find ~= lib.find"), "true")
        << "methods on strings reach the bounded functions";
    lua_close(L);
}

TEST(BoundedPatterns, ABacktrackingPatternStopsWithinTheStepsOfACall)
{
    lua_State* L = newStateWithBothMatchers();
    // The subject has no b, so a plain backtracking matcher would try every way to share up to 25
    // letters among 24 lazy items: C(49, 24), about 6.3e13, from the first position alone. Without
    // a limit the test would in effect never return.
    EXPECT_NE(runLua(L, "string.find(('a'):rep(25), ('a-'):rep(24) .. 'b')").find("pattern matching ran out of "
                                                                                   "its steps"),
              std::string::npos);
    // Here each of 30 optional letters may be taken or not, which makes 2^30 choices at the first
    // position. Going through gsub shows that the limit holds there as well as in find.
    EXPECT_NE(runLua(L, "string.gsub(('a'):rep(30), ('a?'):rep(30) .. ('a'):rep(30) .. 'b', '')")
                  .find("ran out of its steps"),
              std::string::npos);
    // With gmatch the matching is done by the iterator, so the error has to come out of the loop's
    // own call to it.
    EXPECT_NE(runLua(L, "for _ in ('a'):rep(26):gmatch(('a*'):rep(12) .. 'b') do end").find("ran out of its steps"),
              std::string::npos);
    // Three lazy items leave only about 24,000 ways to fail over all the starting positions. The
    // answer is a plain nil, which it could not be if the steps used up by the calls above still
    // counted.
    EXPECT_EQ(luaText(L, "string.find(('a'):rep(25), ('a-'):rep(3) .. 'b')"), "nil") << "a call after is whole";
    lua_close(L);
}

TEST(BoundedPatterns, TheStepsOfALimitedEntryAreSharedByItsCalls)
{
    kvlua::ScriptLimits limits(size_t(64) << 20, 100'000'000, 1'000'000);
    lua_State* L = limits.NewState();
    kvlua::ScriptLimits::OpenLibraries(L);
    // Compiles a chunk and runs it as one limited entry, without arguments or results. The message
    // is copied into a std::string before the stack is cleared, because Lua may free the text once
    // it leaves the stack.
    auto runLimited = [&](const char* code) {
        EXPECT_EQ(luaL_loadstring(L, code), LUA_OK);
        const int status = kvlua::limitedCall(limits, L, 0, 0);
        std::string message = status == LUA_OK ? "" : lua_tostring(L, -1);
        lua_settop(L, 0);
        return message;
    };
    // Each call is cheap; a thousand of them are not.
    const char* many = "local s = ('a'):rep(200) for i = 1, 1000 do string.find(s, 'a?a?a?b') end";
    // One search tries at most eight combinations at each of about 200 starts, some 1,600 in all.
    // A thousand searches come to about 1.6 million and ten to about 16,000, so only the sum over
    // the entry can run out.
    EXPECT_NE(runLimited(many).find("pattern matching ran out of its steps"), std::string::npos);
    EXPECT_EQ(runLimited("local s = ('a'):rep(200) for i = 1, 10 do string.find(s, 'a?a?a?b') end"), "")
        << "the next entry has steps of its own";
    // The state is closed while limits, which made it, is still alive.
    lua_close(L);
}

} // namespace
