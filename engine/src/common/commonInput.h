// The common handler that every input event meets before the current scene: the engine-wide
// hot keys, the common pointer position, new screen resolutions and clock restarts.
#pragma once

#include "platform/cp_event.h"

// True when the event is consumed: then neither the scene nor the event-fed input state
// sees it.
bool handleCommonEvent(const CP_EVENT& event);
// Queues a resize event describing the current screen.
void pushCommonResizeEvent();
