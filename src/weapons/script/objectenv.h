// Object environments (private Lua globals of a weapon object, trigger, pack or shot, named by
// serial numbers) and the one protocol through which their hooks are called.
#pragma once

#include <cstdint>

class WeapScript;

uint32_t Lua_CreateObjectENV(WeapScript* host);
// A copy that fails while a script runs throws std::runtime_error with the Lua message, so
// it must be called from a function bound through the binding layer (which raises it in the
// script) or from no script at all (the failure is then reported and suspends scripting).
uint32_t Lua_CopyObjectENV(WeapScript* host, uint32_t parentSerial);
void Lua_DeleteObjectENV(WeapScript* host, uint32_t serial);

// Runs the GlobalENV function functionName with the environment of serial as its globals and
// the global named selfName as self. The keyword arguments are count triples of: name
// (const char*), type code (int: 0 nil, 1 text, 2 number, 3 bool), value (nothing used for nil,
// const char*, double, int).
void RunObjectFunction(WeapScript* host, int mode, uint32_t serial, const char* selfName, const char* functionName,
                       const char* errorLabel, bool* result);
void RunObjectFunctionWithKwargs(WeapScript* host, int mode, uint32_t serial, const char* selfName,
                                 const char* functionName, const char* errorLabel, bool* result, int count, ...);
