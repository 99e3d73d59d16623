/*
 * Builds, rebuilds and closes the weapon Lua state and keeps the log, console and settings that go
 * with it. Init closes the old state, clears the host, reopens the settings file and calls
 * RegisterAll, which fills a new state with libraries, bindings, setup chunks and environment
 * tables. Reset replaces only the state and then runs the kept compiled chunks again in load
 * order. Closing with forget set drops those chunks and the record of loaded files as well. Host
 * and script lines share one format buffer and reach the file and the console through WriteLog.
 */
#include "WeapScript.h"

#include "weapons/ScratchBank.h"
#include "weapons/triggers/Trigger.h"
#include "weapextensions.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/weaprecords.h"
#include "weapscript_chunks.h"

#include "core/formats/Preferences.h"
#include "core/pathnames.h"
#include "lua/core/exactMathScripting.h"
#include "lua/core/tweenScripting.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"
#include "platform/files/cp_settingsFile.h"
#include "text/console/CommandConsole.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <cstring>

namespace {

// Null until the first call into a state, and null again after the Clear of any host, its
// constructor's included.
WeapScript* runningHost = nullptr;
// Nothing sets this back to false, so the high-memory line is logged at most once per process,
// even when Init or Reset makes a new state.
bool memoryWarningGiven = false;

// Init starts the count here, so unless SetNextSerial moves it, lower serials are handed out only
// after the count has wrapped to 1.
constexpr uint32_t FIRST_OBJECT_SERIAL = 0xC000;
constexpr uint32_t LAST_OBJECT_SERIAL = 0xFFF866AF;
// Lua reports its memory in kilobytes, so the warning comes at just over 10 MB, far below the 64
// MB of MEMORY_CAP.
constexpr int MEMORY_WARNING_KB = 10241;
// The collector runs in generational mode; a full collection happens only when asked for.
constexpr int GC_MINOR_MULTIPLIER = 20;
constexpr int GC_MAJOR_MULTIPLIER = 100;

constexpr const char* kConsoleCommand = "WEAPLUA";
constexpr const char* kConsoleShortHelp =
    "Enter weapon scripting Lua command-line mode: type-in scripting code to access objects";
constexpr const char* kConsoleLongHelp =
    "Enter weapon scripting Lua command-line mode: type-in scripting code to access objects\n\nLUA\n\nOpens up "
    "a command-line shell for accessing the Zoom system using Lua commands that are available during scripting.  "
    "A REPL (read-evaluate-print loop) is a very handy rapid prototyping tool for tweaking values while the "
    "game/system is running.  Type quit() to exit REPL mode.\n";

} // namespace

WeapScript& getWeapScript()
{
    // Made on the first call. The constructor only clears members, so the state stays null until
    // Init or RegisterAll runs.
    static WeapScript host;
    return host;
}

// Null before the first RegisterAll, after Close and when no state could be made. Init and Reset
// close the old state, so a pointer must not be kept across them.
lua_State* getWeapLuaState()
{
    return getWeapScript().GetState();
}

WeapScript* getRunningWeapScript()
{
    return runningHost;
}

WeapScript::WeapScript()
{
    Clear();
}

WeapScript::~WeapScript()
{
    // Close has to be called as well as Clear, because Clear does not touch the state and would
    // leave it open.
    Close(true);
    Clear();
}

void WeapScript::Init()
{
    cp_assertGameThread("WeapScript::Init");
    // Clear wipes both of these, so they are saved here; that is what lets SetConsole be called
    // before Init.
    std::string keptLogName = logFileName;
    CommandConsole* keptConsole = console;

    Close(true);
    Clear();

    logStarted = false;
    scriptOutput.Renew();
    logFileName = keptLogName.empty() ? "weapscriptlog.txt" : keptLogName;
    console = keptConsole;
    consoleMode = false;
    // Console mode starts off again, so a command entry added before this Init has to go too.
    if (console)
        console->RemoveCommand(kConsoleCommand);
    consoleDirectory.clear();
    consolePathKind = CP_PATH_DATA;
    if (console) {
        console->SetCurrentDir(consoleDirectory.c_str());
        console->SetPathKind(consolePathKind);
        console->SetRootDir(consolePathKind, consoleDirectory.c_str());
    }

    settingsFileName = cp_settingsFileName(CP_SETTINGS_WEAPSCRIPT);
    settings = std::make_unique<Preferences>();
    settings->SetFormat(Preferences::FORMAT_XML);
    settings->SetResetOnError(0);
    settings->SetTrimWhitespace(true);
    std::string settingsPath = cp_homePath(settingsFileName.c_str());
    settings->SetFilename(settingsPath.c_str());
    // A missing file is no error: the settings stay empty and GetSetting answers the defaults.
    if (cp_pathExists(settingsPath.c_str())) {
        // A file that does not parse leaves the settings empty, and is kept aside so that
        // the next setting written does not replace it.
        if (!settings->Load())
            settings->SetAsideUnreadableFile();
    }

    if (console) {
        console->SetCurrentDir(GetSetting("cwdir", consoleDirectory.c_str()).c_str());
        console->SetPathKind(ReadConfig());
    }

    RegisterAll();
    // Reset leaves this count alone, so environments made after a Reset do not reuse the serials
    // of objects that lived through it until the count wraps.
    nextSerial = FIRST_OBJECT_SERIAL;
}

// A null or empty name stops logging to a file until the next Init, which then falls back to
// weapscriptlog.txt.
void WeapScript::SetConsole(const char* name, CommandConsole* newConsole)
{
    logFileName = name ? name : "";
    console = newConsole;
    logStarted = false;
    scriptOutput.Renew();
}

// The command only stands in the console's table for its help: the host runs no console lines.
void WeapScript::SetConsoleMode(bool on)
{
    // The mode is remembered even without a console, so that ApplyConsoleSettings can add the
    // command once a console is set.
    consoleMode = on;
    if (!console)
        return;
    if (on)
        console->AddCommand(kConsoleCommand, kConsoleShortHelp, kConsoleLongHelp);
    else
        console->RemoveCommand(kConsoleCommand);
}

void WeapScript::ApplyConsoleSettings()
{
    if (!console)
        return;
    console->SetRootDir(consolePathKind, consoleDirectory.c_str());
    console->SetCurrentDir(GetSetting("cwdir", consoleDirectory.c_str()).c_str());
    console->SetPathKind(ReadConfig());
    SetConsoleMode(consoleMode);
}

int WeapScript::ReadConfig()
{
    // The path kind is stored by name, not by number. Without a stored value, the current kind is
    // turned into its name and back.
    std::string value = GetSetting("cspath", getSystemPathKindName(consolePathKind, true));
    return getSystemPathKindFromName(value.c_str());
}

std::string WeapScript::GetSetting(const char* key, const char* defaultValue)
{
    if (settings && key && settings->Exists(key))
        return settings->GetString(key);
    return defaultValue ? defaultValue : "";
}

void WeapScript::WriteConfig(const char* key, const char* value)
{
    if (!settings || !key)
        return;
    // The store logs a file that cannot be written and keeps the value in memory.
    settings->SetString(key, value ? value : "", !settingsFileName.empty());
}

// Overwrites the state pointer without closing what it held, so Init and Reset close the old state
// first. When no state can be made it stays null, and later runs answer WEAPSCRIPT_ERROR.
void WeapScript::RegisterAll()
{
    state = limits.NewState();
    if (!state)
        return;
    kvlua::ScriptLimits::OpenLibraries(state);
    // Before the sandbox copies the math library: scripts reach only the exact functions.
    registerExactMathLibrary(state);
    lua_gc(state, LUA_GCGEN, GC_MINOR_MULTIPLIER, GC_MAJOR_MULTIPLIER);

    const WeapScriptExtensions& extensions = weapScriptExtensions();
    registerWeaponRecords(state);
    registerTweenScripting(state);
    if (extensions.exportTank)
        extensions.exportTank(state);
    ExportWeaponListToScripting(state);
    ExportTriggerToScripting(state);
    ExportRegistersToScripting(state);
    if (extensions.exportObjects)
        extensions.exportObjects(state);
    RegisterGlobalFunctions();

    // These run after the bindings are in place. Report-only mode means that a failing chunk is
    // logged and the next one still runs.
    for (const BuiltinChunk& chunk : weapScriptSetupChunks())
        RunBuffer(WEAPSCRIPT_REPORT_ONLY, chunk.source.c_str(), int(chunk.source.size()), chunk.label, nullptr);
    CreateEnvironments();
}

void WeapScript::CreateEnvironments()
{
    if (!state)
        return;
    for (const BuiltinChunk& chunk : weapScriptEnvironmentChunks())
        RunBuffer(WEAPSCRIPT_REPORT_ONLY, chunk.source.c_str(), int(chunk.source.size()), chunk.label, nullptr);
    // Fresh tables drop every object environment and every saved run level. The depth is the index
    // into the three stack tables, so it must return to 0 together with them.
    for (const char* table : {"ObjectENVTable", "ObjectSelfStackTable", "ObjectArgsStackTable", "ObjectKwargsStackTable"}) {
        lua_newtable(state);
        lua_setglobal(state, table);
    }
    runDepth = 0;
}

// Answers the result of the last chunk only, or WEAPSCRIPT_OK when there is none. If the second of
// three chunks fails, it suspends scripting, the third is refused, and the answer is
// WEAPSCRIPT_REFUSED.
int WeapScript::Reset()
{
    if (state)
        lua_close(state);
    state = nullptr;
    suspended = false;
    runDepth = 0;
    RegisterAll();

    int result = WEAPSCRIPT_OK;
    char label[64];
    for (size_t i = 0; i < compiledChunks.size(); ++i) {
        std::snprintf(label, sizeof label, "RESET ADDFILE INDEX[%d]", int(i));
        // The chunk's own data pointer must be passed, since RunBuffer accepts bytecode only from
        // that address; a copy would be loaded as text and fail.
        result = RunBuffer(WEAPSCRIPT_SUSPENDING, compiledChunks[i].data(), int(compiledChunks[i].size()), label,
                           "GlobalENV");
    }
    return result;
}

void WeapScript::Close(bool forget)
{
    if (state)
        lua_close(state);
    state = nullptr;
    suspended = false;
    runDepth = 0;
    // The two lists go together: with the names kept but the chunks gone, LoadFile would call a
    // file loaded that Reset could no longer run.
    if (forget) {
        loadedFiles.clear();
        compiledChunks.clear();
    }
}

void WeapScript::Shutdown()
{
    Close(true);
}

void WeapScript::Clear()
{
    std::memset(formatBuffer, 0, sizeof formatBuffer);
    logStarted = false;
    logFileName.clear();
    console = nullptr;
    consoleMode = false;
    consoleDirectory.clear();
    consolePathKind = 0;
    settingsFileName.clear();
    // An empty store rather than null, so GetSetting and WriteConfig also work before Init.
    settings = std::make_unique<Preferences>();
    nextSerial = 0;
    runningHost = nullptr;
    suspended = false;
    runDepth = 0;
    loadedFiles.clear();
    compiledChunks.clear();
    getScratchBank().Clear();
}

void WeapScript::CheckMemory()
{
    if (!state || memoryWarningGiven)
        return;
    if (lua_gc(state, LUA_GCCOUNT, 0) >= MEMORY_WARNING_KB) {
        memoryWarningGiven = true;
        cp_log("High WeapLua memory usage detected.\n");
    }
}

void WeapScript::CollectGarbage()
{
    if (state)
        lua_gc(state, LUA_GCCOLLECT, 0);
}

void WeapScript::Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    cp_formatLine(formatBuffer, sizeof formatBuffer, format, args);
    va_end(args);
    WriteLog(formatBuffer);
}

// The allowance is charged with the formatted length. A line it refuses is dropped, and the note,
// if Take gave one, is logged in its place.
void WeapScript::LogScriptOutput(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    cp_formatLine(formatBuffer, sizeof formatBuffer, format, args);
    va_end(args);
    std::string note;
    if (scriptOutput.Take(std::strlen(formatBuffer), note))
        WriteLog(formatBuffer);
    else if (!note.empty())
        WriteLog(note.c_str());
}

void WeapScript::WriteLog(const char* text)
{
    if (!logFileName.empty()) {
        std::string path = cp_homePath(logFileName.c_str());
        // The last argument is true only for the first line after Init, SetConsole or Clear.
        cp_appendToFile(path.c_str(), text, std::strlen(text), !logStarted);
    }
    if (console)
        console->Print(text);
    logStarted = true;
}

void WeapScript::ConsolePrint(const char* line)
{
    if (console)
        console->Print(line);
}

uint32_t WeapScript::TakeSerial()
{
    uint32_t serial = nextSerial;
    // The serial at the upper limit is still handed out: after 0xFFF866AF comes 1, so wrapping
    // never yields 0.
    nextSerial = serial >= LAST_OBJECT_SERIAL ? 1 : serial + 1;
    return serial;
}

void WeapScript::LogSuspension()
{
    Log("\n");
    Log("** LUA: ALL SCRIPTING IS NOW SUSPENDED **\n");
    Log("**      FIX ERRORS AND RUN AGAIN       **\n");
}

void setRunningWeapScript(WeapScript* host)
{
    runningHost = host;
}
