/*
 * Runs OpenGL ES screen tests against one headless view that the whole suite shares. Before each
 * test the view is bound again and the video mode set; afterwards clipping and render-to-texture
 * are switched off so they don't leak into the next test. Pixel checks read a snapshot and compare
 * channels within a tolerance.
 */
#include "GlTestScreen.h"

#include "platform/cp_app.h"
#include "platform/display/cp_screen.h"

#include <GLES/gl.h>
#include <cstdlib>
#include <sstream>

std::unique_ptr<HeadlessGlView> GlScreenTest::view;

void GlScreenTest::SetUpTestSuite()
{
    view = std::make_unique<HeadlessGlView>(kWidth, kHeight);
    // A null view records the failure, so SetUp's assertion stops each test before its body.
    if (!view->initializeEAGL())
        view.reset();
}

void GlScreenTest::TearDownTestSuite()
{
    // The app holds a raw pointer to the view, so detach it before destroying the view.
    cp_switchGraphicsMode(CP_GRAPHICS_NONE);
    cp_setGLView(nullptr);
    view.reset();
}

void GlScreenTest::SetUp()
{
    ASSERT_TRUE(view) << "no OpenGL ES 1.1 context on the surfaceless EGL platform";
    cp_setGLView(view.get());
    cp_getAppDelegate().graphicsMode = CP_GRAPHICS_OPENGL;
    ASSERT_TRUE(cp_setVideoMode(0, 0, 32, 0));
    ASSERT_TRUE(cp_3d_isReady());
    // An error an earlier test left in the context's flag is not this test's.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GlScreenTest::TearDown()
{
    cp_3d_enableClipping(false);
    cp_3d_endRenderToTexture();
}

Rgba GlScreenTest::pixelAt(const CP_SNAPSHOT& s, int x, int y)
{
    // Pitch counts bytes per row: with pitch 1280, (2, 1) starts at byte 1288.
    const uint8_t* p = s.pixels + size_t(y) * size_t(s.pitch) + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Rgba GlScreenTest::readPixel(int x, int y)
{
    CP_SNAPSHOT s = {};
    // Real channels are 0 to 255, so -1 marks a failed snapshot.
    if (!cp_3d_getSnapshot(&s))
        return {-1, -1, -1, -1};
    return pixelAt(s, x, y);
}

::testing::AssertionResult nearRgba(const Rgba& actual, const Rgba& expected, int tolerance)
{
    for (int i = 0; i < 4; ++i) {
        // The bound is inclusive: expecting 128 within 2 accepts 126 to 130.
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            std::ostringstream out;
            out << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3]
                << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", "
                << expected[3] << ") within " << tolerance;
            return ::testing::AssertionFailure() << out.str();
        }
    }
    return ::testing::AssertionSuccess();
}
