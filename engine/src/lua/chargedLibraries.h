// Library functions whose work grows with what they are handed (upper on a long text, insert
// at the front of a long list) count as one instruction to the machine. Their wrapped forms
// charge that work to the running entry's instruction budget (ScriptLimits::Charge): the texts
// they read or make, one instruction per TEXT_BYTES_PER_INSTRUCTION bytes, and the values they
// take, give back or move, one each.
#pragma once

struct lua_State;

namespace kvlua {

constexpr long TEXT_BYTES_PER_INSTRUCTION = 16;

// Wraps the costly functions of the state's string, table and utf8 tables and tonumber, in
// place; run after the libraries are open and before a sandbox copies them.
void openChargedLibraries(lua_State* L);

} // namespace kvlua
