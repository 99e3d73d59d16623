// The scripted options screen's answers to its layout's one-word alarms.
#include "Options.h"

#include "menus/menuCommon.h"
#include "menus/menuTexts.h"
#include "menus/outsideLinks.h"
#include "menus/supportMail.h"

#include "common/commonDialogs.h"
#include "common/commonDisplay.h"
#include "common/commonServices.h"
#include "common/sound/commonSound.h"
#include "common/commonTranslation.h"
#include "core/GuiTransformer.h"
#include "core/formats/Preferences.h"
#include "core/Translator.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_device.h"
#include "platform/display/cp_display.h"
#include "platform/input/cp_input.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "platform/audio/cp_sound.h"
#include "platform/cp_time.h"
#include "scene/SceneManager.h"
#include "zoom/model/commonZoom.h"

#include <strings.h>

namespace {

// Alarm words are compared without regard to case, so the layout may spell them either way. The
// match covers the whole word, not a prefix.
bool is(const std::string& word, const char* name)
{
    return strcasecmp(word.c_str(), name) == 0;
}

// Steps an index through count entries, wrapping at both ends.
int wrapStep(int index, int direction, int count)
{
    // An empty list gives index 0, which also avoids a division by zero below.
    if (count <= 0)
        return 0;
    // C++ keeps the sign of the left operand in a remainder, so count is added before the second
    // one. With count 5, stepping back from 0 gives -1, then 4; stepping forward from 4 gives 0.
    return ((index + direction) % count + count) % count;
}

// An index whose name cannot be had counts as not matching, so callers treat it as an ordinary
// renderer. The name has to fit the 256 bytes of the buffer.
bool isNamed(int renderer, const char* name)
{
    char buffer[256] = {};
    return cp_3d_getRendererName(renderer, buffer) && strcasecmp(buffer, name) == 0;
}

} // namespace

// Queues a key press with Ctrl and Alt held, so the sound and brightness buttons take the same
// path as the keyboard shortcuts instead of changing the values here.
void Options::PushHotKey(int key)
{
    CP_EVENT event = {};
    event.type = CP_EVENT_KEYDOWN;
    event.code = key;
    event.mods = CP_MOD_CONTROL | CP_MOD_ALT;
    cp_pushEvent(&event);
}

// Unlike the size, interface mode and driver choosers, a language takes effect at once, with no
// apply step. The index is read back from the translator after loading, so the layout is told the
// language really in use.
void Options::SelectLanguage(int index)
{
    Translator& translator = getCommonTranslator();
    translator.LoadTable(index, true);
    shown.language = translator.GetCurrentLanguage();
    SendLanguageState();
    playClick();
}

// Moves only the pending choice; the stored size and the video mode stay as they are until
// ApplyFullscreenMode. The record in shown changes before the state alarm goes out, to agree with
// what the layout is told.
void Options::StepFullscreenMode(int direction)
{
    int mode = direction < 0 ? prevCommonDisplayMode(pendingFullscreenMode) : nextCommonDisplayMode(pendingFullscreenMode);
    CP_DISPLAY_MODE chosen = {}, current = {};
    // Modes are compared by width and height alone. If the chosen one has the size of the current
    // one, the current index is taken, so equal sizes also compare as equal indices. Without a
    // current mode (-1) this is skipped.
    if (currentFullscreenMode >= 0 && cp_getDisplayMode(mode, &chosen) &&
        cp_getDisplayMode(currentFullscreenMode, &current) && chosen.width == current.width &&
        chosen.height == current.height)
        mode = currentFullscreenMode;
    pendingFullscreenMode = shown.fullscreenMode = mode;
    SendFullscreenSizeState();
    playClick();
}

// Makes the pending size the current one. The size is stored even while the game runs in a window,
// but the video mode is touched only in fullscreen.
void Options::ApplyFullscreenMode()
{
    CP_DISPLAY_MODE mode = {};
    // With no pending mode, or one the platform cannot describe, nothing is stored, sent or
    // played.
    if (pendingFullscreenMode < 0 || !cp_getDisplayMode(pendingFullscreenMode, &mode))
        return;
    Preferences& engine = getCommonEngineStore();
    engine.SetInt("engine.res.fullscreen.width", mode.width, true);
    engine.SetInt("engine.res.fullscreen.height", mode.height, true);
    currentFullscreenMode = shown.fullscreenMode = pendingFullscreenMode;
    SendFullscreenSizeState();
    playClick();
    if (!cp_isFullscreen())
        return;
    // The system event is queued before the mode is set. It carries the new size in x and y, and
    // as window position the corner that centres the mode on the desktop: 1280 by 720 on 1920 by
    // 1080 gives 960 - 640 = 320 and 540 - 360 = 180.
    CP_EVENT event = {};
    event.type = CP_EVENT_SYSTEM;
    event.code = CP_SYSTEM_VIDEO_MODE_CHANGED;
    cp_setEventWindowPos(event, int16_t(cp_getDesktopWidth() / 2 - mode.width / 2),
                         int16_t(cp_getDesktopHeight() / 2 - mode.height / 2));
    event.x = int16_t(mode.width);
    event.y = int16_t(mode.height);
    cp_pushEvent(&event);
    cp_setVideoMode(mode.width, mode.height, 32, -1);
}

// Only moves the choice on show; the transformer keeps its mode until the apply button's alarm
// reaches OnModeAlarm.
void Options::StepGuiMode(int direction)
{
    pendingGuiMode = shown.guiMode = wrapStep(pendingGuiMode, direction, getCommonGuiTransformer().GetModeCount());
    SendUserInterfaceState();
    playClick();
}

// Steps the pending driver past those named "directx7". With three renderers of which number 1 has
// that name, a step forward from 0 lands on 2, and the next one wraps to 0. The running driver is
// not changed here.
void Options::StepRenderer(int direction)
{
    const int count = cp_3d_getNumRenderers();
    int renderer = pendingRenderer;
    // Every renderer but the one we start from may be skipped; the start itself is kept.
    for (int tries = 0; tries < count; ++tries) {
        renderer = wrapStep(renderer, direction, count);
        if (!isNamed(renderer, "directx7"))
            break;
    }
    // The loop can end on a skipped name only when no other was found in a full round; the choice
    // then stays where it was.
    if (isNamed(renderer, "directx7"))
        renderer = pendingRenderer;
    pendingRenderer = shown.renderer = renderer;
    SendVideoDriverState();
    playClick();
}

const std::vector<Options::SwitchRow>& Options::SwitchRows()
{
    // Built on the first call and shared afterwards. The lambdas capture nothing, which is what
    // lets them convert to the plain function pointers of SwitchRow. A new switch needs just a row
    // here, provided the layout names its buttons after the stem.
    static const std::vector<SwitchRow> rows = {
        {"soundeffects", [](bool on) { cp_setWaveFlag(on); }, [] { return cp_getWaveFlag(); }, &Shown::wave,
         &Options::SendSoundEffectsState},
        {"music", [](bool on) { cp_setMusicFlag(on); }, [] { return cp_getMusicFlag(); }, &Shown::music,
         &Options::SendMusicState},
        {"fullscreen", [](bool on) { setCommonFullscreen(on ? 1 : 0); }, [] { return cp_isFullscreen() != 0; },
         &Shown::fullscreen, &Options::SendFullscreenState},
        {"nativeresolution", [](bool on) { setCommonDesktopRes(on ? 1 : 0); }, [] { return cp_isDesktopRes() != 0; },
         &Shown::nativeResolution, &Options::SendNativeResolutionState},
        {"vsync", [](bool on) { cp_setVsync(on ? 1 : 0); }, [] { return cp_getVsync() != 0; }, &Shown::vsync,
         &Options::SendVsyncState},
    };
    return rows;
}

// Builds both button names from each stem and compares them with the word:
// "options_vsync_offbutton" matches the row "vsync" with on false. Returns false if no row fits,
// which lets OnAlarm try the next handler.
bool Options::OnSwitchAlarm(const std::string& word)
{
    for (const SwitchRow& row : SwitchRows()) {
        const std::string button = std::string("options_") + row.stem;
        const bool on = is(word, (button + "_onbutton").c_str());
        if (!on && !is(word, (button + "_offbutton").c_str()))
            continue;
        row.set(on);
        // The layout lights its buttons only from the state alarm, which shows what the platform
        // has: a switch it refused stays as it was.
        shown.*row.shown = row.live();
        (this->*row.sendState)();
        playClick();
        return true;
    }
    return false;
}

// Each button only queues its hot key. The click is played here just when the value already reads
// as the limit in that direction, such as 100 for volume up or -1.0 for brightness down.
bool Options::OnSoundAlarm(const std::string& word)
{
    if (is(word, "wavevolumedown") || is(word, "wavevolumeup")) {
        const bool up = is(word, "wavevolumeup");
        PushHotKey(up ? CP_KEY_UP : CP_KEY_DOWN);
        if (getCommonWaveVolume() == (up ? 100 : 0))
            playClick();
    } else if (is(word, "musicvolumedown") || is(word, "musicvolumeup")) {
        const bool up = is(word, "musicvolumeup");
        PushHotKey(up ? CP_KEY_RIGHT : CP_KEY_LEFT);
        if (getCommonMusicVolume() == (up ? 100 : 0))
            playClick();
    } else if (is(word, "brightnessdown") || is(word, "brightnessup")) {
        const bool up = is(word, "brightnessup");
        PushHotKey(up ? '=' : '-');
        if (getCommonBrightness() == (up ? 1.0 : -1.0))
            playClick();
    } else {
        return false;
    }
    return true;
}

bool Options::OnDisplayAlarm(const std::string& word)
{
    if (is(word, "options_fullscreensize2_cancelbutton")) {
        // Cancelling drops the pending size and shows the current one again; no preference was
        // written while stepping, so there is nothing to undo.
        pendingFullscreenMode = shown.fullscreenMode = currentFullscreenMode;
        SendFullscreenSizeState();
        playClick();
    } else if (is(word, "options_fullscreensize2_applybutton")) {
        ApplyFullscreenMode();
    } else if (is(word, "options_fullscreensize2_leftbutton") || is(word, "options_fullscreensize2_rightbutton")) {
        StepFullscreenMode(is(word, "options_fullscreensize2_leftbutton") ? -1 : 1);
    } else {
        return false;
    }
    return true;
}

// Handles the three choosers for language, interface mode and video driver. Language changes apply
// at once; the other two keep a pending index which the arrows move, the cancel button resets from
// the live value and the apply button hands over.
bool Options::OnModeAlarm(const std::string& word)
{
    Translator& translator = getCommonTranslator();
    GuiTransformer& gui = getCommonGuiTransformer();
    if (is(word, "options_language2_defaultbutton")) {
        // If no language id equals the device's, index 0 stays chosen. The first match wins.
        int chosen = 0;
        const std::string device = cp_getLanguage();
        for (int i = 0; i < translator.GetLanguageCount(); ++i)
            if (strcasecmp(translator.GetLanguageId(i), device.c_str()) == 0) {
                chosen = i;
                break;
            }
        SelectLanguage(chosen);
    } else if (is(word, "options_language2_leftbutton") || is(word, "options_language2_rightbutton")) {
        SelectLanguage(wrapStep(translator.GetCurrentLanguage(), is(word, "options_language2_leftbutton") ? -1 : 1,
                                translator.GetLanguageCount()));
    } else if (is(word, "options_userinterface2_cancelbutton")) {
        pendingGuiMode = shown.guiMode = gui.GetCurrentMode();
        SendUserInterfaceState();
        playClick();
    } else if (is(word, "options_userinterface2_applybutton")) {
        shown.guiMode = pendingGuiMode;
        // The mode is set before this same scene is requested again, so the switch happens under
        // the new interface mode. No state alarm is sent on this path.
        gui.SetMode(pendingGuiMode, true);
        playTransitionClick();
        getSceneManager().SwitchTo("OPTIONS");
    } else if (is(word, "options_userinterface2_leftbutton") || is(word, "options_userinterface2_rightbutton")) {
        StepGuiMode(is(word, "options_userinterface2_leftbutton") ? -1 : 1);
    } else if (is(word, "options_videodriver2_cancelbutton")) {
        pendingRenderer = shown.renderer = cp_3d_getRenderer();
        SendVideoDriverState();
        playClick();
    } else if (is(word, "options_videodriver2_applybutton")) {
        playClick();
        char name[256] = {};
        // The driver is selected by name, not by index, so the pending index is translated first;
        // if that fails, the graphics mode is left alone.
        if (cp_3d_getRendererName(pendingRenderer, name))
            cp_3d_setGraphicsMode(name);
        SendVideoDriverState();
        shown.renderer = pendingRenderer;
    } else if (is(word, "options_videodriver2_leftbutton") || is(word, "options_videodriver2_rightbutton")) {
        StepRenderer(is(word, "options_videodriver2_leftbutton") ? -1 : 1);
    } else {
        return false;
    }
    return true;
}

// Covers the buttons that leave the screen, open a page or a question, or merely click. "resetYes"
// and "resetNo" are the words given to the confirmation box below, so its answers are handled by
// this function too.
bool Options::OnPageAlarm(const std::string& word)
{
    if (is(word, "options_okbutton")) {
        playCommonTransitionSound(getCommonSound(COMMON_SOUND_BUTTON));
        getSceneManager().SwitchTo("TITLE");
    } else if (is(word, "options_backbutton") || is(word, "buttonClickSound") || is(word, "resetNo")) {
        playClick();
    } else if (is(word, "options_abouttheauthor_button") || is(word, "options_credits_button")) {
        bool result = false;
        getCommonZoom().RunFunctionByName(is(word, "options_credits_button") ? "optionsActivateCredits"
                                                                              : "optionsActivateAboutTheAuthor",
                                          &result);
        playClick();
    } else if (is(word, "options_credits_ossbuttonfill") || is(word, "options_credits_privacybuttonfill") ||
               is(word, "options_credits_tosbuttonfill")) {
        // The last choice needs no test of its own, because the condition above admits only these
        // three words.
        openMakerWebPage(is(word, "options_credits_ossbuttonfill")       ? kLicencesPage
                         : is(word, "options_credits_privacybuttonfill") ? kPrivacyPage
                                                                         : kTermsPage);
        getSceneManager().SwitchTo("TITLE");
    } else if (is(word, "options_reset_button")) {
        showCommonZoomConfirmationBox(
            "_tr(|Clear Progress|,|resetmessagebox|)",
            "_tr(|This will reset the game's level progress, ratings, best times, and high scores.\n\nAre you "
            "sure?|,|resetmessagebox|)",
            true, "_tr(|Yes|,|resetmessagebox|)", "resetYes", "_tr(|No|,|resetmessagebox|)", "resetNo", "resetNo");
        cp_playWave(getCommonSound(COMMON_SOUND_WARN), -101);
        playClick();
    } else if (is(word, "resetYes")) {
        // Confirming changes no data; it leaves a log line and a click.
        cp_log("Options: this game keeps no level progress, ratings, best times or high scores to clear\n");
        playClick();
    } else if (is(word, "options_techsupport_button")) {
        playClick();
        // The click is started first and the thread then waits, which gives the sound time to play
        // before the mail is prepared.
        cp_sleep(kClickPause);
        mailOptionsSupportLogs();
    } else {
        return false;
    }
    return true;
}

void Options::OnAlarm(const char* name)
{
    const std::string word = singleAlarmWord(name);
    if (word.empty())
        return;
    // Each handler returns true once it has taken the word, and the short circuit stops the chain
    // there, so a word is handled at most once. A word no handler knows is ignored without a
    // sound.
    OnPageAlarm(word) || OnSwitchAlarm(word) || OnSoundAlarm(word) || OnDisplayAlarm(word) || OnModeAlarm(word);
}
