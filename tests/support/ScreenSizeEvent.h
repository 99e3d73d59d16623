// The event a user sizing the window queues: the screen's new width and height.
#pragma once

#include "platform/input/cp_event.h"

#include <cstdint>

inline CP_EVENT screenSizeEvent(int width, int height)
{
    CP_EVENT e = {};
    e.type = CP_EVENT_SYSTEM;
    e.code = CP_SYSTEM_VIDEO_MODE_CHANGED;
    e.x = int16_t(width);
    e.y = int16_t(height);
    return e;
}
