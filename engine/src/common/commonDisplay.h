// Video-mode requests with the resolutions kept in the engine store, and walks through the
// platform's display modes for the options screens.
#pragma once

#include "platform/display/cp_display.h"

void setCommonFullscreen(int fullscreen);
void setCommonDesktopRes(int desktopRes);

// The first mode of exactly that size and depth.
bool findCommonDisplayMode(int* index, int width, int height, int bitsPerPixel);
// The nearest mode before or after `index` (wrapping) of another size and the same depth;
// `index` itself when there is none.
int prevCommonDisplayMode(int index);
int nextCommonDisplayMode(int index);

// The walk itself, over any list of modes; direction -1 or 1.
int stepDisplayMode(const CP_DISPLAY_MODE* modes, int count, int index, int direction);
