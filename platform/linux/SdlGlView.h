// The GL view of a desktop window: an SDL window with an OpenGL ES 1.1 context.
#pragma once

#include "platform/display/cp_glview.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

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
    int backingWidth() const override;
    int backingHeight() const override;

    // A swap leaves the back buffer undefined, so a picture of the screen is read before it:
    // each frame presented while the test answers true is kept (RGBA rows, top row first).
    // Game thread.
    void KeepPresentedFramesWhile(std::function<bool()> test) { keepFrames = std::move(test); }
    const std::vector<uint8_t>& PresentedFrame() const { return presentedFrame; }

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;
    // The drawable's size as the game last knew or asked for it; UI thread only.
    int knownWidth = 0, knownHeight = 0;
    std::function<bool()> keepFrames;
    std::vector<uint8_t> presentedFrame;
};
