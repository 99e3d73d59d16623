#include "Options.h"

#include "menus/menuCommon.h"
#include "menus/menuTexts.h"

#include "common/commonDisplay.h"
#include "common/commonServices.h"
#include "common/sound/commonSound.h"
#include "common/commonTiming.h"
#include "common/commonTranslation.h"
#include "core/GuiTransformer.h"
#include "core/formats/Preferences.h"
#include "core/Translator.h"
#include "game/view/interfaceDrawing.h"
#include "graphics/gles/cp_3d.h"
#include "platform/display/cp_display.h"
#include "platform/input/cp_input.h"
#include "platform/audio/cp_sound.h"
#include "scene/SceneManager.h"
#include "zoom/model/ZObject.h"
#include "zoom/model/commonZoom.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* kOptionsSceneId = "options_scene";

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

int currentLanguage()
{
    return getCommonTranslator().GetCurrentLanguage();
}

int brightnessStep()
{
    return int(std::floor(getCommonBrightness() * 10 + 0.5));
}

// The display mode of the full-screen size kept in the settings; -1 when there is none.
int storedFullscreenMode()
{
    Preferences& engine = getCommonEngineStore();
    int mode = -1;
    if (!findCommonDisplayMode(&mode, engine.GetInt("engine.res.fullscreen.width"),
                               engine.GetInt("engine.res.fullscreen.height"), 32))
        mode = -1;
    return mode;
}

} // namespace

Options& getOptions()
{
    static Options scene;
    return scene;
}

Options::Options()
{
    SetName("OPTIONS");
}

Options::~Options() = default;

void Options::Send(const std::string& alarm)
{
    getCommonZoom().SendAlarm(alarm, DispatchMode::SIGNAL, 0);
}

void Options::SendSoundEffectsState()
{
    Send(std::string("options_soundeffects ") + onOff(cp_getWaveFlag()));
    Send("options_soundeffects2_bar " + std::to_string(getCommonWaveVolume()));
}

void Options::SendMusicState()
{
    Send(std::string("options_music ") + onOff(cp_getMusicFlag()));
    Send("options_music2_bar " + std::to_string(getCommonMusicVolume()));
}

void Options::SendBrightnessState()
{
    Send("options_brightness_bar " + std::to_string(brightnessStep()));
}

void Options::SendLanguageState()
{
    const char* name = getCommonTranslator().GetLanguageNativeName(currentLanguage());
    Send(std::string("options_language ") + (name ? name : ""));
}

void Options::SendFullscreenState()
{
    Send(std::string("options_fullscreen ") + onOff(cp_isFullscreen() != 0));
}

void Options::SendFullscreenSizeState()
{
    CP_DISPLAY_MODE mode = {0, 0, 0};
    if (pendingFullscreenMode < 0 || !cp_getDisplayMode(pendingFullscreenMode, &mode))
        mode = {0, 0, 0};
    Send("options_fullscreensize " + std::to_string(mode.width) + " " + std::to_string(mode.height) + "  " +
         (pendingFullscreenMode == currentFullscreenMode ? "hide" : "show"));
}

void Options::SendNativeResolutionState()
{
    Send(std::string("options_nativeresolution ") + onOff(cp_isDesktopRes() != 0));
}

void Options::SendVsyncState()
{
    Send(std::string("options_vsync ") + onOff(cp_getVsync() != 0));
}

void Options::SendUserInterfaceState()
{
    const GuiTransformer& gui = getCommonGuiTransformer();
    const char* name = gui.GetModeNameUTF8(pendingGuiMode);
    const char* abbreviation = gui.GetModeAbbreviation(pendingGuiMode);
    Send(std::string("options_userinterface ") + (name ? name : "") + " " + (abbreviation ? abbreviation : "") + " " +
         (pendingGuiMode == gui.GetCurrentMode() ? "hide" : "show"));
}

void Options::SendVideoDriverState()
{
    char name[256] = {};
    cp_3d_getRendererName(pendingRenderer, name);
    std::string upper = name;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const char* shownName = getCommonTranslator().Translate(upper.c_str(), "videodriver");
    Send(std::string("options_videodriver ") + (shownName ? shownName : upper.c_str()) + " " +
         (pendingRenderer == cp_3d_getRenderer() ? "hide" : "show"));
}

void Options::SnapshotShownValues()
{
    shown.wave = cp_getWaveFlag();
    shown.waveVolume = getCommonWaveVolume();
    shown.music = cp_getMusicFlag();
    shown.musicVolume = getCommonMusicVolume();
    shown.brightness = getCommonBrightness();
    shown.language = currentLanguage();
    shown.fullscreen = cp_isFullscreen() != 0;
    shown.fullscreenMode = pendingFullscreenMode;
    shown.nativeResolution = cp_isDesktopRes() != 0;
    shown.vsync = cp_getVsync() != 0;
    shown.guiMode = getCommonGuiTransformer().GetCurrentMode();
    shown.renderer = cp_3d_getRenderer();
}

void Options::Init()
{
    currentFullscreenMode = pendingFullscreenMode = storedFullscreenMode();
    pendingGuiMode = getCommonGuiTransformer().GetCurrentMode();
    pendingRenderer = cp_3d_getRenderer();
    SnapshotShownValues();
    clearCommonTransitionSound();
    playCommonMusic("music\\title.ogg");
    cp_flushInput();
    Reset();
    resetCommonTiming();
}

void Options::Resize()
{
    // A full screen given a new size keeps it as its size: the row shows it as a start at that
    // size would, unless the player is choosing another.
    const bool choosing = pendingFullscreenMode != currentFullscreenMode;
    currentFullscreenMode = storedFullscreenMode();
    if (!choosing)
        pendingFullscreenMode = shown.fullscreenMode = currentFullscreenMode;
    SendFullscreenSizeState();
}

void Options::Reset()
{
    ZObject* scene = startSceneLayout(kOptionsSceneId, "zoom\\options.xml");
    if (scene)
        scene->SetVisibleFlag(false);
    const GuiTransformer& gui = getCommonGuiTransformer();
    if (strcasecmp(gui.GetModeKey(gui.GetCurrentMode()), "dv") != 0) {
        std::vector<ZObject*> developerObjects;
        getCommonZoom().FindAllByAttribute(developerObjects, "developerUI", "TRUE", 0, 0);
        for (ZObject* object : developerObjects)
            getCommonZoom().DestroyObject(object, 0);
    }
    if (ZObject* buildInfo = layoutObject("options_buildinfo")) {
        buildInfo->SetAttribute("text", "");
        buildInfo->NotifyUpdate();
    }
    SetAboutTheAuthorText();
    SetCreditsText();
    const std::pair<const char*, const char*> links[] = {{"options_credits_ossbutton", kLicencesPage},
                                                         {"options_credits_privacybutton", kPrivacyPage},
                                                         {"options_credits_tosbutton", kTermsPage}};
    for (const auto& [id, page] : links)
        if (ZObject* link = layoutObject(id)) {
            link->SetAttribute("text", makerPage(page));
            link->NotifyUpdate();
        }
    SendSoundEffectsState();
    SendMusicState();
    SendBrightnessState();
    SendLanguageState();
    SendFullscreenState();
    SendFullscreenSizeState();
    SendNativeResolutionState();
    SendVsyncState();
    SendUserInterfaceState();
    SendVideoDriverState();
}

void Options::SetAboutTheAuthorText()
{
    if (ZObject* text = layoutObject("options_abouttheauthor_text")) {
        text->SetAttribute("text", translatedOr("abouttheauthor_textmessage", kBuiltInAboutTheAuthor));
        text->NotifyUpdate();
    }
}

void Options::SetCreditsText()
{
    ZObject* text = layoutObject("options_credits_text");
    if (!text)
        return;
    const std::string format = translatedOr("credits_textmessage", kBuiltInCredits);
    const std::string date = buildDateText();
    // The format is the translation table's: only its "%s" places are filled, six at most.
    const char* fills[6] = {kGameNameHD, kGameVersion, date.c_str(), kBuiltInCopyright, kGameNameHD, kOpenSourceList};
    std::string credits;
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            credits += used < 6 ? fills[used++] : "";
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            credits += '%';
            ++i;
        } else {
            credits += format[i];
        }
    }
    text->SetAttribute("text", credits);
    text->NotifyUpdate();
}

void Options::RefreshShownValues()
{
    const bool wave = cp_getWaveFlag();
    const int waveVolume = getCommonWaveVolume();
    if (wave != shown.wave || waveVolume != shown.waveVolume) {
        shown.wave = wave;
        shown.waveVolume = waveVolume;
        SendSoundEffectsState();
        playClick();
    }
    const bool music = cp_getMusicFlag();
    const int musicVolume = getCommonMusicVolume();
    if (music != shown.music || musicVolume != shown.musicVolume) {
        shown.music = music;
        shown.musicVolume = musicVolume;
        SendMusicState();
        playClick();
    }
    if (getCommonBrightness() != shown.brightness) {
        shown.brightness = getCommonBrightness();
        SendBrightnessState();
        playClick();
    }
    if (currentLanguage() != shown.language) {
        shown.language = currentLanguage();
        SendLanguageState();
        playClick();
    }
    if ((cp_isFullscreen() != 0) != shown.fullscreen) {
        shown.fullscreen = cp_isFullscreen() != 0;
        SendFullscreenState();
    }
    if (pendingFullscreenMode != shown.fullscreenMode) {
        shown.fullscreenMode = pendingFullscreenMode;
        SendFullscreenSizeState();
    }
    if ((cp_isDesktopRes() != 0) != shown.nativeResolution) {
        shown.nativeResolution = cp_isDesktopRes() != 0;
        SendNativeResolutionState();
    }
    if ((cp_getVsync() != 0) != shown.vsync) {
        shown.vsync = cp_getVsync() != 0;
        SendVsyncState();
        playClick();
    }
    if (pendingGuiMode != shown.guiMode) {
        shown.guiMode = pendingGuiMode;
        SendUserInterfaceState();
    }
    if (pendingRenderer != shown.renderer) {
        shown.renderer = pendingRenderer;
        SendVideoDriverState();
    }
}

void Options::Update()
{
    RefreshShownValues();
    takeCommonFixedSteps(kMenuStep);
}

void Options::Draw()
{
    if (!cp_3d_isReady())
        return;
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_setTextureFilter(0);
    drawKVBackdrop();
    cp_3d_beginFrame();
}

void Options::OnRetranslate()
{
    SetAboutTheAuthorText();
    SetCreditsText();
    SendVideoDriverState();
    resetCommonTiming();
}

void Options::Terminate()
{
    stopSceneLayout(kOptionsSceneId);
    stopCommonSounds();
}

int Options::HandleEvent(const CP_EVENT& event)
{
    return leaveForTitleOnEscape(event);
}
