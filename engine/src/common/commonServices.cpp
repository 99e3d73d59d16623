#include "commonServices.h"

#include "commonBanks.h"
#include "commonFonts.h"
#include "commonParticles.h"
#include "commonSheets.h"
#include "commonState.h"
#include "commonTiming.h"
#include "commonTranslation.h"
#include "commonVector.h"

#include "core/GuiTransformer.h"
#include "core/Preferences.h"
#include "core/Translator.h"
#include "graphics/SpriteSheet.h"
#include "graphics/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/cp_display.h"
#include "platform/cp_input.h"
#include "platform/cp_log.h"
#include "platform/cp_path.h"
#include "platform/cp_screen.h"
#include "platform/cp_sound.h"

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
// Steps whose service is not part of the engine yet have no function; start-up names them.
struct CommonStep {
    const char* name;
    bool CommonConfig::*configured;
    void (*run)();
};

// Levels are stored as text; a text that does not parse leaves the level as it was.
bool parseBrightness(const std::string& text, double* value)
{
    if (text.empty() || std::strchr("+-eE", text.back()))
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || std::isnan(v))
        return false;
    *value = v;
    return true;
}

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

void readLevels()
{
    CommonLevels& levels = g_common.levels;
    const std::string brightness = g_engineStore.GetString("common.brightness");
    double b;
    if (parseBrightness(brightness, &b))
        levels.brightness = std::clamp(b, -1.0, 1.0);
    else
        cp_log("INVALID BRIGHTNESS SETTING IN PREFERENCE FILE (\"%s\")\n", brightness.c_str());

    const std::string wave = g_engineStore.GetString("common.waveVolume");
    if (parseVolume(wave, &levels.waveVolume))
        cp_setWaveVolume(levels.waveVolume);
    else
        cp_log("INVALID WAVE VOLUME SETTING IN PREFERENCE FILE (\"%s\")\n", wave.c_str());
    const std::string music = g_engineStore.GetString("common.musicVolume");
    if (parseVolume(music, &levels.musicVolume))
        cp_setMusicVolume(levels.musicVolume);
    else
        cp_log("INVALID MUSIC VOLUME SETTING IN PREFERENCE FILE (\"%s\")\n", music.c_str());
}

void initTiming()
{
    initCommonTiming();
}

void initSounds()
{
    CommonSounds& sounds = g_common.sounds;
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
    if (p.initialised)
        return;
    p.initialised = true;
    p.kind = 0;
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
    int mode = 0;
    for (int i = 0; i < gui.GetModeCount(); ++i) {
        if (strcasecmp(gui.GetModeName(i), stored.c_str()) == 0) {
            mode = i;
            break;
        }
    }
    gui.SetMode(mode, false);
}

void initTranslator()
{
    loadCommonTranslator(g_common.config.translatorFile.c_str(), false);
    cp_log("hit [F11] to toggle through available languages\n");
}

void initSaveData()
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

// Keys under "common." that are missing are written with the current levels.
void writeMissingCommonKeys()
{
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
    {"initFonts", nullptr, initCommonFonts},
    {"initSounds", &CommonConfig::soundsConfigured, initSounds},
    {"initMouse", nullptr, initMouse},
    {"initPauseMenu", nullptr, nullptr},
    {"initGuiTransformer", &CommonConfig::guiConfigured, initGuiTransformer},
    {"initTranslator", &CommonConfig::translatorConfigured, initTranslator},
    {"initZoom", nullptr, nullptr},
    // The levels are read at the end of the interface root's step; they run on their own
    // until that step exists.
    {"levels", nullptr, readLevels},
    {"initSaveData", &CommonConfig::saveDataConfigured, initSaveData},
    {"initSpinner", nullptr, nullptr},
    {"initParticles", &CommonConfig::particlesConfigured, initCommonParticles},
    {"initExportScreenshots", nullptr, nullptr},
    {"last-seen values", nullptr, takeCommonLastSeenValues},
    {"missing common keys", nullptr, writeMissingCommonKeys},
};

} // namespace

CommonState& commonState()
{
    return g_common;
}

void failCommonStep(const char* step)
{
    cp_log("Common services: %s ran before its configuration\n", step);
    std::fprintf(stderr, "Common services: %s ran before its configuration\n", step);
    std::abort();
}

void takeCommonLastSeenValues()
{
    CommonLastSeen& seen = g_common.lastSeen;
    seen.wave = cp_getWaveFlag();
    seen.music = cp_getMusicFlag();
    seen.fullscreen = cp_isFullscreen() != 0;
    seen.desktopRes = cp_isDesktopRes() != 0;
    seen.vsync = cp_getVsync() != 0;
    seen.renderer = cp_3d_getRenderer();
    seen.language = getCommonTranslator().GetCurrentLanguage();
    seen.guiMode = getCommonGuiTransformer().GetCurrentMode();
    seen.brightness = g_common.levels.brightness;
    seen.waveVolume = g_common.levels.waveVolume;
    seen.musicVolume = g_common.levels.musicVolume;
}

void setCommonTiming(int framesPerSecond)
{
    g_common.config.timingConfigured = true;
    g_common.config.frameRateCap = framesPerSecond;
}

void setCommonGuiTransformer(const char* file, const char* modeFilter)
{
    g_common.config.guiConfigured = true;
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

void setCommonFreezeKeys(bool on)
{
    g_common.switches.freezeKeys = on;
}

void setCommonTimeKeys(bool on)
{
    g_common.switches.timeKeys = on;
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

void initCommon()
{
    cp_assertGameThread("initCommon");
    std::string absent;
    for (const CommonStep& step : kSteps) {
        if (!step.run) {
            absent += absent.empty() ? step.name : std::string(", ") + step.name;
            continue;
        }
        if (step.configured && !(g_common.config.*step.configured))
            failCommonStep(step.name);
        step.run();
    }
    if (!absent.empty())
        cp_log("Common services: not yet available: %s\n", absent.c_str());
}

void terminateCommon()
{
    cp_assertGameThread("terminateCommon");
    // The stores stay open for the whole process and save on every change. The fonts go
    // before the banks that hold their glyphs.
    freeCommonFonts();
    freeCommonBankfiles();
    freeCommonVectorGraphics();
    freeCommonSounds();
    terminateCommonParticles();
}

void reformatCommonGraphics()
{
    if (cp_getGraphicsMode() != 3)
        return;
    reloadCommonParticleTextures();
}

void resizeCommonGraphics()
{
    if (cp_getGraphicsMode() == CP_GRAPHICS_OPENGL)
        resizeCommonVectorGraphics();
}

bool openCommonPreferences(const char* name, int colorDepth)
{
    Preferences::SetEngineSettingsHost(nullptr); // the platform's own display and sound
    g_engineStore.SetFilename(cp_homePath(name).c_str());
    g_common.config.colorDepth = colorDepth;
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
    const char* mode = cp_isFullscreen() ? "fullscreen" : "windowed";
    const std::string width = std::string("engine.res.") + mode + ".width";
    const std::string height = std::string("engine.res.") + mode + ".height";
    cp_setVideoMode(g_engineStore.GetInt(width.c_str()), g_engineStore.GetInt(height.c_str()),
                    g_common.config.colorDepth, -1);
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
        for (int j = 0; j < count; ++j)
            if (scales[j] > scales[i] && (next < 0 || scales[j] < scales[next]))
                next = j;
        if (next < 0)
            next = largest;
        const bool qualifies = i == next || threshold >= (designScale - scales[i]) / (scales[next] - scales[i]);
        if (qualifies && scales[i] < scales[result])
            result = i;
    }
    return result;
}
