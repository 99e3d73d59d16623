// Running chunks, named functions and Lua files in the interface state, with their run
// levels, their keyword arguments and their error reports.
#include "Zoom.h"

#include "core/formats/descramble.h"
#include "core/pathnames.h"
#include "lua/LuaStack.h"
#include "lua/scriptRuns.h"
#include "platform/cp_assert.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

namespace {

// Lua shows a chunk named "stdin" this way in its messages. The array also holds the closing zero,
// so its text is 16 characters long and its size is 17.
constexpr char kStdinPrefix[] = "[string \"stdin\"]";

// The run stacks, the fields of ZGlobalENV a run sees, and the scratch globals of a run, in
// the order self, positional arguments, keyword arguments.
const char* const kRunStacks[] = {"ZObjectSelfStackTable", "ZObjectArgsStackTable", "ZObjectKwargsStackTable"};
const char* const kRunFields[] = {"self", "args", "kwargs"};
const char* const kRunGlobals[] = {"globalSelf", "globalArgs", "globalKwargs"};

// A command line that stops in the middle of a statement: more lines will finish it.
bool isIncompleteLine(int status, const char* message)
{
    if (status != LUA_ERRSYNTAX || !message)
        return false;
    const size_t length = std::strlen(message);
    const size_t prefix = sizeof kStdinPrefix - 1;
    // A length above 4 keeps "length - 5" from wrapping below zero. The last five characters are
    // then compared with "<eof>", the token Lua names when the text ends too soon.
    return length > 4 && length >= prefix && std::strncmp(message, kStdinPrefix, prefix) == 0 &&
           std::strcmp(message + length - 5, "<eof>") == 0;
}

// Setting nil removes the entry, so the global no longer keeps its value from being collected.
void setGlobalNil(lua_State* L, const char* name)
{
    lua_pushnil(L);
    lua_setglobal(L, name);
}

// Pushes the global named, or nil for no name.
void pushGlobalOrNil(lua_State* L, const char* name)
{
    if (name)
        lua_getglobal(L, name);
    else
        lua_pushnil(L);
}

} // namespace

// Prints only. The callers set scriptingSuspended themselves.
void Zoom::PrintSuspension()
{
    Print("\n");
    Print("** LUA: ALL SCRIPTING IS NOW SUSPENDED **\n");
    Print("**      FIX ERRORS AND RUN AGAIN       **\n");
}

// Loading leaves either the compiled function or an error message on the stack, and RunLoaded
// deals with both. Suspension stops script runs only: other modes still run, so a host can run
// code while scripts stand still.
int Zoom::Lua_RunBuffer(int mode, const char* buffer, size_t length, const char* label, const char* envName,
                        bool* result)
{
    if (mode == ZOOM_RUN_SCRIPT && scriptingSuspended)
        return ZOOM_RUN_REFUSED;
    if (!luaState)
        return ZOOM_RUN_ERROR;
    // Text only: the only compiled chunks this state runs are its own handlers'.
    const int status = luaL_loadbufferx(luaState, buffer, length, label, "t");
    return RunLoaded(mode, status, label, envName, result);
}

// The counterpart for compiled chunks: "b" refuses source text. It always counts as a script run,
// so it is refused during suspension and its errors suspend scripting.
int Zoom::RunCompiledHandler(const std::string& bytecode, const char* label, const char* envName, bool* result)
{
    if (scriptingSuspended)
        return ZOOM_RUN_REFUSED;
    if (!luaState)
        return ZOOM_RUN_ERROR;
    const int status = luaL_loadbufferx(luaState, bytecode.data(), bytecode.size(), label, "b");
    return RunLoaded(ZOOM_RUN_SCRIPT, status, label, envName, result);
}

// Expects the result of a load on top of the stack and takes it off on each path. A load error
// suspends scripting in script mode only, while an error in the call suspends it in each mode but
// ZOOM_RUN_HOST.
int Zoom::RunLoaded(int mode, int status, const char* label, const char* envName, bool* result)
{
    lua_State* L = luaState;
    int code;
    if (status != LUA_OK) {
        const char* message = kvlua::errorText(L);
        if (isIncompleteLine(status, message)) {
            if (mode == ZOOM_RUN_SCRIPT)
                Print("%s\n", message);
            // Text that ends too early does not suspend scripting. Outside script mode it is not
            // even printed, so the caller can add a line and try again.
            code = ZOOM_RUN_INCOMPLETE;
        } else {
            Print("\n** LUA: LOAD SCRIPT ERROR(#%d) '%s' **\n%s\n", status, kvlua::loadStatusName(status), message);
            if (mode == ZOOM_RUN_SCRIPT)
                scriptingSuspended = true;
            code = ZOOM_RUN_ERROR;
        }
        // Popped only after printing, because Lua may free a string once it has left the stack.
        lua_pop(L, 1);
    } else {
        if (result)
            *result = false;
        code = CallFunction(mode, envName, nullptr, result);
        // A script whose call reports incomplete text is treated as failed, unlike one whose load
        // does.
        if (code == ZOOM_RUN_ERROR || (code == ZOOM_RUN_INCOMPLETE && mode == ZOOM_RUN_SCRIPT)) {
            Print("\n** LUA: RUN BUFFER ERROR AT '%s' **\n", label);
            if (mode == ZOOM_RUN_HOST)
                return code;
            scriptingSuspended = true;
        }
    }
    // A script run is refused while suspended, so the flag was raised during this run, by itself
    // or by a run nested in it. The notice can thus follow a run that returns ZOOM_RUN_OK.
    if (mode == ZOOM_RUN_SCRIPT && scriptingSuspended)
        PrintSuspension();
    return code;
}

int Zoom::CallFunction(int mode, const char* envName, const char* argsName, bool* result)
{
    return Call(mode, envName, argsName, result, false);
}

// Takes the function from the top of the stack and drops its results after reading the first.
// Chunks come with restoreGlobals false, named functions from RunFunction with true.
int Zoom::Call(int mode, const char* envName, const char* argsName, bool* result, bool restoreGlobals)
{
    lua_State* L = luaState;
    if (result)
        *result = false;
    // RunFunction pushes nil for a name it cannot find, so a missing function is reported here
    // too.
    if (!lua_isfunction(L, -1)) {
        Print("\n** LUA: CALL FUNCTION ERROR - NOT OF TYPE FUNCTION **\n");
        lua_pop(L, 1);
        return ZOOM_RUN_ERROR;
    }
    SetCurrent(this);

    // Only the upvalue that holds the function's globals is replaced. A chunk keeps its new
    // environment (the functions a file defines live in it); a named function gets its own
    // back after the call.
    const kvlua::EnvironmentSwap swap = kvlua::swapEnvironment(L, envName, restoreGlobals);
    // The results start where the function stood. With the function at 5 and arguments at 6 and 7,
    // the first result lands at 5, and setting the top to 4 clears them all.
    const int function = lua_gettop(L);
    const int argumentCount = argsName ? kvlua::pushArguments(L, argsName) : 0;

    int code = ZOOM_RUN_OK;
    ++luaCallDepth;
    const int status = ProtectedCall(argumentCount, LUA_MULTRET);
    --luaCallDepth;
    if (status == LUA_OK) {
        // Only a real boolean counts: a function returning 1 or "true" leaves the result false.
        // The test of the top covers a function that returns nothing.
        if (result && lua_gettop(L) >= function && lua_isboolean(L, function))
            *result = lua_toboolean(L, function);
        lua_settop(L, function - 1);
    } else {
        const char* message = kvlua::errorText(L);
        if (isIncompleteLine(status, message)) {
            if (mode == ZOOM_RUN_SCRIPT)
                Print("%s\n", message);
            code = ZOOM_RUN_INCOMPLETE;
        } else {
            Print("\n** LUA: CALL FUNCTION ERROR(#%d) '%s' **\n%s\n", status, kvlua::callStatusName(status), message);
            code = ZOOM_RUN_ERROR;
        }
        lua_pop(L, 1);
    }
    // Reached after success and failure alike, so a failed named function gets its own globals
    // back too.
    kvlua::restoreEnvironment(L, swap);
    return code;
}

// Leaves the results, or a single error message, in place of the function and its arguments. Call
// relies on that to clean the stack.
int Zoom::ProtectedCall(int argumentCount, int resultCount)
{
    return kvlua::limitedCall(luaLimits, luaState, argumentCount, resultCount);
}

// Finds the function in the named table, or among the globals when no table is given. A null or
// unknown name becomes nil, which Call reports as an error, so in script mode a wrong name
// suspends scripting.
int Zoom::RunFunction(int mode, const char* functionName, const char* tableName, const char* envName,
                      const char* argsName, bool* result)
{
    if (mode == ZOOM_RUN_SCRIPT && scriptingSuspended)
        return ZOOM_RUN_REFUSED;
    if (!luaState)
        return ZOOM_RUN_ERROR;
    lua_State* L = luaState;
    if (!functionName) {
        lua_pushnil(L);
    } else if (tableName) {
        // Read through the table's metatable: a name that ZGlobalENV lacks is looked up in
        // the sandbox.
        if (lua_getglobal(L, tableName) == LUA_TTABLE)
            lua_getfield(L, -1, functionName);
        else
            lua_pushnil(L);
        // Takes out the table, or whatever the global held instead, from under the function.
        // Without this each call would leave one value on the stack.
        lua_remove(L, -2);
    } else {
        lua_getglobal(L, functionName);
    }

    // Called as the host whatever the mode. This method's own mode then decides about suspension,
    // and an incomplete result alone does not suspend.
    const int code = Call(ZOOM_RUN_HOST, envName, argsName, result, true);
    if (code == ZOOM_RUN_ERROR) {
        Print("\n** LUA: RUN FUNCTION ERROR AT '%s' **\n", functionName ? functionName : "");
        if (mode == ZOOM_RUN_HOST)
            return code;
        scriptingSuspended = true;
    }
    if (mode == ZOOM_RUN_SCRIPT && scriptingSuspended)
        PrintSuspension();
    return code;
}

// Builds a positional table and a keyword table and stores them in the two globals named. For a=1,
// b=nil, a=3 the positional one holds 1, a placeholder and 3, and the keyword one only a=3: a
// later value replaces an earlier one of the same name, and a nil has no entry.
bool Zoom::Lua_ConvertOrderedKwargsToGlobalsVariables(const char* argsName, const char* kwargsName,
                                                      const Kwargs& kwargs)
{
    if (!argsName || !kwargsName || !luaState)
        return false;
    lua_State* L = luaState;
    lua_createtable(L, int(kwargs.size()), 0);
    lua_createtable(L, 0, int(kwargs.size()));
    lua_Integer position = 1;
    for (const Kwarg& kwarg : kwargs) {
        switch (kwarg.Type()) {
        case KwargType::NIL: lua_pushnil(L); break;
        case KwargType::OBJECT:
            // Objects travel by serial number, so one that is gone by now becomes nil instead of a
            // dangling pointer.
            if (ZObject* object = LookUpBySerialNumber(std::get<uint32_t>(kwarg.value))) {
                // The object reaches the stack by way of the scratch global globalObject, which is
                // cleared at the end so that it does not keep the last object.
                object->ExportThisToScripting(0, "globalObject");
                lua_getglobal(L, "globalObject");
            } else {
                lua_pushnil(L);
            }
            break;
        case KwargType::TEXT: {
            const std::string& text = std::get<std::string>(kwarg.value);
            // Pushed with its length, so a zero byte inside the text does not cut it short.
            lua_pushlstring(L, text.data(), text.size());
            break;
        }
        case KwargType::NUMBER: lua_pushnumber(L, std::get<double>(kwarg.value)); break;
        case KwargType::BOOL: lua_pushboolean(L, std::get<bool>(kwarg.value)); break;
        }
        // A nil keeps its place among the positional arguments through a placeholder.
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            kvlua::pushNilPlaceholder(L);
            lua_rawseti(L, -3, position++);
            continue;
        }
        // Each store pops a value, and two tables need this one. With the copy on top, the
        // positional table is at -4, and after that store the keyword table is at -2.
        lua_pushvalue(L, -1);
        lua_rawseti(L, -4, position++);
        lua_setfield(L, -2, kwarg.name.c_str());
    }
    // The keyword table was made last and lies on top, so it is stored first.
    lua_setglobal(L, kwargsName);
    lua_setglobal(L, argsName);
    setGlobalNil(L, "globalObject");
    return true;
}

// The way back, from a script's table to a list. None or nil gives an empty list and success. On a
// bad entry the list is emptied and the error text set, so no half-read list gets out; error must
// not be null.
bool Zoom::Lua_ConvertTableObjectToOrderedKwargs(Kwargs& kwargs, int index, std::string* error)
{
    kwargs.clear();
    lua_State* L = luaState;
    if (!L || lua_isnoneornil(L, index))
        return true;
    if (!lua_istable(L, index)) {
        *error = "a table of {name, type, value} entries expected";
        return false;
    }
    // Made absolute because the pushes below would shift a relative index.
    const int table = lua_absindex(L, index);
    lua_pushnil(L);
    while (lua_next(L, table)) {
        const int entry = lua_gettop(L);
        // Raw length and raw reads keep a script table's metamethods from running here.
        bool ok = lua_istable(L, entry) && lua_rawlen(L, entry) == 3;
        Kwarg kwarg;
        if (ok) {
            lua_rawgeti(L, entry, 1);
            lua_rawgeti(L, entry, 2);
            lua_rawgeti(L, entry, 3);
            KwargType type = KwargType::NIL;
            if (lua_type(L, -2) == LUA_TSTRING && !kwargTypeFromName(lua_tostring(L, -2), &type))
                ok = false;
            // The type is compared exactly, so a number is refused as a name although Lua could
            // turn it into text.
            ok = ok && lua_type(L, -3) == LUA_TSTRING;
            if (ok) {
                kwarg.name = lua_tostring(L, -3);
                switch (type) {
                case KwargType::NIL: ok = lua_isnil(L, -1); break;
                case KwargType::OBJECT: {
                    ok = lua_type(L, -1) == LUA_TUSERDATA;
                    ZObject* object = nullptr;
                    if (ok && kvlua::Stack<ZObject*>::Is(L, -1)) {
                        try {
                            object = kvlua::Stack<ZObject*>::Get(L, -1);
                        } catch (const kvlua::Error&) {
                            object = nullptr; // an object that no longer exists
                        }
                    }
                    // Userdata of another kind, or an object that is gone, is stored as serial
                    // number 0 and does not fail the list.
                    kwarg.value = object ? object->GetSerialNumber() : 0u;
                    break;
                }
                case KwargType::TEXT:
                    ok = lua_type(L, -1) == LUA_TSTRING;
                    if (ok)
                        kwarg.value = std::string(lua_tostring(L, -1));
                    break;
                case KwargType::NUMBER:
                    ok = lua_type(L, -1) == LUA_TNUMBER;
                    if (ok)
                        kwarg.value = double(lua_tonumber(L, -1));
                    break;
                case KwargType::BOOL:
                    ok = lua_isboolean(L, -1);
                    if (ok)
                        kwarg.value = bool(lua_toboolean(L, -1));
                    break;
                }
            }
        }
        // Leaves the key on top, where lua_next needs it to find the following entry.
        lua_settop(L, entry - 1);
        if (!ok) {
            // Leaving the loop early, the key has to go as well.
            lua_pop(L, 1);
            kwargs.clear();
            *error = "each entry must be {name, type name, value of that type}";
            return false;
        }
        kwargs.push_back(std::move(kwarg));
    }
    return true;
}

// Opens a run level: each value is stored at index runDepth of its run stack and shown to the run
// as a field of ZGlobalENV. A null name stores nil. Each call needs its matching pop, or the outer
// run would keep seeing the inner one's values.
void Zoom::PushRunStacks(const char* selfName, const char* argsName, const char* kwargsName)
{
    lua_State* L = luaState;
    ++runDepth;
    const char* names[] = {selfName, argsName, kwargsName};
    for (int i = 0; i < 3; ++i) {
        // A script can set these globals to something else, so one that is not a table is passed
        // over.
        if (lua_getglobal(L, kRunStacks[i]) == LUA_TTABLE) {
            pushGlobalOrNil(L, names[i]);
            lua_rawseti(L, -2, runDepth);
        }
        lua_pop(L, 1);
        if (lua_getglobal(L, "ZGlobalENV") == LUA_TTABLE) {
            pushGlobalOrNil(L, names[i]);
            lua_setfield(L, -2, kRunFields[i]);
        }
        lua_pop(L, 1);
    }
}

// Closes the current level. At depth 2 it clears index 2 and puts the values at index 1 back into
// the scratch globals and ZGlobalENV. At depth 1 the fields of ZGlobalENV become nil and the
// scratch globals stay untouched.
void Zoom::Lua_PopRunWithArgumentsFromZGlobalVariablesAndRunStacks()
{
    CP_ASSERT(runDepth > 0);
    lua_State* L = luaState;
    for (int i = 0; i < 3; ++i) {
        if (lua_getglobal(L, kRunStacks[i]) == LUA_TTABLE) {
            lua_pushnil(L);
            lua_rawseti(L, -2, runDepth);
            if (runDepth > 1)
                lua_rawgeti(L, -1, runDepth - 1);
            else
                lua_pushnil(L);
        } else {
            // Stands in for the outer value, so both branches leave two entries and the code below
            // can count on them.
            lua_pushnil(L);
        }
        // The outer level's value, back in its scratch global (at depth 1: none) and in ZGlobalENV.
        if (runDepth > 1) {
            lua_pushvalue(L, -1);
            lua_setglobal(L, kRunGlobals[i]);
        }
        if (lua_getglobal(L, "ZGlobalENV") == LUA_TTABLE) {
            // Moves the value above ZGlobalENV, as lua_setfield takes the value from the top.
            lua_insert(L, -2);
            lua_setfield(L, -2, kRunFields[i]);
        } else {
            lua_pop(L, 1);
        }
        lua_pop(L, 2);
    }
    // Lowered last, since the loop needs both this level's index and the one below it.
    --runDepth;
}

// Sets up arguments, opens a level, runs the function from ZGlobalENV and closes the level. The
// level is closed whatever the code, also when the run was refused.
int Zoom::RunFunctionWithOrderedKwargs(const char* functionName, bool* result, const Kwargs& kwargs)
{
    if (result)
        *result = false;
    if (!luaState)
        return ZOOM_RUN_ERROR;
    Lua_ConvertOrderedKwargsToGlobalsVariables("globalArgs", "globalKwargs", kwargs);
    // A function run by name has no object, so its self is nil.
    PushRunStacks(nullptr, "globalArgs", "globalKwargs");
    const int code = RunFunction(ZOOM_RUN_SCRIPT, functionName, "ZGlobalENV", "ZGlobalENV", "globalArgs", result);
    Lua_PopRunWithArgumentsFromZGlobalVariablesAndRunStacks();
    // Cleared after the pop, which may have put an outer level's values into these globals. The
    // outer run still has its own through the run stacks and ZGlobalENV.
    for (const char* scratch : kRunGlobals)
        setGlobalNil(luaState, scratch);
    return code;
}

int Zoom::RunFunctionWithVarargs(const char* functionName, bool* result, int count, ...)
{
    Kwargs kwargs;
    va_list args;
    va_start(args, count);
    ConvertVarargsToOrderedKwargs(kwargs, count, args);
    va_end(args);
    return RunFunctionWithOrderedKwargs(functionName, result, kwargs);
}

// With no arguments the function still sees empty args and kwargs tables, not nil.
int Zoom::RunFunctionByName(const char* functionName, bool* result)
{
    return RunFunctionWithOrderedKwargs(functionName, result, {});
}

// Compiles without running. A failure returns an empty string and suspends scripting, so one bad
// source stops all script runs.
std::string Zoom::Lua_CompileToBytecode(const std::string& source, const std::string& label)
{
    if (!luaState)
        return {};
    const int status = luaL_loadbufferx(luaState, source.data(), source.size(), label.c_str(), "t");
    if (status != LUA_OK) {
        Print("\n** LUA: BYTECODE COMPILE ERROR(#%d) '%s' **\n%s\n", status, kvlua::loadStatusName(status),
              kvlua::errorText(luaState));
        lua_pop(luaState, 1);
        // The notice appears for the first failure only. Later ones, with scripting already
        // suspended, print just their own error.
        if (!scriptingSuspended)
            PrintSuspension();
        scriptingSuspended = true;
        return {};
    }
    std::string bytecode = kvlua::dumpFunction(luaState);
    lua_pop(luaState, 1);
    return bytecode;
}

// Runs a file at most once per path. A path tried before returns true whatever came of the first
// try, so true does not prove that the file ran.
bool Zoom::Lua_LoadFile(const char* path)
{
    if (!path)
        return false;
    const std::string label = std::string("FILENAME:") + getFileName(path);
    if (loadedLuaFiles.count(path))
        return true;
    // Remembered before it is read, so a file that is missing or fails is reported once per
    // state, not at every document that names it.
    loadedLuaFiles.insert(path);

    // A name that climbs out of the resource folder, or an absolute one, counts as missing.
    const std::string nativePath = cp_path(path);
    FILE* file = isContainedPath(nativePath.c_str()) ? cp_openRegularFile(nativePath.c_str(), SIZE_MAX) : nullptr;
    if (!file) {
        Print("\n** LUA: LOAD FILE ERROR - FILE NOT FOUND '%s' **\n", label.c_str());
        return false;
    }
    const int64_t size = cp_getFileSize(file);
    // An empty file has nothing to run and counts as loaded.
    if (size < 1) {
        std::fclose(file);
        return true;
    }
    std::vector<char> buffer;
    try {
        // One byte more than the file, so the text ends in a zero. The run below is given the size
        // without it.
        buffer.assign(size_t(size) + 1, '\0');
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        Print("\n** LUA: LOAD FILE ERROR - OUT OF MEMORY '%s' size(%d) **\n", label.c_str(), int(size));
        return false;
    }
    const size_t got = std::fread(buffer.data(), 1, size_t(size), file);
    std::fclose(file);
    if (got != size_t(size)) {
        Print("\n** LUA: LOAD FILE ERROR - READ FAIL '%s' size(%d) **\n", label.c_str(), int(size));
        return false;
    }
    // Works in place and has to come before the load, which reads the same buffer.
    descrambleBuffer(reinterpret_cast<uint8_t*>(buffer.data()), size_t(size), nativePath.c_str());
    if (!luaState) {
        Print("\n** LUA: LOAD FILE ERROR - LUA STATE UNAVAILABLE **\n");
        return false;
    }
    // Run as a script, so during suspension the file is refused and the result is false. Globals
    // it defines land in ZGlobalENV, and its functions keep that environment afterwards.
    return Lua_RunBuffer(ZOOM_RUN_SCRIPT, buffer.data(), size_t(size), label.c_str(), "ZGlobalENV") == ZOOM_RUN_OK;
}
