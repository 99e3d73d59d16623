// The GL view: the surface the game thread draws on. The shell installs its window's view
// (or the headless one); the drawing back end creates framebuffers and presents through it.
#pragma once

#include <cstdint>
#include <vector>

class CP_GLVIEW {
public:
    virtual ~CP_GLVIEW() = default;
    // Creates an OpenGL ES 1 context and makes it current on the calling thread.
    virtual bool initializeEAGL() = 0;
    // Builds the framebuffer that the frame is drawn into and clears it to opaque black.
    virtual bool createFramebuffer() = 0;
    virtual void destroyFramebuffer() = 0;
    virtual bool present() = 0;
    // Asks the drawable to take a new size in pixels, between framebuffer destruction and
    // creation; false where its size is not the game's to choose.
    virtual bool resizeBacking(int /*width*/, int /*height*/) { return false; }
    // Whether the drawable changes size by itself (a window the user sizes): a size it reported
    // was its size at that moment, and it reports a newer one when it moved on.
    virtual bool sizedFromOutside() const { return false; }
    // The drawable's size in pixels.
    virtual int backingWidth() const = 0;
    virtual int backingHeight() const = 0;
    // The framebuffer object the frame is drawn into; 0 is the window system's own.
    virtual unsigned viewFramebuffer() const { return 0; }
    // The native screen scale (pixels per view point).
    virtual double contentScale() const { return 1.0; }
    // Asks that a present wait for the display's next refresh (vertical sync), or not: true when
    // presents now do what was asked. Called on the thread that owns the context. A view with
    // no display has no refresh to wait for, and its presents never wait.
    virtual bool syncPresents(bool on) { return !on; }
    // Whether a present waits for the display's next refresh, as the window system reports it.
    virtual bool presentsSynced() const { return false; }
    // False while the frame being drawn is one nobody will see (a run with no display told to
    // leave such frames out): the back end then need not rasterise what it draws on the screen.
    virtual bool showsFrame() const { return true; }
};

void cp_setGLView(CP_GLVIEW* view);
CP_GLVIEW* cp_getGLView();

// Reads the current framebuffer back as RGBA rows, top row first.
bool cp_glReadFramebuffer(int width, int height, std::vector<uint8_t>& rgba);
