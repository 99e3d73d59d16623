// Arrays of weapon objects seen from Lua as tables: reading gives a new table, writing copies
// the entries whose keys lie in the array and whose values fit, and ignores the rest.
#pragma once

#include "lua/LuaRef.h"

#include <cstdint>
#include <vector>

// Keys first .. first + size - 1.
kvlua::LuaRef intArrayToTable(const std::vector<int32_t>& values, int first);
void tableToIntArray(const kvlua::LuaRef& table, std::vector<int32_t>& values, int first);
