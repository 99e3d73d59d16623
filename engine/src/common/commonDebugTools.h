// The developers' tool windows in the common services: the immediate-mode interface library
// that draws them and the registry they are opened from. Both lie in the debug layer, above the
// common services, so their steps of start-up, input, frame, drawing, console, graphics and
// quit are hooks that the debug layer installs; a program without them leaves those steps out.
//
// The tools are built into every run but stay dormant unless the services start in debug mode
// with the registry enabled: then the tool windows open, draw and take input, and the console
// has the "DBTOOLS" command.
#pragma once

#include "platform/input/cp_event.h"

struct CommonDebugToolHooks {
    void (*init)();                             // a step of initCommon, after the screenshot export
    bool (*handleEvent)(const CP_EVENT& event); // before the console; true when consumed
    void (*update)(double delta);               // every frame, with the frame's delta after time control
    void (*draw)();                             // after the console overlay, every drawn frame
    bool (*consoleCommand)(const char* line);   // after the screen-size command; true when handled
    void (*setEnabled)(bool on);                // the enabled setting changed while in debug mode
    void (*reformat)();                         // every texture is gone and the display was rebuilt
    void (*resize)();                           // after the console was rebuilt for a new screen size
    void (*terminate)();
};

// Null removes them.
void setCommonDebugToolHooks(const CommonDebugToolHooks* hooks);
const CommonDebugToolHooks* getCommonDebugToolHooks();

// Start-up settings, recorded before initCommon. Debug mode is off unless switched on.
struct CommonDebugToolSettings {
    bool debugMode = false;
    bool aboutTool = true;
    bool consoleCommand = true;
    bool enabled = false;
};
void setCommonDebugMode(bool on);
void setCommonDBToolsOptions(bool aboutTool, bool consoleCommand);
// In debug mode also applied to the registry at once.
void setCommonDBToolsEnabled(bool on);
const CommonDebugToolSettings& getCommonDebugToolSettings();
