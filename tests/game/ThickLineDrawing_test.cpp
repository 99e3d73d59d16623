// The thick lines of trails and squares, drawn into a point batch: held to their largest size
// and cut to the terrain, however thick and long a pack or a script makes them.
#include "GlTestScreen.h"

#include "game/match/gameApi.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"
#include "graphics/raster/PixelRing.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

class ThickLineDrawing : public GlScreenTest {
protected:
    void TearDown() override
    {
        getTerrain().Free();
        GlScreenTest::TearDown();
    }
};

TEST_F(ThickLineDrawing, ALineAsThickAsTheIntRangeIsHeldToItsSizeAndCutToTheTerrain)
{
    // Without a terrain view a terrain pixel is a screen pixel; the screen reaches far below
    // the terrain's 320 x 30.
    ASSERT_TRUE(getTerrain().Generate(320, 30, TERRAIN_FLATS,
                                      PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)));
    IntPoint slots[75] = {};
    PixelRing seen = {75, 0, slots};
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_setBlendMode(1);
    cp_3d_beginPixelBatch();
    plotThickLine(seen, 10, -50, 10, 200, INT32_MAX, 1, 0, 0, 1);
    cp_3d_endPixelBatch();

    const Rgba red = {255, 0, 0, 255}, black = {0, 0, 0, 255};
    // Squares of 33 pixels from column 10 - 16: columns 0 to 26 of every terrain row.
    for (const auto& [x, y] : {std::pair{0, 0}, {26, 0}, {0, 29}, {26, 29}})
        EXPECT_TRUE(nearRgba(readPixel(x, y), red)) << x << "," << y;
    for (const auto& [x, y] : {std::pair{27, 10}, {10, 30}, {10, 100}, {10, 200}})
        EXPECT_TRUE(nearRgba(readPixel(x, y), black)) << x << "," << y;
}

} // namespace
