// Screen size, graphics mode, the display's pixel format and palette, and the video-mode
// set-up that (re)builds the GL view's framebuffer and the drawing back end.
#pragma once

#include "Palette.h"
#include "PixelFormat.h"

int cp_getDesktopWidth();
int cp_getDesktopHeight();
int cp_getScreenWidth();
int cp_getScreenHeight();
int cp_getGraphicsMode();

// Graphics mode 3 builds the GL view's framebuffer at the desktop size and initialises the
// drawing back end; 1 and 2 (no software display here) answer false.
bool cp_switchGraphicsMode(int mode);
bool cp_setVideoMode(int width, int height, int bitsPerPixel, int flags);
// The display of a size that came from outside the game (a window the user sized): a window has
// the last word on its size, so the display takes the size the window has now, which a drag may
// have moved on from the one reported (that one is reported in turn), and the window is never
// sized back. Without such a window (a scripted run) the size named is the size.
bool cp_setOutsideVideoMode(int width, int height, int bitsPerPixel);

// The platform start-up measures the desktop from the GL view and takes it as the screen size.
void cp_measureScreen();
bool cp_isDisplaySetUp();

// Parks while the application is suspended; long loading loops call it.
void cp_checkGraphicsLost();

const PixelFormat* cp_getPixelFormat();
Palette* cp_getPalette();

int cp_setReformatCallback(void (*callback)(const PixelFormat&));
void cp_reformatGraphics();
// No event of this platform runs the graphics-reset hook; it is only stored.
int cp_setGraphicsResetCallback(void (*callback)());

// 1: the screen may sleep; 0: it stays on. The shell installs the platform switch, which runs
// on the UI thread.
void cp_allowScreenSleep(bool allow);
void cp_setScreenSleepSwitch(void (*setAllowed)(bool));

// True once after a shake gesture.
bool cp_getShake();

// No software screen surface exists on this platform.
bool cp_hasSoftwareScreen();
int cp_updateRect(int x, int y, int width, int height);
void* cp_lockScreen();
void cp_unlockScreen();
int cp_flipScreen();

// The drawing back end the video-mode set-up initialises; the graphics library registers it.
struct CP_DISPLAY_BACKEND {
    bool (*init)(int width, int height, int bitsPerPixel);
    void (*shutdown)();
    PixelFormat (*pixelFormat)();
};
void cp_setDisplayBackend(const CP_DISPLAY_BACKEND* backend);
const CP_DISPLAY_BACKEND* cp_getDisplayBackend();
