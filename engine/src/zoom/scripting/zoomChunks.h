// The Lua chunks the interface root runs on its own state: the chunks that build it, the
// environments, and the chunks that save and restore the scripting state of a document.
// They are kept as source text and compiled when the state is built.
#pragma once

#include "lua/builtinChunks.h"

#include <vector>

// "load global functions", "keymap", "load serializer", "setup sandbox", "setup blacklist",
// in that order.
const std::vector<BuiltinChunk>& zoomSetupChunks();
// "create ZGlobalENV", "create ZReplENV".
const std::vector<BuiltinChunk>& zoomEnvironmentChunks();
// "create ZObjectENV": a new object environment in the global tempENV.
const BuiltinChunk& zoomObjectEnvironmentChunk();

enum class ZoomChunk {
    RemoveDeclares,           // "remove declares before serialization"
    SerializeScripting,       // "scripting peristence - Lua serialization": tempString
    RestoreDeclares,          // "restore declares after serialization"
    DumpVariables,            // "serialize Lua savestate": tempString from tempENV
    DeserializeScripting,     // "deserializeScript": from tempDecodedData
    ConvertSerialsToObjects,  // "convert serial# to objs"
    DeserializeGlobalEnv,     // "sandbox deserialize 1"
    DeserializeObjectEnvTable // "sandbox deserialize 2"
};
const BuiltinChunk& zoomChunk(ZoomChunk which);

// The table serialiser, set as the global `serpent`: dump (a chunk that rebuilds the value,
// shared tables and cycles included), block (indented, for reading), line (one line) and
// load (text only, in an empty environment). Values that are not data (functions,
// threads) are left out; other userdata are written as their text form.
const BuiltinChunk& serializerChunk();
