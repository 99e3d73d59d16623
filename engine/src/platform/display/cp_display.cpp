/*
 * Answers the engine's display requests, many with a constant whatever the flag says. The others
 * read the GL view and the screen state on each call, so nothing is stored here, and vertical sync
 * is the one request passed on to the view.
 */
#include "cp_display.h"

#include "cp_glview.h"
#include "cp_screen.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"

const char* cp_getDriverName()
{
    return "opengl";
}

int cp_getNumDisplayModes()
{
    return 1;
}

// The index is ignored: whichever is asked for, the same mode is filled in.
int cp_getDisplayMode(int, CP_DISPLAY_MODE* mode)
{
    mode->width = cp_getDesktopWidth();
    mode->height = cp_getDesktopHeight();
    mode->bitsPerPixel = cp_isDisplaySetUp() ? 32 : 0;
    return 1;
}

int cp_setFullscreen(int)
{
    return 1;
}

int cp_isFullscreen()
{
    return 1;
}

int cp_setDesktopRes(int)
{
    return 0;
}

int cp_isDesktopRes()
{
    return 0;
}

int cp_setResizable(int)
{
    return 0;
}

int cp_isResizable()
{
    // The desktop's window, and a headless run's screen, take whatever size they are asked for.
    return cp_getGLView() && cp_getGraphicsMode() == CP_GRAPHICS_OPENGL;
}

int cp_isMaximized()
{
    return 0;
}

int cp_clipCursor(int flag)
{
    return flag;
}

int cp_setVsync(int flag)
{
    const bool on = flag != 0;
    // With no view, turning sync off counts as done, because nothing waits, while turning it on is
    // refused and logged.
    CP_GLVIEW* view = cp_getGLView();
    if (view ? view->syncPresents(on) : !on)
        return 1;
    cp_log("Display: vertical sync cannot be turned %s here; it is %s\n", on ? "on" : "off",
           cp_getVsync() ? "on" : "off");
    return 0;
}

int cp_getVsync()
{
    const CP_GLVIEW* view = cp_getGLView();
    return view && view->presentsSynced() ? 1 : 0;
}

void cp_getSafeArea(int* x0, int* y0, int* x1, int* y1)
{
    // The desktop window has no insets.
    *x0 = 0;
    *y0 = 0;
    *x1 = cp_getScreenWidth();
    *y1 = cp_getScreenHeight();
}
