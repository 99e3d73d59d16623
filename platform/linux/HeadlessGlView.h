// The GL view of a run with no display: an OpenGL ES 1.1 context on Mesa's surfaceless EGL
// platform, drawing into a framebuffer object of a fixed size.
#pragma once

#include "platform/display/cp_glview.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class HeadlessGlView : public CP_GLVIEW {
public:
    HeadlessGlView(int width, int height) : width(width), height(height) {}
    ~HeadlessGlView() override;

    bool initializeEAGL() override;
    bool createFramebuffer() override;
    void destroyFramebuffer() override;
    bool present() override;
    bool resizeBacking(int w, int h) override;
    int backingWidth() const override { return width; }
    int backingHeight() const override { return height; }
    unsigned viewFramebuffer() const override { return framebuffer; }
    bool showsFrame() const override { return showing; }
    // Set on the game thread before each frame.
    void SetShowsFrame(bool shows) { showing = shows; }
    // The run's last frame is the first picture presented once the test answers true (a box the
    // game draws presents its own frames, and what the game draws once it is answered comes after
    // the last); TakeKeptFrame hands it over, false when none was presented. Game thread.
    void KeepFirstFramePresentedOnce(std::function<bool()> test) { keepTest = std::move(test); }
    bool TakeKeptFrame(std::vector<uint8_t>& rgba);

private:
    int width, height;
    void* display = nullptr;
    void* context = nullptr;
    unsigned framebuffer = 0;
    unsigned renderbuffer = 0;
    bool showing = true;
    std::function<bool()> keepTest;
    bool keptOne = false;
    std::vector<uint8_t> kept;
};
