/*
 * Holds the display's state for the whole process: the measured size, the pixel format, the
 * palette, the back end and the callbacks. cp_setVideoMode ties them together: it rebuilds the
 * view's framebuffer, measures the screen, starts the back end at that size, then takes its pixel
 * format and packs the palette with it. The view and the back end therefore have to be registered
 * before that call for it to build them. Callbacks are skipped while they are null.
 */
#include "cp_screen.h"

#include "platform/cp_app.h"
#include "cp_glview.h"
#include "platform/cp_log.h"
#include "platform/cp_ui.h"

#include <cstdlib>

namespace {
// The size at the last cp_measureScreen. The desktop getters ask the view afresh, so the two can
// differ until the next measurement.
int g_screenWidth = 0;
int g_screenHeight = 0;
bool g_displaySetUp = false;
PixelFormat g_pixelFormat = {};
Palette g_palette;
void (*g_reformatHook)(const PixelFormat&) = nullptr;
void (*g_graphicsResetHook)() = nullptr;
bool g_screenSleepAllowed = true;
void (*g_screenSleepSwitch)(bool) = nullptr;
const CP_DISPLAY_BACKEND* g_backend = nullptr;
// Tells a first start of the back end from a repeated one, after which textures must be made
// again.
bool g_backendStarted = false;
// The longest side of a screen the back end is asked to draw.
constexpr int kMaxScreenSide = 8192;

// Nothing draws with the display palette but a debug window; a 3-3-2 colour cube serves.
void setDefaultPalette(Palette& palette)
{
    for (int i = 0; i < 256; ++i) {
        // The index splits into three bits of red, three of green and two of blue, each stretched
        // to 0..255: index 37 (001 001 01) becomes 36, 36, 85.
        palette.colors[i].r = uint8_t(((i >> 5) & 7) * 255 / 7);
        palette.colors[i].g = uint8_t(((i >> 2) & 7) * 255 / 7);
        palette.colors[i].b = uint8_t((i & 3) * 255 / 3);
        palette.colors[i].unused = 0;
    }
}
} // namespace

int cp_getDesktopWidth()
{
    CP_GLVIEW* view = cp_getGLView();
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

bool cp_setVideoMode(int width, int height, int, int)
{
    const int mode = cp_getGraphicsMode();
    // Refused before the framebuffer or the back end is touched.
    if (mode == 1 || mode == CP_GRAPHICS_SOFTWARE)
        return false;
    if (mode == CP_GRAPHICS_OPENGL) {
        CP_GLVIEW* view = cp_getGLView();
        if (view) {
            // The old framebuffer goes first because the view takes a new size only between
            // destruction and creation.
            view->destroyFramebuffer();
            // A window takes the size asked for; no size (0 or less) keeps the one it has.
            if (width > 0 && height > 0 && (width != view->backingWidth() || height != view->backingHeight())) {
                // A side of exactly 8192 still passes. Beyond it the request is only logged, and
                // the framebuffer is rebuilt at the old size.
                if (width <= kMaxScreenSide && height <= kMaxScreenSide)
                    view->resizeBacking(width, height);
                else
                    cp_log("Display: a %i x %i screen is larger than this game draws; the size stays\n", width,
                           height);
            }
            view->createFramebuffer();
        }
        // Measured after the rebuild, because the view may not have taken the size asked for; the
        // back end gets the size that is really there.
        cp_measureScreen();
        // Read before the start below sets the flag, or the first start would look like a restart.
        const bool restart = g_backendStarted;
        if (g_backend) {
            if (!g_backend->init(g_screenWidth, g_screenHeight, 32)) {
                cp_log("ERROR: Unable to initialise the drawing back end\n");
                std::exit(24);
            }
            g_backendStarted = true;
            g_pixelFormat = g_backend->pixelFormat();
        }
        // Fills in all 256 colours again, so changes made through cp_getPalette do not outlast a
        // mode change. The packing that follows needs the pixel format taken from the back end
        // above.
        setDefaultPalette(g_palette);
        convertPalette8(&g_palette, g_pixelFormat, 0, 255);
        // The back end took every texture with it: their owners make them again now, before
        // anything draws with an index that is no longer alive.
        if (restart)
            cp_reformatGraphics();
    }
    return true;
}

bool cp_setOutsideVideoMode(int width, int height, int bitsPerPixel)
{
    const CP_GLVIEW* view = cp_getGLView();
    // The zero size makes cp_setVideoMode leave the window as it is and only measure it.
    if (view && view->sizedFromOutside())
        return cp_setVideoMode(0, 0, bitsPerPixel, -1);
    return cp_setVideoMode(width, height, bitsPerPixel, -1);
}

bool cp_switchGraphicsMode(int mode)
{
    cp_AppDelegate& d = cp_getAppDelegate();
    if (mode == d.graphicsMode)
        return true;
    if (d.graphicsMode == CP_GRAPHICS_OPENGL && g_backend) {
        g_backend->shutdown();
        g_backendStarted = false;
    }
    // Stored before the call below, which reads the mode from the delegate to decide what to
    // build.
    d.graphicsMode = mode;
    return cp_setVideoMode(0, 0, 32, 0);
}

void cp_checkGraphicsLost()
{
    cp_waitIfSuspended();
}

const PixelFormat* cp_getPixelFormat()
{
    // The address stays the same for the whole run, but the next cp_setVideoMode may change what
    // it points to.
    return &g_pixelFormat;
}

Palette* cp_getPalette()
{
    return &g_palette;
}

int cp_setReformatCallback(void (*callback)(const PixelFormat&))
{
    g_reformatHook = callback;
    return 1;
}

void cp_reformatGraphics()
{
    if (g_reformatHook)
        g_reformatHook(g_pixelFormat);
}

int cp_setGraphicsResetCallback(void (*callback)())
{
    g_graphicsResetHook = callback;
    return 1;
}

void cp_setScreenSleepSwitch(void (*setAllowed)(bool))
{
    g_screenSleepSwitch = setAllowed;
}

void cp_allowScreenSleep(bool allow)
{
    if (allow == g_screenSleepAllowed)
        return;
    g_screenSleepAllowed = allow;
    if (g_screenSleepSwitch)
        cp_runOnUiThread([allow] { g_screenSleepSwitch(allow); }, true);
}

bool cp_getShake()
{
    // Reads and clears the flag in one step, so a shake that arrives in between is not lost.
    return cp_getAppDelegate().shakeFlag.exchange(false);
}

int cp_updateRect(int, int, int, int)
{
    return 0;
}

bool cp_hasSoftwareScreen()
{
    return false;
}

void* cp_lockScreen()
{
    return nullptr;
}

void cp_unlockScreen() {}

int cp_flipScreen()
{
    return 0;
}

void cp_setDisplayBackend(const CP_DISPLAY_BACKEND* backend)
{
    g_backend = backend;
}

const CP_DISPLAY_BACKEND* cp_getDisplayBackend()
{
    return g_backend;
}
