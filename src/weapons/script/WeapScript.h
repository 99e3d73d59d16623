// The weapon script host: the one Lua state in which weapon scripts, pack hooks and weapon
// object hooks run, with its bindings, its sandbox, its log and its small settings file.
// Game thread only.
#pragma once

#include "lua/ScriptLimits.h"
#include "lua/ScriptOutputAllowance.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

struct lua_State;
class CommandConsole;
class Preferences;

// Run modes: an error in a suspending run suspends all scripting; a report-only run just logs.
constexpr int WEAPSCRIPT_REPORT_ONLY = 0;
constexpr int WEAPSCRIPT_SUSPENDING = 1;

// Results of the runs.
constexpr int WEAPSCRIPT_OK = 0;
constexpr int WEAPSCRIPT_ERROR = 2;
constexpr int WEAPSCRIPT_REFUSED = 4; // scripting is suspended

// Keyword-argument type codes of RunObjectFunctionWithKwargs.
constexpr int SCRIPTVALUE_NIL = 0;
constexpr int SCRIPTVALUE_TEXT = 1;
constexpr int SCRIPTVALUE_NUMBER = 2;
constexpr int SCRIPTVALUE_BOOL = 3;

using ScriptValue = std::variant<std::monostate, std::string, double, bool>;
using OrderedKwargs = std::vector<std::pair<std::string, ScriptValue>>;

class WeapScript {
public:
    // The bounds of the state: weapon scripts come from packs, and packs can be downloaded.
    static constexpr size_t MEMORY_CAP = size_t(64) << 20;
    static constexpr int INSTRUCTION_BUDGET = 10'000'000;
    static constexpr int64_t MATCH_STEP_BUDGET = 50'000'000;

    WeapScript();
    ~WeapScript();
    WeapScript(const WeapScript&) = delete;
    WeapScript& operator=(const WeapScript&) = delete;

    void Init();
    void SetConsole(const char* logFileName, CommandConsole* console);
    void SetConsoleMode(bool on);
    // A line for the debug console, when one is set (the weapon objects' own reports).
    void ConsolePrint(const char* line);
    void ApplyConsoleSettings();
    int ReadConfig();
    std::string GetSetting(const char* key, const char* defaultValue);
    void WriteConfig(const char* key, const char* value);
    void RegisterAll();
    // The global functions that scripts call, each registered once (see weapglobals.h).
    void RegisterGlobalFunctions();
    void CreateEnvironments();
    int Reset();
    void Close(bool forget);
    void Shutdown();
    void Clear();
    void CheckMemory();
    void CollectGarbage();
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // What a script prints (print, printf, stackdump): within the log's allowance for scripts.
    void LogScriptOutput(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int RunBuffer(int mode, const char* buffer, int length, const char* label, const char* envName,
                  bool* result = nullptr);
    int LoadFile(const char* path);
    std::string CompileBuffer(const char* source, const char* label);
    int CallFunction(const char* envName, const char* argsName, bool* result = nullptr);
    int RunFunction(int mode, const char* functionName, const char* tableName, const char* envName,
                    const char* argsName, bool* result = nullptr);
    bool FunctionExists(const char* functionName);

    static int ConvertVarargsToOrderedKwargs(OrderedKwargs& target, int count, va_list args);
    static void RunFunctionInObjectENV(WeapScript* host, int mode, uint32_t serial, const char* selfName,
                                       const char* functionName, const char* errorLabel, bool* result,
                                       const OrderedKwargs& kwargs);
    static bool Lua_ConvertOrderedKwargsToGlobalsVariables(WeapScript* host, const char* argsName,
                                                          const char* kwargsName, const OrderedKwargs& kwargs);
    static void PushRunStacks(WeapScript* host, const char* selfName, const char* argsName, const char* kwargsName);
    static void Lua_PopRunWithArgumentsFromGlobalVariablesAndRunStacks(WeapScript* host);

    lua_State* GetState() const { return state; }
    bool IsSuspended() const { return suspended; }
    int RunDepth() const { return runDepth; }
    const std::string& LogFileName() const { return logFileName; }
    // The next object environment serial number (taking it advances the count).
    uint32_t TakeSerial();
    void SetNextSerial(uint32_t serial) { nextSerial = serial; }
    void Suspend() { suspended = true; }
    void LogSuspension();

    // Calls the function below the top argumentCount values in protected mode, within the
    // state's memory cap and instruction budget. Answers the Lua status; on failure the error
    // message is left on the stack.
    int ProtectedCall(int argumentCount, int resultCount);
    // Logs the report of a failed call and pops its message.
    void ReportCallError(int status);
    // Whether script code is running, so that an error raised now has a protected call of
    // the host's to reach.
    bool ScriptRunning() const { return limits.ScriptRunning(); }
    size_t MemoryInUse() const { return limits.BytesInUse(); }

private:
    int Call(const char* envName, const char* argsName, bool* result, bool keepEnvironment);
    bool IsOwnChunk(const char* buffer) const;

    char formatBuffer[1024];
    bool logStarted = false;
    kvlua::ScriptOutputAllowance scriptOutput;
    void WriteLog(const char* text);
    std::string logFileName;
    CommandConsole* console = nullptr;
    bool consoleMode = false;
    std::string consoleDirectory;
    int consolePathKind = 0;
    std::string settingsFileName;
    std::unique_ptr<Preferences> settings;
    uint32_t nextSerial = 0;
    kvlua::ScriptLimits limits{MEMORY_CAP, INSTRUCTION_BUDGET, MATCH_STEP_BUDGET};
    lua_State* state = nullptr;
    bool suspended = false;
    int32_t runDepth = 0;
    std::unordered_set<std::string> loadedFiles;
    std::vector<std::string> compiledChunks;
};

// The one host of the process.
WeapScript& getWeapScript();
lua_State* getWeapLuaState();

// The host whose log the printing globals write to; set by each call into the state.
WeapScript* getRunningWeapScript();
void setRunningWeapScript(WeapScript* host);
