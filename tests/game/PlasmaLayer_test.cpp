/*
 * Drives a plasma layer through stamping, stepping and flushing, and reads its pixels and tile
 * flags directly. A stamp writes heat into the layer and records a dirty rectangle; the next step
 * turns it into active tiles, blurs them and drops those that have cooled to zero. Flush then
 * hands the active tiles to a callback. The layer has a border one pixel wide on each side, so
 * terrain pixel (x, y) lies at layer pixel (x + 1, y + 1), and the expected positions depend on
 * that shift.
 */
#include "game/effects/PlasmaLayer.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// An 8-bit image of the given bytes, row by row.
void makeImage(Image& image, int width, int height, const std::vector<uint8_t>& bytes)
{
    const PixelFormat format = PixelFormat::Make(8, 0, 0, 0, 0);
    ASSERT_TRUE(image.Create(width, height, &format));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[size_t(y) * size_t(image.pitch) + size_t(x)] = bytes[size_t(y * width + x)];
}

class PlasmaLayerTest : public ::testing::Test {
protected:
    PlasmaLayer layer;
    Image dot; // one pixel of 200

    // A 48 x 48 terrain: a layer of 50 x 50 in 5 x 5 tiles of 12.
    void SetUp() override
    {
        // 48 terrain pixels and two border pixels make 50, and 50 / 12 rounds up to 5 tiles. The
        // rate of 100 gives a step period of 0.01 seconds, which step() relies on.
        layer.Init(48, 48, 1, 1, 100);
        layer.SetMode(1);
        layer.SetTileSize(12, 12);
        makeImage(dot, 1, 1, {200});
    }

    // Takes layer coordinates, border included, and goes by the pitch because a row may be longer
    // than the width.
    uint8_t at(int x, int y) const { return layer.pixels.pixels[size_t(y) * size_t(layer.pixels.pitch) + size_t(x)]; }
    bool tileActive(int i, int j) const
    {
        return layer.tileFlags.pixels[size_t(j) * size_t(layer.tileFlags.pitch) + size_t(i)] != 0;
    }
    // Exactly one update step.
    void step() { layer.Update(0.0100001); }
    bool tileIsZero(int i, int j) const
    {
        // Tiles are stored row by row, and their right and bottom bounds are inclusive.
        const ClipRect& t = layer.tiles[size_t(j * layer.tilesAcross + i)];
        for (int y = t.y1; y <= t.y2; ++y)
            for (int x = t.x1; x <= t.x2; ++x)
                if (at(x, y))
                    return false;
        return true;
    }
};

TEST_F(PlasmaLayerTest, TilesCoverTheInnerAreaOfTheLayer)
{
    EXPECT_EQ(layer.pixels.width, 50);
    EXPECT_EQ(layer.tilesAcross, 5);
    EXPECT_EQ(layer.tilesDown, 5);
    EXPECT_EQ(layer.tileTableSize, 25 * 16);
    const ClipRect first = layer.tiles[0], last = layer.tiles[24];
    // Tile edges fall on multiples of 12 in layer pixels, with the border cut off. The first tile
    // therefore runs from 1 to 11, and the last keeps only row and column 48 of its span from 48
    // to 59.
    EXPECT_EQ(std::vector<int>({first.x1, first.y1, first.x2, first.y2}), std::vector<int>({1, 1, 11, 11}));
    EXPECT_EQ(std::vector<int>({last.x1, last.y1, last.x2, last.y2}), std::vector<int>({48, 48, 48, 48}));

    PlasmaLayer game;
    game.Init(800, 425, 1, 2, 100);
    game.SetMode(1);
    EXPECT_EQ(game.tileWidth, 8);
    game.SetTileSize(12, 12);
    EXPECT_EQ(game.pixels.width, 802);
    EXPECT_EQ(game.pixels.height, 427);
    // 802 / 12 is 66.8 and 427 / 12 is 35.6, both rounded up.
    EXPECT_EQ(game.tilesAcross, 67);
    EXPECT_EQ(game.tilesDown, 36);
    game.SetTileSize(0, 12);
    EXPECT_EQ(game.tileWidth, 12); // refused
}

TEST_F(PlasmaLayerTest, KernelsSpreadASinglePixelAsTheyShould)
{
    struct Case {
        int kernel;
        int centre, up, left, right, down, downRight;
        int passesToZero;
    };
    // Heat drifts up and to the left: with kernel 1 the pixels above and to the left get 40, those
    // to the right and below only 12.
    const Case cases[] = {{1, 56, 40, 40, 12, 12, 4, 10}, {2, 62, 50, 50, 15, 0, 0, 15}};
    for (const Case& c : cases) {
        layer.Init(48, 48, 1, c.kernel, 100);
        layer.SetMode(1);
        layer.SetTileSize(12, 12);
        stampTerrainImage(layer, dot, 17, 17); // layer pixel (18, 18), amid tile (1, 1)
        step();
        EXPECT_EQ(at(18, 18), c.centre) << c.kernel;
        EXPECT_EQ(at(18, 17), c.up) << c.kernel;
        EXPECT_EQ(at(17, 18), c.left) << c.kernel;
        EXPECT_EQ(at(19, 18), c.right) << c.kernel;
        EXPECT_EQ(at(18, 19), c.down) << c.kernel;
        EXPECT_EQ(at(19, 19), c.downRight) << c.kernel;
        EXPECT_TRUE(layer.IsActive());
        // One step is already done, so this loop brings the total to passesToZero - 1. For kernel
        // 1 that is nine steps with heat still left, and the tenth clears the tile.
        for (int pass = 2; pass < c.passesToZero; ++pass)
            step();
        EXPECT_FALSE(tileIsZero(1, 1)) << c.kernel;
        step();
        EXPECT_TRUE(tileIsZero(1, 1)) << c.kernel;
        EXPECT_FALSE(tileActive(1, 1)) << c.kernel;
    }
}

TEST_F(PlasmaLayerTest, StampsAreClippedToTheInnerAreaAndMarkTheirRectangle)
{
    std::vector<uint8_t> bytes(100, 9);
    bytes[0] = 0;
    Image square;
    makeImage(square, 10, 10, bytes);
    // The image covers layer pixels -4 to 5 both ways. Only 1 to 5 are written, so column 0 of the
    // border stays 0.
    stampTerrainImage(layer, square, -5, -5);
    EXPECT_EQ(at(0, 3), 0);
    EXPECT_EQ(at(1, 1), 9);
    EXPECT_EQ(at(5, 5), 9);
    EXPECT_EQ(at(6, 6), 0);
    ASSERT_EQ(layer.dirtyRects.size(), 1u);
    const ClipRect r = layer.dirtyRects[0];
    // The rectangle is the unclipped image, -4 to 5, widened by one pixel on each side, so whoever
    // reads it must expect bounds outside the layer.
    EXPECT_EQ(std::vector<int>({r.x1, r.y1, r.x2, r.y2}), std::vector<int>({-5, -5, 6, 6}));

    // The three kinds, over a layer holding 3: the image's 0 is copied, skipped, or filled past.
    struct Case {
        void (*stamp)(PlasmaLayer&, const Image&, int, int);
        int zeroPixel, otherPixel;
    };
    // Wraps the fill value so that all three stamps fit one function pointer type, which works
    // only while the lambda captures nothing.
    auto fill = [](PlasmaLayer& l, const Image& i, int x, int y) { stampTerrainImageFill(l, i, x, y, 77); };
    const Case cases[] = {{stampTerrainImageCopy, 0, 9}, {stampTerrainImage, 3, 9}, {fill, 3, 77}};
    for (const Case& c : cases) {
        for (int y = 20; y < 30; ++y)
            for (int x = 20; x < 30; ++x)
                layer.pixels.pixels[size_t(y) * size_t(layer.pixels.pitch) + size_t(x)] = 3;
        // Terrain (19, 19) is layer (20, 20), where the image's single 0 lands; its neighbour at
        // (21, 20) gets a 9.
        c.stamp(layer, square, 19, 19);
        EXPECT_EQ(at(20, 20), c.zeroPixel);
        EXPECT_EQ(at(21, 20), c.otherPixel);
    }

    // Wholly outside: nothing written or marked. A deeper image is refused.
    layer.dirtyRects.clear();
    // Ten pixels from -12 end at terrain column -3, and a start at 50 lies past the last column,
    // 47.
    stampTerrainImage(layer, square, -12, 3);
    stampTerrainImage(layer, square, 50, 3);
    EXPECT_TRUE(layer.dirtyRects.empty());
    Image deep;
    const PixelFormat rgba = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    ASSERT_TRUE(deep.Create(2, 2, &rgba));
    stampTerrainImage(layer, deep, 10, 10);
    EXPECT_TRUE(layer.dirtyRects.empty());
}

TEST_F(PlasmaLayerTest, StepsComeAtTheLayersRateWithTheirCallbacks)
{
    std::vector<int> stepsAt;
    int call = 0, afterUpdates = 0;
    layer.AddStepCallback([&] { stepsAt.push_back(call); });
    layer.afterUpdateCallbacks.push_back([&] { ++afterUpdates; });
    // The callback reads call by reference, so it records which update made the step. Time left
    // over is carried on: 12 ms at call 3 makes the first step, 20 ms at call 5 is not yet enough,
    // and 24 ms at call 6 makes the second. The after-update callbacks run for the 5 stepping
    // updates, not for all 13.
    for (call = 1; call <= 13; ++call)
        layer.Update(0.004);
    EXPECT_EQ(stepsAt, (std::vector<int>{3, 6, 8, 11, 13}));
    EXPECT_EQ(afterUpdates, 5);

    // A rate changed by a step applies at once; a period that is not positive makes no steps.
    layer.stepPeriod = -1;
    layer.Update(1);
    EXPECT_EQ(stepsAt.size(), 5u);

    layer.Init(48, 48, 1, 1, 100);
    EXPECT_TRUE(layer.stepCallbacks.empty());
    EXPECT_TRUE(layer.tileCallbacks.empty());
}

TEST_F(PlasmaLayerTest, ClearingEmptiesTheTilesButNotTheFlagUntilTheNextStep)
{
    stampTerrainImage(layer, dot, 17, 17);
    step();
    ASSERT_TRUE(layer.IsActive());
    // Clear wipes the pixels at once, but IsActive keeps the last step's answer until another step
    // works it out afresh.
    layer.Clear();
    EXPECT_TRUE(layer.IsActive());
    EXPECT_TRUE(tileIsZero(1, 1));
    step();
    EXPECT_FALSE(layer.IsActive());
}

TEST_F(PlasmaLayerTest, HeatWakesNeighboursButNotTheLastRowOrColumn)
{
    // Heat on the bottom edge of tile row 2 (layer row 35) wakes row 3; on the bottom edge of
    // row 3 (layer row 47) it never wakes row 4, the last; on the right edge of column 3 it
    // never wakes column 4. A dot amid each tile wakes the tile itself.
    layer.kernel = 0; // spreads, blurs nothing
    // Written straight into the pixels, these edge values leave no dirty rectangle, so the stamps
    // below are what mark their tiles.
    for (const auto& [x, y] : {std::pair{18, 35}, std::pair{18, 47}, std::pair{47, 6}})
        layer.pixels.pixels[size_t(y) * size_t(layer.pixels.pitch) + size_t(x)] = 50;
    for (const auto& [x, y] : {std::pair{17, 29}, std::pair{17, 41}, std::pair{41, 5}})
        stampTerrainImage(layer, dot, x, y);
    step();
    EXPECT_TRUE(tileActive(1, 2));
    EXPECT_TRUE(tileActive(1, 3));
    EXPECT_FALSE(tileActive(1, 4));
    EXPECT_TRUE(tileActive(3, 0));
    EXPECT_FALSE(tileActive(4, 0));
    EXPECT_FALSE(tileActive(1, 1)); // nothing crosses its edges
}

TEST_F(PlasmaLayerTest, WithoutIterationsStampedTilesStayActiveAndUnblurred)
{
    layer.iterations = 0;
    stampTerrainImage(layer, dot, 17, 17);
    std::vector<std::vector<int>> drawn;
    layer.AddTileCallback([&](uint8_t*, int, int, int, int, int) { drawn.push_back({-1}); });
    // The callback gets terrain coordinates but a pointer to the whole layer, border included.
    // Tile (1, 1) starts at terrain 11, and 11 + 7 is layer pixel 18, where the dot of 200 lies.
    layer.AddTileCallback([&](uint8_t* pixels, int pitch, int x, int y, int w, int h) {
        drawn.push_back({x, y, w, h, pixels[size_t(y + 7) * size_t(pitch) + size_t(x + 7)]});
    });
    step();
    // IsActive is false although the tile's own flag stays set, and Flush goes by the flag.
    EXPECT_FALSE(layer.IsActive());
    EXPECT_EQ(at(18, 18), 200);
    layer.Flush(); // the newest tile callback gets every active tile in terrain pixels
    EXPECT_EQ(drawn, (std::vector<std::vector<int>>{{11, 11, 12, 12, 200}}));
}

} // namespace
