// Running code in the weapon state and reporting its failures.
#include "WeapScript.h"

#include "core/formats/descramble.h"
#include "core/pathnames.h"
#include "lua/scriptRuns.h"
#include "platform/cp_app.h"
#include "platform/files/cp_contentFault.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// Compares addresses, not contents: equal bytes held anywhere else do not count as a dump of this
// host.
bool WeapScript::IsOwnChunk(const char* buffer) const
{
    for (const std::string& chunk : compiledChunks)
        if (buffer == chunk.data())
            return true;
    return false;
}

int WeapScript::RunBuffer(int mode, const char* buffer, int length, const char* label, const char* envName,
                          bool* result)
{
    cp_assertGameThread("WeapScript::RunBuffer");
    // Only suspending runs are refused; report-only runs go on while scripting is suspended.
    if (suspended && mode == WEAPSCRIPT_SUSPENDING)
        return WEAPSCRIPT_REFUSED;
    if (!state)
        return WEAPSCRIPT_ERROR;

    // Compiled chunks are trusted only when they are this host's own dumps; everything else
    // must be source text.
    const char* loadMode = IsOwnChunk(buffer) ? "b" : "t";
    int code;
    // A length of zero or less loads as an empty chunk, which runs and does nothing.
    int status = luaL_loadbufferx(state, buffer, size_t(length > 0 ? length : 0), label, loadMode);
    if (status != LUA_OK) {
        Log("\n** LUA: LOAD SCRIPT ERROR(#%d) '%s' **\n%s\n", status, kvlua::loadStatusName(status),
            kvlua::errorText(state));
        if (mode == WEAPSCRIPT_SUSPENDING)
            suspended = true;
        lua_pop(state, 1);
        code = WEAPSCRIPT_ERROR;
    } else {
        // The loaded function is on top of the stack, where CallFunction expects it and from where
        // it removes it.
        code = CallFunction(envName, nullptr, result);
        if (code == WEAPSCRIPT_ERROR) {
            Log("\n** LUA: RUN BUFFER ERROR AT '%s' **\n", label);
            if (mode == WEAPSCRIPT_SUSPENDING)
                suspended = true;
        }
    }
    // This can hold even when the code is WEAPSCRIPT_OK, because a run nested inside this one may
    // have suspended scripting.
    if (mode == WEAPSCRIPT_SUSPENDING && suspended)
        LogSuspension();
    return code;
}

int WeapScript::CallFunction(const char* envName, const char* argsName, bool* result)
{
    return Call(envName, argsName, result, true);
}

// Expects the value to call on top of the stack and removes it, whether the call succeeds, fails
// or cannot be made.
int WeapScript::Call(const char* envName, const char* argsName, bool* result, bool keepEnvironment)
{
    cp_assertGameThread("WeapScript::Call");
    lua_State* L = state;
    // Set first, so a failed call and a result that is not a boolean both read as false.
    if (result)
        *result = false;
    // RunFunction pushes nil for a function it cannot find, so a missing name is reported here.
    if (!lua_isfunction(L, -1)) {
        Log("\n** LUA: CALL FUNCTION ERROR - NOT OF TYPE FUNCTION **\n");
        lua_pop(L, 1);
        return WEAPSCRIPT_ERROR;
    }
    setRunningWeapScript(this);

    const kvlua::EnvironmentSwap swap = kvlua::swapEnvironment(L, envName, !keepEnvironment);
    // Noted before the arguments are pushed, because the results start at the function's old
    // place. With the function at index 5 and three results, these lie at 5, 6 and 7, and cutting
    // the stack to 4 removes them all.
    const int function = lua_gettop(L);
    const int argumentCount = argsName ? kvlua::pushArguments(L, argsName) : 0;

    int code = WEAPSCRIPT_OK;
    int status = ProtectedCall(argumentCount, LUA_MULTRET);
    if (status == LUA_OK) {
        // Only the first result counts, and only as a boolean: a function that returns 1 leaves
        // the answer false.
        if (lua_gettop(L) >= function && result && lua_isboolean(L, function))
            *result = lua_toboolean(L, function);
        lua_settop(L, function - 1);
    } else {
        ReportCallError(status);
        code = WEAPSCRIPT_ERROR;
    }
    kvlua::restoreEnvironment(L, swap);
    return code;
}

int WeapScript::ProtectedCall(int argumentCount, int resultCount)
{
    return kvlua::limitedCall(limits, state, argumentCount, resultCount);
}

// Must follow the failed ProtectedCall directly, while the error message is still on top of the
// stack.
void WeapScript::ReportCallError(int status)
{
    Log("\n** LUA: CALL FUNCTION ERROR(#%d) '%s' **\n%s\n", status, kvlua::callStatusName(status),
        kvlua::errorText(state));
    lua_pop(state, 1);
}

int WeapScript::RunFunction(int mode, const char* functionName, const char* tableName, const char* envName,
                            const char* argsName, bool* result)
{
    cp_assertGameThread("WeapScript::RunFunction");
    if (suspended && mode == WEAPSCRIPT_SUSPENDING)
        return WEAPSCRIPT_REFUSED;
    if (!state)
        return WEAPSCRIPT_ERROR;

    // Each branch leaves exactly one value for Call, a function or whatever else the name holds.
    // An empty name or a missing table gives nil, which Call reports as an error.
    if (!functionName || !functionName[0]) {
        lua_pushnil(state);
    } else if (tableName) {
        if (lua_getglobal(state, tableName) == LUA_TTABLE)
            lua_getfield(state, -1, functionName);
        else
            lua_pushnil(state);
        // Takes the table, or whatever was found under its name, out from below the looked-up
        // value.
        lua_remove(state, -2);
    } else {
        lua_getglobal(state, functionName);
    }

    int code = Call(envName, argsName, result, false);
    if (code == WEAPSCRIPT_ERROR) {
        Log("\n** LUA: RUN FUNCTION ERROR AT '%s' **\n", functionName ? functionName : "");
        if (mode == WEAPSCRIPT_SUSPENDING) {
            suspended = true;
            LogSuspension();
        }
    } else if (mode == WEAPSCRIPT_SUSPENDING && suspended) {
        LogSuspension();
    }
    return code;
}

// Answers the bytecode of a source text, or an empty string on failure. A text that does not
// compile suspends scripting at once, but the notice is logged only if scripting was not suspended
// already.
std::string WeapScript::CompileBuffer(const char* source, const char* label)
{
    if (!state)
        return {};
    int status = luaL_loadbufferx(state, source, std::strlen(source), label, "t");
    if (status != LUA_OK) {
        Log("\n** LUA: BYTECODE COMPILE ERROR(#%d) '%s' **\n%s\n", status, kvlua::loadStatusName(status),
            kvlua::errorText(state));
        lua_pop(state, 1);
        if (!suspended)
            LogSuspension();
        suspended = true;
        return {};
    }
    std::string chunk = kvlua::dumpFunction(state);
    lua_pop(state, 1);
    return chunk;
}

// Answers 1 once the file counts as loaded, even if its code then fails or is refused, and 0 when
// it could not be read or compiled.
int WeapScript::LoadFile(const char* path)
{
    cp_assertGameThread("WeapScript::LoadFile");
    if (!path)
        return 0;
    std::string label = std::string("FILENAME:") + getFileName(path);
    // The key is the path exactly as given, so one file named by two spellings is loaded twice.
    if (loadedFiles.count(path))
        return 1;

    // Pack files name their scripts: a name that climbs out of the resource folder, or an
    // absolute one, is treated as a file that is not there. The check looks at the path that
    // is opened, so a colon path such as ":weapdata:x.lua" counts by its converted form.
    std::string nativePath = cp_path(path);
    FILE* file = isContainedPath(nativePath.c_str()) ? cp_openRegularFile(nativePath.c_str(), SIZE_MAX) : nullptr;
    if (!file) {
        Log("\n** LUA: LOAD FILE ERROR - FILE NOT FOUND '%s' **\n", label.c_str());
        return 0;
    }
    int64_t size = cp_getFileSize(file);
    // An empty file counts as loaded but adds no chunk, so Reset has nothing to run for it.
    if (size < 1) {
        std::fclose(file);
        loadedFiles.insert(path);
        return 1;
    }
    std::vector<char> buffer;
    try {
        // The extra zero byte ends the text for CompileBuffer, which measures it with strlen: a
        // file of 10 bytes gets a buffer of 11.
        buffer.assign(size_t(size) + 1, '\0');
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        Log("\n** LUA: LOAD FILE ERROR - OUT OF MEMORY '%s' size(%d) **\n", label.c_str(), int(size));
        return 0;
    }
    size_t got = std::fread(buffer.data(), 1, size_t(size), file);
    std::fclose(file);
    if (got != size_t(size)) {
        Log("\n** LUA: LOAD FILE ERROR - READ FAIL '%s' size(%d) **\n", label.c_str(), int(size));
        cp_contentFault(path, "Weapon scripts: %s cannot be read\n", path);
        return 0;
    }
    descrambleBuffer(reinterpret_cast<uint8_t*>(buffer.data()), size_t(size), nativePath.c_str());

    // Nothing has been recorded yet, so the same file can be loaded once a state exists.
    if (!state) {
        Log("\n** LUA: LOAD FILE ERROR - LUA STATE UNAVAILABLE **\n");
        return 0;
    }
    // A NUL inside the text ends it, as for any C string of source.
    std::string compiled = CompileBuffer(buffer.data(), label.c_str());
    if (compiled.empty()) {
        Log("\n** LUA: IN-LINE SCRIPT ENCODING ERROR **\n '%s' **\n", label.c_str());
        cp_contentFault(path, "Weapon scripts: %s does not compile; the weapon scripts stop (see weapscriptlog.txt)\n",
                        path);
        return 0;
    }
    // Only a file that compiled counts as loaded, so a file that was missing or broken is
    // read again (and reported again) by the next load.
    loadedFiles.insert(path);
    // Kept before it runs, so Reset runs it again even if this first run fails. A file loaded
    // while scripting is suspended compiles and is kept, but its run is refused until a Reset.
    compiledChunks.push_back(std::move(compiled));
    // Not used after the call below: if the running code loads another file, the vector may grow
    // and move its strings.
    const std::string& chunk = compiledChunks.back();
    if (RunBuffer(WEAPSCRIPT_SUSPENDING, chunk.data(), int(chunk.size()), label.c_str(), "GlobalENV") ==
        WEAPSCRIPT_ERROR)
        cp_contentFault(path, "Weapon scripts: %s fails as it loads; the weapon scripts stop (see weapscriptlog.txt)\n",
                        path);
    return 1;
}

// Looks only in GlobalENV, the table in which RunFunctionInObjectENV finds its functions, and not
// among the plain globals.
bool WeapScript::FunctionExists(const char* functionName)
{
    if (!state || !functionName)
        return false;
    int top = lua_gettop(state);
    bool exists = false;
    if (lua_getglobal(state, "GlobalENV") == LUA_TTABLE)
        exists = lua_getfield(state, -1, functionName) == LUA_TFUNCTION;
    // One or two values were pushed, depending on the lookup, so the stack is cut back to its
    // saved height.
    lua_settop(state, top);
    return exists;
}
