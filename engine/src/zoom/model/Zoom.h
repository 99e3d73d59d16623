// The root of the scripted interface: the root object of the tree of scripted objects and
// everything global to it. It finds objects by serial number, id and handler name, keeps
// the deferred work, the keyboard focus and the pointer grab, the queues of posted events,
// alarms and delayed destroys, the loaded documents, the interface Lua state, its log and
// its configuration store. Game thread only; nothing here is locked.
#pragma once

#include "DocumentMeter.h"
#include "Event.h"
#include "ZObject.h"
#include "ZObjectEventHandler.h"

#include "core/imageSource.h"
#include "lua/ScriptHandle.h"
#include "lua/ScriptLimits.h"
#include "lua/ScriptOutputAllowance.h"
#include "platform/cp_log.h"
#include "platform/input/cp_event.h"

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct lua_State;
class AFont;
class BankFile;
class CommandConsole;
class FontCache;
class DocumentBudget;
class Image;
class ImageList;
class Preferences;
class SpriteSheet;
class Translator;
class VGrafx;
class ZmlProject;

// Called with the text of every alarm sent.
using AlarmCallback = std::function<void(const char* text)>;

// Run modes of the interface state: mode 1 runs the interface's own scripts (refused while
// scripting is suspended, and an error suspends it); mode 0 runs the host's chunks.
constexpr int ZOOM_RUN_HOST = 0;
constexpr int ZOOM_RUN_SCRIPT = 1;
// Results of the runs.
constexpr int ZOOM_RUN_OK = 0;
constexpr int ZOOM_RUN_INCOMPLETE = 1; // a command line that needs more lines
constexpr int ZOOM_RUN_ERROR = 2;
constexpr int ZOOM_RUN_REFUSED = 4; // scripting is suspended

constexpr uint32_t FIRST_SERIAL_NUMBER = 0xC000;

// Bits of the visual-debug word: each switches one overlay that the objects draw.
constexpr uint32_t VDEBUG_MOUSE_INFO = 0x1;
constexpr uint32_t VDEBUG_NAME = 0x2;
constexpr uint32_t VDEBUG_DIMENSIONS = 0x4;
constexpr uint32_t VDEBUG_TRANSFORMED_COORDS = 0x8;
constexpr uint32_t VDEBUG_CHILDREN_RECT = 0x10;
constexpr uint32_t VDEBUG_CHILDREN_WORLD_RECT = 0x20;
constexpr uint32_t VDEBUG_WORLD_CENTER = 0x40;
constexpr uint32_t VDEBUG_TRANSFORM_ORIGIN = 0x80;
constexpr uint32_t VDEBUG_COLLIDER = 0x100;
constexpr uint32_t VDEBUG_TRANSLATES = 0x200;
constexpr uint32_t VDEBUG_MOUSEAREA = 0x400;
constexpr uint32_t VDEBUG_VIEWER = 0x800;
constexpr uint32_t VDEBUG_CLIP_RECT = 0x1000;
constexpr uint32_t VDEBUG_SCROLLBAR = 0x2000;
constexpr uint32_t VDEBUG_LAYOUT = 0x4000;
// The overlays for laying out objects (the word the hot key switches on).
constexpr uint32_t VDEBUG_DESIGN = 0x428F;

class Zoom {
public:
    Zoom();
    ~Zoom();
    Zoom(const Zoom&) = delete;
    Zoom& operator=(const Zoom&) = delete;

    // --- start-up and state ---
    // Prepares the root once at start-up on the engine's view (the design resolution and its
    // fit to the screen) and its line brush, which draws the interface's lines lineWidth design
    // units thick. The view must exist (a programming error otherwise); a missing brush or
    // fallback font file is reported. Ends with Reset.
    void Init(SpriteSheet* view, Image* lineBrush, const char* fallbackFontPath, const char* configFileName,
              int defaultPathKind, const char* defaultConsoleDir, Translator* translator, double lineWidth,
              bool rootFillsDesign);
    // Throws away every object, document, queue and table and restarts the Lua state.
    void Reset();
    // Ends every object and releases the Lua state and the caches (at quit).
    void Free() { ReleaseEverything(); }
    void Pause() { paused = true; }
    void Resume() { paused = false; }
    bool IsPaused() const { return paused; }
    bool TakeReloadRequest();
    void RequestReload() { reloadRequested = true; }

    ZObject& Root() { return root; }
    const std::vector<std::unique_ptr<ZmlProject>>& Projects() const { return projects; }
    // Takes a project out of the list (a caller that moved its objects elsewhere).
    std::unique_ptr<ZmlProject> TakeProject(ZmlProject* project);
    Translator* GetTranslator() const { return translator; }
    SpriteSheet* GetView() const { return view; }
    const std::string& GetFallbackFontPath() const { return fallbackFontPath; }
    double GetLineWidth() const { return lineWidth; }
    Image* GetLineBrush() const { return lineBrush; }
    VGrafx& GetVectorGraphics() { return *vectorGraphics; }
    // The TrueType fonts of the text widgets and the sheet their glyphs are placed on.
    FontCache& GetFontCache() { return *fontCache; }
    SpriteSheet& GetGlyphSheet() { return *glyphSheet; }

    // --- serial numbers ---
    uint32_t NewSerialNumber();
    void ReserveSerialNumber(uint32_t n);
    uint32_t NextSerialNumber() const { return nextSerialNumber; }
    void SetNextSerialNumber(uint32_t n) { nextSerialNumber = n; }
    void RegisterSerialNumber(uint32_t n, ZObject* object);
    void UnregisterSerialNumber(uint32_t n);

    // --- what scripts make outside their state's memory cap ---
    // Objects and the text of attributes under names of their own live in the interface, not
    // in the Lua state, so a document's scripts are held to these bounds when they ask for more.
    static constexpr size_t SCRIPT_OBJECT_LIMIT = 10000;
    static constexpr size_t CUSTOM_ATTRIBUTE_TEXT_LIMIT = size_t(32) << 20;
    size_t ObjectCount() const { return serialTable.size(); }
    size_t CustomAttributeBytes() const { return customAttributeBytes; }
    void AddCustomAttributeBytes(ptrdiff_t delta) { customAttributeBytes += size_t(delta); }
    // Empty when a script may make one more object, else the reason it may not.
    std::string RefuseScriptObject() const;
    // Empty when a script may store that much more attribute text, else the reason it may not.
    std::string RefuseScriptAttributeText(size_t bytes) const;

    // --- lookups ---
    ZObject* LookUpBySerialNumber(uint32_t n) const;
    ZObject* LookUpById(const std::string& id) const;
    void LookUpAllById(std::vector<ZObject*>& list, const std::string& id) const;
    void LookUpAllByEventHandler(std::vector<ZObject*>& list, const std::string& name) const;
    ZObject* FindBySerialNumber(uint32_t n, uint32_t statusMask, int depthLimit);
    ZObject* FindById(const std::string& id, uint32_t statusMask, int depthLimit);
    ZObject* FindByAttribute(const std::string& name, const std::string& value, uint32_t statusMask, int depthLimit);
    void FindAllByAttribute(std::vector<ZObject*>& list, const std::string& name, const std::string& value,
                            uint32_t statusMask, int depthLimit);

    // --- table maintenance ---
    void RegisterId(const std::string& id, ZObject* object);
    void UnregisterId(const std::string& id, ZObject* object);
    void RegisterEventHandler(const std::string& name, ZObject* object);
    void UnregisterEventHandler(const std::string& name, ZObject* object);
    void AddNotifyUpdate(ZObject* object);
    void CancelNotifyUpdate(ZObject* object);
    void AddNotifyUpdateSelf(ZObject* object);
    void CancelNotifyUpdateSelf(ZObject* object);
    void MarkStatusChanged(ZObject* object);
    void UnmarkStatusChanged(ZObject* object);
    void FlushStatusChanges();
    void MarkTreeOrderStale() { treeOrderStale = true; }
    // The next number of the tree-order walk.
    uint32_t TakeTreeOrderNumber() { return treeOrderCounter++; }

    // --- keyboard focus and pointer grab ---
    void SetKeyboardFocus(ZObject* object);
    ZObject* GetKeyboardFocus();
    void DropKeyboardFocus(ZObject* object);
    // Empties the focus without touching the object's own focus flag; a text field among
    // them stops editing.
    void ClearKeyboardFocus();
    void SetGrab(int button, ZObject* object);
    void ReleaseGrab();
    ZObject* GetGrab();
    bool IsGrabbing() const { return grabObject != nullptr; }
    int GetGrabButton() const { return grabButton; }

    // --- native functions and alarms ---
    void RegisterNativeFunction(const std::string& name, NativeFunction function);
    bool IsNativeFunction(const std::string& name) const;
    NativeFunction LookUpNativeFunction(const std::string& name) const;
    bool IsGlobalFunction(const char* name);
    void SetAlarmCallback(AlarmCallback callback) { alarmCallback = std::move(callback); }

    // --- documents ---
    bool Load(const char* path, bool scrambled, bool loadScripts);
    void Serialize(std::string& text, uint32_t flags);
    // False when the file could not be written.
    bool SaveToFile(const char* path, uint32_t flags);
    bool IsDeserialized() const { return deserialized; }

    // --- objects ---
    // The kinds of element a document may hold, by the type names documents and scripts make
    // objects of, in the reader's order.
    static std::vector<std::string> ElementKinds();
    // attributes: name to text, or null for the type's defaults.
    ZObject* CreateObject(const std::string& typeName, const std::string& id, ZObject* parent,
                          const std::map<std::string, std::string>* attributes);
    ZObject* AddZmlElements(ZmlProject* project, ZObject* parent, const std::string& elementName,
                            const std::string& data, const boost::property_tree::ptree& element, int depth,
                            bool loadScripts);
    ZObject* DuplicateObject(ZObject* source, bool freshVariables, bool updateNow, ZObject* parent, bool attach);
    ZObject* Instantiate(ZObject* source, bool freshVariables, bool updateNow);
    void DestroyObject(ZObject* object, double delay);
    bool ProcessDestroyQueue(double step);
    void SetParent(ZObject* object, ZObject* newParent, bool updateNow);
    const std::unordered_map<uint32_t, double>& DestroyQueue() const { return destroyQueue; }

    // --- image caches ---
    // The picture lists image objects fill and the sprite sheet of each (either may be
    // null), the root's own pictures and their sheet, and the engine's banks by name.
    std::vector<std::unique_ptr<ImageList>>& ImageCacheBanks() { return imageCacheBanks; }
    std::vector<std::unique_ptr<SpriteSheet>>& ImageCacheSheets() { return imageCacheSheets; }
    ImageList& ImageTable() { return *imageTable; }
    SpriteSheet& RootSpriteSheet() { return *spriteSheet; }
    bool AreSpritesRebuilt() const { return spritesRebuilt; }
    // Counts the times the caches were emptied in part or whole: what the documents' pictures
    // spent (DocumentBudget::PICTURES) counts only in the generation that holds it.
    uint64_t ImageCacheGeneration() const { return imageCacheGeneration; }
    // The file of the picture `name` at the view's scale (getScaledFilename), the variants
    // looked for in a listing of its folder that the caches keep while they keep pictures.
    std::string FindScaledFile(const std::string& name, double* scale, double* inverseScale);
    // Counts the frames the interface drew, so that what a frame allows begins anew with each.
    uint64_t DrawPass() const { return drawPass; }
    // Packs bank `index` into its sheet: only what is new, or (rebuild) everything afresh.
    void EncodeImageCacheListToSprite(bool rebuild, size_t index);
    void RebuildSpriteSheet(bool rebuild);
    // Empties cache bank `bank`, lets its image objects find their pictures again and packs
    // it afresh; nothing for a bank without a list and a sheet.
    void OptimizeImageCacheBankMemory(int bank);
    bool RegisterImageBank(BankFile* bank, const char* name);
    // The bank registered under the name, or null.
    BankFile* FindImageBank(const std::string& name) const;
    const std::vector<std::string>& ImageBankNames() const { return imageBankNames; }
    const std::vector<BankFile*>& ImageBanks() const { return imageBanks; }
    // A new sheet laid out like the view, its transform set for the current screen.
    void CreateRootSpriteSheet(SpriteSheet& sheet);
    // A new sheet laid out like the view, its transform set for the current screen.

    // --- design and screen ---
    // Design units to screen pixels and back, by the engine's view; the same numbers while
    // there is no view.
    double ToScreenX(double x) const;
    double ToScreenY(double y) const;
    double ToDesignX(double x) const;
    double ToDesignY(double y) const;
    // Appends the design-to-screen transform: scale, then the offsets truncated to integers.
    void AppendDesignToScreen(Matrix4& matrix) const;

    // --- frame drive ---
    void Update(double deltaTime, double fixedStep);
    void RunNotifyUpdates();
    void RunNotifyUpdateSelfs();
    void Draw();
    // The tree's visual-debug overlays and, by the flags, the inspector of the object under
    // the pointer.
    void DrawObjectInspector(AFont* font, const Image* brush, uint32_t flags, double lineWidth);
    void RestoreGraphics();
    void OnRetranslate();
    void OnResize();
    bool HandleInputEvent(const CP_EVENT& event);
    double GetFixedStepAccumulator() const { return fixedStepAccumulator; }

    // --- events and alarms ---
    bool DispatchEvent(const Event& event);
    // Keyword arguments as count triples: name (const char*), type (int), value (nothing
    // used for NIL, ZObject* for OBJECT, const char* for TEXT, double for NUMBER, int for BOOL).
    static void ConvertVarargsToOrderedKwargs(Kwargs& kwargs, int count, va_list args);
    bool SendEvent(const std::string& name, DispatchMode mode, uint32_t statusMask, int kwargCount, ...);
    void PostEvent(Event event);
    bool ProcessPostedEvents(double step);
    // A handler that posts its own event twice would double the queue at every pass: scripts
    // may keep at most POSTED_LIMIT events and alarms waiting, and post at most
    // POSTS_PER_PASS_LIMIT between two passes of the queues.
    static constexpr size_t POSTED_LIMIT = 10000;
    static constexpr size_t POSTS_PER_PASS_LIMIT = 2000;
    // The texts the waiting events and alarms and the alarm history hold together (names,
    // keyword texts, alarm texts): each post's own text counts against it.
    static constexpr size_t QUEUED_TEXT_LIMIT = size_t(8) << 20;
    // Empty when a script may post one more event or alarm, else the reason it may not.
    std::string RefuseScriptPost() const;
    // Empty when an event or alarm a script posts or sends may carry that much more text, else
    // the reason it may not.
    std::string RefuseScriptQueuedText(size_t bytes) const;
    // The text an event carries: its name and its keywords' names and texts.
    static size_t TextBytes(const std::string& name, const Kwargs& kwargs);
    void SendAlarm(const std::string& text, DispatchMode mode, uint32_t statusMask);
    void PostAlarm(const char* text, DispatchMode mode, uint32_t statusMask, double delay);
    bool ProcessPostedAlarms(double step);
    bool PopAlarmHistory(char* buffer, size_t size);
    const std::vector<Event>& PostedEvents() const { return postedEvents; }
    const std::vector<Alarm>& PostedAlarms() const { return postedAlarms; }
    const std::vector<std::string>& AlarmHistory() const { return alarmHistory; }

    // --- log and configuration ---
    void SetLogFile(const char* name);
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A line a document's budget says once when one of its accounts refuses: never left out.
    void PrintRefusal(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteLogLine(const char* text);
    // What a script prints (print, printf, stackdump): within the log's allowance for scripts.
    void PrintScriptOutput(const std::string& text);
    // While one lives, the lines logged are the document's and count against its budget
    // (DocumentBudget::LOG_LINES), each line of a message, whichever layer writes it: the
    // interface's log and the process's (fonts, pictures). The reader holds one for each
    // document, the walks and attribute changes one for each element.
    class LogScope {
    public:
        LogScope(Zoom* zoom, const ZmlProject* document);
        ~LogScope();
        LogScope(const LogScope&) = delete;
        LogScope& operator=(const LogScope&) = delete;

    private:
        Zoom* zoom;
        DocumentBudget* previous = nullptr;
        CpLineAllowance* previousAllowance = nullptr;
    };
    // While one lives, the attributes objects take are a script's, bounded by the script's own
    // limits rather than by the ranges of what documents and the game set (attributeRanges.h).
    class ScriptSetScope {
    public:
        explicit ScriptSetScope(Zoom* zoom) : zoom(zoom)
        {
            if (zoom)
                ++zoom->scriptSets;
        }
        ~ScriptSetScope()
        {
            if (zoom)
                --zoom->scriptSets;
        }
        ScriptSetScope(const ScriptSetScope&) = delete;
        ScriptSetScope& operator=(const ScriptSetScope&) = delete;

    private:
        Zoom* zoom;
    };
    bool SettingForScript() const { return scriptSets > 0; }
    // Where every message also goes (the debug console, when there is one).
    void SetMessageEcho(std::function<void(const char*)> echo) { messageEcho = std::move(echo); }
    std::string GetConfigValue(const char* key, const char* defaultValue);
    void SetConfigValue(const char* key, const char* value);
    void SetLastLoadedFile(const char* name) { lastLoadedFile = name ? name : ""; }
    std::string ReadConsoleDir();
    int ReadConsolePathKind();
    std::string GetReloadFileName();

    // --- console ---
    // The console that shows the commands (null: none).
    void SetConsole(CommandConsole* newConsole) { console = newConsole; }
    // Bit 0 adds the interface's commands to the console, else removes them.
    void SetConsoleCommands(uint8_t flags);
    // 1 when the line was the interface's, else 0.
    int ExecuteConsoleCommand(const char* line);
    // One line of the Lua command line; the result of its run.
    int RunConsoleLuaReplCommand(const char* line);
    bool IsConsoleLuaMode() const { return replMode; }
    uint32_t GetVisualDebugFlags() const { return visualDebugFlags; }
    // A new word reaches every object (SetVisualDebug walk).
    void SetVisualDebugFlags(uint32_t flags);

    // --- the interface Lua state ---
    // Its bounds: a document, and its scripts, can come with downloaded content.
    static constexpr size_t LUA_MEMORY_CAP = size_t(64) << 20;
    static constexpr int LUA_INSTRUCTION_BUDGET = 10'000'000;
    static constexpr int64_t LUA_MATCH_STEP_BUDGET = 50'000'000;

    lua_State* GetLuaState() const { return luaState; }
    size_t LuaMemoryInUse() const { return luaLimits.BytesInUse(); }
    // Calls the function below the top argumentCount values in protected mode, within the
    // state's memory cap and budgets: lua_pcall's status.
    int ProtectedCall(int argumentCount, int resultCount);
    bool IsScriptingSuspended() const { return scriptingSuspended; }
    int GetRunDepth() const { return runDepth; }
    // Whether Lua code of this state is running now (a chunk, a function or a handler).
    bool IsLuaRunning() const { return luaCallDepth > 0; }
    void Lua_CreateState();
    void CreateEnvironments();
    int Lua_RunBuffer(int mode, const char* buffer, size_t length, const char* label, const char* envName,
                      bool* result = nullptr);
    int CallFunction(int mode, const char* envName, const char* argsName, bool* result);
    int RunFunction(int mode, const char* functionName, const char* tableName, const char* envName,
                    const char* argsName, bool* result);
    bool Lua_ConvertOrderedKwargsToGlobalsVariables(const char* argsName, const char* kwargsName,
                                                    const Kwargs& kwargs);
    // Turns a script's table of {name, type name, value} triples at index into keyword
    // arguments; false, with the reason in `error`, when the table breaks that form.
    bool Lua_ConvertTableObjectToOrderedKwargs(Kwargs& kwargs, int index, std::string* error);
    void PushRunStacks(const char* selfName, const char* argsName, const char* kwargsName);
    void Lua_PopRunWithArgumentsFromZGlobalVariablesAndRunStacks();
    int RunFunctionWithOrderedKwargs(const char* functionName, bool* result, const Kwargs& kwargs);
    int RunFunctionWithVarargs(const char* functionName, bool* result, int count, ...);
    int RunFunctionByName(const char* functionName, bool* result);
    std::string Lua_CompileToBytecode(const std::string& source, const std::string& label);
    // Runs in-line handler code compiled by Lua_CompileToBytecode.
    int RunCompiledHandler(const std::string& bytecode, const char* label, const char* envName, bool* result);
    bool Lua_LoadFile(const char* path);

    // The root whose state is running; set before every call into a state.
    static Zoom* Current();

    // True when a quit was asked (cp_quitAsked) during the work in progress, a load or a
    // frame's walk: the elements' work left of it is skipped, so that the game ends within the
    // frame however slow a document makes it. Work begun after the quit (the frames that draw
    // a last picture) is done whole.
    bool GivesWayToQuit();
    // What each downloaded document's work costs, against its share.
    DocumentMeter& Meter() { return meter; }

    // Scripts hold the root (the global zoom) by this handle.
    kvlua::ScriptHandle scriptHandle;

private:
    friend class ZObject;

    // Counts the walks, deliveries and handler runs in progress, during which objects taken
    // out of the tree must not be deleted; the outermost notes whether a quit was asked before
    // the work began (GivesWayToQuit).
    // The work runs under the meter of the documents' shares (workGoesOn), and what ran when the
    // outermost ends goes to the document at work.
    struct BusyScope {
        explicit BusyScope(Zoom& zoom);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
        Zoom& zoom;
        WorkShare::Scope share;
    };

    void ReleaseEverything();
    void ResetRoot();
    void RenumberTreeIfStale();
    std::vector<ZObject*> InTreeOrder(const std::unordered_set<ZObject*>& set);
    ZBox RootRectangle() const;
    void ReleaseImageCaches();
    // Rebuilds every sheet of the caches; the walk of the objects that draw from them follows.
    void RebuildAllSprites();
    void TopUpSprites();
    void RefreshSpritesIfRebuilt();
    void ApplyRootRectangle();
    void CloseLuaState();
    static void SetCurrent(Zoom* zoom);
    void RunChunk(const char* label, const std::string& source);
    int Call(int mode, const char* envName, const char* argsName, bool* result, bool restoreGlobals);
    void PrintSuspension();
    int RunLoaded(int mode, int status, const char* label, const char* envName, bool* result);
    // `outer` is the document this one is nested in, null for the file's own.
    bool AddZmlToSceneGraph(const char* path, const boost::property_tree::ptree& element, const ZmlProject* outer,
                            bool loadScripts, std::vector<std::unique_ptr<ZmlProject>>& refused);
    void ReadQueue(const std::string& name, const boost::property_tree::ptree& section);
    void UndoLoad(size_t firstProject, std::vector<std::unique_ptr<ZmlProject>>& refused);
    // Whether a document read from `firstProject` on was refused for want of memory.
    bool RefusedSince(size_t firstProject) const;
    // Load, which lets a want of memory out to be refused.
    bool LoadDocument(const char* path, bool scrambled, bool loadScripts);
    void ReplayMouseState();
    void RestoreScriptingState(const std::string& encoded);
    std::string SerializeScriptingState();
    // The object's Lua environment as readable text, for its ScriptsDebug block.
    std::string DumpVariables(const ZObject& object);
    template <class Item, class Deliver>
    bool ProcessQueue(std::vector<Item>& queue, double step, Deliver deliverItem);
    void DestroyNow(ZObject* object);
    void Bury(ZObject* object);
    void DeleteBuried();
    template <class Walk>
    void RunDeferredPass(std::unordered_set<ZObject*>& set, Walk walk);
    void ReadConfig();
    // The console's file name in its working folder.
    std::string ConsolePath(const std::string& fileName);
    void LoadFromConsole(const std::string& fileName, bool resetFirst);
    void SaveFromConsole(const std::string& fileName, uint32_t flags, const char* done);
    void PrintIdTable();

    // log and configuration
    // Counts the lines of a message against the document's log; false when it is left out.
    bool ChargeLogLines(DocumentBudget& budget, const char* text);
    // Begins the document's minute of log lines afresh once the last is over, writing how many
    // it left out; true when it did.
    bool FollowLogMinute(DocumentBudget& budget);
    // Writes the counts of the documents whose minute is over (every frame).
    void WriteLeftOutLogCounts();
    // The lines the process's log is given while an element works.
    class DocumentLines final : public CpLineAllowance {
    public:
        explicit DocumentLines(Zoom& zoom) : zoom(zoom) {}
        bool Admit(const char* line) override;

    private:
        Zoom& zoom;
    };
    DocumentLines documentLines{*this};
    // Formats into the message buffer and logs it, counted against the document at work or not.
    void PrintFormatted(bool charged, const char* format, va_list args);
    void WriteLogText(const char* text);
    char messageBuffer[1024] = {};
    bool logStarted = false;
    // While a document is read, each element it holds is marked as the document's.
    bool readingDocument = false;
    // The document whose element is at work, which the lines logged are charged to.
    DocumentBudget* loggingFor = nullptr;
    // The documents that left lines out of the log in this minute, whose count is written
    // when it is over.
    struct LeftOutLines {
        std::shared_ptr<DocumentBudget> budget;
        uint64_t minute;
    };
    std::vector<LeftOutLines> leftOutLogLines;
    int scriptSets = 0;
    kvlua::ScriptOutputAllowance scriptOutput;
    std::string logFileName;
    std::function<void(const char*)> messageEcho;
    bool reloadRequested = false;
    std::string lastLoadedFile;
    std::string defaultConsoleDir;
    int defaultPathKind = 0;
    std::string configFileName;
    std::unique_ptr<Preferences> config;

    CommandConsole* console = nullptr;
    uint8_t consoleCommandsOn = 0;
    bool replMode = false;
    bool replPausedBefore = false;
    std::string replBuffer;
    uint32_t visualDebugFlags = 0;

    SpriteSheet* view = nullptr;
    std::unique_ptr<VGrafx> vectorGraphics;
    std::unique_ptr<FontCache> fontCache;
    std::unique_ptr<SpriteSheet> glyphSheet;
    Image* lineBrush = nullptr;
    std::vector<std::unique_ptr<ImageList>> imageCacheBanks;
    std::vector<std::unique_ptr<SpriteSheet>> imageCacheSheets;
    bool spritesRebuilt = false;
    uint64_t imageCacheGeneration = 0;
    // The folders pictures were looked for in, by device and inode.
    std::map<std::pair<uint64_t, uint64_t>, FolderListing> folderListings;
    uint64_t drawPass = 0;
    std::unique_ptr<ImageList> imageTable;
    std::unique_ptr<SpriteSheet> spriteSheet;
    std::vector<std::string> imageBankNames;
    std::vector<BankFile*> imageBanks;
    std::string fallbackFontPath;
    Translator* translator = nullptr;
    double lineWidth = 1;
    bool rootFillsDesign = false;

    std::vector<std::unique_ptr<ZmlProject>> projects;

    kvlua::ScriptLimits luaLimits{LUA_MEMORY_CAP, LUA_INSTRUCTION_BUDGET, LUA_MATCH_STEP_BUDGET};
    lua_State* luaState = nullptr;
    bool scriptingSuspended = false;
    int32_t runDepth = 0;
    int32_t luaCallDepth = 0;
    std::set<std::string> loadedLuaFiles;
    std::unordered_map<std::string, NativeFunction> nativeFunctions;

    uint32_t nextSerialNumber = FIRST_SERIAL_NUMBER;
    bool deserialized = false;
    bool paused = false;
    std::unordered_map<uint32_t, double> destroyQueue;
    std::vector<Event> postedEvents;
    size_t postsSincePass = 0;
    std::vector<Alarm> postedAlarms;
    // Changes whenever the queues are emptied or replaced, so a pass that is delivering
    // knows that what it took out belongs to no queue any more.
    uint32_t queueGeneration = 0;
    AlarmCallback alarmCallback;
    int alarmHistoryLimit = 256;
    std::vector<std::string> alarmHistory;
    double fixedStepAccumulator = 0;

    std::unordered_map<uint32_t, ZObject*> serialTable;
    size_t customAttributeBytes = 0;
    // What QUEUED_TEXT_LIMIT bounds, counted at each post and again at each pass of the queues.
    size_t queuedTextBytes = 0;
    void RecountQueuedText();
    // Objects in the order they were entered, so look-ups and signals do not depend on
    // addresses.
    std::unordered_map<std::string, std::vector<ZObject*>> handlerTable;
    std::unordered_map<std::string, std::vector<ZObject*>> idTable;
    std::unordered_set<ZObject*> notifyUpdateSet;
    std::unordered_set<ZObject*> notifyUpdateSelfSet;
    std::unordered_set<ZObject*> statusChangedSet;

    int grabButton = 0;
    ZObject* grabObject = nullptr;
    struct SavedMouseState {
        bool present = false;
        double worldX = 0;
        double worldY = 0;
        uint32_t buttonMask = 0;
    } savedMouseState;
    ZObject* keyboardFocus = nullptr;
    bool treeOrderStale = false;
    uint32_t treeOrderCounter = 0;

    // Objects taken out of the tree; deleted once no walk or handler can still be on them.
    std::vector<ZObject*> buried;
    int busy = 0;
    DocumentMeter meter{*this};
    // A frame's window of the meter is open: it began with the frame's update, or with its drawing.
    bool frameOpen = false;
    bool quitAskedBefore = false;
    bool gaveWayToQuit = false;

    ZObject root;
};
