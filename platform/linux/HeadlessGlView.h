// The GL view of a run with no display: an OpenGL ES 1.1 context on Mesa's surfaceless EGL
// platform, drawing into a framebuffer object of a fixed size.
#pragma once

#include "ScreenPicture.h"

#include "platform/display/cp_glview.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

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
    bool showsFrame() const override;
    // Set on the game thread before each frame.
    void SetShowsFrame(bool shows)
    {
        showing = shows;
        drawnAllTheSame.reset();
    }
    // A frame that is not shown is drawn all the same when the test answers true as the frame
    // starts to draw (the frame a run ends on, which the screenshot keeps). Asked once a frame,
    // so that an answer that changes in the middle cannot leave half a picture. Game thread.
    void DrawFrameWhen(std::function<bool()> test) { drawTest = std::move(test); }
    // The run's last frame is the first picture presented once the test answers true (a box the
    // game draws presents its own frames, and what the game draws once it is answered comes after
    // the last); TakeKeptFrame hands it over with its size, false when none was presented.
    // Game thread.
    void KeepFirstFramePresentedOnce(std::function<bool()> test) { keepTest = std::move(test); }
    bool TakeKeptFrame(ScreenPicture& picture) { return kept.TakeInto(picture); }
    // Whether the picture a screenshot would take now was drawn: the kept frame's, else the last
    // one presented.
    bool LastPictureDrawn() const { return keptOne ? keptDrawn : lastDrawn; }
    // How many frames presented so far were drawn.
    uint64_t DrawnFrames() const { return drawnFrames; }

private:
    int width, height;
    void* display = nullptr;
    void* context = nullptr;
    unsigned framebuffer = 0;
    unsigned renderbuffer = 0;
    bool showing = true;
    std::function<bool()> drawTest;
    // The test's answer for the frame being drawn, once asked.
    mutable std::optional<bool> drawnAllTheSame;
    std::function<bool()> keepTest;
    bool keptOne = false;
    bool keptDrawn = false;
    bool lastDrawn = true;
    uint64_t drawnFrames = 0;
    ScreenPicture kept;
};
