/*
 * Holds Lua source as text and hands it out either as plain strings, for a host to join into
 * larger chunks, or as labelled chunks built once. Nothing is run here. The order in which a host
 * runs the pieces matters: the sandbox helpers write to the readOnlyViews table that the deepcopy
 * source creates, and the blacklist takes away globals that earlier chunks may still need.
 */
#include "builtinChunks.h"

namespace {

// The copy is entered in copies before its fields are walked, so a table that contains itself
// finds its own copy. Walking with next passes over any __pairs, and rawset over any __newindex. A
// metatable hidden behind a __metatable string is not carried over, so the copy of an object
// environment starts without one.
const char* const kDeepcopy = R"LUA(
-- Copies a value; tables are copied whole, keys included. A table met twice (a cycle or a
-- shared table) is copied once, so a cyclic table cannot make the copy run forever. The
-- read-only views of the library tables (a sandbox may list them) are shared, not copied.
readOnlyViews = setmetatable({}, {__mode = "k"})

function deepcopy(orig, copies)
    if type(orig) ~= "table" or readOnlyViews[orig] then
        return orig
    end
    copies = copies or {}
    if copies[orig] then
        return copies[orig]
    end
    local copy = {}
    copies[orig] = copy
    for key, value in next, orig do
        rawset(copy, deepcopy(key, copies), deepcopy(value, copies))
    end
    local meta = getmetatable(orig)
    if type(meta) == "table" then
        setmetatable(copy, deepcopy(meta, copies))
    end
    return copy
end
)LUA";

// The helpers are locals, so only code in the same chunk can use them. boundedXpcall takes pcall,
// table.pack and table.unpack when the chunk runs, and passes results.n on so that nil results in
// the middle or at the end are kept.
const char* const kSandboxHelpers = R"LUA(
local function pick(source, names)
    local t = {}
    for _, name in ipairs(names) do
        t[name] = source[name]
    end
    return t
end

-- Every script of a state shares the library tables, so scripts get them read-only: one pack
-- or document cannot change math.floor or string.upper under another. deepcopy shares such a
-- view instead of copying it into a plain table without its functions.
-- Listing a view walks the shared table through a function that keeps it out of sight: an
-- iterator that handed out the table itself (pairs' state) would let a script write through it.
local function readOnly(name, t)
    local view
    local function step(_, key)
        return next(t, key)
    end
    view = setmetatable({}, {
        __index = t,
        __newindex = function(_, key)
            error("attempt to change the read-only table " .. name .. " (field " .. tostring(key) .. ")", 2)
        end,
        __pairs = function() return step, view, nil end,
        __metatable = "none of your business",
    })
    readOnlyViews[view] = true
    return view
end

-- Lua runs a message handler with its hooks held off, out of reach of the instruction budget,
-- so a handler that never returned would hang the game. The scripts' xpcall calls the handler
-- once the failed call has returned instead; without the debug library a handler sees the
-- same error either way.
local boundedXpcall
do
    local pcall, pack, unpack = pcall, table.pack, table.unpack
    boundedXpcall = function(f, handler, ...)
        local results = pack(pcall(f, ...))
        if results[1] then
            return unpack(results, 1, results.n)
        end
        local _, handled = pcall(handler, results[2])
        return false, handled
    end
end
)LUA";

// NAME, GLOBALS and IS_DECLARED are markers filled in by objectEnvironmentFunctionSource. The
// declared names live in the table itself under __dpvars, so a deepcopy of an environment keeps
// them when it is made an environment again. A declared name whose value is nil reads as nil
// instead of raising an error.
const char* const kObjectEnvironmentFunction = R"LUA(
function NAME(t)
    local declared = rawget(t, "__dpvars")
    if type(declared) ~= "table" then
        declared = {}
        rawset(t, "__dpvars", declared)
    end
    rawset(t, "declare", function(name, initval)
        rawset(t, name, initval)
        declared[name] = true
    end)
    IS_DECLARED
    setmetatable(t, {
        __index = function(_, k)
            local value = GLOBALS[k]
            if value then
                return value
            end
            if declared[k] then
                return nil
            end
            error("attempt to read undeclared var. " .. tostring(k), 2)
        end,
        __newindex = function(_, k, v)
            if declared[k] then
                rawset(t, k, v)
            else
                error("attempt to write to undeclared var. " .. tostring(k), 2)
            end
        end,
        __metatable = "none of your business",
    })
    return t
end
)LUA";

const char* const kIsDeclared = R"LUA(rawset(t, "is_declared", function(name)
        if declared[name] then
            return true
        end
        return nil
    end))LUA";

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" turns "ba" into "baa" and stops. The searched text must not be
// empty, as that is found at every position.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The loops add the regular runs: CP_0 to CP_9 are 48 to 57, CP_A to CP_Z 65 to 90, CP_F1 to
// CP_F12 112 to 123. They call string.char, so the string library must be open.
const char* const kKeymap = R"LUA(
keymap = {
    CP_BACK = 8, CP_TAB = 9, CP_RETURN = 13, CP_SHIFT = 16, CP_CONTROL = 17, CP_ALT = 18,
    CP_PAUSE = 19, CP_CAPS = 20, CP_ESCAPE = 27, CP_SPACE = 32, CP_PAGEUP = 33, CP_PAGEDOWN = 34,
    CP_END = 35, CP_HOME = 36, CP_LEFT = 37, CP_UP = 38, CP_RIGHT = 39, CP_DOWN = 40,
    CP_PRINTSCREEN = 44, CP_INSERT = 45, CP_NUMLOCK = 144, CP_SCROLLLOCK = 145,
    CP_LSHIFT = 160, CP_RSHIFT = 161, CP_LCONTROL = 162, CP_RCONTROL = 163, CP_LALT = 164,
    CP_RALT = 165, CP_SEMICOLON = 186, CP_EQUAL = 187, CP_COMMA = 188, CP_DASH = 189,
    CP_PERIOD = 190, CP_SLASH = 191, CP_UNAPOSTROPHE = 192, CP_LFBRACKET = 219,
    CP_BACKSLASH = 220, CP_RTBRACKET = 221, CP_APOSTROPHE = 222,
}
for i = 0, 9 do keymap["CP_" .. i] = 48 + i end
for i = 0, 25 do keymap["CP_" .. string.char(65 + i)] = 65 + i end
for i = 1, 12 do keymap["CP_F" .. i] = 111 + i end
)LUA";

// Clears only the global names: a chunk that stored one of these in a local earlier keeps it.
// Clearing a name the state does not have does nothing.
const char* const kBlacklist = R"LUA(
dofile = nil
loadfile = nil
loadstring = nil
io = nil
os = nil
module = nil
package = nil
debug = nil
)LUA";

} // namespace

std::string deepcopySource()
{
    return kDeepcopy;
}

std::string sandboxHelpersSource()
{
    return kSandboxHelpers;
}

std::string objectEnvironmentFunctionSource(const char* name, const char* globals, bool isDeclared)
{
    // Both names are pasted in as Lua source, so they must be valid where the template uses them,
    // and must not contain a marker that is replaced after them.
    std::string source = kObjectEnvironmentFunction;
    replaceAll(source, "NAME", name);
    replaceAll(source, "GLOBALS", globals);
    replaceAll(source, "IS_DECLARED", isDeclared ? kIsDeclared : "");
    return source;
}

const BuiltinChunk& keymapChunk()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const BuiltinChunk chunk = {"keymap", kKeymap};
    return chunk;
}

const BuiltinChunk& blacklistChunk()
{
    static const BuiltinChunk chunk = {"setup blacklist", kBlacklist};
    return chunk;
}
