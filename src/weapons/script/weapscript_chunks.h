// The Lua chunks the weapon host runs on itself while it fills its state: the copy
// functions of object environments, the key map, the sandbox and the environments.
#pragma once

#include "lua/builtinChunks.h"

#include <vector>

// "load global functions", "keymap", "setup sandbox", "setup blacklist", in that order.
const std::vector<BuiltinChunk>& weapScriptSetupChunks();
// "create GlobalENV", "create ReplENV".
const std::vector<BuiltinChunk>& weapScriptEnvironmentChunks();
// "add new object to ObjectENVTable": a fresh object environment in the global tempENV.
const BuiltinChunk& objectEnvironmentChunk();
