// Screen size and graphics mode.
#pragma once

int cp_getDesktopWidth();
int cp_getDesktopHeight();
int cp_getScreenWidth();
int cp_getScreenHeight();
int cp_getGraphicsMode();

// Graphics mode 3 builds the GL view's framebuffer at the desktop size; 1 and 2 (no
// software display here) answer false.
bool cp_switchGraphicsMode(int mode);
bool cp_setVideoMode(int width, int height, int bitsPerPixel, int flags);

// The platform start-up measures the desktop from the GL view and takes it as the screen size.
void cp_measureScreen();
bool cp_isDisplaySetUp();
