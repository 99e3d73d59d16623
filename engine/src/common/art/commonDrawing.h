// What the common services draw over every scene, the common pointer and its state, and the
// safe area: the screen rectangle free of notches and rounded corners, optionally emulated for
// a notched phone on any screen.
#pragma once

// Called by the frame after the current scene has drawn.
void doCommonDrawing();

// The pointer kinds; any other kind shows the arrow.
enum COMMON_POINTER_KIND : int {
    COMMON_POINTER_ARROW = 0,
    COMMON_POINTER_ARROW_PRESSED = 1,
    COMMON_POINTER_CLOCK = 2,
    COMMON_POINTER_CROSSHAIRS = 3,
};

void setCommonPointerKind(int kind);
int getCommonPointerKind();
void showCommonPointer();
void hideCommonPointer();
bool isCommonPointerVisible();
void pressCommonPointer();   // arrow becomes arrow pressed
void releaseCommonPointer(); // and back
void getCommonPointerPos(int* x, int* y);
double getCommonPointerFade();

// Screen pixels: left, top, right, bottom.
void getCommonSafeArea(int* left, int* top, int* right, int* bottom);
int getCommonSafeAreaWidth();
int getCommonSafeAreaHeight();
bool isCommonSafeAreaEmulated();
