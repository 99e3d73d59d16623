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
// The opening of a sandbox chunk: the locals pick (source, names) -> a new table of those
// fields, readOnly (name, table) -> a view of the table that scripts cannot change (listed in
// readOnlyViews, so needs deepcopySource first), and boundedXpcall, an xpcall whose message
// handler runs within the instruction budget.
std::string sandboxHelpersSource();
// The global function `name` (table) that makes a table an object environment: it gets
// declare (name, initial value), and with isDeclared also is_declared (name); reading or
// writing a name it has not declared is an error, except that a read gets the value of the
// name in the global table `globals` when that is neither nil nor false.
std::string objectEnvironmentFunctionSource(const char* name, const char* globals, bool isDeclared);
// "keymap": the global keymap, key names to key codes.
const BuiltinChunk& keymapChunk();
// "setup blacklist": removes the libraries and loaders scripts must not reach.
const BuiltinChunk& blacklistChunk();
