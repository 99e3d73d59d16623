/*
 * Holds the Lua texts that set up the interface's state, build its environments, and save and
 * restore them, and hands them out as named chunks. Name lookup runs from ZReplENV to ZGlobalENV
 * and from there to the short list in sandbox.env. Saving removes the declare functions, dumps
 * both environments into tempString and puts the functions back; loading reads the text, turns
 * serials into objects and restores the metatables. The chunks pass data to each other through
 * globals such as tempENV, tempString and tempDeclaresTable, so they depend on being run in order.
 */
#include "zoomChunks.h"

namespace {

// Globals of the interface that scripts may see besides the standard functions below; names
// the state does not define are simply absent.
const char* const kSandboxBody = R"LUA(
local env = pick(_G, {"zoom", "stackdump", "print", "printf", "version", "getglobal", "setglobal",
                      "pollmousex", "pollmousey", "pollmousebutton", "pollkeydown", "grab", "statusconfirm_active",
                      "statusconfirm_visible", "statusconfirm_collidable", "statusconfirm_enabled", "split", "getos",
                      "osname", "getsafearea", "getsafeareamargins", "normalpointer", "clickpointer", "getgui",
                      "guiid", "guiname", "c_assert", "loadwave", "freewave", "playwave", "stopallwaves", "loadmod",
                      "freemod", "playmod", "stopmod", "pausesnd", "resumesnd", "setwaveflag", "getwaveflag",
                      "setmusicflag", "getmusicflag", "wavevolume", "modvolume", "getassetpath", "Tween",
                      "assert", "error", "ipairs", "next", "pairs", "pcall", "select", "tonumber", "tostring",
                      "type", "xpcall"})
env.xpcall = boundedXpcall
env.keymap = readOnly("keymap", keymap)
env.string = readOnly("string", pick(string, {"byte", "char", "find", "format", "len", "lower", "reverse", "sub",
                                              "upper"}))
env.table = readOnly("table", pick(table, {"concat", "insert", "pack", "remove", "unpack"}))
env.math = readOnly("math", pick(math, {"abs", "acos", "asin", "atan", "ceil", "cos", "deg", "exp", "floor", "fmod",
                                        "huge", "log", "max", "maxinteger", "min", "mininteger", "modf", "pi", "pow",
                                        "rad", "random", "randomseed", "sin", "sqrt", "tan", "tointeger", "ult"}))
env.os = readOnly("os", pick(os, {"clock", "difftime", "time"}))
-- Methods called on strings look in the same short list, so ("").rep or ("").dump is no way
-- round it.
getmetatable("").__index = env.string
sandbox = {env = env}
)LUA";

// The __metatable field makes getmetatable return this text instead of the real metatable, and
// makes setmetatable fail, so scripts cannot change where lookup leads.
const char* const kZGlobalEnv = R"LUA(
ZGlobalENV = setmetatable({}, {__index = sandbox.env, __metatable = "none of your business"})
)LUA";

const char* const kZReplEnv = R"LUA(
ZReplENV = setmetatable({}, {__index = ZGlobalENV, __metatable = "none of your business"})
)LUA";

const char* const kZObjectEnv = R"LUA(
tempENV = setzobjectenvmetatable({__dpvars = {}})
)LUA";

// Raw access reaches only the environment's own fields and leaves its metatable out of it. The
// values wait in tables keyed by serial until kRestoreDeclares puts them back; an environment
// added in between would have its own pair overwritten with nil.
const char* const kRemoveDeclares = R"LUA(
tempDeclaresTable = {}
tempIsDeclaredsTable = {}
for serial, env in next, ZObjectENVTable do
    tempDeclaresTable[serial] = rawget(env, "declare")
    tempIsDeclaredsTable[serial] = rawget(env, "is_declared")
    rawset(env, "declare", nil)
    rawset(env, "is_declared", nil)
end
)LUA";

// Both environments go into one dump because the serializer tracks shared tables per call. A table
// t held by ZGlobalENV and by object 7 is written once and tied again by
// _["ZObjectENVTable"][7]["t"]=_["ZGlobalENV"]["t"].
const char* const kSerializeScripting = R"LUA(
ZSERIALIZED = {ZObjectENVTable = ZObjectENVTable, ZGlobalENV = ZGlobalENV}
ZObjectENVTable = nil
ZGlobalENV = nil
tempString = serpent.dump(ZSERIALIZED)
ZObjectENVTable = ZSERIALIZED.ZObjectENVTable
ZGlobalENV = ZSERIALIZED.ZGlobalENV
ZSERIALIZED = nil
)LUA";

const char* const kRestoreDeclares = R"LUA(
for serial, env in next, ZObjectENVTable do
    rawset(env, "declare", tempDeclaresTable[serial])
    rawset(env, "is_declared", tempIsDeclaredsTable[serial])
end
tempDeclaresTable = nil
tempIsDeclaredsTable = nil
)LUA";

const char* const kDumpVariables = R"LUA(
tempString = serpent.block(tempENV)
)LUA";

// The restored globals are laid over the global environment that the documents' Lua files
// have just filled: the saved text holds data only, so the functions come from the files.
// A text that does not load leaves both environments as they were.
const char* const kDeserializeScripting = R"LUA(
local ok, value = serpent.load(tempDecodedData)
if ok and type(value) == "table" then
    ZSERIALIZED = value
    if type(value.ZGlobalENV) == "table" then
        for k, v in next, value.ZGlobalENV do
            rawset(ZGlobalENV, k, v)
        end
    end
    if type(value.ZObjectENVTable) == "table" then
        ZObjectENVTable = value.ZObjectENVTable
    end
elseif type(value) == "string" then
    print("Deserialize error: " .. value .. "\\n")
else
    print("Deserialize error: returned nil \\n")
end
ZSERIALIZED = nil
)LUA";

// The string [zObjectSerial#:42] is replaced by the object that serial 42 looks up. Only values
// are converted, not keys, and visited stops the walk on cyclic tables. Assigning to an existing
// key is allowed while next is running.
const char* const kConvertSerialsToObjects = R"LUA(
local prefix = "[zObjectSerial#:"
local function convert(t, visited)
    if visited[t] then
        return
    end
    visited[t] = true
    for k, v in next, t do
        if type(v) == "string" then
            if string.sub(v, 1, #prefix) == prefix then
                local digits = string.match(v, "%d+")
                if digits then
                    rawset(t, k, zoom:LookUpBySerialNumber(tonumber(digits)))
                end
            end
        elseif type(v) == "table" then
            convert(v, visited)
        end
    end
end
convert(ZGlobalENV, {})
convert(ZObjectENVTable, {})
)LUA";

// An environment made by kZGlobalEnv reports its __metatable text here, which is not nil, so it is
// left alone; only one without a metatable gets a new one.
const char* const kDeserializeGlobalEnv = R"LUA(
if getmetatable(ZGlobalENV) == nil then
    setmetatable(ZGlobalENV, {__index = sandbox.env, __metatable = "none of your business"})
end
)LUA";

// An environment whose object no longer exists is dropped, and the others are restored.
const char* const kDeserializeObjectEnvTable = R"LUA(
for serial, env in next, ZObjectENVTable do
    local object = type(serial) == "number" and type(env) == "table" and zoom:LookUpBySerialNumber(serial)
    if object then
        setzobjectenvmetatable(env)
        object:Deserialized()
    else
        ZObjectENVTable[serial] = nil
    end
end
)LUA";

} // namespace

// The order matters: setzobjectenvmetatable is defined first, and the serializer precedes the
// sandbox. The sandbox helpers are joined to the body as one chunk, so the body can use even their
// local names.
const std::vector<BuiltinChunk>& zoomSetupChunks()
{
    static const std::vector<BuiltinChunk> chunks = {
        {"load global functions",
         deepcopySource() + objectEnvironmentFunctionSource("setzobjectenvmetatable", "ZGlobalENV", true)},
        keymapChunk(),
        serializerChunk(),
        {"setup sandbox", sandboxHelpersSource() + kSandboxBody},
        blacklistChunk(),
    };
    return chunks;
}

const std::vector<BuiltinChunk>& zoomEnvironmentChunks()
{
    // ZReplENV comes second because its metatable takes the value of ZGlobalENV at the moment it
    // is created.
    static const std::vector<BuiltinChunk> chunks = {
        {"create ZGlobalENV", kZGlobalEnv},
        {"create ZReplENV", kZReplEnv},
    };
    return chunks;
}

const BuiltinChunk& zoomObjectEnvironmentChunk()
{
    static const BuiltinChunk chunk = {"create ZObjectENV", kZObjectEnv};
    return chunk;
}

const BuiltinChunk& zoomChunk(ZoomChunk which)
{
    // Picked by the number of the ZoomChunk value, without a range check, so the entries must stay
    // in the order of that enum and a new one needs a place in both.
    static const BuiltinChunk chunks[] = {
        {"remove declares before serialization", kRemoveDeclares},
        {"scripting peristence - Lua serialization", kSerializeScripting},
        {"restore declares after serialization", kRestoreDeclares},
        {"serialize Lua savestate", kDumpVariables},
        {"deserializeScript", kDeserializeScripting},
        {"convert serial# to objs", kConvertSerialsToObjects},
        {"sandbox deserialize 1", kDeserializeGlobalEnv},
        {"sandbox deserialize 2", kDeserializeObjectEnvTable},
    };
    return chunks[static_cast<int>(which)];
}
