/*
 * Takes the desktop size from the GL view and keeps a copy as the screen size. The copy changes
 * only in cp_measureScreen, which cp_setVideoMode calls in OpenGL mode. cp_switchGraphicsMode
 * stores the new mode in the app delegate first, because cp_setVideoMode reads it from there and
 * ignores its own arguments.
 */
#include "cp_screen.h"

#include "cp_app.h"
#include "cp_glview.h"

namespace {
int g_screenWidth = 0;
int g_screenHeight = 0;
bool g_displaySetUp = false;
} // namespace

int cp_getDesktopWidth()
{
    CP_GLVIEW* view = cp_getGLView();
    // Without a view the size is 0, which cp_measureScreen then stores as the screen size.
    return view ? view->backingWidth() : 0;
}

int cp_getDesktopHeight()
{
    CP_GLVIEW* view = cp_getGLView();
    return view ? view->backingHeight() : 0;
}

int cp_getScreenWidth()
{
    return g_screenWidth;
}

int cp_getScreenHeight()
{
    return g_screenHeight;
}

int cp_getGraphicsMode()
{
    return cp_getAppDelegate().graphicsMode;
}

void cp_measureScreen()
{
    g_screenWidth = cp_getDesktopWidth();
    g_screenHeight = cp_getDesktopHeight();
    g_displaySetUp = true;
}

bool cp_isDisplaySetUp()
{
    return g_displaySetUp;
}

bool cp_setVideoMode(int, int, int, int)
{
    const int mode = cp_getGraphicsMode();
    if (mode == 1 || mode == CP_GRAPHICS_SOFTWARE)
        return false;
    if (mode == CP_GRAPHICS_OPENGL) {
        cp_measureScreen();
        CP_GLVIEW* view = cp_getGLView();
        if (view) {
            view->destroyFramebuffer();
            view->createFramebuffer();
        }
    }
    return true;
}

bool cp_switchGraphicsMode(int mode)
{
    cp_AppDelegate& d = cp_getAppDelegate();
    if (mode == d.graphicsMode)
        return true;
    d.graphicsMode = mode;
    return cp_setVideoMode(0, 0, 32, 0);
}
