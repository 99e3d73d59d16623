// A headless OpenGL ES screen for drawing tests: a surfaceless EGL context with a framebuffer
// object of 320 x 480, installed as the GL view, with the drawing back end initialised on it.
#pragma once

#include "HeadlessGlView.h"
#include "graphics/gles/cp_3d.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>

using Rgba = std::array<int, 4>;

class GlScreenTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 480;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Each test starts from a freshly initialised back end in graphics mode 3.
    void SetUp() override;
    void TearDown() override;

    // One pixel of a snapshot of the current target.
    static Rgba pixelAt(const CP_SNAPSHOT& s, int x, int y);
    // Snapshots the current target and reads one pixel.
    static Rgba readPixel(int x, int y);

    static std::unique_ptr<HeadlessGlView> view;
};

// Channels equal within a tolerance (GL rounding of blended values).
::testing::AssertionResult nearRgba(const Rgba& actual, const Rgba& expected, int tolerance = 0);
