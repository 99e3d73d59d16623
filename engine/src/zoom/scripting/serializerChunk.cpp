/*
 * Supplies the Lua text that turns data tables into Lua source and back, published to the state as
 * the global serpent. One recursive walk serves all three writers: dump gives compact text that
 * rebuilds shared and cyclic tables, while line and block give text for reading. The reader tries
 * its input first as an expression and then as a whole chunk, since dump writes statements and the
 * other two write a bare value. The C++ side only wraps the text with a name, and the setup list
 * in zoomChunks.cpp runs it before the saving and loading chunks call serpent.
 */
#include "zoomChunks.h"

namespace {

// While walking, seen maps each table to the path where it was first met, set before its children
// are visited, so a cycle ends there. In dump a second meeting becomes an assignment run after the
// constructor: a table t with t.self = t gives do local _={};_["self"]=_;return _;end. The reading
// styles write nil and a comment with the path instead. Keys are sorted numbers, strings, then
// booleans, so equal data gives equal text. Functions and threads are left out, and userdata
// becomes its tostring text. Float 3 is written 3.0 and integer 3 as 3, which keeps the subtype on
// reading.
const char* const kSerializer = R"LUA(
local type, tostring, next, pcall, rawget, ipairs = type, tostring, next, pcall, rawget, ipairs
local format, find, gsub, match, rep, sub = string.format, string.find, string.gsub, string.match, string.rep, string.sub
local sort, concat = table.sort, table.concat
local mathType, huge, minInteger = math.type, math.huge, math.mininteger
local loadChunk = load

local keywords = {}
for _, word in ipairs({"and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if",
                       "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"}) do
    keywords[word] = true
end

local function numberText(n)
    if n ~= n then return "0/0" end
    if n == huge then return "1/0" end
    if n == -huge then return "-1/0" end
    if mathType(n) == "integer" then
        if n == minInteger then return "(-9223372036854775807-1)" end
        return format("%d", n)
    end
    local text = format("%.17g", n)
    if not find(text, "[%.eEn]") then text = text .. ".0" end -- stays a float when read back
    return text
end

local function stringText(s)
    return (gsub(format("%q", s), "\\\n", "\\n"))
end

-- The literal of a key inside brackets; nil for keys that cannot be written.
local function keyLiteral(k)
    local kind = type(k)
    if kind == "string" then return stringText(k) end
    if kind == "number" then return k == k and numberText(k) or nil end
    if kind == "boolean" then return tostring(k) end
    return nil
end

-- A long comment that the text inside it cannot end early: of a level that no "]=*]" of the
-- text has, and with a space before its end, so a text ending in "]" does not close it.
local function longComment(text)
    local level = ""
    while find(text, "]" .. level .. "]", 1, true) do
        level = level .. "="
    end
    return "--[" .. level .. "[" .. text .. " ]" .. level .. "]"
end

-- Whether a text holds the keyword function outside its strings and comments. The scan only
-- needs to agree with Lua's own for texts that Lua reads: any other text fails to load.
local function holdsCode(text)
    local at = 1
    while true do
        local start, _, c = find(text, "([%a_\"'%-%[])", at)
        if not start then return false end
        if c == '"' or c == "'" then
            local i = start + 1
            while true do
                local q = find(text, c == '"' and '[\\"]' or "[\\']", i)
                if not q then return false end
                if sub(text, q, q) ~= "\\" then
                    at = q + 1
                    break
                end
                i = q + 2
            end
        elseif c == "-" or c == "[" then
            local open = c == "-" and start + 2 or start
            local level = (c == "[" or sub(text, start + 1, start + 1) == "-") and match(text, "^%[(=*)%[", open)
            if level then
                local _, e = find(text, "]" .. level .. "]", open, true)
                if not e then return false end
                at = e + 1
            elseif c == "-" and sub(text, start + 1, start + 1) == "-" then
                local e = find(text, "\n", start + 2, true)
                if not e then return false end
                at = e + 1
            else
                at = start + 1
            end
        else
            local word = match(text, "^[%a_][%w_]*", start)
            if word == "function" then return true end
            at = start + #word
        end
    end
end

local rank = {number = 1, string = 2, boolean = 3}
local function keyLess(a, b)
    local ra, rb = rank[type(a)], rank[type(b)]
    if ra ~= rb then return ra < rb end
    if ra == 3 then return (not a) and b end
    return a < b
end

-- style: "dump" (compact, references restored), "line" or "block" (for reading).
local function serialize(root, style)
    local seen, fixups = {}, {}
    local compact, block = style == "dump", style == "block"

    local function value(v, path, level)
        local kind = type(v)
        if kind == "number" then return numberText(v) end
        if kind == "string" then return stringText(v) end
        if kind == "boolean" or kind == "nil" then return tostring(v) end
        if kind == "userdata" then
            local ok, text = pcall(tostring, v)
            return stringText(ok and text or "")
        end
        if kind ~= "table" then return nil end -- functions and threads are not data
        if seen[v] then
            if compact then return nil, seen[v] end
            return "nil " .. longComment("ref " .. seen[v])
        end
        seen[v] = path
        local keys = {}
        for k in next, v do
            if keyLiteral(k) then keys[#keys + 1] = k end
        end
        sort(keys, keyLess)
        local parts = {}
        for _, k in ipairs(keys) do
            local literal = keyLiteral(k)
            local text, reference = value(rawget(v, k), path .. "[" .. literal .. "]", level + 1)
            if reference then
                fixups[#fixups + 1] = path .. "[" .. literal .. "]=" .. reference
            elseif text then
                local name = (type(k) == "string" and find(k, "^[%a_][%w_]*$") and not keywords[k]) and k
                    or "[" .. literal .. "]"
                parts[#parts + 1] = name .. (compact and "=" or " = ") .. text
            end
        end
        if #parts == 0 then return "{}" end
        if compact then return "{" .. concat(parts, ",") .. "}" end
        if not block then return "{" .. concat(parts, ", ") .. "}" end
        local inner = rep("  ", level + 1)
        return "{\n" .. inner .. concat(parts, ",\n" .. inner) .. "\n" .. rep("  ", level) .. "}"
    end

    local text = value(root, "_", 0) or "nil"
    if not compact then return text end
    local out = "do local _=" .. text .. ";"
    for _, fixup in ipairs(fixups) do out = out .. fixup .. ";" end
    return out .. "return _;end"
end

-- Reads what dump, line or block wrote. The text runs as text only, in an empty
-- environment, so it can reach no function; with the option safe (the default) a text that
-- uses the keyword function is refused before it runs (the word inside a string is data).
local function load(text, opts)
    if type(text) ~= "string" then return false, "not a text" end
    if not (opts and opts.safe == false) and holdsCode(text) then
        return false, "a serialized value holds code"
    end
    local chunk, err = loadChunk("return " .. text, "=serialized", "t", {})
    if not chunk then chunk, err = loadChunk(text, "=serialized", "t", {}) end
    if not chunk then return false, err end
    return pcall(chunk)
end

serpent = {
    dump = function(value) return serialize(value, "dump") end,
    line = function(value) return serialize(value, "line") end,
    block = function(value) return serialize(value, "block") end,
    load = load,
}
)LUA";

} // namespace

// The chunk must run before anything that uses serpent: the savestate chunks call its dump and
// block, and the restoring chunk calls its load. It takes its standard functions into locals when
// it runs, so replacing a global such as pcall or next later does not change how it works. For the
// same reason loadChunk is taken first, because the local function load further down hides the
// standard one.
const BuiltinChunk& serializerChunk()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it. The name beside the text tells this chunk from the others in
    // the setup list.
    static const BuiltinChunk chunk = {"load serializer", kSerializer};
    return chunk;
}
