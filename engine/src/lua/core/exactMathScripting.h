// The weapon state's math library with the exact functions of core/math/exactMath.h in place of
// the C library's: math.sin, cos, tan, asin, acos, atan, exp and log, and math.pow, which Lua
// itself no longer has. A weapon script then computes the same bits on every machine, as the
// match does. The operator ^ stays Lua's own (the C library's pow): scripts whose results
// reach the match call math.pow instead.
#pragma once

struct lua_State;

// Replaces the functions in the state's global table "math" (opened before).
void registerExactMathLibrary(lua_State* L);
