#include "chargedLibraries.h"

#include "ScriptLimits.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cstdint>

namespace kvlua {

namespace {

// What a wrapped function is charged for, besides one instruction per value it gives back and
// the length of the texts among them.
enum ChargeFor : int {
    TEXT_ARGUMENTS = 1,  // the length of every text it is handed
    ARGUMENT_COUNT = 2,  // one per value it is handed
    INSERTED = 4,        // table.insert (t, pos, v): the entries it shifts up
    REMOVED = 8,         // table.remove (t, pos): the entries it shifts down
    JOINED_ELEMENTS = 16, // table.concat: the entries it walks
};

int64_t textInstructions(lua_State* L, int from, int to)
{
    int64_t bytes = 0;
    for (int i = from; i <= to; ++i)
        if (lua_type(L, i) == LUA_TSTRING)
            bytes += int64_t(lua_rawlen(L, i));
    return bytes / TEXT_BYTES_PER_INSTRUCTION;
}

// The entries from first to last of a list, none when the range is empty; in 64 bits, so the
// extreme integers a script can pass do not wrap.
int64_t entriesBetween(lua_Integer first, lua_Integer last)
{
    if (last < first)
        return 0;
    const double count = double(last) - double(first) + 1;
    return count > 1e15 ? int64_t(1e15) : int64_t(last - first) + 1;
}

// The work the arguments ask for, before the call; the list functions' own errors (a missing
// table, a position out of range) are left to them.
int64_t workBefore(lua_State* L, int rules, int argumentCount)
{
    int64_t work = 0;
    if (rules & TEXT_ARGUMENTS)
        work += textInstructions(L, 1, argumentCount);
    if (rules & ARGUMENT_COUNT)
        work += argumentCount;
    if ((rules & (INSERTED | REMOVED | JOINED_ELEMENTS)) && lua_type(L, 1) == LUA_TTABLE) {
        const auto length = lua_Integer(lua_rawlen(L, 1));
        if (rules & JOINED_ELEMENTS) {
            const lua_Integer first = lua_isinteger(L, 3) ? lua_tointeger(L, 3) : 1;
            const lua_Integer last = lua_isinteger(L, 4) ? lua_tointeger(L, 4) : length;
            work += entriesBetween(first, last);
        } else if (lua_isinteger(L, 2) && argumentCount == ((rules & INSERTED) ? 3 : 2)) {
            // With two arguments insert appends, and with one remove takes the last entry.
            work += entriesBetween(lua_tointeger(L, 2), length);
        }
    }
    return work;
}

// The library function runs in this call's own frame, so its errors name it as before
// ("bad argument #2 to 'string.format'"); its results are the top of the stack.
int chargedCall(lua_State* L)
{
    const int argumentCount = lua_gettop(L);
    const auto rules = int(lua_tointeger(L, lua_upvalueindex(2)));
    ScriptLimits::Charge(L, workBefore(L, rules, argumentCount));
    const lua_CFunction library = lua_tocfunction(L, lua_upvalueindex(1));
    const int resultCount = library(L);
    const int top = lua_gettop(L);
    ScriptLimits::Charge(L, resultCount + textInstructions(L, top - resultCount + 1, top));
    return resultCount;
}

void wrap(lua_State* L, const char* library, const char* name, int rules)
{
    if (library)
        lua_getglobal(L, library);
    else
        lua_pushglobaltable(L);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const int table = lua_gettop(L);
    // Only a C function without upvalues of its own can run in the wrapper's frame.
    bool plain = lua_getfield(L, table, name) == LUA_TFUNCTION && lua_iscfunction(L, -1);
    if (plain && lua_getupvalue(L, -1, 1))
        plain = false;
    if (!plain) {
        lua_settop(L, table - 1);
        return;
    }
    lua_pushinteger(L, rules);
    lua_pushcclosure(L, chargedCall, 2);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

} // namespace

void openChargedLibraries(lua_State* L)
{
    const struct {
        const char* library;
        const char* name;
        int rules;
    } charged[] = {
        {"string", "byte", 0},
        {"string", "char", ARGUMENT_COUNT},
        {"string", "find", TEXT_ARGUMENTS},
        {"string", "format", TEXT_ARGUMENTS | ARGUMENT_COUNT},
        {"string", "gmatch", TEXT_ARGUMENTS},
        {"string", "gsub", TEXT_ARGUMENTS},
        {"string", "lower", TEXT_ARGUMENTS},
        {"string", "match", TEXT_ARGUMENTS},
        {"string", "reverse", TEXT_ARGUMENTS},
        {"string", "sub", 0},
        {"string", "upper", TEXT_ARGUMENTS},
        {"table", "concat", JOINED_ELEMENTS},
        {"table", "insert", INSERTED},
        {"table", "pack", ARGUMENT_COUNT},
        {"table", "remove", REMOVED},
        {"table", "unpack", 0},
        {"utf8", "char", ARGUMENT_COUNT},
        {"utf8", "codepoint", 0},
        {"utf8", "len", TEXT_ARGUMENTS},
        {"utf8", "offset", TEXT_ARGUMENTS},
        {nullptr, "tonumber", TEXT_ARGUMENTS},
    };
    for (const auto& c : charged)
        wrap(L, c.library, c.name, c.rules);
}

} // namespace kvlua
