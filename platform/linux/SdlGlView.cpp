/*
 * Puts an OpenGL ES 1.1 context on an SDL window and shares the two between threads. The UI thread
 * creates both and lets go of the context; the game thread then takes it through initializeEAGL
 * before it clears, presents or sets the swap interval. The UI thread also keeps the last known
 * drawable size, by which a resize from outside is told from one the game asked for.
 */
#include "SdlGlView.h"

#include "platform/cp_log.h"
#include "platform/cp_ui.h"

#include <GLES/gl.h>
#include <SDL.h>

bool SdlGlView::Create(const char* title, int width, int height)
{
    // SDL reads these attributes while it creates the window and the context, so they have to be
    // set before both calls.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window) {
        cp_log("ERROR: Unable to create the window: %s\n", SDL_GetError());
        return false;
    }
    // The starting size counts as known, so TakeOutsideResize does not report it as a change.
    SDL_GL_GetDrawableSize(window, &knownWidth, &knownHeight);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        cp_log("ERROR: Unable to create an OpenGL ES 1.1 context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window, nullptr);
    return true;
}

void SdlGlView::Destroy()
{
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
}

bool SdlGlView::initializeEAGL()
{
    return window && context && SDL_GL_MakeCurrent(window, context) == 0;
}

bool SdlGlView::createFramebuffer()
{
    // The window's own framebuffer (object 0) serves; it only needs clearing.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

bool SdlGlView::present()
{
    if (!window)
        return false;
    if (keepFrames && keepFrames())
        presentedFrame.Read(backingWidth(), backingHeight());
    SDL_GL_SwapWindow(window);
    ++presentedFrames;
    return true;
}

bool SdlGlView::syncPresents(bool on)
{
    // With no window nothing waits for a refresh: asking for off succeeds, asking for on fails.
    if (!window)
        return !on;
    // Adaptive sync first: a frame that misses a refresh is shown at once instead of a whole
    // refresh later. Where the desktop has none (SDL refuses it for every EGL window), each swap
    // waits for the next refresh.
    const bool taken = on ? SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0
                          : SDL_GL_SetSwapInterval(0) == 0;
    if (taken)
        cp_log("Display: vertical sync %s (swap interval %d)\n", on ? "on" : "off", SDL_GL_GetSwapInterval());
    else
        cp_log("Display: the desktop refuses the swap interval: %s\n", SDL_GetError());
    // An accepted call is not enough; the interval read back must agree, where -1 and 1 count as
    // on and 0 as off.
    return taken && presentsSynced() == on;
}

bool SdlGlView::presentsSynced() const
{
    // SDL answers 0 where no context is current on this thread: nothing would wait.
    return window && SDL_GL_GetSwapInterval() != 0;
}

bool SdlGlView::resizeBacking(int w, int h)
{
    if (!window)
        return false;
    cp_runOnUiThread(
        [this, w, h] {
            // Noted before the window changes, so a drawable that ends up at w by h is not taken
            // for an outside resize.
            knownWidth = w;
            knownHeight = h;
            SDL_SetWindowSize(window, w, h);
        },
        true);
    return true;
}

bool SdlGlView::TakeOutsideResize(int* w, int* h)
{
    if (!window)
        return false;
    SDL_GL_GetDrawableSize(window, w, h);
    // With 1280x720 known and the window dragged to 1600x900, the first call stores the new size
    // and answers true, the next answers false.
    if (*w == knownWidth && *h == knownHeight)
        return false;
    knownWidth = *w;
    knownHeight = *h;
    return true;
}

int SdlGlView::backingWidth() const
{
    int w = 0, h = 0;
    if (window)
        SDL_GL_GetDrawableSize(window, &w, &h);
    return w;
}

int SdlGlView::backingHeight() const
{
    int w = 0, h = 0;
    if (window)
        SDL_GL_GetDrawableSize(window, &w, &h);
    return h;
}
