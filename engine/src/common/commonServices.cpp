/*
 * Runs the start-up, release and graphics rebuilding of the common services and holds the state
 * they share in g_common. Setter functions first record the configuration; openCommonPreferences
 * loads the settings store and applyCommonEngineSettings sets the video mode from it; then
 * initCommon walks the kSteps table, where later steps lean on what earlier ones set up. A step
 * without its configuration is reported and left out, and the rest still run. The settings and the
 * save data are two separate stores that stay open after terminateCommon.
 */
#include "commonServices.h"

#include "common/art/commonBanks.h"
#include "common/art/commonFonts.h"
#include "MTouch.h"
#include "commonConsole.h"
#include "commonDebugTools.h"
#include "commonInput.h"
#include "commonInterface.h"
#include "common/art/commonParticles.h"
#include "commonPauseMenu.h"
#include "commonScreenshots.h"
#include "common/art/commonSpinner.h"
#include "common/art/commonSheets.h"
#include "commonState.h"
#include "commonTiming.h"
#include "commonTranslation.h"
#include "common/art/commonVector.h"

#include "core/GuiTransformer.h"
#include "core/formats/Preferences.h"
#include "core/Translator.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/display/cp_display.h"
#include "platform/input/cp_input.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"
#include "platform/display/cp_screen.h"
#include "platform/audio/cp_sound.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

CommonState g_common;
Preferences g_engineStore;
Preferences g_saveData;

// A step of initCommon: its name (the one the configuration check reports) and what it does.
// Steps whose service is not part of the program have no function; start-up names them.
struct CommonStep {
    const char* name;
    // Null means initCommon makes no check: the step needs no configuration or, like
    // initExportScreenshots, tests for it itself.
    bool CommonConfig::*configured;
    void (*run)();
};

// The scripted interface's step: its configuration installs the hooks, so without them it is
// not part of the program.
void initZoom()
{
    // Dereferences the hooks unchecked, so initCommon has to test for them before it runs this
    // step.
    getCommonInterfaceHooks()->init();
}

// The developers' tools: their configuration installs the hooks, as the interface's does.
void initDebugTools()
{
    getCommonDebugToolHooks()->init();
}

// Accepts whole numbers with an optional sign and clamps them: +150 gives 100 and -5 gives 0,
// while 50% is refused for its leftover character. The wide type lets a number beyond int be
// clamped too; one beyond long long is refused. On a refusal the target stays as it was.
bool parseVolume(const std::string& text, int* value)
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    long long v = 0;
    const auto result = std::from_chars(begin, end, v);
    if (begin == end || result.ec != std::errc() || result.ptr != end)
        return false;
    *value = int(std::clamp(v, 0ll, 100ll));
    return true;
}

// A level the file does not hold yet keeps its default, which is written back once the
// interface is up; only a value that is there and cannot be read is reported.
template <typename Take>
void readLevel(const char* key, const char* name, Take take)
{
    if (!g_engineStore.Exists(key))
        return;
    const std::string text = g_engineStore.GetString(key);
    // The take function parses, stores and applies in one go, and returns false before it has
    // changed a level, so a bad text leaves the default in force.
    if (!take(text))
        printfCommonConsole("INVALID %s SETTING IN PREFERENCE FILE (\"%s\")\n", name, text.c_str());
}

void readLevels()
{
    CommonLevels& levels = g_common.levels;
    readLevel("common.brightness", "BRIGHTNESS", [&](const std::string& text) {
        double b;
        if (!parseCommonDecimal(text, &b))
            return false;
        levels.brightness = std::clamp(b, -1.0, 1.0);
        return true;
    });
    readLevel("common.waveVolume", "WAVE VOLUME", [&](const std::string& text) {
        if (!parseVolume(text, &levels.waveVolume))
            return false;
        cp_setWaveVolume(levels.waveVolume);
        return true;
    });
    readLevel("common.musicVolume", "MUSIC VOLUME", [&](const std::string& text) {
        if (!parseVolume(text, &levels.musicVolume))
            return false;
        cp_setMusicVolume(levels.musicVolume);
        return true;
    });
    addCommonConsoleCommands(CommonCommandGroup::Levels);
}

// The console is built as soon as its font exists, closed at first.
void initFonts()
{
    initCommonFonts();
    registerCommonConsoleCommands(true);
}

// With the pause menu come the touch tracker and the frame-rate display.
void initPauseMenu()
{
    // Without its configuration only the menu itself is left out; the tracker and the frame-rate
    // display below are still set up.
    initCommonPauseMenu();
    MTouch& tracker = getCommonTouchTracker();
    tracker.Reset();
    tracker.SetTouchEvents(true);
    tracker.SetMouseEvents(true);
    g_common.pointer.showTouches = false;
    g_common.pointer.fpsLatch = false;
    g_common.pointer.showFps = false;
    addCommonConsoleCommands(CommonCommandGroup::Fps);
}

void initParticles()
{
    initCommonParticles();
    addCommonConsoleCommands(CommonCommandGroup::SafeArea);
}

void initExportScreenshots()
{
    // The configured flag lives with the export code, not in CommonConfig, so the step tests it
    // here instead of through the table.
    if (!isCommonExportConfigured()) {
        failCommonStep("initExportScreenshots");
        return;
    }
    addCommonConsoleCommands(CommonCommandGroup::Export);
    // The steps for the GUI mode, the language and the levels have had their turn by now, so the
    // values noted are the ones the game starts with.
    takeCommonLastSeenValues();
}

void initTiming()
{
    initCommonTiming();
}

void initSounds()
{
    CommonSounds& sounds = g_common.sounds;
    // Handles keep the order of the configured files, so handle 0 is the first file given to
    // setCommonSounds, the silence played below.
    for (int i = 0; i < 4; ++i)
        sounds.handles[i] = cp_loadWave(g_common.config.soundFiles[i].c_str());
    cp_playWave(sounds.handles[0], -101);
}

// Each common sound is freed once and forgotten, however often the services are released.
void freeCommonSounds()
{
    cp_stopAllWaves();
    for (int& handle : g_common.sounds.handles) {
        if (handle != -1)
            cp_freeWave(handle);
        handle = -1;
    }
}

void initMouse()
{
    CommonPointer& p = g_common.pointer;
    // A repeated initCommon leaves a pointer that is already tracked where it is.
    if (p.initialised)
        return;
    p.initialised = true;
    p.kind = 0;
    // From here until the converted point is copied back, p holds screen coordinates, not the
    // design coordinates that are kept.
    cp_getMousePos(&p.x, &p.y);
    const IntPoint design = getCommonNativeSheet().ToDesignPoint({p.x, p.y});
    p.x = design.x;
    p.y = design.y;
    p.fade = 0;
    p.multiplePointers = false;
}

void initGuiTransformer()
{
    GuiTransformer& gui = getCommonGuiTransformer();
    gui.Load(g_common.config.guiFile.c_str(), g_common.config.guiFilter.c_str());
    const std::string stored = g_engineStore.GetString("common.gui");
    // Mode 0 is chosen when the stored name fits no mode of the file. Case is ignored in the
    // comparison, and the first match wins.
    int mode = 0;
    for (int i = 0; i < gui.GetModeCount(); ++i) {
        if (strcasecmp(gui.GetModeName(i), stored.c_str()) == 0) {
            mode = i;
            break;
        }
    }
    gui.SetMode(mode, false);
    addCommonConsoleCommands(CommonCommandGroup::Gui);
}

void initTranslator()
{
    loadCommonTranslator(g_common.config.translatorFile.c_str(), false);
    addCommonConsoleCommands(CommonCommandGroup::Languages);
    printCommonConsole("hit [F11] to toggle through available languages\n");
}

// Keys under "common." that are missing are written with the current levels.
void writeMissingCommonKeys()
{
    // The translator, the GUI and the levels had their steps earlier, so an absent key receives
    // the value in force, and a key that exists is not overwritten.
    if (!g_engineStore.Exists("common.language")) {
        const Translator& translator = getCommonTranslator();
        g_engineStore.SetString("common.language",
                                translator.GetLanguageEnglishName(translator.GetCurrentLanguage()), true);
    }
    if (!g_engineStore.Exists("common.gui")) {
        const GuiTransformer& gui = getCommonGuiTransformer();
        g_engineStore.SetString("common.gui", gui.GetModeName(gui.GetCurrentMode()), true);
    }
    char text[32];
    if (!g_engineStore.Exists("common.brightness")) {
        // Seventeen significant digits bring back exactly the same double when the text is read
        // again, and their longest form of 24 characters fits the buffer.
        std::snprintf(text, sizeof text, "%.17g", g_common.levels.brightness);
        g_engineStore.SetString("common.brightness", text, true);
    }
    if (!g_engineStore.Exists("common.waveVolume")) {
        std::snprintf(text, sizeof text, "%d", g_common.levels.waveVolume);
        g_engineStore.SetString("common.waveVolume", text, true);
    }
    if (!g_engineStore.Exists("common.musicVolume")) {
        std::snprintf(text, sizeof text, "%d", g_common.levels.musicVolume);
        g_engineStore.SetString("common.musicVolume", text, true);
    }
}

// The fixed order of initialisation.
const CommonStep kSteps[] = {
    {"initTiming", &CommonConfig::timingConfigured, initTiming},
    {"initVectorGraphics", &CommonConfig::lineBrushConfigured, initCommonVectorGraphics},
    {"initFonts", nullptr, initFonts},
    {"initSounds", &CommonConfig::soundsConfigured, initSounds},
    {"initMouse", nullptr, initMouse},
    {"initPauseMenu", nullptr, initPauseMenu},
    {"initGuiTransformer", &CommonConfig::guiConfigured, initGuiTransformer},
    {"initTranslator", &CommonConfig::translatorConfigured, initTranslator},
    {"initZoom", nullptr, initZoom},
    // The levels are read at the end of the interface root's step.
    {"levels", nullptr, readLevels},
    {"initSaveData", &CommonConfig::saveDataConfigured, openCommonSaveData},
    {"initSpinner", nullptr, initCommonSpinner},
    {"initParticles", &CommonConfig::particlesConfigured, initParticles},
    {"initExportScreenshots", nullptr, initExportScreenshots},
    {"initDebugTools", nullptr, initDebugTools},
    {"missing common keys", nullptr, writeMissingCommonKeys},
};

} // namespace

// Runs as the initSaveData step. The file name, the seed and the format are set before Load, so
// the reading and the writing back work with the same ones.
void openCommonSaveData()
{
    g_saveData.SetFilename(cp_homePath(g_common.config.saveDataFile.c_str()).c_str());
    g_saveData.SetScrambleSeed(g_common.config.saveDataSeed);
    g_saveData.SetResetOnError(0);
    g_saveData.SetFormat(Preferences::FORMAT_INFO);
    // Written back at once; a file that cannot be read is kept aside rather than overwritten.
    if (!g_saveData.Load())
        g_saveData.SetAsideUnreadableFile();
    g_saveData.Save();
}

CommonState& commonState()
{
    return g_common;
}

// A leading plus is skipped because from_chars does not take one. The whole text must be used up:
// 42 and +42 pass; an empty text, a lone plus, 42px and a number too large for int fail. After a
// false the target may still have changed, since 42px has already stored 42.
bool parseCommonInteger(const std::string& text, int* value)
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, *value);
    return begin != end && result.ec == std::errc() && result.ptr == end;
}

// Not a number is refused, so a level never becomes one.
bool parseCommonDecimal(const std::string& text, double* value)
{
    if (text.empty() || std::strchr("+-eE", text.back()))
        return false;
    char* end = nullptr;
    // The value is handed over only on success. Texts that strtod reads as infinity do pass, so a
    // caller has to bound the result, as the clamp in readLevels does.
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || std::isnan(v))
        return false;
    *value = v;
    return true;
}

void failCommonStep(const char* step)
{
    cp_log("ERROR: Common services: %s ran before its configuration; it is left out\n", step);
    std::fprintf(stderr, "Common services: %s ran before its configuration; it is left out\n", step);
    // The first failure decides the exit status and one already set is kept; the program itself
    // runs on.
    if (cp_getExitStatus() == 0)
        cp_setExitStatus(kCommonStepOutOfOrderStatus);
}

// One row ties a stored key to the platform's current value and to its field in CommonLastSeen, so
// applyCommonEngineSettings and takeCommonLastSeenValues both cover a new switch once it has a row
// here.
const std::vector<CommonPlatformSwitch>& commonPlatformSwitches()
{
    static const std::vector<CommonPlatformSwitch> switches = {
        {"engine.wave", [] { return cp_getWaveFlag(); }, &CommonLastSeen::wave},
        {"engine.music", [] { return cp_getMusicFlag(); }, &CommonLastSeen::music},
        {"engine.fullscreen", [] { return cp_isFullscreen() != 0; }, &CommonLastSeen::fullscreen},
        {"engine.desktopRes", [] { return cp_isDesktopRes() != 0; }, &CommonLastSeen::desktopRes},
        {"engine.vsync", [] { return cp_getVsync() != 0; }, &CommonLastSeen::vsync},
    };
    return switches;
}

void takeCommonLastSeenValues()
{
    CommonLastSeen& seen = g_common.lastSeen;
    for (const CommonPlatformSwitch& s : commonPlatformSwitches())
        seen.*s.seen = s.live();
    seen.renderer = cp_3d_getRenderer();
    seen.language = getCommonTranslator().GetCurrentLanguage();
    seen.guiMode = getCommonGuiTransformer().GetCurrentMode();
    seen.brightness = g_common.levels.brightness;
    seen.waveVolume = g_common.levels.waveVolume;
    seen.musicVolume = g_common.levels.musicVolume;
}

// Turns on the flag that initCommon tests for initTiming, so it has to be called first; a call
// after start-up changes the stored number but does not run the step again.
void setCommonTiming(int framesPerSecond)
{
    g_common.config.timingConfigured = true;
    g_common.config.frameRateCap = framesPerSecond;
}

void setCommonGuiTransformer(const char* file, const char* modeFilter)
{
    g_common.config.guiConfigured = true;
    // A null pointer becomes an empty text, since a std::string cannot be assigned from null.
    g_common.config.guiFile = file ? file : "";
    g_common.config.guiFilter = modeFilter ? modeFilter : "";
}

void setCommonTranslator(const char* file, const char* languageFilter)
{
    g_common.config.translatorConfigured = true;
    g_common.config.translatorFile = file ? file : "";
    g_common.config.languageFilter = languageFilter ? languageFilter : "";
}

void setCommonSaveData(const char* file, int scrambleSeed)
{
    g_common.config.saveDataConfigured = true;
    g_common.config.saveDataFile = file ? file : "";
    g_common.config.saveDataSeed = scrambleSeed;
}

void setCommonSounds(const char* silence, const char* button, const char* warn, const char* tick)
{
    CommonConfig& config = g_common.config;
    config.soundsConfigured = true;
    const char* files[4] = {silence, button, warn, tick};
    for (int i = 0; i < 4; ++i)
        config.soundFiles[i] = files[i] ? files[i] : "";
}

void setCommonFunctionKeys(bool on)
{
    g_common.switches.functionKeys = on;
}

void setCommonDebugKeys(bool on)
{
    g_common.switches.debugKeys = on;
}

void setCommonLetterbox(bool on)
{
    g_common.switches.letterbox = on;
}

void setCommonClipCursor(bool on)
{
    g_common.switches.clipCursor = on;
    g_common.switches.notFullscreen = cp_isFullscreen() == 0;
}

void setCommonFreezeEnabled(bool on)
{
    g_common.switches.freezeKeys = on;
}

void setCommonTimeControlEnabled(bool on)
{
    g_common.switches.timeKeys = on;
}

bool isCommonFreezeEnabled()
{
    return g_common.switches.freezeKeys;
}

bool isCommonTimeControlEnabled()
{
    return g_common.switches.timeKeys;
}

void setCommonVideoModeCallback(void (*callback)())
{
    g_common.config.videoModeCallback = callback;
}

void setCommonResetCallback(void (*callback)())
{
    g_common.config.resetCallback = callback;
}

void setCommonLanguageChangedCallback(void (*callback)())
{
    g_common.config.languageChangedCallback = callback;
}

void setCommonGuiChangedCallback(void (*callback)())
{
    g_common.config.guiChangedCallback = callback;
}

// A step ends in one of three ways: left out as absent, left out with a reported failure, or run.
// None of them stops the walk. Has to be called on the game thread, after the setters and after
// the settings store was loaded, because the steps read both.
void initCommon()
{
    cp_assertGameThread("initCommon");
    std::string absent;
    for (const CommonStep& step : kSteps) {
        const bool hooksMissing = (step.run == initZoom && !getCommonInterfaceHooks()) ||
                                  (step.run == initDebugTools && !getCommonDebugToolHooks());
        if (!step.run || hooksMissing) {
            // With neither hook table installed the text becomes "initZoom, initDebugTools" and is
            // logged once after the loop.
            absent += absent.empty() ? step.name : std::string(", ") + step.name;
            continue;
        }
        if (step.configured && !(g_common.config.*step.configured)) {
            failCommonStep(step.name);
            continue;
        }
        step.run();
    }
    if (!absent.empty())
        cp_log("Common services: not yet available: %s\n", absent.c_str());
}

void terminateCommon()
{
    cp_assertGameThread("terminateCommon");
    // The tools leave the console while it still exists. The stores stay open for the whole
    // process and save on every change. The fonts go before the banks that hold their glyphs.
    if (const CommonDebugToolHooks* tools = getCommonDebugToolHooks())
        tools->terminate();
    // The console is built on a common font, so it goes before the fonts.
    freeCommonConsole();
    freeCommonFonts();
    freeCommonBankfiles();
    freeCommonVectorGraphics();
    freeCommonSounds();
    freeCommonPauseMenu();
    getCommonTouchTracker().Clear();
    terminateCommonParticles();
}

// Lets the tools, the interface and the particles restore what they hold, in that order; a missing
// hook table is passed over.
void reformatCommonGraphics()
{
    if (cp_getGraphicsMode() != 3)
        return;
    if (const CommonDebugToolHooks* tools = getCommonDebugToolHooks())
        tools->reformat();
    if (const CommonInterfaceHooks* hooks = getCommonInterfaceHooks())
        hooks->restoreGraphics();
    reloadCommonParticleTextures();
}

void resizeCommonGraphics()
{
    if (cp_getGraphicsMode() != CP_GRAPHICS_OPENGL)
        return;
    resizeCommonVectorGraphics();
    // After this call the groups that the start-up steps added are added again, along with
    // ScreenSize, so a group brought in by a new step needs its line here as well.
    registerCommonConsoleCommands(false);
    addCommonConsoleCommands(CommonCommandGroup::ScreenSize);
    addCommonConsoleCommands(CommonCommandGroup::Fps);
    addCommonConsoleCommands(CommonCommandGroup::Gui);
    addCommonConsoleCommands(CommonCommandGroup::Languages);
    addCommonConsoleCommands(CommonCommandGroup::Levels);
    addCommonConsoleCommands(CommonCommandGroup::SafeArea);
    // Lets an export that waits for the new screen go on; without this call it would stay in
    // WAIT_FOR_GRAPHICS.
    onCommonExportResized();
    addCommonConsoleCommands(CommonCommandGroup::Export);
    if (const CommonDebugToolHooks* tools = getCommonDebugToolHooks())
        tools->resize();
}

bool openCommonPreferences(const char* name, int colorDepth)
{
    Preferences::SetEngineSettingsHost(nullptr); // the platform's own display and sound
    const std::string path = cp_homePath(name);
    g_engineStore.SetFilename(path.c_str());
    // Kept for the later cp_setVideoMode calls, here and in the screenshot export, so this
    // function has to run before them.
    g_common.config.colorDepth = colorDepth;
    // A first run has no settings file yet: said plainly before the store's own line.
    if (!cp_pathExists(path.c_str()))
        cp_log("Settings: %s is not there yet (a first run, or it was deleted): the defaults are used\n", name);
    return g_engineStore.Load();
}

void applyCommonEngineSettings()
{
    cp_3d_selectRenderer(g_engineStore.GetCString("engine.driver"));
    cp_setWaveFlag(g_engineStore.GetInt("engine.wave") != 0);
    cp_setMusicFlag(g_engineStore.GetInt("engine.music") != 0);
    cp_selectSfxEngine(g_engineStore.GetCString("engine.sfx"));
    cp_setFullscreen(g_engineStore.GetInt("engine.fullscreen"));
    cp_setDesktopRes(g_engineStore.GetInt("engine.desktopRes"));
    cp_setVsync(g_engineStore.GetInt("engine.vsync") != 0);
    // The platform is asked after cp_setFullscreen, so the size fits the mode it reports: a
    // windowed screen reads engine.res.windowed.width and engine.res.windowed.height, a fullscreen
    // one the fullscreen pair.
    const char* mode = cp_isFullscreen() ? "fullscreen" : "windowed";
    const std::string width = std::string("engine.res.") + mode + ".width";
    const std::string height = std::string("engine.res.") + mode + ".height";
    cp_setVideoMode(g_engineStore.GetInt(width.c_str()), g_engineStore.GetInt(height.c_str()),
                    g_common.config.colorDepth, -1);
    // A switch the platform did not take (a desktop that cannot sync its swaps, a run with no
    // display) is stored as the game has it: the per-frame step, which writes only what changes
    // from now on, would leave the store saying otherwise for good.
    for (const CommonPlatformSwitch& s : commonPlatformSwitches())
        if ((g_engineStore.GetInt(s.key) != 0) != s.live())
            g_engineStore.SetBool(s.key, s.live(), true);
}

Preferences& getCommonEngineStore()
{
    return g_engineStore;
}

Preferences& getCommonSaveData()
{
    return g_saveData;
}

double getCommonBrightness()
{
    return g_common.levels.brightness;
}

int getCommonWaveVolume()
{
    return g_common.levels.waveVolume;
}

int getCommonMusicVolume()
{
    return g_common.levels.musicVolume;
}

// Picks the smallest scale that qualifies, or the largest when no smaller one does. A scale
// qualifies when the design scale's distance above it, as a share of the gap to the next larger
// scale, is within the threshold. With scales 1, 2 and 4, threshold 0.5 and design scale 1.5,
// scale 1 gives (1.5 - 1) / (2 - 1) = 0.5 and is chosen. At 1.6 it gives 0.6 and fails, scale 2
// gives -0.2, and index 1 is returned. A count below one gives 0 without reading the array.
int selectCommonMultiresIndex(const double* scales, int count, double threshold, double designScale)
{
    if (count < 1)
        return 0;
    int largest = 0;
    for (int i = 1; i < count; ++i)
        if (scales[i] > scales[largest])
            largest = i;
    int result = largest;
    for (int i = 0; i < count; ++i) {
        int next = -1;
        // Searches for the nearest larger scale, so the list need not be sorted.
        for (int j = 0; j < count; ++j)
            if (scales[j] > scales[i] && (next < 0 || scales[j] < scales[next]))
                next = j;
        if (next < 0)
            next = largest;
        // The test for i == next comes first because the largest scale has no gap above it and
        // would divide by zero.
        const bool qualifies = i == next || threshold >= (designScale - scales[i]) / (scales[next] - scales[i]);
        if (qualifies && scales[i] < scales[result])
            result = i;
    }
    return result;
}
