#include "exactMathScripting.h"

#include "core/math/exactMath.h"

#include <lauxlib.h>
#include <lua.h>

#include <cmath>

namespace {

template <double (*F)(double)>
int unary(lua_State* L)
{
    lua_pushnumber(L, F(luaL_checknumber(L, 1)));
    return 1;
}

// math.atan(y [, x]): the angle of (x, y), x 1 when left out.
int mathAtan(lua_State* L)
{
    lua_pushnumber(L, exactAtan2(luaL_checknumber(L, 1), luaL_optnumber(L, 2, 1.0)));
    return 1;
}

// math.log(x [, base]). A whole power of a whole base comes out whole (log(1000, 10) is 3, not
// 2.9999999999999996), as the C library's log2 and log10 give it.
int mathLog(lua_State* L)
{
    const double x = luaL_checknumber(L, 1);
    if (lua_isnoneornil(L, 2)) {
        lua_pushnumber(L, exactLog(x));
        return 1;
    }
    const double base = luaL_checknumber(L, 2);
    const double result = exactLog(x) / exactLog(base);
    const double whole = std::floor(result + 0.5);
    const bool exactPower = base >= 2 && std::floor(base) == base && std::fabs(whole) <= 1024 &&
                            exactPow(base, whole) == x;
    lua_pushnumber(L, exactPower ? whole : result);
    return 1;
}

int mathPow(lua_State* L)
{
    lua_pushnumber(L, exactPow(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"sin", unary<exactSin>},   {"cos", unary<exactCos>},   {"tan", unary<exactTan>},
    {"asin", unary<exactAsin>}, {"acos", unary<exactAcos>}, {"atan", mathAtan},
    {"exp", unary<exactExp>},   {"log", mathLog},           {"pow", mathPow},
    {nullptr, nullptr},
};

} // namespace

void registerExactMathLibrary(lua_State* L)
{
    if (lua_getglobal(L, "math") != LUA_TTABLE) {
        lua_pop(L, 1);
        return;
    }
    luaL_setfuncs(L, kFunctions, 0);
    lua_pop(L, 1);
}
