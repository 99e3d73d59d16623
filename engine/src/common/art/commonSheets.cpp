/*
 * Owns the native sheet and fits its 800 x 480 design area to the screen. Creation installs the
 * safe-area function before the first fit, so that this fit already respects it.
 */
#include "commonSheets.h"

#include "commonDrawing.h"

#include "graphics/banks/SpriteSheet.h"
#include "graphics/banks/safeArea.h"
#include "platform/display/cp_screen.h"

namespace {

SpriteSheet g_nativeSheet;

} // namespace

SpriteSheet& getCommonNativeSheet()
{
    return g_nativeSheet;
}

bool createCommonNativeSheet()
{
    setSafeAreaFunction(getCommonSafeArea);
    if (!g_nativeSheet.Create(800, 480, 1024))
        return false;
    fitCommonNativeSheet();
    return true;
}

void fitCommonNativeSheet()
{
    // Lets a resize arrive before the sheet has been created: without a design width there is
    // nothing to fit.
    if (g_nativeSheet.GetDesignWidth() > 0)
        g_nativeSheet.ComputeTransform(cp_getScreenWidth(), cp_getScreenHeight());
}

void freeCommonNativeSheet()
{
    g_nativeSheet.Free();
}

void getCommonSafeAreaInView(int* left, int* top, int* right, int* bottom)
{
    int l, t, r, b;
    getCommonSafeArea(&l, &t, &r, &b);
    const ClipRect design = g_nativeSheet.ToDesignRect({l, t, r, b});
    *left = design.x1;
    *top = design.y1;
    *right = design.x2;
    *bottom = design.y2;
}
