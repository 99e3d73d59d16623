// The static state that the common services share between their files. Not for use outside
// the common services: their headers offer the operations.
#pragma once

#include "common/art/commonDrawing.h"

#include <cstdint>
#include <string>
#include <vector>

struct CommonSwitches {
    bool functionKeys = false;
    bool debugKeys = false;
    bool freezeKeys = false;
    bool timeKeys = false;
    bool clipCursor = false;
    bool letterbox = false;
    bool notFullscreen = false; // recorded with the clip-cursor switch
    bool touchTracking = true;
};

struct CommonConfig {
    bool timingConfigured = false;
    int frameRateCap = 0;
    bool saveDataConfigured = false;
    std::string saveDataFile;
    int saveDataSeed = 0;
    bool guiConfigured = false;
    std::string guiFile;
    std::string guiFilter;
    bool soundsConfigured = false;
    std::string soundFiles[4]; // silence, button, warn, tick
    bool translatorConfigured = false;
    std::string translatorFile;
    std::string languageFilter;
    bool bankFilesConfigured = false;
    std::string nativeBankFile;
    std::vector<std::string> multiresBankFiles;
    std::vector<double> multiresScales; // one per bank file
    double multiresThreshold = 0;
    bool lineBrushConfigured = false;
    std::string lineBrushImage;
    double lineBrushScale = 0;
    bool particlesConfigured = false;
    int colorDepth = 0;
    void (*videoModeCallback)() = nullptr;
    void (*resetCallback)() = nullptr;
    void (*languageChangedCallback)() = nullptr;
    void (*guiChangedCallback)() = nullptr;
};

// The handles of the four common sounds, in the order of their files; -1 when not loaded.
struct CommonSounds {
    int handles[4] = {-1, -1, -1, -1};
};

struct CommonLevels {
    double brightness = 0;
    int waveVolume = 100;
    int musicVolume = 100;
};

// The live values as the per-frame settings step last saw them.
struct CommonLastSeen {
    bool wave = false;
    bool music = false;
    bool fullscreen = false;
    bool desktopRes = false;
    bool vsync = false;
    int renderer = -1;
    int language = 0;
    int guiMode = 0;
    double brightness = 0;
    int waveVolume = 0;
    int musicVolume = 0;
};

// A switch of the platform that the engine store keeps under its key: the per-frame step writes
// it when it changed, and a start writes it where the platform did not take the stored value, so
// that the store says what the game has.
struct CommonPlatformSwitch {
    const char* key;
    bool (*live)();
    bool CommonLastSeen::*seen;
};
const std::vector<CommonPlatformSwitch>& commonPlatformSwitches();

// Pointer state and the display switches of the common drawing.
struct CommonPointer {
    bool initialised = false; // the pointer is set up once per process
    int kind = COMMON_POINTER_ARROW;
    bool visible = true;
    int x = 0;
    int y = 0;
    double fade = 0;
    int lastX = 0;
    int lastY = 0;
    bool multiplePointers = false;
    bool showCoordinates = false;
    bool showFps = false;
    bool fpsLatch = false;
    bool showTouches = false; // the touch tracker's debug overlay
    bool safeAreaVisualiser = false;
    bool safeAreaEmulation = false;
};

struct CommonState {
    CommonConfig config;
    CommonSwitches switches;
    CommonLevels levels;
    CommonSounds sounds;
    CommonLastSeen lastSeen;
    CommonPointer pointer;
};

CommonState& commonState();

// A decimal number as the levels and the console read it: the whole text, not ending in a sign
// or an exponent mark; not a number is refused.
bool parseCommonDecimal(const std::string& text, double* value);
// A whole decimal integer, the whole text, with an optional sign.
bool parseCommonInteger(const std::string& text, int* value);

// The common drawing ran this frame (counted by the draw-rate measure).
void markCommonFrameDrawn();
// Takes every last-seen value from the live state.
void takeCommonLastSeenValues();
// A service was used before its setter ran, which the program's start-up got wrong: an error
// line, and the service is left out (the caller returns a neutral value). The program's exit
// status becomes this, unless one is set already, so that no test run passes over it.
constexpr int kCommonStepOutOfOrderStatus = 4;
void failCommonStep(const char* step);
