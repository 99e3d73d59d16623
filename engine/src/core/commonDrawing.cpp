/*
 * Keeps the pointer's kind, visibility, position and fade in the shared commonState(), and works
 * out the screen area that layouts may use. That area comes from the platform or, when emulation
 * is on, from fixed fractions of the screen size.
 */
#include "commonDrawing.h"

#include "commonState.h"

#include "platform/cp_display.h"
#include "platform/cp_screen.h"

#include <algorithm>

namespace {

// A notched phone in landscape: 44 of 812 points at each side, 5.6 % of the height below.
constexpr double kEmulatedSideInset = 0.054187192118226604;
constexpr double kEmulatedBottomInset = 0.056;

} // namespace

void setCommonPointerKind(int kind)
{
    commonState().pointer.kind = kind;
}

int getCommonPointerKind()
{
    return commonState().pointer.kind;
}

void showCommonPointer()
{
    commonState().pointer.visible = true;
}

void hideCommonPointer()
{
    commonState().pointer.visible = false;
}

bool isCommonPointerVisible()
{
    return commonState().pointer.visible;
}

// Press and release switch between kinds 0 and 1 only; another kind set by the caller survives
// both.
void pressCommonPointer()
{
    if (commonState().pointer.kind == 0)
        commonState().pointer.kind = 1;
}

void releaseCommonPointer()
{
    if (commonState().pointer.kind == 1)
        commonState().pointer.kind = 0;
}

void getCommonPointerPos(int* x, int* y)
{
    *x = commonState().pointer.x;
    *y = commonState().pointer.y;
}

double getCommonPointerFade()
{
    return commonState().pointer.fade;
}

// The larger side inset is applied to both sides: on a 1000 wide screen, a platform area from 30
// to 1000 becomes 30 to 970.
void getCommonSafeArea(int* left, int* top, int* right, int* bottom)
{
    const int width = cp_getScreenWidth();
    const int height = cp_getScreenHeight();
    if (commonState().pointer.safeAreaEmulation) {
        *left = int(width * kEmulatedSideInset);
        *top = 0;
        *right = width - *left;
        *bottom = height - int(height * kEmulatedBottomInset);
    } else {
        cp_getSafeArea(left, top, right, bottom);
    }
    // Symmetric horizontally, so centred layouts stay centred.
    *left = std::max(*left, width - *right);
    *right = width - *left;
}

// Twice the left inset is enough because getCommonSafeArea makes both sides equal.
int getCommonSafeAreaWidth()
{
    int left, top, right, bottom;
    getCommonSafeArea(&left, &top, &right, &bottom);
    return cp_getScreenWidth() - 2 * left;
}

int getCommonSafeAreaHeight()
{
    const int height = cp_getScreenHeight();
    // The emulated top is 0, so the height equals the bottom edge: 1000 gives 1000 - 56 = 944.
    if (commonState().pointer.safeAreaEmulation)
        return height - int(height * kEmulatedBottomInset);
    int left, top, right, bottom;
    cp_getSafeArea(&left, &top, &right, &bottom);
    return bottom - top;
}

bool isCommonSafeAreaEmulated()
{
    return commonState().pointer.safeAreaEmulation;
}
