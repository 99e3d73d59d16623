// Lua chunks that a script host runs on its own state while building it. The key map and the
// blacklist are the same text in both script states.
#pragma once

#include <string>

struct BuiltinChunk {
    const char* label;
    std::string source;
};

// The global function deepcopy (value): tables copied whole, keys included, each table once,
// so cycles and shared tables survive; a table listed in the weak global readOnlyViews is
// shared, not copied. The first part of each state's "load global functions".
std::string deepcopySource();
// "keymap": the global keymap, key names to key codes.
const BuiltinChunk& keymapChunk();
// "setup blacklist": removes the libraries and loaders scripts must not reach.
const BuiltinChunk& blacklistChunk();
