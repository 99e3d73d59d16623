// The interface root of the common services: the application configures it, initCommon
// starts it, the common input, frame and drawing steps drive it, its commands join the debug
// console, and the engine's message and confirmation boxes (common/commonDialogs.h) are two
// functions of its Lua state.
#pragma once

#include "Zoom.h"

#include "common/commonDialogs.h"

class SpriteSheet;

// Records the interface's start-up values and joins it to the common services. The view may
// be null: the native sheet of the common services is used then.
void setCommonZoom(const char* layoutFile, const char* sceneId, const char* settingsFile, const char* logFile,
                   int consolePathKind, const char* consoleRoot, const char* fallbackFont, bool rootFillsDesign,
                   AlarmCallback alarmCallback, SpriteSheet* view);

// The process's interface root.
Zoom& getCommonZoom();

// The object of the default scene id; loads the default document (through the current GUI
// mode) first when there is none. Null when that fails.
ZObject* loadCommonDefaultZoomScene();
