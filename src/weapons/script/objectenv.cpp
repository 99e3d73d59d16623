/*
 * Gives weapon objects their own Lua environments, kept by serial number in the global
 * ObjectENVTable, and runs GlobalENV functions inside them. A run turns its C++ arguments into two
 * Lua tables, saves self, args and kwargs as a new level of three stack tables, calls the function
 * and then pops the level, so that an enclosing run finds its own values again. The host's
 * runDepth is the index of the current level in those tables. A failed run suspends the host.
 */
#include "objectenv.h"

#include "WeapScript.h"
#include "weapscript_chunks.h"

#include "lua/scriptRuns.h"
#include "platform/cp_assert.h"
#include "platform/cp_log.h"
#include "zoom/model/commonZoom.h"

#include <lua.h>

#include <cstdarg>
#include <stdexcept>

namespace {

// Stores the value on top of the stack as ObjectENVTable[serial] and pops it.
void setEnvironment(lua_State* L, uint32_t serial)
{
    // On failure both the value found and the caller's value are popped, so the stack ends one
    // lower either way. A nil value removes the entry.
    if (lua_getglobal(L, "ObjectENVTable") != LUA_TTABLE) {
        lua_pop(L, 2);
        return;
    }
    // The table has to lie below the value, because lua_rawseti takes the value from the top.
    lua_insert(L, -2);
    lua_rawseti(L, -2, lua_Integer(serial));
    lua_pop(L, 1);
}

// Pushes exactly one value: the environment, or nil when the table or the entry is missing.
void pushEnvironment(lua_State* L, uint32_t serial)
{
    if (lua_getglobal(L, "ObjectENVTable") == LUA_TTABLE)
        lua_rawgeti(L, -1, lua_Integer(serial));
    else
        lua_pushnil(L);
    lua_remove(L, -2);
}

void makeEnvironment(WeapScript* host, uint32_t serial)
{
    const BuiltinChunk& chunk = objectEnvironmentChunk();
    // The chunk hands over its new environment in the global tempENV.
    host->RunBuffer(WEAPSCRIPT_SUSPENDING, chunk.source.c_str(), int(chunk.source.size()), chunk.label, nullptr);
    lua_State* L = host->GetState();
    if (!L)
        return;
    lua_getglobal(L, "tempENV");
    setEnvironment(L, serial);
    // Cleared so that a later run which is refused finds nil there and cannot store this object's
    // environment under another serial.
    lua_pushnil(L);
    lua_setglobal(L, "tempENV");
}

} // namespace

// The serial is taken even when scripting is suspended; the object then has a number but no
// environment.
uint32_t Lua_CreateObjectENV(WeapScript* host)
{
    uint32_t serial = host->TakeSerial();
    makeEnvironment(host, serial);
    return serial;
}

uint32_t Lua_CopyObjectENV(WeapScript* host, uint32_t parentSerial)
{
    uint32_t serial = host->TakeSerial();
    lua_State* L = host->GetState();
    if (host->IsSuspended() || !L)
        return serial;

    // After the count has wrapped, an old entry may still stand under this serial; clearing it
    // keeps a failed copy from leaving that one in place.
    lua_pushnil(L);
    setEnvironment(L, serial);
    pushEnvironment(L, parentSerial);
    if (!lua_istable(L, -1)) {
        // The parent's environment is gone (deleted, or lost with a reset): a fresh one
        // stands in for the copy.
        lua_pop(L, 1);
        makeEnvironment(host, serial);
        return serial;
    }
    kvlua::pushEnvironmentCopier(L, "setobjectenvmetatable");
    // Puts the copier below the parent's table, the order of function and argument that the
    // protected call needs.
    lua_insert(L, -2);
    // Copying may fail (a table nested too deeply, no memory or instructions left). Inside a
    // running script the error belongs to that script: it leaves here as an exception, which
    // the binding layer raises in the calling script once the C++ frames are unwound, so the
    // enclosing hook fails like any hook. With no script around, it fails like a suspending run.
    const bool insideScript = host->ScriptRunning();
    const int status = host->ProtectedCall(1, 1);
    if (status != LUA_OK) {
        if (insideScript) {
            const char* message = lua_tostring(L, -1);
            // The exception copies the message before the pop, after which Lua may free the
            // string.
            std::runtime_error error(message ? message : "the environment could not be copied");
            lua_pop(L, 1);
            throw error;
        }
        host->ReportCallError(status);
        host->Suspend();
        host->LogSuspension();
        return serial;
    }
    setEnvironment(L, serial);
    return serial;
}

void Lua_DeleteObjectENV(WeapScript* host, uint32_t serial)
{
    lua_State* L = host->GetState();
    if (!L)
        return;
    // Drops only the table's reference; the environment's memory goes when Lua collects it, and
    // not while something else still refers to it.
    lua_pushnil(L);
    setEnvironment(L, serial);
}

void RunObjectFunction(WeapScript* host, int mode, uint32_t serial, const char* selfName, const char* functionName,
                       const char* errorLabel, bool* result)
{
    WeapScript::RunFunctionInObjectENV(host, mode, serial, selfName, functionName, errorLabel, result, {});
}

// After count come that many groups of name, type code and value, for example "x",
// SCRIPTVALUE_NUMBER, 1.5. A number must be passed as a double: an int such as 1 would be read
// wrongly.
void RunObjectFunctionWithKwargs(WeapScript* host, int mode, uint32_t serial, const char* selfName,
                                 const char* functionName, const char* errorLabel, bool* result, int count, ...)
{
    OrderedKwargs kwargs;
    va_list args;
    va_start(args, count);
    WeapScript::ConvertVarargsToOrderedKwargs(kwargs, count, args);
    va_end(args);
    WeapScript::RunFunctionInObjectENV(host, mode, serial, selfName, functionName, errorLabel, result, kwargs);
}

int WeapScript::ConvertVarargsToOrderedKwargs(OrderedKwargs& target, int count, va_list args)
{
    target.clear();
    for (int i = 0; i < count; ++i) {
        const char* name = va_arg(args, const char*);
        int type = va_arg(args, int);
        switch (type) {
        case SCRIPTVALUE_NIL:
            // Nil also carries a value, an int that is thrown away; without reading it, the next
            // name would be taken from the wrong place.
            va_arg(args, int);
            target.emplace_back(name, ScriptValue{});
            break;
        case SCRIPTVALUE_TEXT: {
            const char* text = va_arg(args, const char*);
            // A null text becomes nil, since a std::string cannot be made from a null pointer.
            target.emplace_back(name, text ? ScriptValue{std::string(text)} : ScriptValue{});
            break;
        }
        case SCRIPTVALUE_NUMBER: target.emplace_back(name, ScriptValue{va_arg(args, double)}); break;
        case SCRIPTVALUE_BOOL: target.emplace_back(name, ScriptValue{va_arg(args, int) != 0}); break;
        default: CP_ASSERT(!"keyword argument of an unknown type");
        }
    }
    return 1;
}

// Fills args by position and kwargs by name. The list a=5, b=nil, c=true gives args {5,
// placeholder, true} and kwargs {a=5, c=true}. A repeated name keeps both its places in args, but
// only its last value in kwargs.
bool WeapScript::Lua_ConvertOrderedKwargsToGlobalsVariables(WeapScript* host, const char* argsName,
                                                           const char* kwargsName, const OrderedKwargs& kwargs)
{
    if (!argsName || !kwargsName)
        return false;
    lua_State* L = host->state;
    lua_newtable(L);
    lua_newtable(L);
    lua_Integer i = 1;
    for (const auto& [name, value] : kwargs) {
        if (std::holds_alternative<std::monostate>(value)) {
            // The placeholder keeps the position filled, so later arguments keep their numbers and
            // args has no hole.
            kvlua::pushNilPlaceholder(L);
            lua_rawseti(L, -3, i++);
            continue;
        }
        if (const auto* text = std::get_if<std::string>(&value))
            lua_pushlstring(L, text->data(), text->size());
        else if (const auto* number = std::get_if<double>(&value))
            lua_pushnumber(L, *number);
        else
            lua_pushboolean(L, std::get<bool>(value));
        // One copy goes to each table. With two copies on top, args lies at -4; after the first
        // store, kwargs lies at -2.
        lua_pushvalue(L, -1);
        lua_rawseti(L, -4, i++);
        lua_setfield(L, -2, name.c_str());
    }
    // The kwargs table was made last and lies on top, so it is stored first.
    lua_setglobal(L, kwargsName);
    lua_setglobal(L, argsName);
    return true;
}

namespace {

// The three lists run in parallel: index k stands for the same one of self, args and kwargs in
// each.
const char* const kStackTables[3] = {"ObjectSelfStackTable", "ObjectArgsStackTable", "ObjectKwargsStackTable"};
const char* const kRunGlobals[3] = {"globalSelf", "globalArgs", "globalKwargs"};
const char* const kEnvFields[3] = {"self", "args", "kwargs"};

// GlobalENV.self, .args, .kwargs := the three globals.
void publishRunLevel(lua_State* L, const char* const globals[3])
{
    if (lua_getglobal(L, "GlobalENV") != LUA_TTABLE) {
        lua_pop(L, 1);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (globals)
            lua_getglobal(L, globals[k]);
        else
            lua_pushnil(L);
        lua_setfield(L, -2, kEnvFields[k]);
    }
    lua_pop(L, 1);
}

} // namespace

void WeapScript::PushRunStacks(WeapScript* host, const char* selfName, const char* argsName, const char* kwargsName)
{
    lua_State* L = host->state;
    // Levels count from 1, so a depth of 0 means that no run is active.
    int depth = ++host->runDepth;
    const char* const globals[3] = {selfName, argsName, kwargsName};
    for (int k = 0; k < 3; ++k) {
        if (lua_getglobal(L, kStackTables[k]) == LUA_TTABLE) {
            if (globals[k])
                lua_getglobal(L, globals[k]);
            else
                lua_pushnil(L);
            lua_rawseti(L, -2, depth);
        }
        lua_pop(L, 1);
    }
    publishRunLevel(L, globals);
}

void WeapScript::Lua_PopRunWithArgumentsFromGlobalVariablesAndRunStacks(WeapScript* host)
{
    lua_State* L = host->state;
    int depth = host->runDepth;
    CP_ASSERT(depth > 0 && "a run level popped that was never pushed");
    for (int k = 0; k < 3; ++k) {
        if (lua_getglobal(L, kStackTables[k]) == LUA_TTABLE) {
            lua_pushnil(L);
            lua_rawseti(L, -2, depth);
            // Brings back the level below: when a run at level 2 ends, the globals again hold what
            // level 1 was started with. At level 1 there is nothing to bring back, and nil is
            // published instead.
            if (depth > 1) {
                lua_rawgeti(L, -1, depth - 1);
                lua_setglobal(L, kRunGlobals[k]);
            }
        }
        lua_pop(L, 1);
    }
    // Must come after the loop, since it reads the globals that the loop has just restored.
    publishRunLevel(L, depth > 1 ? kRunGlobals : nullptr);
    host->runDepth = depth - 1;
}

// When scripting is suspended or there is no state, it returns before touching result, so a caller
// must give that a value beforehand.
void WeapScript::RunFunctionInObjectENV(WeapScript* host, int mode, uint32_t serial, const char* selfName,
                                        const char* functionName, const char* errorLabel, bool* result,
                                        const OrderedKwargs& kwargs)
{
    if (host->suspended && mode != WEAPSCRIPT_REPORT_ONLY)
        return;
    lua_State* L = host->state;
    if (!L)
        return;
    Lua_ConvertOrderedKwargsToGlobalsVariables(host, "globalArgs", "globalKwargs", kwargs);
    if (selfName)
        lua_getglobal(L, selfName);
    else
        lua_pushnil(L);
    lua_setglobal(L, "globalSelf");
    // Reads the three globals by name, so they must all be set before this.
    PushRunStacks(host, "globalSelf", "globalArgs", "globalKwargs");
    pushEnvironment(L, serial);
    lua_setglobal(L, "ZOBJECT_ENV");

    int code = host->RunFunction(mode, functionName, "GlobalENV", "ZOBJECT_ENV", "globalArgs", result);
    if (code != WEAPSCRIPT_OK) {
        cp_log("FUNCTION SCRIPTING ERROR IN\n--> %s\n", errorLabel ? errorLabel : "[unknown]");
        // The dialog only tells the player: game time runs on, and the match goes on without
        // scripts until it ends. Freezing it until an answer came stalled a run that nobody
        // answers, and starting the scripts again ran the failing code again.
        showCommonZoomConfirmationBox("Internal Error",
                                      "An error in Kelvador's internal scripts has occurred. Please email tech support.",
                                      true, "OK", "game_scripterror_sendemail", "Don't Email",
                                      "game_scripterror_noemail", "game_scripterror_noemail");
        // Set in either mode: RunFunction itself suspends only for a suspending run, but a failed
        // object function stops scripting even when run report-only.
        host->suspended = true;
        // The failed level is not popped; the depth returns to 0 when the state is closed or its
        // environment tables are made anew.
        return;
    }
    Lua_PopRunWithArgumentsFromGlobalVariablesAndRunStacks(host);
    // These globals only carry values into a run. An enclosing run already has its own back in
    // GlobalENV, so clearing them takes nothing from it and lets Lua collect the finished run's
    // tables.
    for (const char* name : kRunGlobals) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
}
