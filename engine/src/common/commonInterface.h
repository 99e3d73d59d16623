// The scripted interface's place in the common services. The interface lies in a layer
// above them, so its steps of start-up, input, frame, drawing and quit are hooks that its
// configuration installs; a program without it leaves those steps out.
#pragma once

#include "platform/input/cp_event.h"

struct CommonInterfaceHooks {
    void (*init)();                                     // the initZoom step of initCommon
    bool (*handleEvent)(const CP_EVENT& event);         // the last step of the common input
    void (*update)(double frameTime, double fixedStep); // the per-frame settings step
    void (*retranslate)();                              // after the language changed
    void (*resize)();                                   // after the view was fitted to a new screen
    void (*restoreGraphics)();                          // after a graphics reset took every texture
    void (*draw)();                                     // after the current scene drew
    void (*terminate)();
};

// Null removes them.
void setCommonInterfaceHooks(const CommonInterfaceHooks* hooks);
const CommonInterfaceHooks* getCommonInterfaceHooks();
