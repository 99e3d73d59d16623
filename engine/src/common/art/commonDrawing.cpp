/*
 * Lays the common overlays over the scene in a fixed order, so that later ones cover earlier ones,
 * then marks the frame as drawn and finishes with frame rates, safe-area tint, brightness and the
 * export screenshot. Switches and pointer settings in commonState decide which of them appear, and
 * text is written only while font links are installed. The pointer functions read and write that
 * same state. The safe-area functions take either the platform's rectangle or insets emulated from
 * the screen size.
 */
#include "commonDrawing.h"

#include "common/MTouch.h"
#include "common/commonConsole.h"
#include "common/commonDebugTools.h"
#include "commonFonts.h"
#include "common/commonInput.h"
#include "common/commonInterface.h"
#include "commonParticles.h"
#include "common/commonPauseMenu.h"
#include "common/commonScreenshots.h"
#include "commonSheets.h"
#include "commonSpinner.h"
#include "common/commonState.h"
#include "common/commonTiming.h"

#include "graphics/banks/SpriteSheet.h"

#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/display/cp_display.h"
#include "platform/input/cp_input.h"
#include "platform/display/cp_screen.h"

#include <GLES/gl.h>
#include <algorithm>
#include <cstdio>

namespace {

// A notched phone in landscape: 44 of 812 points at each side, 5.6 % of the height below.
constexpr double kEmulatedSideInset = 0.054187192118226604;
constexpr double kEmulatedBottomInset = 0.056;

// Negative brightness multiplies the frame by 0.5..1, positive by 1..2.
void drawBrightness(double brightness)
{
    if (brightness == 0)
        return;
    // The caller's blend function is put back at the end, and its equation is kept throughout.
    const CP_BLENDFUNC saved = cp_3d_getBlendFunc();
    const int width = cp_getScreenWidth();
    const int height = cp_getScreenHeight();
    if (brightness < 0) {
        // A brightness of -0.5 gives a grey of 0.75, and the blend multiplies the frame by it: 0.8
        // becomes 0.6.
        const double grey = brightness * 0.5 + 1;
        cp_3d_setBlendFunc(GL_ZERO, GL_SRC_COLOR, saved.equation);
        cp_3d_fillRect(0, 0, width - 1, height - 1, grey, grey, grey, 1);
    } else {
        // Source times frame is added to the frame: at a brightness of 0.5, a value of 0.4 becomes
        // 0.4 * 0.5 + 0.4 = 0.6.
        cp_3d_setBlendFunc(GL_DST_COLOR, GL_ONE, saved.equation);
        cp_3d_fillRect(0, 0, width - 1, height - 1, brightness, brightness, brightness, 1);
    }
    cp_3d_setBlendFunc(saved.source, saved.destination, saved.equation);
}

// The pointer's design and screen position, right-justified in the top right corner over a
// dark box.
void drawPointerCoordinates(const CommonFontLinks& fonts)
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    const CommonPointer& pointer = commonState().pointer;
    int screenX = 0, screenY = 0;
    cp_getMousePos(&screenX, &screenY);
    char text[96];
    std::snprintf(text, sizeof text, "world(%i,%i) screen(%i,%i)", pointer.x, pointer.y, screenX, screenY);
    fonts.resetConsoleFont();
    const int width = cp_getScreenWidth();
    // The font measures in design units but the box is filled in screen pixels, hence the scaling.
    // On a screen 800 wide, a text of 200 pixels gets a box from 598 to 799.
    const int textWidth = int(sheet.ScaleX(fonts.consoleTextWidth(text)));
    cp_3d_fillRect(width - 1 - textWidth - 1, 1, width - 1, int(sheet.ScaleY(fonts.consoleLineHeight())) + 2, 0, 0, 0,
                   0.5);
    // The text's position goes the other way, from pixels to design units; with right
    // justification it ends at this point.
    const IntPoint at = sheet.ToDesignPoint({width - 1, 1});
    fonts.drawConsoleText(at.x, at.y, text, 1);
}

// The update and draw rates in the top left corner over a dark box.
void drawFrameRates(const CommonFontLinks& fonts)
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    fonts.resetConsoleFont();
    char updates[16], draws[16], measured[4];
    std::snprintf(updates, sizeof updates, "%i", getCommonUpdateRate());
    std::snprintf(draws, sizeof draws, "%i", getCommonDrawRate());
    // The box is as wide as three digits at most.
    std::snprintf(measured, sizeof measured, "%i", getCommonDrawRate());
    // The second number starts at pixel 30, so the box is 30 plus the width of the draw rate. The
    // four-byte buffer cuts 1234 to "123".
    cp_3d_fillRect(0, 0, int(sheet.ScaleX(fonts.consoleTextWidth(measured))) + 30,
                   int(sheet.ScaleY(fonts.consoleLineHeight())) + 1, 0, 0, 0, 0.5);
    const IntPoint first = sheet.ToDesignPoint({1, 1});
    const IntPoint second = sheet.ToDesignPoint({30, 1});
    fonts.drawConsoleText(first.x, first.y, updates, 0);
    fonts.drawConsoleText(second.x, second.y, draws, 0);
}

} // namespace

void doCommonDrawing()
{
    cp_assertGameThread("doCommonDrawing");
    cp_3d_setBlendMode(1);
    const CommonFontLinks* fonts = getCommonFontLinks();
    // The pointer images join here as that service arrives.
    if (cp_getGraphicsMode() == CP_GRAPHICS_OPENGL) {
        if (const CommonInterfaceHooks* hooks = getCommonInterfaceHooks())
            hooks->draw();
        // Set after the hooks have drawn, so a filter they leave behind does not reach the
        // particles.
        cp_3d_setTextureFilter(0);
        drawCommonParticles(-1);
        // The letterbox comes after the scene and the particles, and before the pause menu and the
        // debug overlays, which are therefore drawn on top of it.
        if (commonState().switches.letterbox)
            getCommonNativeSheet().DrawLetterbox(0.1, 0.1, 0.1, 1, 0, 0, 1);
        drawCommonPauseMenu();
        if (commonState().pointer.showCoordinates && fonts)
            drawPointerCoordinates(*fonts);
        // Unlike the other text overlays this one does not require fonts: the tracker takes null
        // and then leaves out the labels.
        if (commonState().switches.touchTracking && commonState().pointer.showTouches)
            getCommonTouchTracker().Draw(getCommonNativeSheet(), fonts);
        const CommonConsoleLinks* console = getCommonConsoleLinks();
        if (isCommonConsoleInput() && console)
            console->draw();
        if (const CommonDebugToolHooks* tools = getCommonDebugToolHooks())
            tools->draw();
        drawCommonSpinner();
    }
    // Stands before the early return, so the frame is counted in every graphics mode.
    markCommonFrameDrawn();
    if (cp_getGraphicsMode() != 3)
        return;
    if (commonState().pointer.showFps && fonts)
        drawFrameRates(*fonts);
    if (commonState().pointer.safeAreaVisualiser) {
        int left, top, right, bottom;
        getCommonSafeArea(&left, &top, &right, &bottom);
        cp_3d_fillRect(left, top, right, bottom, 1, 0, 0, 0.2);
    }
    // Comes after the overlays so that they are brightened or darkened with the scene, and before
    // the screenshot call so that the frame already has its final levels.
    drawBrightness(commonState().levels.brightness);
    captureCommonExportScreenshot();
}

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

void pressCommonPointer()
{
    // Only the plain arrow has a pressed form, so a clock or crosshairs pointer stays as it is.
    if (commonState().pointer.kind == COMMON_POINTER_ARROW)
        commonState().pointer.kind = COMMON_POINTER_ARROW_PRESSED;
}

void releaseCommonPointer()
{
    if (commonState().pointer.kind == COMMON_POINTER_ARROW_PRESSED)
        commonState().pointer.kind = COMMON_POINTER_ARROW;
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

// The four pointers must not be null. The larger side inset is applied to both sides: on a width
// of 1000, a left of 40 and a right of 980 become 40 and 960.
void getCommonSafeArea(int* left, int* top, int* right, int* bottom)
{
    const int width = cp_getScreenWidth();
    const int height = cp_getScreenHeight();
    // On 1920 by 1080 the emulated area runs from 104 to 1816 across and from 0 to 1020 down, as
    // the insets are cut to whole pixels.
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

int getCommonSafeAreaWidth()
{
    int left, top, right, bottom;
    getCommonSafeArea(&left, &top, &right, &bottom);
    // Both side insets are equal, so twice the left one gives the same as right minus left.
    return cp_getScreenWidth() - 2 * left;
}

int getCommonSafeAreaHeight()
{
    const int height = cp_getScreenHeight();
    // The emulated top is 0, so the height equals the bottom edge. Evening out the sides leaves
    // top and bottom alone, which is why the platform's values can be used directly below.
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
