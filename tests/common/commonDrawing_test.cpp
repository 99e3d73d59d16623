/*
 * Draws on a 320 x 480 test screen and reads pixels back to check what the common drawing lays
 * over a finished frame: brightness, the safe area tint and the letterbox. Each of these is
 * switched through common state, which the tests set just before drawing. The last test covers the
 * drawing of triangle lists that use more than one texture.
 */
#include "GlTestScreen.h"

#include "common/art/commonDrawing.h"
#include "common/art/commonSheets.h"
#include "common/commonState.h"
#include "common/art/drawTrianglesByTexture.h"

#include <vector>

namespace {

class CommonDrawing : public GlScreenTest {
protected:
    // Brightness and the safe area switches are shared state and would colour or shift the pixels
    // read, so each test starts with them neutral.
    void SetUp() override
    {
        GlScreenTest::SetUp();
        commonState().levels.brightness = 0;
        commonState().pointer.safeAreaEmulation = false;
        commonState().pointer.safeAreaVisualiser = false;
    }
};

// One 4 x 4 picture with four bytes a pixel, 64 bytes in all, fully opaque.
std::vector<uint8_t> solid(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return px;
}

} // namespace

TEST_F(CommonDrawing, BrightnessMultipliesTheFrame)
{
    // Brightness -1 halves the frame and -0.5 takes it to three quarters, so white 255 becomes 128
    // and 191. Brightness 1 doubles it: 0.25 becomes 128, while 0.75 would pass white and stops at
    // 255.
    struct Case {
        double brightness;
        double clear;
        int expected;
    } cases[] = {{0, 0.5, 128}, {-1, 1.0, 128}, {-0.5, 1.0, 191}, {1, 0.25, 128}, {1, 0.75, 255}};
    for (const Case& c : cases) {
        cp_3d_clear(c.clear, c.clear, c.clear, 1);
        commonState().levels.brightness = c.brightness;
        doCommonDrawing();
        EXPECT_TRUE(nearRgba(readPixel(100, 200), {c.expected, c.expected, c.expected, 255}, 2)) << c.brightness;
    }
    // Read before the blend mode is set below, as that call would hide a blend function left
    // changed by the drawing.
    const CP_BLENDFUNC after = cp_3d_getBlendFunc();
    cp_3d_setBlendMode(1);
    const CP_BLENDFUNC alpha = cp_3d_getBlendFunc();
    EXPECT_EQ(after.source, alpha.source) << "the blend function is restored";
    EXPECT_EQ(after.destination, alpha.destination);
}

TEST_F(CommonDrawing, SafeAreaVisualiserTintsTheEmulatedArea)
{
    cp_3d_clear(0, 0, 0, 1);
    commonState().pointer.safeAreaEmulation = true;
    commonState().pointer.safeAreaVisualiser = true;
    doCommonDrawing();
    // 320 wide: insets of int(320 x 0.0541...) = 17 at each side.
    EXPECT_TRUE(nearRgba(readPixel(16, 100), {0, 0, 0, 255}));
    // Red at alpha 0.2 over black; the frame's own alpha is the blending's business.
    for (int x : {17, 160, 302}) {
        // Alpha is set to 0 on both sides to leave it out of the comparison. Red is 255 x 0.2 =
        // 51, and column 302 is the last one inside the right inset, since 320 - 17 = 303.
        const Rgba p = readPixel(x, 100);
        EXPECT_TRUE(nearRgba({p[0], p[1], p[2], 0}, {51, 0, 0, 0}, 2)) << x;
    }
    // The bottom row lies in the lower inset and stays untinted.
    EXPECT_TRUE(nearRgba(readPixel(160, 479), {0, 0, 0, 255}));
    // The emulated insets would move every later drawing of the suite's process.
    commonState().pointer.safeAreaEmulation = false;
    commonState().pointer.safeAreaVisualiser = false;
}

TEST_F(CommonDrawing, TheLetterboxFramesTheNativeDesign)
{
    // 800 x 480 on the 320 x 480 screen: scale 0.4, design rows 144.5 .. 335.5.
    ASSERT_TRUE(createCommonNativeSheet());
    // White shows both results: untouched with the letterbox off, dark grey in the bars with it
    // on.
    cp_3d_clear(1, 1, 1, 1);
    commonState().switches.letterbox = false;
    doCommonDrawing();
    EXPECT_TRUE(nearRgba(readPixel(100, 10), {255, 255, 255, 255}));
    commonState().switches.letterbox = true;
    doCommonDrawing();
    commonState().switches.letterbox = false;
    EXPECT_TRUE(nearRgba(readPixel(100, 10), {26, 26, 26, 255}, 1));
    // Row 143 is the last whole row above the design, so the bar must reach down to it.
    EXPECT_TRUE(nearRgba(readPixel(100, 143), {26, 26, 26, 255}, 1));
    EXPECT_TRUE(nearRgba(readPixel(100, 200), {255, 255, 255, 255}));
    EXPECT_TRUE(nearRgba(readPixel(100, 470), {26, 26, 26, 255}, 1));
    freeCommonNativeSheet();
}

TEST_F(CommonDrawing, TrianglesAreDrawnInRunsOfOneTexture)
{
    const int red = cp_3d_createTexture(solid(255, 0, 0).data(), 4, 4);
    const int green = cp_3d_createTexture(solid(0, 255, 0).data(), 4, 4);
    ASSERT_GE(red, 0);
    ASSERT_GE(green, 0);
    cp_3d_clear(0, 0, 0, 1);
    // One texture for each corner, so three equal entries make a triangle, and the run changes at
    // the fourth. Positions and coordinates hold two numbers for each corner; the coordinates run
    // to 4, the width of the texture in pixels.
    const int keys[] = {red, red, red, green, green, green};
    const double positions[] = {0, 0, 100, 0, 0, 100, 200, 200, 300, 200, 200, 300};
    const double coords[] = {0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 0, 4};
    EXPECT_TRUE(drawTrianglesByTexture(keys, positions, coords, 6, 1, 1, 1, 1));
    EXPECT_TRUE(nearRgba(readPixel(20, 20), {255, 0, 0, 255}));
    EXPECT_TRUE(nearRgba(readPixel(220, 220), {0, 255, 0, 255}));
    // No corners at all still counts as success.
    EXPECT_TRUE(drawTrianglesByTexture(keys, positions, coords, 0, 1, 1, 1, 1));
}
