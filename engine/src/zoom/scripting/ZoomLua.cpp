// Building the interface Lua state: the classes, the printing functions, the chunks of the
// sandbox and the environments.
#include "zoom/model/Zoom.h"

#include "zoomChunks.h"
#include "widgetScripting.h"
#include "zoomScripting.h"

#include "lua/core/tweenScripting.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <string>

namespace {

// Not owned here: SetCurrent just stores the pointer, and while it is null the three printing
// functions output nothing.
Zoom* currentRoot = nullptr;

// Turns one stack value into text and leaves the stack as it was. quoteTexts affects strings
// alone, which lets stackdump show '1' and 1 differently.
std::string shownValue(lua_State* L, int index, bool quoteTexts)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER: {
        char text[64];
        // %g keeps six significant digits, so 1234567 is shown as 1.23457e+06.
        std::snprintf(text, sizeof text, "%g", double(lua_tonumber(L, index)));
        return text;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        // The log's lines are shorter than this; a longer text is not copied whole to be cut.
        std::string shown(text, std::min(length, size_t(2048)));
        return quoteTexts ? "'" + shown + "'" : shown;
    }
    // Other values show just their type, such as <nil> or <table>.
    default: return std::string("<") + luaL_typename(L, index) + ">";
    }
}

// print(...): each argument through the root's message output, with no separator.
int luaPrint(lua_State* L)
{
    Zoom* zoom = Zoom::Current();
    if (!zoom)
        return 0;
    for (int i = 1, n = lua_gettop(L); i <= n; ++i)
        zoom->PrintScriptOutput(shownValue(L, i, false));
    return 0;
}

// printf(format, ...): string.format of the arguments, handed to print.
int luaPrintf(lua_State* L)
{
    if (!Zoom::Current())
        return 0;
    // Counted before anything is pushed, since the pushes below would raise the result of
    // lua_gettop.
    const int count = lua_gettop(L);
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "format");
    lua_remove(L, -2);
    for (int i = 1; i <= count; ++i)
        lua_pushvalue(L, i);
    lua_call(L, count, 1);
    // print is looked up at each call, so a script's replacement for it also receives printf's
    // output. lua_insert then moves the function below the text, as lua_call expects.
    lua_getglobal(L, "print");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
    return 0;
}

// stackdump(...): the arguments on one line, separated by ", "; returns them.
int luaStackdump(lua_State* L)
{
    const int count = lua_gettop(L);
    Zoom* zoom = Zoom::Current();
    // With no root the arguments are still returned, so an expression wrapped in stackdump keeps
    // its value.
    if (!zoom)
        return count;
    std::string line;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            line += ", ";
        line += shownValue(L, i, true);
    }
    zoom->PrintScriptOutput(line + "\n");
    return count;
}

} // namespace

Zoom* Zoom::Current()
{
    return currentRoot;
}

void Zoom::SetCurrent(Zoom* zoom)
{
    currentRoot = zoom;
}

void Zoom::Lua_CreateState()
{
    luaState = luaLimits.NewState();
    if (!luaState)
        return;
    kvlua::ScriptLimits::OpenLibraries(luaState);
    registerZoomScripting(luaState, *this);
    registerWidgetScripting(luaState);
    registerTweenScripting(luaState);
    // Registered after the libraries are opened, so that this print replaces one they define, and
    // before the setup chunks run, so that those can use it.
    lua_register(luaState, "print", luaPrint);
    lua_register(luaState, "printf", luaPrintf);
    lua_register(luaState, "stackdump", luaStackdump);
    for (const BuiltinChunk& chunk : zoomSetupChunks())
        RunChunk(chunk.label, chunk.source);
    CreateEnvironments();
}

void Zoom::CreateEnvironments()
{
    if (!luaState)
        return;
    for (const BuiltinChunk& chunk : zoomEnvironmentChunks())
        RunChunk(chunk.label, chunk.source);
    for (const char* table : {"ZObjectENVTable", "ZObjectSelfStackTable", "ZObjectArgsStackTable",
                              "ZObjectKwargsStackTable"}) {
        // On a repeated call these names get fresh empty tables in place of the old ones.
        lua_newtable(luaState);
        lua_setglobal(luaState, table);
    }
    runDepth = 0;
}

void Zoom::RunChunk(const char* label, const std::string& source)
{
    Lua_RunBuffer(ZOOM_RUN_HOST, source.data(), source.size(), label, nullptr);
}

void Zoom::CloseLuaState()
{
    if (luaState)
        lua_close(luaState);
    // The null makes CreateEnvironments and IsGlobalFunction return early, and keeps a second call
    // from closing the same state again.
    luaState = nullptr;
    scriptingSuspended = false;
    runDepth = 0;
    loadedLuaFiles.clear();
}

bool Zoom::IsGlobalFunction(const char* name)
{
    if (!luaState || !name)
        return false;
    const int top = lua_gettop(luaState);
    bool found = false;
    if (lua_getglobal(luaState, "ZGlobalENV") == LUA_TTABLE)
        found = lua_getfield(luaState, -1, name) == LUA_TFUNCTION;
    // One or two values have been pushed by now; restoring the saved top drops them in either
    // case.
    lua_settop(luaState, top);
    return found;
}
