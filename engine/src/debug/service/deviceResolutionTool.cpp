// Push-button switching between the screen sizes of common devices, for layout testing.
#include "serviceTools.h"

#include "common/commonInput.h"
#include "common/sound/commonSound.h"
#include "platform/display/cp_screen.h"
#include "platform/audio/cp_sound.h"

#include <imgui.h>

#include <cstdio>
#include <iterator>

namespace {

// Fields are the name, the main width and height, the number of variants and the variants
// themselves. The window loops up to that number, so it must match the sizes listed: a larger one
// would add buttons for sizes not given here, a smaller one would hide some.
const DeviceResolution kDevices[] = {
    {"iPhoneXsMax/11ProMax", 2688, 1242, 2, {{1800, 833}, {1218, 564}}},
    {"iPhoneX/Xs/11 Pro", 2436, 1125, 2, {{1800, 831}, {1218, 562}}},
    {"iPhoneXR/11", 1792, 828, 0, {}},
    {"iPhone6+/6s+/7+/8+", 2208, 1242, 2, {{1920, 1080}, {1280, 720}}},
    {"iPhone6/6s/7/8", 1334, 750, 0, {}},
    {"iPhone5/5s/5c/SE", 1136, 640, 0, {}},
    {"iPhone4/4s", 960, 640, 0, {}},
    {"iPhone2G/3G/4GS", 480, 320, 0, {}},
    {"iPadPro 12.9", 2732, 2048, 2, {{1376, 1024}, {1218, 914}}},
    {"iPadPro 11", 2388, 1668, 1, {{1169, 834}}},
    {"iPadPro 10.5", 2224, 1668, 1, {{1169, 878}}},
    {"iPad1", 1024, 768, 0, {}},
    {"iPad2", 2048, 1536, 1, {{1024, 768}}},
    {"Galaxy Note 10+", 3040, 1440, 2, {{1800, 862}, {1218, 576}}},
    {"Galaxy S10+", 3040, 1440, 2, {{1800, 862}, {1218, 576}}},
    {"Galaxy S8", 2960, 1440, 2, {{1800, 878}, {1218, 593}}},
    {"Galaxy S7", 2560, 1440, 2, {{1800, 1014}, {1218, 685}}},
    {"Galaxy S3", 1280, 720, 0, {}},
    {"Galaxy A50", 2340, 1080, 2, {{1800, 830}, {1218, 562}}},
    {"Galaxy A70/A90", 2400, 1080, 2, {{1800, 812}, {1218, 548}}},
    {"Nokia 6.1 Plus (X6)", 2280, 1080, 2, {{1800, 857}, {1218, 557}}},
    {"Huawei Mate 20 Pro", 3120, 1440, 2, {{1800, 832}, {1218, 562}}},
    {"Xiaomi Redmi Note 8 Pro", 2340, 1080, 2, {{1800, 830}, {1218, 562}}},
    {"Xiaomi Redmi Note 7", 2340, 1080, 2, {{1800, 830}, {1218, 562}}},
    {"Xiaomi Redmi Note 6 Pro", 2160, 1080, 2, {{1800, 900}, {1218, 610}}},
    {"Xiaomi Pocophone F1", 2246, 1080, 2, {{1800, 870}, {1218, 586}}},
    {"Xiaomi MI A3", 1560, 720, 0, {}},
    {"Moto E4", 1280, 720, 0, {}},
    {"Nexus 7", 1280, 720, 0, {}},
    {"Nexus 4", 1280, 768, 0, {}},
    {"Nexus One", 800, 480, 0, {}},
    {"LG Phoenix 3", 854, 480, 0, {}},
    {"ZTE Majesty Pro +", 854, 480, 0, {}},
    {"ZTE Maven", 854, 480, 0, {}},
    {"Galaxy Tab S4/S5e", 2560, 1600, 1, {{1218, 761}}},
    {"Galaxy Tab S3", 2048, 1536, 1, {{1024, 768}}},
    {"Nexus 9 (tablet)", 2048, 1536, 1, {{1024, 768}}},
    {"Galaxy Tab 4", 1280, 800, 0, {}},
    {"ASUS Transformer Infinity", 1920, 1200, 1, {{1280, 800}}},
    {"Microsoft Surface Tablet", 1336, 768, 0, {}},
    {"iMac 5K", 5120, 2880, 1, {{1280, 720}}},
    {"4K UHD", 3840, 2160, 1, {{1280, 720}}},
    {"DCI 4K", 4096, 2160, 1, {{1280, 675}}},
    {"1080p", 1920, 1080, 2, {{1280, 720}, {960, 540}}},
    {"720p", 1280, 720, 0, {}},
    {"DVD", 720, 480, 0, {}},
    {"VCD (NTSC)", 352, 240, 0, {}},
    {"VCD (PAL)", 352, 288, 0, {}},
    {"16:9", 1280, 720, 0, {}},
    {"16:10", 1280, 800, 0, {}},
    {"3:2", 1280, 853, 0, {}},
    {"4:3", 1280, 960, 0, {}},
    {"1:1", 960, 960, 0, {}},
    {"pre-Win8 PC's", 800, 600, 0, {}},
};

// A size chosen in a window, made at the next tool update.
struct ChosenSize {
    // Zero width means that nothing is waiting to be applied.
    int width = 0, height = 0;
};
ChosenSize g_chosen;

// One button of the window; the counter keeps every label unique.
bool sizeButton(int width, int height, int* counter)
{
    // Three ints of at most 11 characters, the "x", the "##" and the terminator need 37 bytes, so
    // 48 suffice.
    char label[48];
    // ImGui hides what follows "##" but still uses it to identify the button. Several devices
    // share 1280x720, and without the counter their buttons would clash. The buttons are drawn in
    // table order, so a button keeps its number from frame to frame.
    std::snprintf(label, sizeof label, "%dx%d##%d", width, height, (*counter)++);
    return ImGui::Button(label);
}

} // namespace

// Hands out the static table itself, so the pointer stays valid for the whole run and the caller
// has nothing to free.
const DeviceResolution* getDeviceResolutions(size_t* count)
{
    *count = std::size(kDevices);
    return kDevices;
}

// Just records the size; applyChosenDeviceResolution makes the switch. A second choice before then
// replaces the first.
void chooseDeviceResolution(int width, int height)
{
    g_chosen = {width, height};
}

void applyChosenDeviceResolution()
{
    // The width alone tells whether a choice is waiting, so a choice with a width of zero or less
    // is ignored.
    if (g_chosen.width <= 0)
        return;
    // The choice is copied and cleared before the calls below, so one choice leads to one switch,
    // and a new choice made during those calls would not be wiped out.
    const ChosenSize size = g_chosen;
    g_chosen = {};
    pushCommonVideoModeEvent(size.width, size.height);
    cp_setVideoMode(size.width, size.height, 32, -1);
}

void deviceResolutionDBToolCallback(bool* open)
{
    // Filled in by whichever button was pressed this frame and acted on after the window is
    // finished. Zero means no press.
    int chosenWidth = 0, chosenHeight = 0;
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(430, 300), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Device Resolution Switcher", open)) {
        ImGui::TextUnformatted("Screen size switcher to assist with display\ncompatibility testing.");
        ImGui::Separator();
        int counter = 0;
        for (const DeviceResolution& device : kDevices) {
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(device.name);
            ImGui::SameLine();
            ImGui::TextUnformatted(":");
            ImGui::SameLine();
            // The device's main size keeps the default button colour, which sets it apart from the
            // variants that follow.
            if (sizeButton(device.width, device.height, &counter)) {
                chosenWidth = device.width;
                chosenHeight = device.height;
            }
            // One hue for all three button states, growing stronger and brighter from idle (0.4)
            // to hovered (0.6) to pressed (0.8).
            ImGui::PushStyleColor(ImGuiCol_Button, ImColor::HSV(0.75f, 0.4f, 0.4f).Value);
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImColor::HSV(0.75f, 0.6f, 0.6f).Value);
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImColor::HSV(0.75f, 0.8f, 0.8f).Value);
            // Runs zero times for a device without variants, such as "iPad1". SameLine comes
            // before the button so that variants continue the device's row.
            for (int v = 0; v < device.variantCount; ++v) {
                ImGui::SameLine();
                if (sizeButton(device.variants[v].width, device.variants[v].height, &counter)) {
                    chosenWidth = device.variants[v].width;
                    chosenHeight = device.variants[v].height;
                }
            }
            // Must match the three pushes above, which happen for every device whether or not it
            // has variants. Otherwise the colours would leak into the next row.
            ImGui::PopStyleColor(3);
        }
    }
    ImGui::End();
    // For example, pressing the second variant of the first device arrives here with 1218 and 564.
    // The video mode is left alone until applyChosenDeviceResolution runs, so it does not change
    // while the interface is being drawn.
    if (chosenWidth > 0) {
        cp_playWave(getCommonSound(COMMON_SOUND_BUTTON), 0);
        chooseDeviceResolution(chosenWidth, chosenHeight);
    }
}
