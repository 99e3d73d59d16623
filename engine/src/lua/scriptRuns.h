// What both script hosts need when they run chunks and functions in their states: the names
// of Lua's status codes in their error reports, the upvalue that holds a function's globals,
// the placeholder that stands for nil in argument tables, and dumping a function to bytes.
// Included only by host code (it pulls in the Lua headers).
#pragma once

#include <lua.h>

#include <string>

namespace kvlua {

// "{NIL_PLACEHOLDER}": element 1 of a table that stands for nil in an argument table, so the
// table has no holes.
extern const char* const NIL_PLACEHOLDER;

// The names of a failed load's status ("Syntax Error", "Memory Allocation Error", else
// "Undefined Error") and of a failed call's ("Runtime Error", "Memory Allocation Error",
// "Message Handler Error", else "Undefined Error").
const char* loadStatusName(int status);
const char* callStatusName(int status);

// The message of a failure on top of the stack, or a stand-in when it is not a text.
const char* errorText(lua_State* L);

// The upvalue that holds the globals of the Lua function at index, 0 when it has none (a C
// function, or a function that reads no global). Only that one is ever replaced by a host:
// another upvalue (a local of the enclosing code) keeps its value.
int environmentUpvalue(lua_State* L, int function);

// Pushes a new nil placeholder table; whether the value at index is one.
void pushNilPlaceholder(lua_State* L);
bool isNilPlaceholder(lua_State* L, int index);

// The function on top of the stack as bytecode with its debug information; the function stays.
std::string dumpFunction(lua_State* L);

// Gives the function on top of the stack the global envName as its globals. With restore,
// its own globals and a copy of the function are kept below it, the copy stays on top, and
// restoreEnvironment puts the globals back once the call is done: the functions of one file
// share that upvalue, so an outer run of the same file goes on with its own environment.
struct EnvironmentSwap {
    int saved = 0; // where the function's own globals were kept; 0: nothing to put back
    int upvalue = 0;
};
EnvironmentSwap swapEnvironment(lua_State* L, const char* envName, bool restore);
// Puts the globals back and drops everything from the kept slot up.
void restoreEnvironment(lua_State* L, const EnvironmentSwap& swap);

// Pushes elements 1 to n of the global table argsName, each nil placeholder as nil, and
// answers n; 0 when the global is no table or the stack cannot take them.
int pushArguments(lua_State* L, const char* argsName);

// Pushes a C function (environment) -> metatableFunction(deepcopy(environment)): the copy of
// an object environment, with declarations and metatable of its own.
void pushEnvironmentCopier(lua_State* L, const char* metatableFunction);

} // namespace kvlua
