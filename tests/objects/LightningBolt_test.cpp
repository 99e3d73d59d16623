/*
 * Tests the bolt's path, blur, palette and drawing on their own, without a live lightning object
 * or a weapon host. A bolt is reset, given its run and jump ranges, and then asked for a path with
 * Generate; Render draws that stored path into an 8-bit image. Blur works on an image alone and
 * needs no bolt. Since the ranges leave the points in between open, the path tests check only the
 * count and the end points.
 */
#include "objects/blasts/LightningBolt.h"

#include "graphics/images/Image.h"

#include <gtest/gtest.h>

namespace {

const PixelFormat kEightBit = PixelFormat::Make(8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);

LightningBolt Configured(int32_t minRun, int32_t maxRun, int32_t minJump, int32_t maxJump, int32_t maxYDelta)
{
    LightningBolt bolt;
    bolt.Reset();
    bolt.SetRunLength(minRun, maxRun);
    bolt.SetJumpLength(minJump, maxJump, maxYDelta);
    bolt.SetVerticalPositions(0, -5, 0, 5);
    return bolt;
}

TEST(LightningBolt, APathRunsFromItsStartToItsEnd)
{
    const struct {
        int32_t x1, y1, x2, y2;
    } cases[] = {{15, 0, 15, 120}, {0, 0, 200, 40}, {100, 0, 20, 60}};
    for (const auto& c : cases) {
        LightningBolt bolt = Configured(1, 3, 10, 50, 150);
        bolt.Generate(c.x1, c.y1, c.x2, c.y2);
        // Two points are required before the ends are compared, otherwise one point could stand
        // for both. The assertion also keeps Count() - 1 from indexing an empty path.
        ASSERT_GE(bolt.Count(), 2);
        EXPECT_EQ(bolt.Points()[0].x, c.x1);
        EXPECT_EQ(bolt.Points()[0].y, c.y1);
        EXPECT_EQ(bolt.Points()[size_t(bolt.Count() - 1)].x, c.x2);
        EXPECT_EQ(bolt.Points()[size_t(bolt.Count() - 1)].y, c.y2);
    }
}

TEST(LightningBolt, ShortPathsAndStepsThatNeverAdvanceStillEnd)
{
    LightningBolt shortPath = Configured(1, 3, 10, 50, 150);
    shortPath.Generate(0, 0, 0, 9); // 9 + 1 is not above the shortest jump
    EXPECT_EQ(shortPath.Count(), 1);
    EXPECT_EQ(shortPath.Points()[0].y, 9) << "the one point is the end point";

    // A path whose steps make no headway must still stop and reach its end. The bound of 102
    // points for a length of 100 catches a generator that keeps adding points on the spot.
    LightningBolt stuck = Configured(1, 1, 1, 1, 3); // every step advances by 0 pixels
    stuck.Generate(0, 0, 0, 100);
    EXPECT_LE(stuck.Count(), 102);
    EXPECT_EQ(stuck.Points()[size_t(stuck.Count() - 1)].y, 100);

    LightningBolt inverted = Configured(9, 2, 8, 3, 5); // upper bounds below the lower ones
    inverted.Generate(0, 0, 0, 100);
    EXPECT_EQ(inverted.Points()[size_t(inverted.Count() - 1)].y, 100);
}

TEST(LightningBolt, OneBlurPassSoftensABand)
{
    Image image;
    image.Create(20, 12, &kEightBit);
    // Rows 5 and 6 are lit over the full width, so column 10 is far enough from both sides to show
    // the vertical spread alone. Each lit row reaches the rows around it, and the result is
    // symmetric: 159 + 74 + 21 = 254 on either side, one less than the 255 that was put in, lost
    // to rounding.
    for (int x = 0; x < 20; ++x)
        image.pixels[5 * image.pitch + x] = image.pixels[6 * image.pitch + x] = 255;
    LightningBolt::Blur(image, 1);
    const int expected[] = {0, 0, 21, 74, 159, 159, 74, 21, 0, 0};
    for (int y = 1; y < 11; ++y)
        EXPECT_EQ(image.pixels[y * image.pitch + 10], expected[y - 1]) << "row " << y;
}

TEST(LightningBolt, ThePaletteRunsFromTheEndColourTowardsTheStart)
{
    LightningBolt bolt = Configured(1, 3, 10, 50, 150);
    bolt.SetColors(200, 200, 255, 0, 0, 255, kEightBit);
    const Palette& p = bolt.Colors();
    // Entry i lies i/256 of the way from the end colour to the start colour. Red goes from 0 to
    // 200, so entry 128 has 100 and entry 255 has 200 * 255 / 256 = 199, rounded down.
    EXPECT_EQ(p.colors[0].r, 0);
    EXPECT_EQ(p.colors[0].b, 255);
    EXPECT_EQ(p.colors[128].r, 100);
    EXPECT_EQ(p.colors[255].r, 199) << "one step short of the start colour";
}

TEST(LightningBolt, RenderingDrawsAPenOfTwoPixels)
{
    LightningBolt bolt = Configured(1, 3, 10, 50, 150);
    // Equal end points give a path of a single point, so what is lit is exactly one stamp of the
    // pen: columns 3 and 4 of rows 3 and 4.
    bolt.Generate(3, 3, 3, 3);
    Image image;
    image.Create(8, 8, &kEightBit);
    bolt.Render(image, 1, 255);
    int lit = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            lit += image.pixels[y * image.pitch + x] == 255 ? 1 : 0;
    EXPECT_EQ(lit, 4);
    EXPECT_EQ(image.pixels[3 * image.pitch + 3], 255) << "the pen's top-left pixel is on the point";
    EXPECT_EQ(image.pixels[4 * image.pitch + 4], 255);
}

} // namespace
