// The native sprite sheet of the common services: its design transform (800 x 480 fitted onto
// the safe area) is the one every common drawing step, the pointer and the scripted interface
// convert design coordinates through.
#pragma once

class SpriteSheet;

SpriteSheet& getCommonNativeSheet();
// Creates the native sheet with pages of 1024 and fits it to the screen. The common safe area
// (emulated notches included) becomes the one every sheet fits into.
bool createCommonNativeSheet();
// Fits the native sheet to the current screen again (after a resize or a safe-area change).
void fitCommonNativeSheet();
void freeCommonNativeSheet();
// The safe area in design coordinates.
void getCommonSafeAreaInView(int* left, int* top, int* right, int* bottom);
