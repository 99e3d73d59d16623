/*
 * Passes each event down a fixed chain of handlers, where the first one to consume it answers true
 * and ends the walk. Hot keys come first, then the developers' windows, the console, the pause key
 * and last the scripted interface, so the order decides who wins a shared key. Most toggles write
 * to commonState(), which other services share. Size changes arrive both as system events and from
 * the platform's waiting queue, and both go through takeScreenSize. Events must be handled on the
 * game thread.
 */
#include "commonInput.h"

#include "MTouch.h"
#include "commonConsole.h"
#include "commonDebugTools.h"
#include "commonDisplay.h"
#include "commonInterface.h"
#include "common/art/commonParticles.h"
#include "commonPauseMenu.h"
#include "commonScreenshots.h"
#include "commonServices.h"
#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "commonState.h"
#include "commonTiming.h"
#include "commonTranslation.h"

#include "core/formats/Preferences.h"
#include "core/Translator.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/audio/cp_sound.h"
#include "platform/display/cp_display.h"
#include "platform/display/cp_screen.h"
#include "platform/files/cp_path.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"
#include "platform/net/EventForwarder.h"
#include "platform/net/EventListener.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kKeyF5 = 245;
constexpr int kKeyF6 = 246;
constexpr int kKeyF7 = 247;
constexpr int kKeyF8 = 248;
constexpr int kKeyF9 = 249;
constexpr int kKeyF11 = 251;
constexpr int kPauseKey = 30;

// Fed only while touch tracking is on, and not with events that a running export swallows.
MTouch g_touchTracker;

bool isKeyPress(const CP_EVENT& e)
{
    return e.type == CP_EVENT_KEYDOWN;
}

bool isCtrlAlt(const CP_EVENT& e, int key)
{
    // Other modifiers are ignored, so holding Shift as well still matches.
    return isKeyPress(e) && e.code == key && (e.mods & CP_MOD_CONTROL) && (e.mods & CP_MOD_ALT);
}

bool isPointerEvent(const CP_EVENT& e)
{
    switch (e.type) {
    case CP_EVENT_POINTERMOVE:
    case CP_EVENT_BUTTONDOWN:
    case CP_EVENT_BUTTONUP:
    case CP_EVENT_TOUCHDOWN:
    case CP_EVENT_TOUCHMOVE:
    case CP_EVENT_TOUCHUP:
        return true;
    default:
        return false;
    }
}

bool handleFreezeKeys(const CP_EVENT& e)
{
    if (isCtrlAlt(e, '/')) {
        requestCommonFrozenStep();
        return true;
    }
    if (isCtrlAlt(e, 'Z')) {
        setCommonFreeze(!isCommonFrozen());
        return true;
    }
    return false;
}

bool handleFunctionKeys(const CP_EVENT& e)
{
    if (!isKeyPress(e))
        return false;
    // Return needs Alt; the function keys match whatever modifiers are held.
    if ((e.code == CP_KEY_RETURN && (e.mods & CP_MOD_ALT)) || e.code == kKeyF7) {
        setCommonFullscreen(cp_isFullscreen() ? 0 : 1);
        return true;
    }
    switch (e.code) {
    case kKeyF5:
        cp_setWaveFlag(!cp_getWaveFlag());
        return true;
    case kKeyF6:
        cp_setMusicFlag(!cp_getMusicFlag());
        return true;
    case kKeyF8:
        setCommonDesktopRes(cp_isDesktopRes() ? 0 : 1);
        return true;
    case kKeyF9:
        cp_setVsync(!cp_getVsync());
        return true;
    default:
        return false;
    }
}

// Ctrl-Alt keys of the developers' build, active with the debug keys on.
bool handleDebugKeys(const CP_EVENT& e)
{
    CommonState& s = commonState();
    CommonPointer& p = s.pointer;
    // Renderer switches; only "opengl" exists on this platform, the others re-create it.
    static const struct {
        int key;
        const char* renderer;
    } kRenderers[] = {{'1', "directx11"}, {'7', "directx7"}, {'9', "directx9"}, {'O', "opengl"}};
    for (const auto& r : kRenderers) {
        if (isCtrlAlt(e, r.key)) {
            cp_3d_setGraphicsMode(r.renderer);
            cp_inputReset();
            return true;
        }
    }
    if (isCtrlAlt(e, 'R')) {
        if (s.config.resetCallback)
            s.config.resetCallback();
        return true;
    }
    if (isCtrlAlt(e, 'C')) {
        s.switches.clipCursor = !s.switches.clipCursor;
        // Sampled at the moment of the toggle; a later change of fullscreen does not update it
        // here.
        s.switches.notFullscreen = cp_isFullscreen() == 0;
        return true;
    }
    if (isCtrlAlt(e, 'M')) {
        p.multiplePointers = !p.multiplePointers;
        if (p.multiplePointers) {
            // There are no extra mice on this platform to reset.
            cp_setMousePos(cp_getScreenWidth() / 2, cp_getScreenHeight() / 2);
            p.fade = 2;
            p.lastX = p.x;
            p.lastY = p.y;
        }
        return true;
    }
    if (isCtrlAlt(e, 'T')) {
        p.showFps = !p.showFps;
        return true;
    }
    if (isCtrlAlt(e, 'V')) {
        p.visible = !p.visible;
        return true;
    }
    return false;
}

bool handleTimeKeys(const CP_EVENT& e)
{
    if (isCtrlAlt(e, ',')) {
        // Each press works from the current scale: at 1 this asks for 0.5, and the other key asks
        // for 2.
        timeControl(getCommonTimeScale() * 0.5);
        return true;
    }
    if (isCtrlAlt(e, '.')) {
        timeControl(getCommonTimeScale() * 2);
        return true;
    }
    return false;
}

void storeResolution(const CP_EVENT& e)
{
    // Fullscreen and windowed sizes have separate keys, which setCommonFullscreen reads back, so
    // each kind returns to its own last size. A maximized window stores nothing, which keeps the
    // last ordinary window size for the next windowed request. The callback runs in either case.
    Preferences& store = getCommonEngineStore();
    if (cp_isFullscreen()) {
        store.SetInt("engine.res.fullscreen.width", e.x, true);
        store.SetInt("engine.res.fullscreen.height", e.y, true);
    } else if (!cp_isMaximized()) {
        store.SetInt("engine.res.windowed.width", e.x, true);
        store.SetInt("engine.res.windowed.height", e.y, true);
    }
    if (commonState().config.videoModeCallback)
        commonState().config.videoModeCallback();
}

// A size that came from outside (a window the user sized) gets its display here; the game's own
// changes made theirs when they asked for the size.
void takeScreenSize(const CP_EVENT& e)
{
    if (e.x != cp_getScreenWidth() || e.y != cp_getScreenHeight())
        cp_setOutsideVideoMode(e.x, e.y, commonState().config.colorDepth);
    // The game's resize handler, which storing runs, lays its screens out on the sheet.
    fitCommonNativeSheet();
    updateCommonParticleTransform();
    storeResolution(e);
    // A newer size waiting is laid out next instead.
    if (cp_waitingVideoModeChange())
        return;
    // With several sizes waiting, the sheet is fitted for each one, but the interface is resized
    // only after the last.
    if (const CommonInterfaceHooks* hooks = getCommonInterfaceHooks())
        hooks->resize();
}

// Ctrl-Alt with the arrows steps the sound-effect volume (up, down) and the music volume
// (right, left) by a tenth; the scripted options screen's volume buttons press these keys.
bool handleVolumeKeys(const CP_EVENT& e)
{
    constexpr int kStep = 10;
    constexpr int kLeft = 21, kUp = 22, kRight = 23, kDown = 24;
    const CommonLevels& levels = commonState().levels;
    if (isCtrlAlt(e, kUp) || isCtrlAlt(e, kDown)) {
        // The sum goes to the setter without a limit applied here: at 95, an up press passes 105.
        setCommonWaveVolume(levels.waveVolume + (e.code == kUp ? kStep : -kStep));
        return true;
    }
    if (isCtrlAlt(e, kRight) || isCtrlAlt(e, kLeft)) {
        setCommonMusicVolume(levels.musicVolume + (e.code == kRight ? kStep : -kStep));
        return true;
    }
    return false;
}

bool handleBrightnessKeys(const CP_EVENT& e)
{
    // A reference into the shared levels, so the assignments below take effect directly. The
    // result is held between -1 and 1: from 0.95, a step up gives 1, not 1.05.
    double& brightness = commonState().levels.brightness;
    if (isCtrlAlt(e, '-')) {
        brightness = std::max(brightness - 0.1, -1.0);
        return true;
    }
    if (isCtrlAlt(e, '=')) {
        brightness = std::min(brightness + 0.1, 1.0);
        return true;
    }
    return false;
}

// The export, its input swallow and the touch tracker come before every hot key.
bool handleExportAndTouches(const CP_EVENT& e)
{
    const CommonSwitches& sw = commonState().switches;
    // Tested before the swallow below, and only while no export runs, so the key cannot start a
    // second one.
    if (!isCommonExportRunning() && sw.debugKeys && isCtrlAlt(e, 'X')) {
        startCommonExportScreenshots("exportscreenshots", cp_getSystemPath(CP_PATH_DESKTOP, "").c_str());
        return true;
    }
    // System events pass even during an export, so size changes and clock restarts are still
    // handled.
    if (isCommonExportRunning() && e.type < CP_EVENT_SYSTEM)
        return true;
    // The tracker only watches: the event goes on and can still move the pointer.
    if (sw.touchTracking)
        g_touchTracker.HandleEvent(e);
    if (sw.debugKeys && isCtrlAlt(e, 'F')) {
        commonState().pointer.showTouches = !commonState().pointer.showTouches;
        return true;
    }
    return false;
}

// The console, then the pause key. While the pause menu shows, nothing else here sees the event.
bool handleConsoleAndPause(const CP_EVENT& e)
{
    const CommonConsoleLinks* console = getCommonConsoleLinks();
    // A key the console consumes never reaches the pause test, so typing there does not open the
    // menu.
    if (isCommonConsoleInput() && console && console->handleEvent(e))
        return true;
    if (isCommonPauseKey() && isKeyPress(e) && e.code == kPauseKey) {
        // The same key opens and closes the menu. This works because handleCommonEvent calls this
        // function before it checks whether the menu is shown.
        showCommonPauseMenu(!isCommonPauseMenuShown());
        return true;
    }
    return false;
}

} // namespace

MTouch& getCommonTouchTracker()
{
    return g_touchTracker;
}

void setCommonTouchTracking(bool on)
{
    commonState().switches.touchTracking = on;
}

bool handleCommonEvent(const CP_EVENT& e)
{
    cp_assertGameThread("handleCommonEvent");
    const CommonSwitches& sw = commonState().switches;
    CommonPointer& p = commonState().pointer;

    if (cp_getGraphicsMode() == CP_GRAPHICS_OPENGL && handleExportAndTouches(e))
        return true;

    if (sw.debugKeys && sw.freezeKeys && handleFreezeKeys(e))
        return true;
    if (sw.functionKeys && handleFunctionKeys(e))
        return true;
    // Updates the pointer without consuming the event. In OpenGL mode p holds design coordinates,
    // otherwise the event's own; e itself is unchanged, so later handlers still get the original
    // position.
    if (isPointerEvent(e)) {
        if (cp_getGraphicsMode() == CP_GRAPHICS_OPENGL) {
            const IntPoint design = getCommonNativeSheet().ToDesignPoint({e.x, e.y});
            p.x = design.x;
            p.y = design.y;
        } else {
            p.x = e.x;
            p.y = e.y;
        }
    }
    if (sw.debugKeys && handleDebugKeys(e))
        return true;
    if (sw.debugKeys && sw.timeKeys && handleTimeKeys(e))
        return true;
    // In other graphics modes the chain ends here, so system events, the console and the interface
    // below are not reached.
    if (cp_getGraphicsMode() != 3)
        return false;

    if (sw.functionKeys && isKeyPress(e) && e.code == kKeyF11) {
        Translator& translator = getCommonTranslator();
        const int count = translator.GetLanguageCount();
        // Wraps to the first language: with 3 languages and number 2 current, (2 + 1) % 3 loads 0.
        // An empty list would divide by zero, so it loads nothing, though the key is still
        // consumed.
        if (count > 0)
            translator.LoadTable((translator.GetCurrentLanguage() + 1) % count, true);
        return true;
    }
    if (sw.debugKeys && isCtrlAlt(e, 'L')) {
        // sw is a read-only reference to these same switches, so the write has to go through
        // commonState().
        commonState().switches.letterbox = !sw.letterbox;
        return true;
    }
    if (sw.debugKeys && isCtrlAlt(e, 'Y')) {
        p.showCoordinates = !p.showCoordinates;
        return true;
    }
    // System events stop here, unconsumed. The interface learns of a new size through its resize
    // hook, not through handleEvent.
    if (e.type == CP_EVENT_SYSTEM) {
        if (e.code == CP_SYSTEM_VIDEO_MODE_CHANGED) {
            takeScreenSize(e);
            // The event's own size is laid out first, then any newer ones in the queue.
            takeWaitingScreenSizes();
        }
        else if (e.code == CP_SYSTEM_RESTART_CLOCK)
            resetCommonTiming();
        return false;
    }
    // Although these are Ctrl-Alt keys, they depend on the function-key switch and work with the
    // debug keys off.
    if (sw.functionKeys && (handleBrightnessKeys(e) || handleVolumeKeys(e)))
        return true;
    if (sw.debugKeys && isCtrlAlt(e, 'E')) {
        p.safeAreaEmulation = !p.safeAreaEmulation;
        // Sends the current size again so that the layout is redone with the new setting; as the
        // size is unchanged, takeScreenSize does not set a new display mode.
        pushCommonResizeEvent();
        return true;
    }
    if (sw.debugKeys && isCtrlAlt(e, 'S')) {
        p.safeAreaVisualiser = !p.safeAreaVisualiser;
        return true;
    }
    // The developers' windows take what they want ahead of the console.
    const CommonDebugToolHooks* tools = getCommonDebugToolHooks();
    if (tools && tools->handleEvent(e))
        return true;
    if (handleConsoleAndPause(e))
        return true;
    // While the pause menu shows, the scripted interface does not see the event either.
    if (isCommonPauseMenuShown())
        return false;
    const CommonInterfaceHooks* hooks = getCommonInterfaceHooks();
    // Without installed hooks the event counts as unconsumed.
    return hooks && hooks->handleEvent(e);
}

void takeWaitingScreenSizes()
{
    CP_EVENT size;
    // The queue is asked again after each size, so one that arrives during a layout, for instance
    // from the video-mode callback, is handled in the same call.
    while (cp_takeVideoModeChange(&size))
        takeScreenSize(size);
}

void pushCommonResizeEvent()
{
    pushCommonVideoModeEvent(cp_getScreenWidth(), cp_getScreenHeight());
}

void pushCommonVideoModeEvent(int width, int height)
{
    CP_EVENT e = {};
    e.type = CP_EVENT_SYSTEM;
    e.code = CP_SYSTEM_VIDEO_MODE_CHANGED;
    // Centres the window on the desktop: 1280 wide on 1920 gives 960 - 640 = 320. A window wider
    // than the desktop gets a negative position, which the signed 16-bit value can hold.
    cp_setEventWindowPos(e, int16_t(cp_getDesktopWidth() / 2 - width / 2),
                         int16_t(cp_getDesktopHeight() / 2 - height / 2));
    e.x = int16_t(width);
    e.y = int16_t(height);
    cp_pushEvent(&e);
}

bool pollCommonEventListener(CP_EVENT* event)
{
    return getEventListener().Poll(event);
}

void forwardCommonEvent(const CP_EVENT& event)
{
    getEventForwarder().Send(event);
}
