#include "weapscript_chunks.h"

#include "weapglobals.h"

namespace {

// Globals that weapon scripts may see, besides the global functions and the standard
// functions and tables below. Names that the state does not define are skipped.
const char* const kScriptGlobals[] = {
    "POINT", "PALETTEENTRY", "RECT", "RGBA", "Color", "Tween", "REGISTERS",
};

const char* const kSandboxBody = R"LUA(
local function pick(source, names)
    local t = {}
    for _, name in ipairs(names) do
        t[name] = source[name]
    end
    return t
end

-- Every pack shares the library tables, so scripts get them read-only: a pack cannot change
-- math.floor or string.upper under another. deepcopy shares such a view instead of copying
-- it into a plain table without its functions.
local function readOnly(name, t)
    local view = setmetatable({}, {
        __index = t,
        __newindex = function(_, key)
            error("attempt to change the read-only table " .. name .. " (field " .. tostring(key) .. ")", 2)
        end,
        __pairs = function() return next, t, nil end,
        __metatable = "none of your business",
    })
    readOnlyViews[view] = true
    return view
end

local env = pick(_G, {"assert", "error", "ipairs", "next", "pairs", "pcall", "select", "tonumber",
                      "tostring", "type", "xpcall"})
for _, name in ipairs(scriptGlobals) do
    env[name] = _G[name]
end
-- Lua runs a message handler with its hooks held off, out of reach of the instruction budget,
-- so a handler that never returned would hang the game. The scripts' xpcall calls the handler
-- once the failed call has returned instead; without the debug library a handler sees the
-- same error either way.
do
    local pcall, pack, unpack = pcall, table.pack, table.unpack
    env.xpcall = function(f, handler, ...)
        local results = pack(pcall(f, ...))
        if results[1] then
            return unpack(results, 1, results.n)
        end
        local _, handled = pcall(handler, results[2])
        return false, handled
    end
end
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

const char* const kGlobalEnv = R"LUA(
GlobalENV = setmetatable({}, {__index = sandbox.env, __metatable = "none of your business"})
)LUA";

const char* const kReplEnv = R"LUA(
ReplENV = setmetatable({}, {__index = GlobalENV, __metatable = "none of your business"})
)LUA";

const char* const kObjectEnv = R"LUA(
tempENV = setobjectenvmetatable({__dpvars = {}})
)LUA";

std::string sandboxSource()
{
    std::string source = "local scriptGlobals = {";
    for (const char* name : kScriptGlobals)
        source += std::string("\"") + name + "\", ";
    for (const std::string& name : weaponScriptGlobalNames())
        source += "\"" + name + "\", ";
    return source + "}\n" + kSandboxBody;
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
