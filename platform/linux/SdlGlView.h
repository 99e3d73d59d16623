// The GL view of a desktop window: an SDL window with an OpenGL ES 1.1 context.
#pragma once

#include "ScreenPicture.h"

#include "platform/display/cp_glview.h"

#include <cstdint>
#include <functional>
#include <utility>

struct SDL_Window;

class SdlGlView : public CP_GLVIEW {
public:
    // Creates the window and its context on the UI thread; the context is released so the
    // game thread can take it.
    bool Create(const char* title, int width, int height);
    void Destroy();
    SDL_Window* Window() const { return window; }

    bool initializeEAGL() override;
    bool createFramebuffer() override;
    void destroyFramebuffer() override {}
    bool present() override;
    // The window takes the size on the UI thread, which owns it.
    bool resizeBacking(int w, int h) override;
    // UI thread, when the window's size changed: true, with the drawable's new size, when it
    // is not the size the game gave the window itself (the user or the window manager sized it).
    bool TakeOutsideResize(int* w, int* h);
    bool sizedFromOutside() const override { return true; }
    // The swap interval of the window's context, which must be current on the calling thread
    // (the game thread's, once it took the context).
    bool syncPresents(bool on) override;
    bool presentsSynced() const override;
    int backingWidth() const override;
    int backingHeight() const override;

    // A swap leaves the back buffer undefined, so a picture of the screen is read before it:
    // each frame presented while the test answers true is kept with its size, which the window
    // may have left since. TakePresentedFrame hands the last one over, false when none was
    // kept. Game thread.
    void KeepPresentedFramesWhile(std::function<bool()> test) { keepFrames = std::move(test); }
    bool TakePresentedFrame(ScreenPicture& picture) { return presentedFrame.TakeInto(picture); }
    // How many frames were presented. Game thread.
    uint64_t PresentedFrames() const { return presentedFrames; }

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;
    // The drawable's size as the game last knew or asked for it; UI thread only.
    int knownWidth = 0, knownHeight = 0;
    std::function<bool()> keepFrames;
    ScreenPicture presentedFrame;
    uint64_t presentedFrames = 0;
};
