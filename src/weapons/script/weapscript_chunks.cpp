/*
 * Supplies the Lua source that sets up the weapon state, as named chunks for the host to run. The
 * setup chunks come first and leave a global sandbox whose env holds what scripts may use. The
 * environment chunks then build GlobalENV on top of it and ReplENV on top of GlobalENV. The object
 * chunk is run later, for a fresh object environment. Each text is built once and returned by
 * reference.
 */
#include "weapscript_chunks.h"

#include "weapglobals.h"

namespace {

// Globals that weapon scripts may see, besides the global functions and the standard
// functions and tables below. Names that the state does not define are skipped.
const char* const kScriptGlobals[] = {
    "POINT", "PALETTEENTRY", "RECT", "RGBA", "Color", "Tween", "REGISTERS",
};

// Not a chunk by itself: it relies on the local scriptGlobals and on the helpers that
// sandboxSource puts before it. The plain xpcall picked first is replaced by boundedXpcall a few
// lines later, so that order matters.
const char* const kSandboxBody = R"LUA(
local env = pick(_G, {"assert", "error", "ipairs", "next", "pairs", "pcall", "select", "tonumber",
                      "tostring", "type", "xpcall"})
for _, name in ipairs(scriptGlobals) do
    env[name] = _G[name]
end
env.xpcall = boundedXpcall
env.string = readOnly("string", pick(string, {"byte", "char", "find", "format", "len", "lower", "reverse", "sub",
                                              "upper"}))
-- Methods called on strings look in the same short list, so ("").rep or ("").dump is no way
-- round it.
getmetatable("").__index = env.string
env.utf8 = readOnly("utf8", pick(utf8, {"char", "charpattern", "codes", "codepoint", "len", "offset"}))
env.table = readOnly("table", pick(table, {"concat", "insert", "pack", "remove", "unpack"}))
env.math = readOnly("math", pick(math, {"abs", "acos", "asin", "atan", "ceil", "cos", "deg", "exp", "floor", "fmod",
                                        "huge", "log", "max", "maxinteger", "min", "mininteger", "modf", "pi",
                                        "pow", "rad", "sin", "sqrt", "tan", "tointeger", "ult"}))
env.os = readOnly("os", pick(os, {"clock", "difftime", "time"}))
sandbox = {env = env}
)LUA";

// Reads of missing names fall through to sandbox.env, while writes land in GlobalENV itself. The
// __metatable field makes getmetatable return that text and setmetatable fail.
const char* const kGlobalEnv = R"LUA(
GlobalENV = setmetatable({}, {__index = sandbox.env, __metatable = "none of your business"})
)LUA";

// A name is looked up in ReplENV, then GlobalENV, then sandbox.env. Assignments stay in ReplENV
// and do not reach the globals of the weapon scripts.
const char* const kReplEnv = R"LUA(
ReplENV = setmetatable({}, {__index = GlobalENV, __metatable = "none of your business"})
)LUA";

// Each run replaces tempENV, so the new table has to be taken from there before the next run.
const char* const kObjectEnv = R"LUA(
tempENV = setobjectenvmetatable({__dpvars = {}})
)LUA";

std::string sandboxSource()
{
    // Produces text such as local scriptGlobals = {"POINT", "RECT", }. Lua accepts the trailing
    // comma, so the last name needs no special case.
    std::string source = "local scriptGlobals = {";
    for (const char* name : kScriptGlobals)
        source += std::string("\"") + name + "\", ";
    for (const std::string& name : weaponScriptGlobalNames())
        source += "\"" + name + "\", ";
    // The parts must form a single chunk, because a Lua local is not visible in another one.
    return source + "}\n" + sandboxHelpersSource() + kSandboxBody;
}

} // namespace

const std::vector<BuiltinChunk>& weapScriptSetupChunks()
{
    static const std::vector<BuiltinChunk> chunks = {
        {"load global functions",
         deepcopySource() + objectEnvironmentFunctionSource("setobjectenvmetatable", "GlobalENV", false)},
        keymapChunk(),
        {"setup sandbox", sandboxSource()},
        blacklistChunk(),
    };
    return chunks;
}

const std::vector<BuiltinChunk>& weapScriptEnvironmentChunks()
{
    // GlobalENV must come first: ReplENV stores its value as __index when it is created, and
    // before that it would be nil.
    static const std::vector<BuiltinChunk> chunks = {
        {"create GlobalENV", kGlobalEnv},
        {"create ReplENV", kReplEnv},
    };
    return chunks;
}

const BuiltinChunk& objectEnvironmentChunk()
{
    static const BuiltinChunk chunk = {"add new object to ObjectENVTable", kObjectEnv};
    return chunk;
}
