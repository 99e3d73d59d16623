// The keyboard shortcuts of the common services on this desktop, one button each (no renderer
// switches: there is one renderer here). A button queues the key as
// if it had been pressed (the common event handler acts on it at the next frame); four act
// directly.
#include "serviceTools.h"

#include "debug/DebugTools.h"

#include "common/commonConsole.h"
#include "common/commonPauseMenu.h"
#include "common/sound/commonSound.h"
#include "platform/input/cp_event.h"
#include "platform/input/cp_input.h"
#include "platform/audio/cp_sound.h"
#include "zoom/model/commonZoom.h"

#include <imgui.h>

#include <cstring>

namespace {

// Key and CtrlAltKey go through the event queue by way of queueKey; the others are carried out at
// once by press.
enum class Action { Key, CtrlAltKey, Menu, VisualDebug, PauseMenu, Console };

struct Hotkey {
    // Serves as button text, as the button's ImGui identity and as the lookup key of
    // pressCommonHotkey, so it must be unique in the table.
    const char* label;
    const char* description;
    Action action;
    // The code put into the queued event. It is 0 for the actions that queue nothing, where press
    // does not read it.
    int key;
};

// Both control and both alt bits.
constexpr int32_t kCtrlAlt = 0x1E0;
// The scripted interface's design visualiser.
constexpr uint32_t kVisualDebugFlags = 0x428F;

// Letters use their uppercase ASCII codes, so CTRL-ALT-R holds 82. The function keys listed with a
// code are 240 plus their number: F5 is 245 and F11 is 251. The rows are drawn in this order.
const Hotkey kHotkeys[] = {
    {"F1", "- show debug tools pop-up menu", Action::Menu, 0},
    {"F5", "- toggle sound effects on/off", Action::Key, 245},
    {"F6", "- toggle music on/off", Action::Key, 246},
    {"F7", "- toggle fullscreen on/off", Action::Key, 247},
    {"F8", "- toggle desktop resolution on/off", Action::Key, 248},
    {"F9", "- toggle vsync on/off", Action::Key, 249},
    {"F10", "- toggle the Zoom design visualizer on/off", Action::VisualDebug, 0},
    {"F11", "- cycle through translation languages available", Action::Key, 251},
    {"PAUSE", "- show/hide Pause Menu, if available", Action::PauseMenu, 0},
    {"CTRL-TAB", "- show/hide debug console, if enabled", Action::Console, 0},
    {"CTRL-ALT-R", "- reset current scene", Action::CtrlAltKey, 82},
    {"CTRL-ALT-P", "- save a screenshot to user's save directory", Action::CtrlAltKey, 80},
    {"CTRL-ALT-V", "- toggle mouse pointer visibility", Action::CtrlAltKey, 86},
    {"CTRL-ALT-M", "- toggle multiple mouse input", Action::CtrlAltKey, 77},
    {"CTRL-ALT-T", "- toggle on-screen FPS display", Action::CtrlAltKey, 84},
    {"CTRL-ALT-Y", "- toggle on-screen mouse coordindates display", Action::CtrlAltKey, 89},
    {"CTRL-ALT-L", "- toggle letterbox rendering", Action::CtrlAltKey, 76},
    {"CTRL-ALT-A", "- toggle accelerometer display, and on computers simulated input with mouse", Action::CtrlAltKey,
     65},
    {"CTRL-ALT-C", "- toggle clip cursor, which locks mouse to pointer to fullscreen display", Action::CtrlAltKey, 67},
    {"CTRL-ALT-F", "- toggle mtouch visual debugger, if enabled", Action::CtrlAltKey, 70},
    {"CTRL-ALT-H", "- toggle 'handheld' mobile mode", Action::CtrlAltKey, 72},
    {"CTRL-ALT-'+'", "- increase display's brightness", Action::CtrlAltKey, 61},
    {"CTRL-ALT-'-'", "- decrease display's brightness", Action::CtrlAltKey, 45},
    {"CTRL-ALT-UP", "- increase wave volume", Action::CtrlAltKey, 22},
    {"CTRL-ALT-DOWN", "- decrease wave volume", Action::CtrlAltKey, 24},
    {"CTRL-ALT-RIGHT", "- increase music volume", Action::CtrlAltKey, 23},
    {"CTRL-ALT-LEFT", "- decrease music volume", Action::CtrlAltKey, 21},
    {"CTRL-ALT-S", "- toggle SafeArea visualizer (iPhoneX)", Action::CtrlAltKey, 83},
    {"CTRL-ALT-E", "- toggle SafeArea emulation (iPhoneX)", Action::CtrlAltKey, 69},
    {"CTRL-ALT-X", "- exports resized screenshots to 'exportscreenshots' folder on desktop", Action::CtrlAltKey, 88},
    {"CTRL-ALT-Z", "- toggles freeze mode, which stops game time", Action::CtrlAltKey, 90},
    {"CTRL-ALT-/",
     "- in freeze mode, skips 0.1s (multiplied by timecontrol's speed up/down) forward in time",
     Action::CtrlAltKey, 47},
    {"CTRL-ALT-,", "- slows down time by 1/2x", Action::CtrlAltKey, 44},
    {"CTRL-ALT-.", "- speeds up time by 2x", Action::CtrlAltKey, 46},
};

// Builds a key-down event for the common queue; mods is 0 for a bare key or kCtrlAlt for a
// combination.
void queueKey(int key, int32_t mods)
{
    // Zeroed first so that the fields not set below hold no stray values.
    CP_EVENT event = {};
    event.type = CP_EVENT_KEYDOWN;
    event.code = key;
    event.mods = mods;
    cp_pushEvent(&event);
}

// Shared by the window's buttons and pressCommonHotkey, so both routes have the same effect. The
// switch has no default: a new Action without a case here would do nothing.
void press(const Hotkey& hotkey)
{
    switch (hotkey.action) {
    case Action::Key:
        queueKey(hotkey.key, 0);
        break;
    case Action::CtrlAltKey:
        queueKey(hotkey.key, kCtrlAlt);
        break;
    case Action::Menu:
        // Asks for the menu rather than opening it here, inside whatever is being drawn at the
        // moment.
        getDebugTools().RequestMenu();
        break;
    case Action::VisualDebug: {
        Zoom& zoom = getCommonZoom();
        // Compares the whole set of flags, not single bits. From 0 it goes to kVisualDebugFlags
        // and then back to 0, while any other mixture is first replaced by kVisualDebugFlags and
        // cleared by the next press.
        zoom.SetVisualDebugFlags(zoom.GetVisualDebugFlags() == kVisualDebugFlags ? 0 : kVisualDebugFlags);
        break;
    }
    case Action::PauseMenu:
        // The present state is asked for at each press instead of being remembered here, so the
        // toggle stays right when the menu is opened or closed elsewhere. The console below works
        // the same way.
        showCommonPauseMenu(!isCommonPauseMenuShown());
        break;
    case Action::Console:
        setCommonConsoleOpen(!isCommonConsoleOpen());
        break;
    }
}

} // namespace

// Lets code press a shortcut by its label without the window and without the button sound. The
// match is exact and case-sensitive: "F10" is found, while "f10" returns false and does nothing.
bool pressCommonHotkey(const char* label)
{
    for (const Hotkey& hotkey : kHotkeys) {
        if (std::strcmp(hotkey.label, label) == 0) {
            press(hotkey);
            return true;
        }
    }
    return false;
}

void hotkeysDBToolCallback(bool* open)
{
    ImGui::SetNextWindowPos(ImVec2(200, 200), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Common Keyboard Shortcuts", open)) {
        for (const Hotkey& hotkey : kHotkeys) {
            if (ImGui::Button(hotkey.label)) {
                // The sound belongs to the click, so it is played here and not in press.
                cp_playWave(getCommonSound(COMMON_SOUND_BUTTON), 0);
                press(hotkey);
            }
            ImGui::SameLine();
            ImGui::TextUnformatted(hotkey.description);
        }
    }
    // Outside the if, because Begin needs its End even when the window is collapsed.
    ImGui::End();
}
