// The screen rectangle free of notches and rounded corners, as the sprite sheets' fit
// transform and the cache-file names see it. The common services decide it (they may emulate a
// notched phone); until they install their function the platform's own rectangle is used,
// made symmetric horizontally like theirs.
#pragma once

// left, top, right, bottom in screen pixels.
using SafeAreaFunction = void (*)(int* left, int* top, int* right, int* bottom);

// Null restores the platform's rectangle.
void setSafeAreaFunction(SafeAreaFunction function);
void getSafeArea(int* left, int* top, int* right, int* bottom);
// Screen width less both side insets, and bottom less top: the size the cache files are named
// after.
int getSafeAreaWidth();
int getSafeAreaHeight();
