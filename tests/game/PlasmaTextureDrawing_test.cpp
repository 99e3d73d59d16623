// A plasma layer drawn through its texture shows, pixel for pixel, what a point per lit layer
// pixel in its palette colour shows: same place, same colour and blending, zeros transparent.
#include "GlTestScreen.h"

#include "game/effects/PlasmaLayer.h"
#include "game/view/PlasmaTexture.h"
#include "game/effects/plasmaSettings.h"
#include "graphics/images/Image.h"
#include "platform/display/cp_screen.h"

#include <gtest/gtest.h>

namespace {

constexpr int kLayerWidth = 40, kLayerHeight = 30;
constexpr int kLeft = 17, kTop = 23; // where terrain pixel (0, 0) lands on the screen

class PlasmaTextureDrawing : public GlScreenTest {
protected:
    PlasmaLayer layer;
    PlasmaTexture texture;
    PlasmaColor palette[256];

    // A layer of 40 x 30 terrain pixels, 4 x 3 tiles (the last column and row narrower), every
    // tile active and left as stamped; a palette whose entry 0 is opaque and whose opacities
    // run through 0 to 1, so that transparency and partial blending both show.
    void SetUp() override
    {
        GlScreenTest::SetUp();
        for (int i = 0; i < 256; ++i)
            palette[i] = {i / 255.0, 1 - i / 255.0, (i * 37 % 256) / 255.0, (i % 9) / 8.0};
        palette[0] = {1, 1, 1, 1};
        layer.Init(kLayerWidth, kLayerHeight, 0, 1, 100);
        layer.SetMode(1);
        layer.SetTileSize(12, 12);
        const PixelFormat bytes = PixelFormat::Make(8, 0, 0, 0, 0xFF);
        Image stamp;
        ASSERT_TRUE(stamp.Create(kLayerWidth, kLayerHeight, &bytes));
        for (int y = 0; y < kLayerHeight; ++y)
            for (int x = 0; x < kLayerWidth; ++x)
                stamp.pixels[size_t(y) * size_t(stamp.pitch) + size_t(x)] = uint8_t((x * 7 + y * 13) % 5 ? x * 7 + y * 13 : 0);
        stampTerrainImageCopy(layer, stamp, 0, 0);
        layer.Update(0.011); // marks the stamped tiles; no blur pass
    }

    static void background() { cp_3d_clear(0.2, 0.4, 0.6, 1); }

    // The layer as points: one per non-zero value, in its palette entry's colour.
    void drawPoints(int blend)
    {
        layer.AddTileCallback([&](uint8_t* pixels, int pitch, int x, int y, int w, int h) {
            cp_3d_setBlendMode(blend);
            cp_3d_beginPixelBatch();
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    if (const uint8_t v = pixels[size_t(y + 1 + j) * size_t(pitch) + size_t(x + 1 + i)]) {
                        const PlasmaColor& c = palette[v];
                        cp_3d_batchPixel(kLeft + x + i, kTop + y + j, c.r, c.g, c.b, c.a);
                    }
            cp_3d_endPixelBatch();
        });
        layer.Flush();
    }

    void drawTexture(int blend)
    {
        layer.AddTileCallback([&](uint8_t* pixels, int pitch, int x, int y, int w, int h) {
            texture.AddTile(pixels, pitch, x, y, w, h, kLeft + x, kTop + y);
        });
        texture.Begin(palette, kLayerWidth, kLayerHeight);
        layer.Flush();
        texture.Draw(blend);
    }

    static std::vector<Rgba> area()
    {
        CP_SNAPSHOT s = {};
        EXPECT_TRUE(cp_3d_getSnapshot(&s));
        std::vector<Rgba> out;
        for (int y = kTop - 2; y < kTop + kLayerHeight + 2; ++y)
            for (int x = kLeft - 2; x < kLeft + kLayerWidth + 2; ++x)
                out.push_back(pixelAt(s, x, y));
        return out;
    }
};

TEST_F(PlasmaTextureDrawing, EveryPixelMatchesAPointInItsPaletteColour)
{
    for (int blend : {1, 3}) {
        SCOPED_TRACE(blend);
        background();
        drawPoints(blend);
        const std::vector<Rgba> points = area();
        background();
        drawTexture(blend);
        const std::vector<Rgba> quads = area();
        EXPECT_EQ(points, quads);
    }
    // A lit value in its place: terrain pixel (3, 2) holds 47, drawn opaque over the background
    // as entry 47's colour (47 % 9 = 2: a quarter opaque), its neighbour (5, 0) holds 0.
    background();
    drawTexture(1);
    const Rgba bg = readPixel(kLeft + 5, kTop);
    EXPECT_TRUE(nearRgba(bg, {51, 102, 153, 255}, 1));
    const PlasmaColor& c = palette[47];
    const Rgba lit = readPixel(kLeft + 3, kTop + 2);
    EXPECT_TRUE(nearRgba(lit, {int(c.r * 255 * 0.25 + 51 * 0.75), int(c.g * 255 * 0.25 + 102 * 0.75),
                               int(c.b * 255 * 0.25 + 153 * 0.75), lit[3]},
                         2));
}

TEST_F(PlasmaTextureDrawing, OnlyTheTilesOfThePassAreDrawn)
{
    drawTexture(1);
    // The next pass hands over the first tile alone: the others' colours, still in the texture,
    // must not show.
    background();
    layer.AddTileCallback([&](uint8_t* pixels, int pitch, int x, int y, int w, int h) {
        if (x == 0 && y == 0)
            texture.AddTile(pixels, pitch, x, y, w, h, kLeft + x, kTop + y);
    });
    texture.Begin(palette, kLayerWidth, kLayerHeight);
    layer.Flush();
    texture.Draw(1);
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    EXPECT_NE(pixelAt(s, kLeft + 3, kTop + 2), pixelAt(s, kLeft + 5, kTop));
    int shown = 0;
    for (int y = 0; y < kLayerHeight; ++y)
        for (int x = 0; x < kLayerWidth; ++x)
            if (x >= 11 || y >= 11)
                if (!nearRgba(pixelAt(s, kLeft + x, kTop + y), {51, 102, 153, 255}, 1))
                    ++shown;
    EXPECT_EQ(shown, 0);
}

// A screen of a new size starts the drawing back end again, and every texture of the last start
// is gone with it: the layer's next pass makes its texture anew instead of drawing from one that
// no longer lives.
TEST_F(PlasmaTextureDrawing, APassAfterTheBackEndStartedAgainDrawsFromANewTexture)
{
    background();
    drawPoints(1);
    const std::vector<Rgba> points = area();
    drawTexture(1);
    ASSERT_TRUE(cp_setVideoMode(0, 0, 32, 0));
    ASSERT_TRUE(cp_3d_isReady());
    background();
    drawTexture(1);
    EXPECT_EQ(area(), points);
}

} // namespace
