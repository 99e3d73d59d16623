// Output to the weapon-script log, the script globals, the version, pointer and keys, text
// splitting, the system names and the time-control factor.
#include "WeapScript.h"
#include "weapglobals.h"

#include "common/commonSheets.h"
#include "common/commonTiming.h"
#include "graphics/SpriteSheet.h"
#include "lua/LuaFunction.h"
#include "platform/cp_input.h"

#include <lauxlib.h>
#include <lua.h>
#include <utf8.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One piece of a printed value: booleans and numbers by their text, strings as quoted (for
// stackdump) or plain, anything else as its type name in angle brackets.
void logValue(WeapScript& host, lua_State* L, int index, bool quoteStrings)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: host.Log("%s", lua_toboolean(L, index) ? "true" : "false"); break;
    case LUA_TNUMBER: host.Log("%g", double(lua_tonumber(L, index))); break;
    case LUA_TSTRING: host.Log(quoteStrings ? "'%s'" : "%s", lua_tostring(L, index)); break;
    default: host.Log("<%s>", luaL_typename(L, index)); break;
    }
}

int stackdump(lua_State* L)
{
    const int count = lua_gettop(L);
    if (WeapScript* host = getRunningWeapScript()) {
        for (int i = 1; i <= count; ++i) {
            if (i > 1)
                host->Log(", ");
            logValue(*host, L, i, true);
        }
        host->Log("\n");
    }
    return count;
}

int print(lua_State* L)
{
    if (WeapScript* host = getRunningWeapScript())
        for (int i = 1; i <= lua_gettop(L); ++i)
            logValue(*host, L, i, false);
    return 0;
}

int printf(lua_State* L)
{
    if (!getRunningWeapScript())
        return 0;
    const int count = lua_gettop(L);
    // Both from the real global table, whatever a script's environment holds.
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "format");
    lua_remove(L, -2);
    lua_insert(L, 1);
    lua_call(L, count, 1);
    lua_getglobal(L, "print");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
    return 0;
}

int getglobal(lua_State* L)
{
    if (!getRunningWeapScript() || lua_gettop(L) != 1 ||
        (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER)) {
        lua_pushnil(L);
        return 1;
    }
    std::string name = lua_tostring(L, 1);
    if (name.empty() || lua_getglobal(L, "GlobalENV") != LUA_TTABLE) {
        lua_pushnil(L);
        return 1;
    }
    lua_getfield(L, -1, name.c_str());
    return 1;
}

void setglobal(lua_State* L, std::string name, kvlua::LuaRef value)
{
    if (!getRunningWeapScript() || name.empty())
        return;
    if (lua_getglobal(L, "GlobalENV") == LUA_TTABLE) {
        value.Push(L);
        lua_setfield(L, -2, name.c_str());
    }
    lua_pop(L, 1);
}

// The platform key code of each key number 8 to 222 that scripts poll (Windows virtual-key
// numbers, as in the keymap table); 0 where there is no key.
constexpr int FIRST_KEY = 8;
constexpr int LAST_KEY = 222;
constexpr std::array<int, LAST_KEY - FIRST_KEY + 1> keyTable()
{
    std::array<int, LAST_KEY - FIRST_KEY + 1> table{};
    auto set = [&table](int key, int code) { table[size_t(key - FIRST_KEY)] = code; };
    const int pairs[][2] = {{8, 8},    {9, 9},    {13, 10},  {16, 16},  {17, 17},  {18, 18},  {19, 30},
                            {20, 31},  {27, 27},  {32, 32},  {33, 29},  {34, 28},  {35, 19},  {36, 20},
                            {37, 21},  {38, 22},  {39, 23},  {40, 24},  {44, 7},   {45, 25},  {46, 127},
                            {144, 1},  {145, 2},  {160, 3},  {161, 4},  {162, 5},  {163, 6},  {164, 14},
                            {165, 15}, {186, 59}, {187, 61}, {188, 44}, {189, 45}, {190, 46}, {191, 47},
                            {192, 96}, {219, 91}, {220, 92}, {221, 93}, {222, 39}};
    for (const auto& pair : pairs)
        set(pair[0], pair[1]);
    for (int key = '0'; key <= '9'; ++key)
        set(key, key);
    for (int key = 'A'; key <= 'Z'; ++key)
        set(key, key);
    for (int f = 0; f < 12; ++f)
        set(112 + f, 241 + f);
    return table;
}
constexpr auto kKeyTable = keyTable();

bool pollkeydown(int key)
{
    const int code = key >= FIRST_KEY && key <= LAST_KEY ? kKeyTable[size_t(key - FIRST_KEY)] : 0;
    return code != 0 && cp_getKeyDown(code);
}

// The pointer (the first touch) in design coordinates of the common native sheet; screen
// pixels while the sheet has no design transform yet.
double pollmouse(bool horizontal)
{
    if (!getRunningWeapScript())
        return 0;
    int x = 0, y = 0;
    cp_getMousePos(&x, &y);
    const SpriteSheet& sheet = getCommonNativeSheet();
    if (horizontal)
        return sheet.GetScaleX() != 0 ? sheet.ToDesignX(x) : x;
    return sheet.GetScaleY() != 0 ? sheet.ToDesignY(y) : y;
}

bool pollmousebutton(int button)
{
    return cp_getMouseButton(button == 1 ? 2 : button == 2 ? 4 : 1);
}

// The pieces of text between separator characters; empty pieces are dropped. Invalid UTF-8
// in either text is a script error with the decoder's message.
kvlua::LuaRef split(lua_State* L, std::string text, std::string separator)
{
    if (!getRunningWeapScript())
        return {};
    uint32_t mark = ' ';
    if (!separator.empty()) {
        auto it = separator.begin();
        mark = utf8::next(it, separator.end());
        // The rest of the separator is not used, but it must be text all the same.
        for (; it != separator.end();)
            utf8::next(it, separator.end());
    }
    std::vector<std::string> pieces(1);
    for (auto it = text.begin(); it != text.end();) {
        auto start = it;
        if (utf8::next(it, text.end()) != mark)
            pieces.back().append(start, it);
        else if (!pieces.back().empty())
            pieces.emplace_back();
    }
    if (pieces.back().empty())
        pieces.pop_back();

    lua_createtable(L, int(pieces.size()), 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
        lua_pushlstring(L, pieces[i].data(), pieces[i].size());
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
    kvlua::LuaRef table(L, -1);
    lua_pop(L, 1);
    return table;
}

const char* osname(int number)
{
    static const char* const names[] = {"CP_WIN32", "CP_MAC", "CP_LINUX", "CP_IPHONE", "CP_ANDROID", "CP_WINRT"};
    return number >= 1 && number <= 6 ? names[number - 1] : "(no OS name found!)";
}

} // namespace

void registerStackGlobals(lua_State* L)
{
    lua_pushglobaltable(L);
    for (const luaL_Reg& f : {luaL_Reg{"stackdump", stackdump}, luaL_Reg{"print", print}, luaL_Reg{"printf", printf},
                              luaL_Reg{"getglobal", getglobal}}) {
        lua_pushcfunction(L, f.func);
        lua_setfield(L, -2, f.name);
    }
    lua_pop(L, 1);
}

void registerCoreGlobals(lua_State* L)
{
    kvlua::def(L, "setglobal", &setglobal);
    kvlua::def(L, "version", [] { return getRunningWeapScript() ? 1.0 : -1.0; });
    kvlua::def(L, "pollmousex", [] { return pollmouse(true); });
    kvlua::def(L, "pollmousey", [] { return pollmouse(false); });
    kvlua::def(L, "pollmousebutton", &pollmousebutton);
    kvlua::def(L, "pollkeydown", &pollkeydown);
    kvlua::def(L, "split", &split);
    kvlua::def(L, "getos", [] { return 4; });
    kvlua::def(L, "osname", &osname);
    kvlua::def(L, "timeControl", [](double factor) { timeControl(std::isnan(factor) ? 0.125 : factor); });
}
