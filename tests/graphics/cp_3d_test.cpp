/*
 * Draws through the cp_3d calls on a GL screen and compares the pixels that come back with results
 * worked out beforehand. The usual path is to clear to a known colour, choose a blend mode, draw,
 * then read single pixels or a whole snapshot. Blend mode, texture filter, clip rectangle, open
 * batches and textures are state shared by the calls, so a test sets what its result depends on
 * before it draws. Other tests switch the graphics mode, rebuild dropped textures or park the
 * calling thread from a second one. The last test makes its own views, to start the back end
 * twice.
 */
#include "GlTestScreen.h"

#include "platform/cp_app.h"
#include "platform/display/cp_screen.h"

#include <GLES/gl.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Opaque black, as left by an opaque clear. A transparent pixel {0, 0, 0, 0} is not equal to it,
// which the render-to-texture test relies on.
const Rgba kBlack = {0, 0, 0, 255};

// A texture whose texel (x, y) has red x * 4, green y * 4, blue 200, alpha 255.
std::vector<uint8_t> gradientPixels(int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // Up to 64 texels a side each step has its own value, 63 * 4 = 252. Beyond that the
            // byte wraps and columns would look alike.
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = 200;
            p[3] = 255;
        }
    return px;
}

using DrawingTest = GlScreenTest;

TEST_F(DrawingTest, StartsWithAlphaBlendingAutomaticFilterAndTheDisplayFormat)
{
    // Nothing may be set before these checks, as they read the state the back end starts with.
    const CP_BLENDFUNC b = cp_3d_getBlendFunc();
    EXPECT_EQ(b.source, GL_SRC_ALPHA);
    EXPECT_EQ(b.destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(b.equation, 0);
    EXPECT_EQ(cp_3d_getBlendMode(), 1);
    EXPECT_EQ(cp_3d_getTextureFilter(), 0);
    EXPECT_EQ(cp_3d_getRenderer(), 0);

    const PixelFormat display = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    EXPECT_TRUE(PixelFormat::Equals(*cp_getPixelFormat(), display));
    const Palette* palette = cp_getPalette();
    const PaletteColor c = palette->colors[200];
    // Red sits in the lowest byte, matching the masks of the display format: r = 1, g = 2, b = 3
    // gives 0x030201. The top byte stays zero.
    EXPECT_EQ(palette->entries32[200], uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16);

    char name[256];
    // The fill makes the later look at name[254] mean something: a call that wrote only "opengl"
    // and its terminator would leave an 'x' there.
    std::fill(std::begin(name), std::end(name), 'x');
    EXPECT_TRUE(cp_3d_getRendererName(7, name));
    EXPECT_STREQ(name, "opengl");
    EXPECT_EQ(name[254], 0);
}

TEST_F(DrawingTest, BlendModesReadBackAsTheirNumbersOrEight)
{
    // Modes 4 to 7 take effect when set but have no number of their own when read back, so they
    // give 8. Numbers outside 0 to 7 are ignored, which is why 2 survives the calls after the
    // loop.
    const int expected[8] = {0, 1, 2, 3, 8, 8, 8, 8};
    for (int mode = 0; mode < 8; ++mode) {
        cp_3d_setBlendMode(mode);
        EXPECT_EQ(cp_3d_getBlendMode(), expected[mode]) << "mode " << mode;
    }
    cp_3d_setBlendMode(2);
    cp_3d_setBlendMode(9);
    cp_3d_setBlendMode(-1);
    EXPECT_EQ(cp_3d_getBlendMode(), 2);

    cp_3d_setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 2);
    // The number is worked out from the factors and the equation. Setting mode 4 reads back as 8,
    // while this function reads back as 4, so a number read here cannot always be passed to
    // cp_3d_setBlendMode to restore the state.
    EXPECT_EQ(cp_3d_getBlendMode(), 4);
    cp_3d_setBlendMode(0);
    const CP_BLENDFUNC off = cp_3d_getBlendFunc();
    EXPECT_EQ(off.source, GL_ONE);
    EXPECT_EQ(off.destination, GL_ZERO);
    EXPECT_EQ(off.equation, 3);
}

TEST_F(DrawingTest, UnknownBlendEquationAddsAndIsStoredAsGiven)
{
    // These are the factors of the starting mode. Only the unknown equation makes the mode read 8
    // instead of 1.
    cp_3d_setBlendFunc(0x302, 0x303, 7);
    CP_BLENDFUNC b = cp_3d_getBlendFunc();
    EXPECT_EQ(b.source, 0x302);
    EXPECT_EQ(b.destination, 0x303);
    EXPECT_EQ(b.equation, 7);
    EXPECT_EQ(cp_3d_getBlendMode(), 8);

    // An unknown factor draws as ZERO: ONE + ZERO is a plain copy under the add equation.
    cp_3d_clear(0.2, 0.2, 0.2, 1);
    // The source alone gives 0.6 * 255 = 153. Had the unknown factor drawn as ONE, the grey below
    // would be added and the result would be 0.8 * 255 = 204.
    cp_3d_setBlendFunc(GL_ONE, 0x1234, 7);
    cp_3d_fillRect(0, 0, 3, 3, 0.6, 0.6, 0.6, 1);
    EXPECT_TRUE(nearRgba(readPixel(1, 1), {153, 153, 153, 255}, 1));
}

struct BlendCase {
    int mode;
    double expected[3];
};

TEST_F(DrawingTest, EachBlendModeGivesItsResult)
{
    const double s[4] = {0.6, 0.4, 0.2, 0.5};
    const double d[3] = {0.2, 0.4, 0.8};
    auto each = [&](auto f) { return std::array<double, 3>{f(s[0], d[0]), f(s[1], d[1]), f(s[2], d[2])}; };
    const double a = s[3];
    // One row per mode, in the order of the mode numbers. Mode 1 on red gives 0.6 * 0.5 + 0.2 *
    // 0.5 = 0.4, which is 102 as a byte. The sums and the doubled product are capped at 1, as the
    // target cannot hold more.
    const std::array<double, 3> results[8] = {
        each([](double sc, double) { return sc; }),
        each([a](double sc, double dc) { return sc * a + dc * (1 - a); }),
        each([](double sc, double dc) { return std::min(1.0, sc + dc); }),
        each([a](double sc, double dc) { return std::min(1.0, sc * a + dc); }),
        each([](double sc, double dc) { return dc * (1 - sc); }),
        each([](double sc, double dc) { return dc * sc; }),
        each([](double sc, double dc) { return std::min(1.0, 2 * sc * dc); }),
        each([a](double sc, double dc) { return std::min(1.0, sc + dc * (1 - a)); }),
    };
    for (int mode = 0; mode < 8; ++mode) {
        // Each round lays down the same destination colour again, so no mode works on the result
        // of the one before it.
        cp_3d_setBlendMode(0);
        cp_3d_clear(d[0], d[1], d[2], 1);
        cp_3d_setBlendMode(mode);
        cp_3d_fillRect(10, 10, 20, 20, s[0], s[1], s[2], s[3]);
        const Rgba got = readPixel(15, 15);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[size_t(c)], results[mode][size_t(c)] * 255, 2.0) << "mode " << mode << " channel " << c;
    }

    // The subtracting equations.
    cp_3d_setBlendMode(0);
    cp_3d_clear(0.2, 0.6, 0.8, 1);
    cp_3d_setBlendFunc(GL_ONE, GL_ONE, 1); // source - destination
    cp_3d_fillRect(0, 0, 4, 4, 0.6, 0.4, 1.0, 1);
    // Red is 0.6 - 0.2 = 0.4, or 102. Green would be negative and stops at 0. Alpha is subtracted
    // too, 1 - 1 = 0, so the pixel ends up transparent.
    EXPECT_TRUE(nearRgba(readPixel(2, 2), {102, 0, 51, 0}, 1));
    cp_3d_setBlendMode(0);
    cp_3d_clear(0.2, 0.6, 0.8, 1);
    cp_3d_setBlendFunc(GL_ONE, GL_ONE, 2); // destination - source
    // The source alpha is 0 here so that the target keeps its own: 1 - 0 = 1. Red is 0.2 - 0.1 =
    // 0.1, or 25.5, which the tolerance of 1 covers whichever way it is rounded.
    cp_3d_fillRect(0, 0, 4, 4, 0.1, 0.4, 1.0, 0);
    EXPECT_TRUE(nearRgba(readPixel(2, 2), {26, 51, 0, 255}, 1));
}

TEST_F(DrawingTest, FilledRectanglesCoverExactlyTheirRowsAndColumns)
{
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_fillRect(5, 5, 2, 2, 1, 0, 0, 1); // corners in any order
    cp_3d_fillRect(300, 470, 400, 600, 0, 1, 0, 1); // partly outside the screen
    cp_3d_fillRect(-100, -100, -50, -50, 0, 0, 1, 1); // wholly outside
    // The lowest int is spelled as a subtraction because 2147483648 alone does not fit in an int.
    cp_3d_fillRect(-2147483647 - 1, 40, 2147483647, 40, 0, 0, 1, 1); // extreme corners are clipped
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    const Rgba red = {255, 0, 0, 255};
    // The block from 2 to 5 is checked with a black border around it, so a rectangle one row or
    // column too large or too small fails.
    for (int y = 0; y <= 7; ++y)
        for (int x = 0; x <= 7; ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 5;
            EXPECT_EQ(pixelAt(s, x, y), inside ? red : kBlack) << x << ", " << y;
        }
    EXPECT_EQ(pixelAt(s, 299, 479), kBlack);
    EXPECT_EQ(pixelAt(s, 300, 470), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(s, 319, 479), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(s, 0, 0), kBlack);
    EXPECT_EQ(pixelAt(s, 0, 40), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(s, 319, 40), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(s, 160, 39), kBlack);
    EXPECT_EQ(pixelAt(s, 160, 41), kBlack);
}

TEST_F(DrawingTest, SnapshotRowsRunFromTheTop)
{
    cp_3d_clear(0, 0, 0, 1);
    // Corners are inclusive, hence kWidth - 1. GL reads its rows from the bottom up, so a snapshot
    // that did not turn them over would show blue at the top and red at the bottom.
    cp_3d_fillRect(0, 0, kWidth - 1, 0, 1, 0, 0, 1);
    cp_3d_fillRect(0, kHeight - 1, kWidth - 1, kHeight - 1, 0, 0, 1, 1);
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    EXPECT_EQ(s.width, kWidth);
    EXPECT_EQ(s.height, kHeight);
    EXPECT_EQ(s.pitch, kWidth * 4);
    EXPECT_TRUE(PixelFormat::Equals(s.format, PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)));
    EXPECT_EQ(pixelAt(s, 10, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(s, 10, 1), kBlack);
    EXPECT_EQ(pixelAt(s, 10, kHeight - 1), (Rgba{0, 0, 255, 255}));
    cp_3d_freeSnapshot();
}

TEST_F(DrawingTest, TextureLandsCentredOnItsPositionWithNearestSampling)
{
    // 64 is the largest size at which each texel has its own colour, so a shift by a single texel
    // is noticed.
    const std::vector<uint8_t> px = gradientPixels(64, 64);
    const int t = cp_3d_createTexture(px.data(), 64);
    ASSERT_GE(t, 0);
    cp_3d_setBlendMode(0);
    cp_3d_clear(0, 0, 0, 1);
    // A 64-pixel quad centred on 100 covers 68 to 131, which is why 67 and 132 must stay black.
    ASSERT_TRUE(cp_3d_drawTexture(t, 0, 0, 64, 64, 100, 100, 0, 1, 1, 1, 1, 1, 1));
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    EXPECT_EQ(pixelAt(s, 67, 100), kBlack);
    EXPECT_EQ(pixelAt(s, 132, 100), kBlack);
    EXPECT_EQ(pixelAt(s, 100, 67), kBlack);
    EXPECT_EQ(pixelAt(s, 100, 132), kBlack);
    // Every texel lands on its own pixel: (68 + x, 68 + y) shows texel (x, y).
    for (int y : {0, 1, 31, 62, 63})
        for (int x : {0, 1, 32, 63})
            EXPECT_EQ(pixelAt(s, 68 + x, 68 + y), (Rgba{x * 4, y * 4, 200, 255})) << x << ", " << y;

    // A sub-rectangle of the source, tinted.
    cp_3d_clear(0, 0, 0, 1);
    // The source runs from (16, 8) up to but not including (24, 12), 8 x 4 texels, and lands on x
    // 46 to 53 and y 48 to 51. Its first texel has red 16 * 4 = 64, halved by the tint to 32. Its
    // last is texel (23, 11), with red 92 / 2 = 46 and green 44.
    ASSERT_TRUE(cp_3d_drawTexture(t, 16, 8, 24, 12, 50, 50, 0, 1, 1, 0.5, 1, 1, 1));
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    EXPECT_TRUE(nearRgba(pixelAt(s, 46, 48), {32, 32, 200, 255}, 1));
    EXPECT_TRUE(nearRgba(pixelAt(s, 53, 51), {(23 * 4) / 2, 11 * 4, 200, 255}, 1));
    EXPECT_EQ(pixelAt(s, 45, 48), kBlack);
    EXPECT_EQ(pixelAt(s, 54, 48), kBlack);
    EXPECT_EQ(pixelAt(s, 46, 52), kBlack);
}

// Texels of gradientPixels have red and green in steps of 4: a value between the steps can only
// come from linear filtering.
bool blendsNeighbouringTexels(const CP_SNAPSHOT& s, int x1, int y1, int x2, int y2)
{
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const uint8_t* p = s.pixels + size_t(y) * size_t(s.pitch) + size_t(x) * 4;
            // Blue is 200 in every texel, so mixing texels leaves it alone, while mixing with the
            // black background lowers it. The test for 200 therefore keeps the blurred edges of a
            // quad out of the judgement.
            if (p[2] == 200 && (p[0] % 4 != 0 || p[1] % 4 != 0))
                return true;
        }
    return false;
}

TEST_F(DrawingTest, FilterStylesChooseNearestOrLinearSampling)
{
    const std::vector<uint8_t> px = gradientPixels(16, 16);
    const int t = cp_3d_createTexture(px.data(), 16);
    cp_3d_setBlendMode(0);
    struct Case {
        int style;
        double angle, scale;
        bool linear;
    };
    // Style 7 is not a style: the texture keeps the nearest filtering of the case before it.
    const Case cases[] = {{0, 0, 1, false}, {0, 0, 2, true},  {0, 45, 1, true}, {1, 0, 2, false},
                          {1, 45, 1, false}, {7, 0, 2, false}, {2, 0, 2, true},  {7, 30, 1, true}};
    // The order of the cases matters, because an unknown style leaves the texture's filter as it
    // was: after style 1 that is nearest, after style 2 linear. Style 0 picks nearest only for the
    // quad that is neither turned nor scaled.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", angle " << c.angle << ", scale " << c.scale);
        cp_3d_setTextureFilter(c.style);
        cp_3d_clear(0, 0, 0, 1);
        ASSERT_TRUE(cp_3d_drawTexture(t, 0, 0, 16, 16, 100, 100, c.angle, c.scale, c.scale, 1, 1, 1, 1));
        CP_SNAPSHOT s = {};
        ASSERT_TRUE(cp_3d_getSnapshot(&s));
        // The searched area holds the whole quad in each case: doubled it covers 84 to 115, and
        // turned by 45 degrees it reaches about 11.3 pixels from the centre.
        EXPECT_EQ(blendsNeighbouringTexels(s, 80, 80, 120, 120), c.linear);
    }

    // In the automatic style every other textured call samples linearly.
    cp_3d_setTextureFilter(0);
    cp_3d_clear(0, 0, 0, 1);
    // Two triangles make up one square. Texture coordinates are fractions of the texture, so 16
    // texels are stretched over 32 pixels and linear sampling has to produce values in between.
    const double tex[12] = {0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1};
    const double pos[12] = {10, 10, 42, 10, 10, 42, 42, 10, 42, 42, 10, 42};
    ASSERT_TRUE(cp_3d_drawTriangles(t, tex, pos, 6, 1, 1, 1, 1));
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    EXPECT_TRUE(blendsNeighbouringTexels(s, 10, 10, 41, 41));
}

TEST_F(DrawingTest, ScaledAndMirroredTexturesCoverTheirArea)
{
    const std::vector<uint8_t> px = gradientPixels(16, 16);
    const int t = cp_3d_createTexture(px.data(), 16);
    cp_3d_setBlendMode(0);
    // Nearest sampling keeps the texel colours exact, so each texel becomes a plain 2 x 2 block
    // when doubled. The quad then covers 84 to 115, and pixel 115 shows texel 15 with 15 * 4 = 60.
    cp_3d_setTextureFilter(1);
    cp_3d_clear(0, 0, 0, 1);
    ASSERT_TRUE(cp_3d_drawTexture(t, 0, 0, 16, 16, 100, 100, 0, 2, 2, 1, 1, 1, 1));
    EXPECT_EQ(readPixel(100 - 17, 100), kBlack);
    EXPECT_EQ(readPixel(100 - 16, 100 - 16), (Rgba{0, 0, 200, 255}));
    EXPECT_EQ(readPixel(100 + 15, 100 + 15), (Rgba{60, 60, 200, 255}));
    EXPECT_EQ(readPixel(100 + 16, 100), kBlack);

    cp_3d_clear(0, 0, 0, 1);
    // A negative scale turns the corners round the other way, yet the quad must still be drawn and
    // cover the same pixels, 92 to 107.
    ASSERT_TRUE(cp_3d_drawTexture(t, 0, 0, 16, 16, 100, 100, 0, -1, 1, 1, 1, 1, 1));
    EXPECT_EQ(readPixel(92, 92), (Rgba{60, 0, 200, 255})); // mirrored: the left edge shows texel 15
    EXPECT_EQ(readPixel(107, 92), (Rgba{0, 0, 200, 255}));
}

TEST_F(DrawingTest, IndicesAreNeverReusedWhileTheDisplayLives)
{
    // Large enough for the biggest size accepted below, 128 x 64. The refused sizes must be turned
    // down before any pixel is read.
    std::vector<uint8_t> px(128 * 64 * 4, 0xFF);
    // Indices go on from wherever earlier displays of this process left them.
    const int first = cp_3d_createTexture(px.data(), 16);
    ASSERT_GE(first, 0);
    EXPECT_EQ(cp_3d_createTexture(px.data(), 16), first + 1);
    EXPECT_EQ(cp_3d_createTexture(px.data(), 16), first + 2);
    cp_3d_freeTexture(first + 1);
    // A second free of the same index and frees of unknown ones must not lower the count, which is
    // still to be 3 further down.
    cp_3d_freeTexture(first + 1);
    cp_3d_freeTexture(-3);
    cp_3d_freeTexture(99);
    EXPECT_EQ(cp_3d_createTexture(px.data(), 100, 64), -1);
    EXPECT_EQ(cp_3d_createTexture(px.data(), 0, 64), -1);
    EXPECT_EQ(cp_3d_createTexture(px.data(), -64, 64), -1);
    EXPECT_EQ(cp_3d_createTexture(px.data(), 1 << 30, 1 << 30), -1);
    // The four refused sizes used up no index, so this one follows directly on first + 2.
    EXPECT_EQ(cp_3d_createTexture(px.data(), 128, 64), first + 3);
    EXPECT_EQ(cp_3d_getTextureCount(), 3);
    // The list holds only live textures in rising order, so a position in it is not an index:
    // entry 1 is first + 2.
    const std::vector<H3DOpenGL::TextureInfo> list = cp_3d_getTextureList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].index, first);
    EXPECT_EQ(list[1].index, first + 2);
    EXPECT_EQ(list[2].index, first + 3);
    EXPECT_EQ(list[2].width, 128);
    EXPECT_EQ(list[2].height, 64);
    EXPECT_EQ(list[2].bytes, 128 * 64 * 4);
    // The total includes the screen's own width x height x 4 bytes on top of the textures: 2 *
    // 1024 + 32768 = 34816 bytes for those.
    EXPECT_EQ(cp_3d_getTextureMemory(), 2 * 16 * 16 * 4 + 128 * 64 * 4 + kWidth * kHeight * 4);
}

TEST_F(DrawingTest, GraphicsResetDropsEveryTextureAndTheCallerRebuilds)
{
    std::vector<uint8_t> px(16 * 16 * 4, 0x80);
    const int first = cp_3d_createTexture(px.data(), 16);
    ASSERT_GE(first, 0);
    ASSERT_EQ(cp_3d_createTexture(px.data(), 16), first + 1);

    // A mode switch away and back: the dead slots stay, new indices continue after them.
    EXPECT_FALSE(cp_switchGraphicsMode(CP_GRAPHICS_SOFTWARE));
    // The switch took place although the call above returned false: the drawing calls are no
    // longer ready.
    EXPECT_FALSE(cp_3d_isReady());
    EXPECT_EQ(cp_3d_getTextureCount(), 0);
    // This refusal uses up no index, as the texture rebuilt later gets first + 2.
    EXPECT_EQ(cp_3d_createTexture(px.data(), 16), -1);
    // Without a running back end the mode reads as the starting one, not as an error.
    EXPECT_EQ(cp_3d_getBlendMode(), 1);
    EXPECT_TRUE(cp_switchGraphicsMode(CP_GRAPHICS_OPENGL));
    EXPECT_TRUE(cp_3d_isReady());
    EXPECT_EQ(cp_3d_getTextureCount(), 0);
    EXPECT_FALSE(cp_3d_updateTexture(first, px.data(), 16, 16, 0, 0));

    // The reformat hook is where owners rebuild their textures.
    static int rebuilt = -1;
    // The variable is static so that a lambda without captures can write to it. Pixels for the
    // rebuilt texture are made inside, since px cannot be reached from there.
    cp_setReformatCallback([](const PixelFormat& f) {
        std::vector<uint8_t> again(16 * 16 * 4, 0x80);
        if (f.bitsPerPixel == 32)
            rebuilt = cp_3d_createTexture(again.data(), 16);
    });
    cp_reformatGraphics();
    // Taken out again so that the video mode set below, and later tests, do not rebuild a texture
    // behind the counts.
    cp_setReformatCallback(nullptr);
    EXPECT_EQ(rebuilt, first + 2);
    EXPECT_EQ(cp_3d_getTextureCount(), 1);

    // Setting the video mode again while ready drops every texture too; an owner that frees its
    // index from before afterwards leaves the textures made since alone.
    ASSERT_TRUE(cp_setVideoMode(0, 0, 32, 0));
    EXPECT_EQ(cp_3d_getTextureCount(), 0);
    const int fresh = cp_3d_createTexture(px.data(), 16);
    EXPECT_EQ(fresh, first + 3);
    // The loop frees first, first + 1 and first + 2, all dropped by the mode change. As indices
    // are not reused, none of them can hit the new texture at first + 3.
    for (int stale = first; stale < fresh; ++stale)
        cp_3d_freeTexture(stale);
    EXPECT_EQ(cp_3d_getTextureCount(), 1);
    EXPECT_TRUE(cp_3d_updateTexture(fresh, px.data(), 16, 16, 0, 0));
}

TEST_F(DrawingTest, UpdateTextureReplacesOnlyItsRectangle)
{
    std::vector<uint8_t> px(16 * 16 * 4, 0);
    // Only the alpha bytes are raised, which makes the texture opaque black and lets its untouched
    // texels compare equal to kBlack.
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = 255;
    const int t = cp_3d_createTexture(px.data(), 16);
    const uint8_t white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_TRUE(cp_3d_updateTexture(t, white, 2, 2, 4, 6));
    // 15 + 2 = 17 is one more than the 16 texels of a row. An update that does not fit is refused
    // whole, not cut to size, so texel (15, 0) stays black.
    EXPECT_FALSE(cp_3d_updateTexture(t, white, 2, 2, 15, 0)); // would cross the right edge
    EXPECT_FALSE(cp_3d_updateTexture(t, white, 2, 2, -1, 0));
    EXPECT_FALSE(cp_3d_updateTexture(t, white, 0, 2, 0, 0));
    EXPECT_FALSE(cp_3d_updateTexture(t, nullptr, 2, 2, 0, 0));
    EXPECT_FALSE(cp_3d_updateTexture(t + 1, white, 2, 2, 0, 0));
    cp_3d_setBlendMode(0);
    cp_3d_clear(0, 0, 1, 1);
    // Centred on (8, 8), the texture starts at the screen's corner, so texel (x, y) is pixel (x,
    // y). The blue clear would show through if the texture were not drawn.
    cp_3d_drawTexture(t, 0, 0, 16, 16, 8, 8, 0, 1, 1, 1, 1, 1, 1);
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    EXPECT_EQ(pixelAt(s, 4, 6), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(s, 5, 7), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(s, 6, 6), kBlack);
    EXPECT_EQ(pixelAt(s, 15, 0), kBlack);
}

TEST_F(DrawingTest, RenderToTextureThenSamplingGivesTheDrawingBack)
{
    // Null pixels are accepted here: the texture gets its contents from the drawing.
    const int t = cp_3d_createTexture(nullptr, 64, 32);
    ASSERT_GE(t, 0);
    ASSERT_TRUE(cp_3d_beginRenderToTexture(t));
    // Cleared to transparent, so the undrawn part differs from both the opaque black and the blue
    // used on the screen later.
    cp_3d_clear(0, 0, 0, 0);
    cp_3d_setBlendMode(0);
    cp_3d_fillRect(0, 0, 9, 4, 1, 0, 0, 1); // top-left block
    cp_3d_fillRect(60, 28, 63, 31, 0, 1, 0, 1); // bottom-right block

    // A snapshot of the texture target is its pixel data, top row first.
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 32);
    EXPECT_EQ(pixelAt(s, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(s, 9, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(s, 10, 4), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(s, 63, 31), (Rgba{0, 255, 0, 255}));
    cp_3d_endRenderToTexture();

    cp_3d_clear(0, 0, 1, 1);
    // The centre (132, 116) puts the texture's corner at (100, 100), so texel (9, 4) is pixel
    // (109, 104) and texel (63, 31) is pixel (163, 131). Rows in the wrong order would bring the
    // red block to the bottom.
    ASSERT_TRUE(cp_3d_drawTexture(t, 0, 0, 64, 32, 132, 116, 0, 1, 1, 1, 1, 1, 1));
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    EXPECT_EQ(s.width, kWidth);
    EXPECT_EQ(pixelAt(s, 100, 100), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(s, 109, 104), (Rgba{255, 0, 0, 255}));
    // Mode 0 copies the source whole, its zero alpha included, so even the blue underneath is
    // replaced.
    EXPECT_EQ(pixelAt(s, 109, 105), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(s, 163, 131), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(s, 164, 131), (Rgba{0, 0, 255, 255}));
}

TEST_F(DrawingTest, RenderToTextureRefusesBadTargets)
{
    EXPECT_FALSE(cp_3d_beginRenderToTexture(-1));
    EXPECT_FALSE(cp_3d_beginRenderToTexture(0));
    const int t = cp_3d_createTexture(nullptr, 16, 16);
    cp_3d_freeTexture(t);
    EXPECT_FALSE(cp_3d_beginRenderToTexture(t));
    // The screen stays the target.
    cp_3d_clear(0, 1, 0, 1);
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    // The size tells the targets apart: a refused call that had still switched would report 16.
    EXPECT_EQ(s.width, kWidth);
    EXPECT_EQ(pixelAt(s, 0, 0), (Rgba{0, 255, 0, 255}));
}

TEST_F(DrawingTest, ClipRectangleLetsThroughItsInclusiveCorners)
{
    cp_3d_clear(0, 0, 0, 1);
    // The corners come in reverse and while clipping is off. They must be put in order, to 10 to
    // 29 across and 20 to 59 down, and kept until clipping is turned on.
    cp_3d_setClipRect(29, 59, 10, 20);
    cp_3d_enableClipping(true);
    // The clear itself is what is being clipped: it whitens only the rectangle.
    cp_3d_clear(1, 1, 1, 1);
    cp_3d_enableClipping(false);
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    const Rgba white = {255, 255, 255, 255};
    EXPECT_EQ(pixelAt(s, 10, 20), white);
    EXPECT_EQ(pixelAt(s, 29, 59), white);
    EXPECT_EQ(pixelAt(s, 9, 20), kBlack);
    EXPECT_EQ(pixelAt(s, 30, 59), kBlack);
    EXPECT_EQ(pixelAt(s, 10, 19), kBlack);
    EXPECT_EQ(pixelAt(s, 29, 60), kBlack);
}

TEST_F(DrawingTest, RectangleBatchDrawsAtItsCapacity)
{
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_setBlendMode(0);
    cp_3d_beginRectBatch();
    for (int i = 0; i < 255; ++i)
        cp_3d_batchRect(i, 0, i, 0, 1, 0, 0, 1);
    EXPECT_EQ(readPixel(0, 0), kBlack); // nothing drawn before the 256th
    cp_3d_batchRect(255, 0, 255, 0, 1, 0, 0, 1);
    EXPECT_EQ(readPixel(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(255, 0), (Rgba{255, 0, 0, 255}));
    // The screen is cleared before the batch ends so that drawing the same 256 rectangles a second
    // time would show as red.
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_endRectBatch(); // the flush emptied the batch
    EXPECT_EQ(readPixel(0, 0), kBlack);
}

TEST_F(DrawingTest, PixelBatchDrawsItsPointsAtTheirPixels)
{
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_setBlendMode(0);
    cp_3d_beginPixelBatch();
    // The points fill whole rows from the top and stop one short of the capacity of 1536. Reading
    // a pixel does not flush them, and the next point triggers the drawing.
    for (int i = 0; i < 1535; ++i)
        cp_3d_batchPixel(i % kWidth, i / kWidth, 0, 1, 0, 1);
    EXPECT_EQ(readPixel(0, 0), kBlack);
    cp_3d_batchPixel(7, 100, 0, 1, 0, 1);
    EXPECT_EQ(readPixel(0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(7, 100), (Rgba{0, 255, 0, 255}));
    // The batch is begun again after its automatic flush and ended with a single point in it, so a
    // partly filled batch must draw as well.
    cp_3d_beginPixelBatch();
    cp_3d_batchPixel(300, 300, 1, 1, 1, 1);
    cp_3d_endPixelBatch();
    EXPECT_EQ(readPixel(300, 300), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(301, 300), kBlack);
    cp_3d_drawPixel(5, 400, 1, 0, 0, 1);
    EXPECT_EQ(readPixel(5, 400), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(5, 401), kBlack);
}

TEST_F(DrawingTest, TextureBatchPlacesQuadsAndSkipsInvisibleOnes)
{
    const std::vector<uint8_t> px = gradientPixels(16, 16);
    const int t = cp_3d_createTexture(px.data(), 16);
    cp_3d_setBlendMode(0);
    cp_3d_setTextureFilter(1);
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_beginTextureBatch(t);
    // 257 calls are made before the first pixel is read, but only the last adds a quad. If the
    // invisible ones took up room, the batch would have filled and been drawn by then.
    for (int i = 0; i < 255; ++i)
        cp_3d_batchTextureRotated(0, 0, 16, 16, 40, 40, 0, 1, 1, 1, 1, 1, 0); // alpha 0: not added
    cp_3d_batchTextureRotated(0, 0, 16, 16, 40, 40, 0, 0, 1, 1, 1, 1, 1); // scale 0: not added
    cp_3d_batchTexture(0, 0, 16, 16, 20, 20, 1, 1, 1, 1);
    EXPECT_EQ(readPixel(12, 12), kBlack); // still pending: the skipped quads did not count
    cp_3d_batchTextureRotated(0, 0, 16, 16, 60, 60, 90, 1, 1, 1, 1, 1, 1);
    cp_3d_endTextureBatch();
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    // The plain quad around (20, 20) covers 12 to 27, so its corners show texels (0, 0) and (15,
    // 15).
    EXPECT_EQ(pixelAt(s, 12, 12), (Rgba{0, 0, 200, 255}));
    EXPECT_EQ(pixelAt(s, 27, 27), (Rgba{60, 60, 200, 255}));
    EXPECT_EQ(pixelAt(s, 28, 27), kBlack);
    // Turned a quarter clockwise: the texture's top-left corner is now at the top right.
    EXPECT_EQ(pixelAt(s, 67, 52), (Rgba{0, 0, 200, 255}));
    // The top-left pixel now shows the bottom-left texel (0, 15), with green 15 * 4 = 60. A turn
    // the other way would put texel (15, 0) here, with red 60 instead.
    EXPECT_EQ(pixelAt(s, 52, 52), (Rgba{0, 60, 200, 255}));

    // Batching before a begin, or on a dead texture, draws nothing.
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_beginTextureBatch(t + 5);
    cp_3d_batchTexture(0, 0, 16, 16, 20, 20, 1, 1, 1, 1);
    cp_3d_endTextureBatch();
    EXPECT_EQ(readPixel(20, 20), kBlack);
}

TEST_F(DrawingTest, GradientsQuadsAndCirclesUseTheirCorners)
{
    cp_3d_setBlendMode(0);
    cp_3d_clear(0, 0, 0, 1);
    // The colours go row by row: top left, top right, bottom left, bottom right. cp_3d_fillQuad
    // below takes its corners around the outline instead, so the last two change places between
    // the two calls.
    cp_3d_fillRectGradient(10, 10, 19, 19, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1);
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    // A pixel is sampled at its centre, half a pixel inside the corner, so the colour is not quite
    // full: about 0.9 * 255 = 230.
    EXPECT_GT(pixelAt(s, 10, 10)[0], 200); // top-left red
    EXPECT_GT(pixelAt(s, 19, 10)[1], 200); // top-right green
    EXPECT_GT(pixelAt(s, 10, 19)[2], 200); // bottom-left blue
    EXPECT_GT(pixelAt(s, 19, 19)[0], 200); // bottom-right white
    EXPECT_GT(pixelAt(s, 19, 19)[1], 200);
    EXPECT_EQ(pixelAt(s, 20, 19), kBlack);

    cp_3d_clear(0, 0, 0, 1);
    cp_3d_fillQuad(50, 50, 60, 50, 60, 60, 50, 60, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(readPixel(55, 55), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(61, 55), kBlack);

    cp_3d_clear(0, 0, 0, 1);
    cp_3d_fillCircle(100, 100, 10, 32, 0, 1, 0, 1);
    // The probe is (100, 101) because circles sit one row below the centre they are given.
    EXPECT_EQ(readPixel(100, 101), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(100, 115), kBlack);
    cp_3d_fillCircle(200, 200, 10, 1e300, 0, 1, 0, 1); // refused, not allocated
    cp_3d_drawCircle(200, 200, 10, -5, 0, 1, 0, 1);
    cp_3d_drawPolygon(nullptr, 3, true, 1, 1, 1, 1);
    // One probe covers the calls above it: each refused circle, had it been drawn filled, would
    // have lit this pixel.
    EXPECT_EQ(readPixel(200, 201), kBlack);
}

TEST_F(DrawingTest, CircleOutlineVerticesAreTruncatedTowardsZero)
{
    // Radius 3.9 in 8 segments: the vertices lie 3 pixels from the centre on the axes (3.9
    // truncated) and (2, 2) on the diagonals (2.76 truncated), one row below the given centre.
    for (double radius : {3.9, 4.0}) {
        SCOPED_TRACE(radius);
        cp_3d_setBlendMode(0);
        cp_3d_clear(0, 0, 0, 1);
        cp_3d_drawCircle(100, 100, radius, 8, 1, 1, 1, 1);
        CP_SNAPSHOT s = {};
        ASSERT_TRUE(cp_3d_getSnapshot(&s));
        // 3.9 becomes 3 and 4.0 becomes 4, so the two radii must differ by a whole column.
        // Rounding to the nearest would make both reach 4.
        const int reach = int(radius);
        bool edgeLit = false;
        for (int y = 92; y <= 110; ++y) {
            // The column just outside must be black in every row, while in the outermost column
            // one lit pixel is enough, since which rows the edges touch is not fixed here.
            EXPECT_EQ(pixelAt(s, 100 - reach - 1, y), kBlack) << y;
            edgeLit = edgeLit || pixelAt(s, 100 - reach, y) != kBlack;
        }
        EXPECT_TRUE(edgeLit);
        EXPECT_EQ(pixelAt(s, 100, 101), kBlack);
    }
}

// Checks the pixels a one-pixel line from (x1, y1) to (x2, y2) lit, drawn with half alpha on
// black: both ends, exactly one pixel per step along the longer axis, each within half a pixel
// of the ideal line, none lit twice.
::testing::AssertionResult litAsALine(const CP_SNAPSHOT& s, int x1, int y1, int x2, int y2)
{
    auto pixelAt = [&s](int x, int y) {
        const uint8_t* p = s.pixels + size_t(y) * size_t(s.pitch) + size_t(x) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    std::map<int, std::vector<std::pair<int, int>>> byStep; // major coordinate -> (x, y) lit there
    std::ostringstream problems;
    // A perfect diagonal counts as running along x. Either axis would do, as both take the same
    // number of steps.
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // The sweeps check hundreds of screens: black rows are passed over whole.
    std::vector<uint8_t> blackRow;
    for (int x = 0; x < s.width; ++x)
        for (int channel : kBlack)
            blackRow.push_back(uint8_t(channel));
    for (int y = 0; y < s.height; ++y) {
        // Only the visible width is compared, not any padding up to the pitch.
        if (std::memcmp(s.pixels + size_t(y) * size_t(s.pitch), blackRow.data(), blackRow.size()) == 0)
            continue;
        for (int x = 0; x < s.width; ++x) {
            const Rgba p = pixelAt(x, y);
            if (p == kBlack)
                continue;
            // White at half alpha over black gives about 128. A pixel drawn twice would reach 0.5
            // + 0.25 = 0.75, or about 191, which is how double lighting is found.
            if (std::abs(p[0] - 128) > 1)
                problems << " (" << x << ", " << y << ") has " << p[0] << " instead of 128;";
            byStep[xMajor ? x : y].push_back({x, y});
        }
    }
    const int from = xMajor ? std::min(x1, x2) : std::min(y1, y2);
    const int to = xMajor ? std::max(x1, x2) : std::max(y1, y2);
    for (const auto& [step, pixels] : byStep) {
        if (step < from || step > to || pixels.size() != 1) {
            problems << " " << pixels.size() << " pixel(s) lit at step " << step << ";";
            continue;
        }
        const auto [x, y] = pixels.front();
        // A line of one point has from equal to to, and the division would be 0 / 0, so t is set
        // to 0.
        const double t = from == to ? 0 : double(step - (xMajor ? x1 : y1)) / (xMajor ? x2 - x1 : y2 - y1);
        const double ideal = xMajor ? y1 + t * (y2 - y1) : x1 + t * (x2 - x1);
        // From (10, 200) to (30, 207), step 20 gives t = 0.5 and an ideal row of 203.5, so both
        // 203 and 204 pass. The choice between them is left to the GL.
        if (std::abs((xMajor ? y : x) - ideal) > 0.5)
            problems << " (" << x << ", " << y << ") is off the line;";
    }
    // Steps with no lit pixel have no entry in the map, so gaps show only through this count.
    if (int(byStep.size()) != to - from + 1)
        problems << " " << byStep.size() << " steps lit instead of " << to - from + 1 << ";";
    for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}})
        if (pixelAt(x, y) == kBlack)
            problems << " end (" << x << ", " << y << ") not lit;";
    const std::string text = problems.str();
    if (text.empty())
        return ::testing::AssertionSuccess();
    // A badly wrong line can list hundreds of pixels, so the message is cut after 400 characters.
    return ::testing::AssertionFailure() << (text.size() > 400 ? text.substr(0, 400) + " ..." : text);
}

TEST_F(DrawingTest, LinesLightEveryPixelFromTheFirstEndToTheSecond)
{
    const struct {
        const char* name;
        int x1, y1, x2, y2;
    } cases[] = {
        {"horizontal", 10, 30, 14, 30},
        {"horizontal, right to left", 14, 40, 10, 40},
        {"vertical", 40, 10, 40, 20},
        {"vertical, upwards", 45, 20, 45, 10},
        {"diagonal", 50, 50, 60, 60},
        {"diagonal, up and left", 90, 60, 80, 50},
        {"anti-diagonal", 130, 50, 120, 60},
        {"one point", 100, 100, 100, 100},
        {"shallow", 10, 200, 30, 207},
        {"shallow, right to left", 130, 310, 100, 300},
        {"steep", 200, 200, 205, 230},
        {"top row, edge to edge", 0, 0, kWidth - 1, 0},
        {"last column, upwards", kWidth - 1, kHeight - 1, kWidth - 1, kHeight - 11},
    };
    // Blending has to be on: with a plain copy a pixel lit twice would look the same as one lit
    // once.
    cp_3d_setBlendMode(1);
    // Each line is drawn on a fresh screen once directly and once through a batch, and both must
    // pass the same check. The sweep below has 19 x 19 = 361 ends, among them the start point
    // itself, so it checks 722 screens.
    auto check = [&](const char* name, int x1, int y1, int x2, int y2) {
        for (bool batched : {false, true}) {
            cp_3d_clear(0, 0, 0, 1);
            if (batched) {
                cp_3d_beginLineBatch();
                cp_3d_batchLine(x1, y1, x2, y2, 1, 1, 1, 0.5);
                cp_3d_endLineBatch();
            } else {
                cp_3d_drawLine(x1, y1, x2, y2, 1, 1, 1, 0.5);
            }
            CP_SNAPSHOT s = {};
            ASSERT_TRUE(cp_3d_getSnapshot(&s));
            EXPECT_TRUE(litAsALine(s, x1, y1, x2, y2))
                << name << " (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ")" << (batched ? ", batched" : "");
        }
    };
    for (const auto& c : cases)
        check(c.name, c.x1, c.y1, c.x2, c.y2);
    // Every direction and slope class: whether an end pixel is left out depends on both.
    for (int dx = -9; dx <= 9; ++dx)
        for (int dy = -9; dy <= 9; ++dy)
            check("sweep", 150, 250, 150 + dx, 250 + dy);
}

TEST_F(DrawingTest, TrianglesDrawWithOrWithoutTexture)
{
    cp_3d_setBlendMode(0);
    cp_3d_clear(0, 0, 0, 1);
    const double pos[6] = {0, 0, 40, 0, 0, 40};
    // Index -1 means no texture, and the texture coordinates may then be null. An index that is
    // merely unknown, such as 77 below, is refused and does not fall back to plain colour.
    EXPECT_TRUE(cp_3d_drawTriangles(-1, nullptr, pos, 3, 1, 0, 0, 1));
    EXPECT_EQ(readPixel(5, 5), (Rgba{255, 0, 0, 255}));
    // The triangle's slanted edge is x + y = 40, so (5, 5) lies inside and (35, 35) outside.
    EXPECT_EQ(readPixel(35, 35), kBlack);

    // Four bytes per vertex. All three are the same blue, so blending between the corners cannot
    // change the exact value compared.
    const uint8_t colors[12] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const double pos2[6] = {100, 100, 140, 100, 100, 140};
    EXPECT_TRUE(cp_3d_drawTrianglesColored(-1, nullptr, pos2, colors, 3));
    EXPECT_EQ(readPixel(105, 105), (Rgba{0, 0, 255, 255}));

    EXPECT_FALSE(cp_3d_drawTriangles(77, nullptr, pos, 3, 1, 1, 1, 1)); // no such texture
    EXPECT_FALSE(cp_3d_drawTexture(77, 0, 0, 8, 8, 10, 10, 0, 1, 1, 1, 1, 1, 1));
}

TEST_F(DrawingTest, OutsideGraphicsModeThreeNothingDraws)
{
    std::vector<uint8_t> px(16 * 16 * 4, 0);
    const int live = cp_3d_createTexture(px.data(), 16);
    // The field is changed directly, not through cp_switchGraphicsMode, so the back end is not
    // stopped and its texture is still there when the field is set back.
    cp_getAppDelegate().graphicsMode = CP_GRAPHICS_SOFTWARE;
    EXPECT_EQ(cp_3d_createTexture(px.data(), 16), -1);
    EXPECT_FALSE(cp_3d_updateTexture(live, px.data(), 16, 16, 0, 0));
    cp_3d_freeTexture(live);
    EXPECT_EQ(cp_3d_getBlendMode(), 1);
    const CP_BLENDFUNC b = cp_3d_getBlendFunc();
    EXPECT_EQ(b.source, 0);
    EXPECT_EQ(b.destination, 0);
    EXPECT_EQ(b.equation, 3);
    EXPECT_FALSE(cp_3d_isReady());
    EXPECT_FALSE(cp_3d_present());
    EXPECT_FALSE(cp_3d_drawTexture(live, 0, 0, 16, 16, 8, 8, 0, 1, 1, 1, 1, 1, 1));
    EXPECT_EQ(cp_3d_getRenderer(), -1);
    EXPECT_EQ(cp_3d_getTextureCount(), 0);
    CP_SNAPSHOT s = {};
    // The odd width is a mark: a refused snapshot must leave the caller's struct untouched.
    s.width = 1234;
    EXPECT_FALSE(cp_3d_getSnapshot(&s));
    EXPECT_EQ(s.width, 1234);
    cp_3d_fillRect(0, 0, 10, 10, 1, 1, 1, 1);
    // Set back before the pixel is read, because reading is refused in the other mode too. The
    // fill made meanwhile must have left no trace.
    cp_getAppDelegate().graphicsMode = CP_GRAPHICS_OPENGL;
    EXPECT_EQ(cp_3d_getTextureCount(), 1); // the free above was refused
    EXPECT_EQ(readPixel(5, 5), kBlack);
}

TEST_F(DrawingTest, TextureWorkParksWhileTheApplicationIsSuspended)
{
    // The UI side asks for the park; the game thread's next texture, target or frame call parks
    // (finishing its GL work first) and goes on once the application is active again.
    std::vector<uint8_t> px(16 * 32 * 4, 0x40);
    const int live = cp_3d_createTexture(px.data(), 16);
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // The cases run in order and share state: endRenderToTexture closes the target that the case
    // before it opened, and the later frame calls need the screen back.
    const Case cases[] = {
        {"createTexture", [&] { EXPECT_GE(cp_3d_createTexture(px.data(), 16), 0); }},
        {"createTexture sized", [&] { EXPECT_GE(cp_3d_createTexture(px.data(), 16, 32), 0); }},
        {"updateTexture", [&] { EXPECT_TRUE(cp_3d_updateTexture(live, px.data(), 16, 16, 0, 0)); }},
        {"freeTexture", [&] { cp_3d_freeTexture(cp_3d_createTexture(px.data(), 16)); }},
        {"beginRenderToTexture", [&] { EXPECT_TRUE(cp_3d_beginRenderToTexture(live)); }},
        {"endRenderToTexture", [&] { cp_3d_endRenderToTexture(); }},
        {"isReady", [&] { EXPECT_TRUE(cp_3d_isReady()); }},
        {"beginFrame", [&] { cp_3d_beginFrame(); }},
        {"present", [&] { EXPECT_TRUE(cp_3d_present()); }},
        {"checkGraphicsLost", [&] { cp_checkGraphicsLost(); }},
    };
    // Each case has its own thread in the part of the UI. It asks for the lock, notes whether this
    // thread is parked, then lets it go on. The call returns only after that unlock.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> parkedSeen{false};
        std::thread ui([&] {
            cp_markUiThread();
            cp_lockGameThread();
            parkedSeen = cp_getSuspendState() == CP_SUSPEND_PARKED;
            cp_unlockGameThread();
        });
        // Waits until the request has been made. Without this the call could finish before it and
        // never park.
        while (cp_getSuspendState() == CP_SUSPEND_RUNNING)
            std::this_thread::yield();
        c.call();
        // Joined before the flag is read, so the value is final, and before the locals the thread
        // refers to go out of scope.
        ui.join();
        EXPECT_TRUE(parkedSeen);
        EXPECT_EQ(cp_getGraphicsMode(), CP_GRAPHICS_OPENGL);
    }
}

TEST_F(DrawingTest, PresentShowsTheFrame)
{
    // No pixels are compared: the frame has to be accepted and the next one has to begin after it.
    EXPECT_TRUE(cp_3d_present());
    cp_3d_beginFrame();
}

} // namespace

// The back end stops with one context and starts again on another, as after the display was
// lost: the new context has GL's defaults, blending off among them.
TEST(DrawingBackEnd, StartsBlendingAgainOnANewContext)
{
    for (int run = 0; run < 2; ++run) {
        // The view lives for one round only, so the second round gets a new context while the back
        // end's own variables carry over from the first.
        HeadlessGlView view(64, 64);
        ASSERT_TRUE(view.initializeEAGL());
        cp_setGLView(&view);
        cp_getAppDelegate().graphicsMode = CP_GRAPHICS_OPENGL;
        ASSERT_TRUE(cp_setVideoMode(0, 0, 32, 0));
        // The same mode is asked for in both rounds. A back end that remembered it and skipped the
        // GL call would leave blending off on the second context, and the pixel would be 255, not
        // 128.
        cp_3d_setBlendMode(1);
        cp_3d_clear(0, 0, 0, 1);
        cp_3d_fillRect(10, 10, 20, 20, 1, 1, 1, 0.5);
        CP_SNAPSHOT s = {};
        ASSERT_TRUE(cp_3d_getSnapshot(&s));
        EXPECT_NEAR(s.pixels[size_t(15) * size_t(s.pitch) + 15 * 4], 128, 2) << "run " << run;
        cp_switchGraphicsMode(CP_GRAPHICS_NONE);
        // The view is destroyed at the end of the round, so the back end is stopped and the
        // pointer taken away first. The other order would leave a pointer to a dead object.
        cp_setGLView(nullptr);
    }
}
