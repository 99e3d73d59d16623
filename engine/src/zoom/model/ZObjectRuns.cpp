// How an object's handlers run in the interface Lua state, in the object's own environment.
#include "ZObject.h"

#include "Zoom.h"
#include "zoom/scripting/zoomChunks.h"

#include "lua/LuaStack.h"
#include "lua/scriptRuns.h"
#include "platform/cp_assert.h"

#include <lauxlib.h>
#include <lua.h>

namespace {

// Pushes ZObjectENVTable (nil when the state has none).
void pushEnvironmentTable(lua_State* L)
{
    // Leaves exactly one value on the stack in either case, so callers test it with lua_istable
    // and pop it when done.
    lua_getglobal(L, "ZObjectENVTable");
}

} // namespace

// Only kind 0 sets the global. Kind 1, or the absence of a Lua state, returns without touching
// anything.
void ZObject::ExportThisToScripting(int kind, const char* name)
{
    CP_ASSERT(kind == 0 || kind == 1);
    lua_State* L = zoom ? zoom->GetLuaState() : nullptr;
    if (kind == 1 || !L)
        return;
    try {
        kvlua::Stack<ZObject*>::Push(L, this);
    } catch (const kvlua::Error&) {
        // lua_setglobal below pops one value, so a failed push still has to supply one; the global
        // then becomes nil.
        lua_pushnil(L); // the state has no object classes (its build failed)
    }
    lua_setglobal(L, name);
}

// BeginHandler and EndHandler enclose every path, also the one where nothing can run and the
// result stays false.
bool ZObject::RunInlineScript(const ZObjectEventHandler& handler, const Kwargs& kwargs)
{
    BeginHandler(handler, kwargs);
    bool result = false;
    if (handler.language == HANDLER_LANGUAGE_C) {
        result = handler.cFunction ? handler.cFunction(*this, kwargs) : false;
    } else if (handler.language == HANDLER_LANGUAGE_LUA && zoom && zoom->GetLuaState() &&
               !zoom->IsScriptingSuspended() && (!handler.bytecode.empty() || !handler.function.empty())) {
        lua_State* L = zoom->GetLuaState();
        // The environment must exist before it is read below, and the three globals must be set
        // before PushRunStacks is given their names.
        Lua_CreateVariableENV();
        ExportThisToScripting(0, "globalSelf");
        zoom->Lua_ConvertOrderedKwargsToGlobalsVariables("globalArgs", "globalKwargs", kwargs);
        zoom->PushRunStacks("globalSelf", "globalArgs", "globalKwargs");
        pushEnvironmentTable(L);
        // Picks this object's environment by serial number: object 7 finds it at
        // ZObjectENVTable[7]. Without the table ZOBJECT_ENV becomes nil.
        if (lua_istable(L, -1))
            lua_rawgeti(L, -1, lua_Integer(serialNumber));
        else
            lua_pushnil(L);
        lua_setglobal(L, "ZOBJECT_ENV");
        lua_pop(L, 1);

        // In-line code wins when the handler has a function name as well.
        if (!handler.bytecode.empty()) {
            if (zoom->RunCompiledHandler(handler.bytecode, handler.codeLabel.c_str(), "ZOBJECT_ENV", &result) != 0)
                zoom->Print("\nXML IN-LINE SCRIPTING ERROR IN OBJECT\n--> %s\n", handler.codeLabel.c_str());
        } else if (zoom->RunFunction(ZOOM_RUN_SCRIPT, handler.function.c_str(), "ZGlobalENV", "ZOBJECT_ENV",
                                     "globalArgs", &result) != 0) {
            zoom->Print("\nFUNCTION SCRIPTING ERROR IN OBJECT\n--> %s\n", handler.functionLabel.c_str());
        }
        zoom->Lua_PopRunWithArgumentsFromZGlobalVariablesAndRunStacks();
        // Left in place, these globals would keep the object's wrapper and the arguments reachable
        // for Lua's collector after the run.
        for (const char* scratch : {"globalSelf", "globalArgs", "globalKwargs"}) {
            lua_pushnil(L);
            lua_setglobal(L, scratch);
        }
    }
    EndHandler(handler, kwargs, result);
    return result;
}

// Runs the environment chunk at most once while the flag stands, then moves the global tempENV
// into ZObjectENVTable under the serial number and clears tempENV.
void ZObject::Lua_CreateVariableENV()
{
    if (hasVariableENV)
        return;
    CP_ASSERT(serialNumber != 0 && zoom);
    lua_State* L = zoom->GetLuaState();
    // Returning before the flag is set lets a later handler try again once a state exists and
    // scripting is no longer suspended.
    if (!L || zoom->IsScriptingSuspended())
        return;
    hasVariableENV = true;
    const BuiltinChunk& chunk = zoomObjectEnvironmentChunk();
    zoom->Lua_RunBuffer(ZOOM_RUN_SCRIPT, chunk.source.data(), chunk.source.size(), chunk.label, nullptr);
    pushEnvironmentTable(L);
    if (lua_istable(L, -1)) {
        lua_getglobal(L, "tempENV");
        lua_rawseti(L, -2, lua_Integer(serialNumber));
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "tempENV");
}

// The object's own environment goes first, even if the source has none to copy; it then gets a new
// one at its next Lua handler.
void ZObject::Lua_CopyVariableENV(const ZObject& source)
{
    Lua_DeleteVariableENV();
    if (!source.hasVariableENV || !zoom || !zoom->GetLuaState())
        return;
    lua_State* L = zoom->GetLuaState();
    pushEnvironmentTable(L);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    kvlua::pushEnvironmentCopier(L, "setzobjectenvmetatable");
    // The stack now holds the table, the copier and the source environment. The call replaces the
    // last two by one value, the copy or an error message, which is why the error path pops two.
    lua_rawgeti(L, -2, lua_Integer(source.serialNumber));
    // A copy that fails (no memory, a table nested too deeply) leaves the copy without an
    // environment; it gets a fresh one at its first handler.
    if (zoom->ProtectedCall(1, 1) != LUA_OK) {
        zoom->Print("\n** LUA: ENVIRONMENT COPY ERROR '%s' **\n", lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
        lua_pop(L, 2);
        return;
    }
    lua_rawseti(L, -2, lua_Integer(serialNumber));
    lua_pop(L, 1);
    hasVariableENV = true;
}

// Storing nil removes the entry, so the environment can be collected. The flag is cleared even
// when there is no state left.
void ZObject::Lua_DeleteVariableENV()
{
    if (!hasVariableENV)
        return;
    hasVariableENV = false;
    lua_State* L = zoom ? zoom->GetLuaState() : nullptr;
    if (!L || serialNumber == 0)
        return;
    pushEnvironmentTable(L);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        lua_rawseti(L, -2, lua_Integer(serialNumber));
    }
    lua_pop(L, 1);
}

void ZObject::Deserialized()
{
    // The flag is worked out from the Lua state and not from its former value: it is true only if
    // a table is stored under this serial number.
    hasVariableENV = false;
    lua_State* L = zoom ? zoom->GetLuaState() : nullptr;
    if (!L)
        return;
    pushEnvironmentTable(L);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, lua_Integer(serialNumber));
        hasVariableENV = lua_istable(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}
