// The desktop-style display requests of the engine (fullscreen, desktop resolution, window
// resizing, vertical sync, display modes, cursor clipping) and the safe area. On this platform
// the display is always the whole screen at its native size, so most requests have fixed answers.
#pragma once

struct CP_DISPLAY_MODE {
    int width;
    int height;
    int bitsPerPixel;
};

const char* cp_getDriverName();

int cp_getNumDisplayModes();
// The one mode is the desktop size; its depth is 0 until the display is set up.
int cp_getDisplayMode(int index, CP_DISPLAY_MODE* mode);

int cp_setFullscreen(int flag);
int cp_isFullscreen();
int cp_setDesktopRes(int flag);
int cp_isDesktopRes();
int cp_setResizable(int flag);
int cp_isResizable();
int cp_isMaximized();
int cp_clipCursor(int flag);
// Vertical sync: whether presenting a frame waits for the display's next refresh. The answer
// of cp_getVsync is what the window system reports; cp_setVsync answers 1 when the presents
// now do what the flag asks, else 0 (a display that refuses, or none: a run with no display
// never waits).
int cp_setVsync(int flag);
int cp_getVsync();

// The screen rectangle free of notches and rounded corners, in pixels (x1, y1 exclusive).
void cp_getSafeArea(int* x0, int* y0, int* x1, int* y1);
