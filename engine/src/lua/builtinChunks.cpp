#include "builtinChunks.h"

namespace {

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

const BuiltinChunk& keymapChunk()
{
    static const BuiltinChunk chunk = {"keymap", kKeymap};
    return chunk;
}

const BuiltinChunk& blacklistChunk()
{
    static const BuiltinChunk chunk = {"setup blacklist", kBlacklist};
    return chunk;
}
