// The common services' own small tool windows: the keyboard shortcuts with buttons that
// trigger them, the help of every console command, a video-memory counter, a texture browser,
// a memory editor on a sample text, the time controls and a screen-size switcher. Each window
// callback takes its tool's open flag and binds its window to it. Game thread only.
#pragma once

#include <cstddef>
#include <string>

// Registers the seven tools, then "debug_console" with the console window's hooks.
void registerCommonServiceTools();

void hotkeysDBToolCallback(bool* open);
void consoleHelpDBToolCallback(bool* open);
void vidmemWatchDBToolCallback(bool* open);
void texBrowserDBToolCallback(bool* open);
void memEditDBToolCallback(bool* open);
void timeCtrlDBToolCallback(bool* open);
void deviceResolutionDBToolCallback(bool* open);

// What a shortcut button does when pressed: false when no button has the label.
bool pressCommonHotkey(const char* label);

// The texture browser's selection after one of its buttons, for `count` textures.
enum class TextureStep { First, Previous, Next, Last };
int moveTextureSelection(int selection, int count, TextureStep step);
int getTextureBrowserSelection();
void setTextureBrowserSelection(int selection);

// "1,234 bytes (0.00 MB)" and its kin.
std::string describeByteCount(int bytes);

// The memory editor's target: the sample text, its title and access.
void prepareMemoryEditorSample();
const unsigned char* getMemoryEditorSample(size_t* size);
std::string getMemoryEditorTitle();

// The time window's scale after its slider (anything outside 0.125..8 or not a number becomes 1)
// and after its step buttons (kept within 0.125..8).
float sanitizeTimeScale(float scale);
float stepTimeScale(float scale, float step);

// The screen-size switcher's rows. Choosing a size only notes it: a new display drops every
// texture, so it must not come in the middle of a window's drawing, whose remaining draws
// would all name dead ones. The tools' update of the next frame applies it: the video-mode
// event is queued and the display switched.
struct DeviceResolution {
    const char* name;
    int width, height;
    int variantCount;
    struct {
        int width, height;
    } variants[3];
};
const DeviceResolution* getDeviceResolutions(size_t* count);
void chooseDeviceResolution(int width, int height);
void applyChosenDeviceResolution();
