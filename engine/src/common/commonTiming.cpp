/*
 * Paces the game loop and runs the shared work of each frame. doCommonTiming refuses a call until
 * the capped interval has passed, then publishes the frame's length in g_timer; waitForCommonFrame
 * sleeps out the rest after a refusal. doCommonSettings follows an accepted frame: it stores
 * changed settings, updates the pointer fade and the rates and, in OpenGL mode, scales or freezes
 * the published delta before the debug tools and the interface read it. takeCommonFixedSteps cuts
 * that same time into whole steps, so it counts scaled time only when called after
 * doCommonSettings.
 */
#include "commonTiming.h"

#include "MTouch.h"
#include "commonConsole.h"
#include "commonDebugTools.h"
#include "commonInput.h"
#include "commonPauseMenu.h"
#include "commonScreenshots.h"
#include "commonInterface.h"
#include "commonServices.h"
#include "common/art/commonSpinner.h"
#include "commonState.h"
#include "commonTranslation.h"

#include "core/GuiTransformer.h"
#include "core/formats/Preferences.h"
#include "core/Translator.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/display/cp_display.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "platform/audio/cp_sound.h"
#include "platform/cp_time.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>

namespace {

CommonFrameTimer g_timer;
uint32_t (*g_clock)() = cp_getMilliseconds;
void (*g_sleepUntil)(uint32_t) = cp_sleepUntilMilliseconds;

// The setters only record values here. applyTimeControl brings them into the timer once per frame,
// so a change made after it has run waits for the next frame.
struct TimeControl {
    double scale = 1.0;
    bool frozen = false;
    bool stepRequested = false;
};
TimeControl g_time;

// Times are in milliseconds and counts grow by 1000 per frame, so count / time gives frames per
// second in whole numbers.
struct Rates {
    int updateTime = 0;
    int updateCount = 0;
    int updateRate = 0;
    int drawTime = 0;
    int drawCount = 0;
    int drawRate = 0;
    bool frameDrawn = false;
    bool frameUpdated = false;
};
Rates g_rates;

// Milliseconds between frames, rounded down: a cap of 60 gives 16, one of 250 gives 4. Without a
// cap the result is 0, and doCommonTiming then accepts every call.
int minimumInterval()
{
    const int cap = commonState().config.frameRateCap;
    return cap != 0 ? 1000 / cap : 0;
}

// previousElapsed is cleared too, so a stall right after a restart counts as a frame of 0 ms. The
// step accumulator is left alone; resetCommonTiming empties it separately.
void restartClock()
{
    g_timer.lastTick = g_clock();
    g_timer.elapsed = 0;
    g_timer.previousElapsed = 0;
    g_timer.frameDelta = 0;
}

// Does not update `seen`: the caller refreshes all last-seen values together at the end of its
// pass.
void saveBoolWhenChanged(const char* key, bool live, bool& seen)
{
    if (live != seen)
        getCommonEngineStore().SetBool(key, live, true);
}

void saveTextWhenChanged(const char* key, bool changed, const char* format, double value)
{
    if (!changed)
        return;
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    getCommonEngineStore().SetString(key, text, true);
}

// Live settings that changed since the last pass are written to the engine store at once.
void saveChangedSettings()
{
    CommonLastSeen& seen = commonState().lastSeen;
    const CommonLevels& levels = commonState().levels;
    for (const CommonPlatformSwitch& s : commonPlatformSwitches())
        saveBoolWhenChanged(s.key, s.live(), seen.*s.seen);
    // A renderer of -1, or one whose name cannot be had, leaves the stored driver untouched.
    const int renderer = cp_3d_getRenderer();
    char name[256] = {};
    if (renderer != -1 && renderer != seen.renderer && cp_3d_getRendererName(renderer, name))
        getCommonEngineStore().SetString("engine.driver", name, true);
    const Translator& translator = getCommonTranslator();
    if (translator.GetCurrentLanguage() != seen.language)
        getCommonEngineStore().SetString(
            "common.language", translator.GetLanguageEnglishName(translator.GetCurrentLanguage()), true);
    const GuiTransformer& gui = getCommonGuiTransformer();
    if (gui.GetCurrentMode() != seen.guiMode)
        getCommonEngineStore().SetString("common.gui", gui.GetModeName(gui.GetCurrentMode()), true);
    saveTextWhenChanged("common.brightness", levels.brightness != seen.brightness, "%.2f", levels.brightness);
    char volume[16];
    if (levels.waveVolume != seen.waveVolume) {
        std::snprintf(volume, sizeof volume, "%d", levels.waveVolume);
        getCommonEngineStore().SetString("common.waveVolume", volume, true);
    }
    if (levels.musicVolume != seen.musicVolume) {
        std::snprintf(volume, sizeof volume, "%d", levels.musicVolume);
        getCommonEngineStore().SetString("common.musicVolume", volume, true);
    }
    // Has to follow every comparison above: taken earlier, the live values would equal the seen
    // ones and no change would be stored.
    takeCommonLastSeenValues();
}

// The crosshair pointer fades while the pointer rests and lights up when it moves.
void updatePointerFade(double delta)
{
    CommonPointer& p = commonState().pointer;
    // With the button down the fade runs four times as fast, from 2 to 0 in 0.25 s instead of 1 s.
    // The position is recorded meanwhile, so a drag does not light the pointer up on release.
    if (cp_getMouseButton(1)) {
        p.fade -= 8 * delta;
        p.lastX = p.x;
        p.lastY = p.y;
    } else if (p.x == p.lastX && p.y == p.lastY) {
        p.fade -= 2 * delta;
    } else {
        p.fade = 2;
        p.lastX = p.x;
        p.lastY = p.y;
    }
    p.fade = std::max(p.fade, 0.0);
}

// A press held in the top-left 10 x 10 pixels toggles the FPS display once per press.
void checkFpsCorner()
{
    CommonPointer& p = commonState().pointer;
    int x, y;
    cp_getMousePos(&x, &y);
    // Coordinates count from 1 here, so a pointer at 0 on either axis is outside the corner.
    const bool inCorner = cp_getMouseButton(1) && x >= 1 && x <= 10 && y >= 1 && y <= 10;
    if (!inCorner) {
        // Leaving the corner re-arms the toggle just as releasing the button does.
        p.fpsLatch = false;
    } else if (!p.fpsLatch) {
        p.fpsLatch = true;
        p.showFps = !p.showFps;
    }
}

void measureRates(double delta)
{
    const int ms = int(delta * 1000);
    g_rates.updateTime += ms;
    g_rates.updateCount += 1000;
    // Waiting for more than 500 ms smooths the figure and keeps the divisor above zero. At 4 ms a
    // frame, the 126th frame brings the time to 504 and the count to 126000, which gives 250.
    if (g_rates.updateTime > 500) {
        g_rates.updateRate = g_rates.updateCount / g_rates.updateTime;
        g_rates.updateTime = g_rates.updateCount = 0;
    }
    g_rates.drawTime += ms;
    // Time is added on every update but the count only on drawn ones, so drawing every second 4 ms
    // frame gives 125. The rate is renewed only in a drawn frame; while nothing is drawn, the last
    // figure stays.
    if (g_rates.frameDrawn) {
        g_rates.drawCount += 1000;
        if (g_rates.drawTime > 500) {
            g_rates.drawRate = g_rates.drawCount / g_rates.drawTime;
            g_rates.drawTime = g_rates.drawCount = 0;
        }
        g_rates.frameDrawn = false;
    }
}

void clipCursorOnFullscreenChange()
{
    CommonSwitches& s = commonState().switches;
    const bool notFullscreen = cp_isFullscreen() == 0;
    // The platform is called only when the fullscreen state flips. Entering fullscreen confines
    // the cursor if the switch is on; leaving it passes 0.
    if (notFullscreen != s.notFullscreen) {
        cp_clipCursor(s.clipCursor ? cp_isFullscreen() : 0);
        s.notFullscreen = notFullscreen;
    }
}

void reportGuiAndLanguageChanges()
{
    const CommonConfig& config = commonState().config;
    GuiTransformer& gui = getCommonGuiTransformer();
    if (gui.TakeModeChanged()) {
        printfCommonConsole("GUI mode changed to: %s\n(application dependant: may need to RESET scene or restart "
                            "program to see change)\n",
                            gui.GetModeName(gui.GetCurrentMode()));
        if (config.guiChangedCallback)
            config.guiChangedCallback();
    }
    Translator& translator = getCommonTranslator();
    if (translator.TakeLanguageChanged()) {
        printfCommonConsole("language changed to: %s\n",
                            translator.GetLanguageEnglishName(translator.GetCurrentLanguage()));
        // The interface goes first, so the application's callback runs with it already
        // retranslated.
        if (const CommonInterfaceHooks* hooks = getCommonInterfaceHooks())
            hooks->retranslate();
        if (config.languageChangedCallback)
            config.languageChangedCallback();
    }
}

// Time scale and freeze reach the frame delta here, before anything of the frame reads it.
void applyTimeControl()
{
    // Only the current frame is scaled: doCommonTiming has already recorded previousElapsed
    // unscaled, so the scale cannot build up through stalls. At scale 2, a 4 ms frame becomes 8 ms
    // and 0.008 s.
    if (g_time.scale != 1.0) {
        // The console's scale has no upper bound: a huge one stays a long, valid frame.
        g_timer.elapsed = int32_t(std::min(g_time.scale * g_timer.elapsed, double(INT32_MAX)));
        g_timer.frameDelta = g_timer.elapsed / 1000.0;
    }
    if (g_time.frozen) {
        // Zeroes the frame, whatever the scale made of it above. A pending step then replaces the
        // zero: at scale 0.5 it lasts 50 ms, or 0.05 s.
        restartClock();
        if (g_time.stepRequested) {
            g_time.stepRequested = false;
            g_timer.elapsed = int32_t(g_time.scale * 100);
            g_timer.frameDelta = g_timer.elapsed / 1000.0;
        }
    }
}

} // namespace

CommonFrameTimer& getCommonFrameTimer()
{
    return g_timer;
}

void setCommonClock(uint32_t (*clock)(), void (*sleepUntil)(uint32_t reading))
{
    // Clock and sleep are replaced as a pair: with a null clock the given sleep is ignored, so the
    // timer never waits on a different clock from the one it reads.
    g_clock = clock ? clock : cp_getMilliseconds;
    g_sleepUntil = clock ? sleepUntil : cp_sleepUntilMilliseconds;
}

void initCommonTiming()
{
    g_timer.lastTick = 0;
    g_timer.elapsed = 0;
    // Stands in for the first frame's length when the clock already reads more than 1000, since
    // that frame is taken as a stall: 4 ms at a cap of 250.
    g_timer.previousElapsed = minimumInterval();
    g_timer.frameDelta = 0;
    const int cap = commonState().config.frameRateCap;
    // Computed in floating point to keep the fraction that minimumInterval drops: a cap of 60
    // gives about 0.01667 s, not 0.016.
    g_timer.frameStep = cap != 0 ? (1000.0 / cap) / 1000.0 : 0;
}

bool doCommonTiming()
{
    cp_assertGameThread("doCommonTiming");
    // Unconfigured, the frames run at the engine's usual cap rather than never.
    if (!commonState().config.timingConfigured) {
        failCommonStep("doCommonTiming");
        setCommonTiming(250);
    }
    // Unsigned, so that a last tick "ahead" of the clock (0 at start-up on a clock past 2^31)
    // reads as a stall instead of stopping every frame.
    const uint32_t elapsed = g_clock() - g_timer.lastTick;
    g_timer.elapsed = int32_t(elapsed);
    // A refusal leaves lastTick alone, so the time goes on adding up: at a cap of 250, calls after
    // 1 and 3 ms are refused and one after 4 ms passes. frameDelta also keeps the last frame's
    // value.
    if (elapsed < uint32_t(minimumInterval()))
        return false;
    // A stall, a suspension or the first frame counts as one ordinary frame.
    if (elapsed > 1000)
        g_timer.elapsed = g_timer.previousElapsed;
    g_timer.frameDelta = g_timer.elapsed / 1000.0;
    g_timer.lastTick = g_clock();
    g_timer.previousElapsed = g_timer.elapsed;
    return true;
}

void waitForCommonFrame()
{
    // With a last tick of 100 and an interval of 4, a call at 101 sleeps until 104. Without a cap
    // the interval is 0 and there is no sleep.
    const uint32_t interval = uint32_t(minimumInterval());
    // Past the interval (a frame is due) or before the last tick (read as a stall), a frame
    // goes through at once.
    if (g_sleepUntil && g_clock() - g_timer.lastTick < interval)
        g_sleepUntil(g_timer.lastTick + interval);
}

void resetCommonTiming()
{
    restartClock();
    g_timer.stepAccumulator = 0;
}

void skipCommonTimingStall()
{
    g_timer.lastTick = g_clock();
}

int takeCommonFixedSteps(double step)
{
    g_timer.stepAccumulator += g_timer.elapsed / 1000.0;
    // A step of zero or less would keep the loop below from ending. The frame's time has been
    // added all the same and waits for a later call.
    if (!(step > 0))
        return 0;
    int steps = 0;
    // Strictly greater, so a remainder of exactly one step stays for the next frame. With steps of
    // 0.01 s, 25 ms gives two steps and leaves 0.005 s.
    while (g_timer.stepAccumulator > step) {
        g_timer.stepAccumulator -= step;
        ++steps;
    }
    return steps;
}

// `delta` is a copy from before the time control, so the fade, the rates, the pause menu and the
// console run in the time passed in. What comes after applyTimeControl reads g_timer instead, and
// so slows, speeds up or stops with the game.
void doCommonSettings(double delta, double /*step*/)
{
    cp_assertGameThread("doCommonSettings");
    saveChangedSettings();
    updatePointerFade(delta);
    checkFpsCorner();
    g_rates.frameUpdated = true;
    measureRates(delta);
    if (cp_getGraphicsMode() == CP_GRAPHICS_OPENGL) {
        updateCommonPauseMenu(delta);
        clipCursorOnFullscreenChange();
        if (commonState().switches.touchTracking)
            getCommonTouchTracker().Update(delta);
        const CommonConsoleLinks* console = getCommonConsoleLinks();
        if (isCommonConsoleInput() && console)
            console->update(delta);
        reportGuiAndLanguageChanges();
        applyTimeControl();
        updateCommonSpinner(g_timer.frameDelta);
        doCommonExportScreenshots();
    }
    if (const CommonDebugToolHooks* tools = getCommonDebugToolHooks())
        tools->update(g_timer.frameDelta);
    // The interface waits behind the pause menu, as the scene does.
    const CommonInterfaceHooks* hooks = getCommonInterfaceHooks();
    if (hooks && !isCommonPauseMenuShown())
        hooks->update(g_timer.frameDelta, g_timer.frameStep);
    cp_inputAgeKeys();
}

void markCommonFrameDrawn()
{
    // Only a flag, cleared by measureRates, so several marks between two updates count as one
    // drawn frame.
    g_rates.frameDrawn = true;
}

bool isCommonFrameUpdated()
{
    return g_rates.frameUpdated;
}

int getCommonUpdateRate()
{
    return g_rates.updateRate;
}

int getCommonDrawRate()
{
    return g_rates.drawRate;
}

void timeControl(double factor)
{
    // std::clamp would hand a NaN through unchanged, and it would then reach the frame delta.
    // Other values are bounded: 0 becomes 0.125 and 20 becomes 8.
    if (std::isnan(factor))
        return; // not a number: the scale keeps its value
    g_time.scale = std::clamp(factor, 0.125, 8.0);
}

double getCommonTimeScale()
{
    return g_time.scale;
}

void setCommonTimeScale(double scale)
{
    g_time.scale = scale;
}

void setCommonFreeze(bool frozen)
{
    g_time.frozen = frozen;
}

bool isCommonFrozen()
{
    return g_time.frozen;
}

void requestCommonFrozenStep()
{
    // Stays pending while the game is not frozen and is used up by the first frozen frame.
    g_time.stepRequested = true;
}
