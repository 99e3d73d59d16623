/*
 * Keeps one replaceable function that both size getters ask for the rectangle, so installing
 * another changes width and height together.
 */
#include "safeArea.h"

#include "platform/display/cp_display.h"
#include "platform/display/cp_screen.h"

#include <algorithm>

namespace {

// A left inset of 40 and a right edge of 980 on a 1000 wide screen give 40 and 960: the larger
// inset counts for both sides.
void platformSafeArea(int* left, int* top, int* right, int* bottom)
{
    const int width = cp_getScreenWidth();
    cp_getSafeArea(left, top, right, bottom);
    *left = std::max(*left, width - *right);
    *right = width - *left;
}

SafeAreaFunction g_safeArea = platformSafeArea;

} // namespace

void setSafeAreaFunction(SafeAreaFunction function)
{
    g_safeArea = function ? function : platformSafeArea;
}

void getSafeArea(int* left, int* top, int* right, int* bottom)
{
    g_safeArea(left, top, right, bottom);
}

int getSafeAreaWidth()
{
    int left, top, right, bottom;
    getSafeArea(&left, &top, &right, &bottom);
    return cp_getScreenWidth() - 2 * left;
}

int getSafeAreaHeight()
{
    int left, top, right, bottom;
    getSafeArea(&left, &top, &right, &bottom);
    return bottom - top;
}
