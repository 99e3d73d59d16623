// The common handler that every input event meets before the current scene: the engine-wide
// hot keys, the common pointer position, new screen resolutions and clock restarts.
#pragma once

#include "platform/input/cp_event.h"

class MTouch;

// True when the event is consumed: then neither the scene nor the event-fed input state
// sees it.
bool handleCommonEvent(const CP_EVENT& event);
// The touch tracker that the handler feeds (with touch tracking on).
MTouch& getCommonTouchTracker();
// Touch tracking: on at start-up.
void setCommonTouchTracking(bool on);
// Queues a resize event describing the current screen.
void pushCommonResizeEvent();
// Queues the event of a new video mode of that size, its window centred on the desktop.
void pushCommonVideoModeEvent(int width, int height);
// Once the screen was made for one size: makes it for a newer size that came meanwhile (a window
// still being dragged), the newest last, before anything reads or draws the outdated screen. The
// game's resize handler leaves the laying out of its screens to the newest size
// (cp_waitingVideoModeChange).
void takeWaitingScreenSizes();

// Remote input (the frame loop's two hooks): the next event the remote-input listener
// received (false when none waits), and every local event handed to the remote-input
// forwarder, which sends it only while a developer has it connected.
bool pollCommonEventListener(CP_EVENT* event);
void forwardCommonEvent(const CP_EVENT& event);
