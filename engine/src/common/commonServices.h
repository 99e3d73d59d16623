// The common services every scene shares, set up in two phases: the application calls one
// setter per service (which only records names, numbers and switches), then initCommon
// initialises the services in a fixed order. terminateCommon releases them at quit.
#pragma once

class Preferences;

// Configuration.
void setCommonTiming(int framesPerSecond);
// GUI modes and translations: the file and the ids to keep (null: none given).
void setCommonGuiTransformer(const char* file, const char* modeFilter);
void setCommonTranslator(const char* file, const char* languageFilter);
void setCommonSaveData(const char* file, int scrambleSeed);
// The four common sounds: silence (played once at start), button, warn and tick.
void setCommonSounds(const char* silence, const char* button, const char* warn, const char* tick);
void setCommonFunctionKeys(bool on);
void setCommonDebugKeys(bool on);
void setCommonLetterbox(bool on);
void setCommonClipCursor(bool on);
// Freeze and time control: their Control-Alt keys (with the debug keys) and the time window.
void setCommonFreezeEnabled(bool on);
void setCommonTimeControlEnabled(bool on);
bool isCommonFreezeEnabled();
bool isCommonTimeControlEnabled();
void setCommonVideoModeCallback(void (*callback)());
void setCommonResetCallback(void (*callback)());
void setCommonLanguageChangedCallback(void (*callback)());
void setCommonGuiChangedCallback(void (*callback)());

// Initialisation. A step whose setter did not run stops the program naming the step.
void initCommon();
void terminateCommon();
// After the screen was resized: the services that depend on the native sheet's scale follow.
void resizeCommonGraphics();
// After the graphics were rebuilt (every texture gone): the services make their textures again.
void reformatCommonGraphics();

// The engine settings store ("engine.cfg" in the save folder): loads it (a broken or missing
// file is reset to the engine defaults) and records the colour depth of later video modes.
bool openCommonPreferences(const char* name, int colorDepth);
// The save data store (the file setCommonSaveData names, in the save folder): loads it, a file
// that cannot be read kept aside as NAME.bak, and writes it back at once. A step of initCommon.
void openCommonSaveData();
// Applies the stored sound, music, fullscreen, vertical-sync and resolution settings.
void applyCommonEngineSettings();

Preferences& getCommonEngineStore();
Preferences& getCommonSaveData();

// The levels kept in "common.brightness" (-1..1), "common.waveVolume" and
// "common.musicVolume" (0..100).
double getCommonBrightness();
int getCommonWaveVolume();
int getCommonMusicVolume();

// The index of the multi-resolution art that best serves the design scale: the smallest
// scale below which the design scale lies at most `threshold` of the way to the next larger
// one, else the largest.
int selectCommonMultiresIndex(const double* scales, int count, double threshold, double designScale);
