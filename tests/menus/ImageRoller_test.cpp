// The image roller's tiles and scrolling, on a sprite sheet in memory (no textures needed).
#include "menus/intro/ImageRoller.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

class ImageRollerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sheet.Create(800, 480, 256));
        const PixelFormat rgba = PixelFormat::Make(32, 0xff, 0xff00, 0xff0000, 0xff000000);
        ASSERT_TRUE(tile.Create(16, 16, &rgba));
        // Placed on the sheet as the banks place their pictures, without a display to convert to.
        tile.spriteIndex = sheet.AddSprite(tile.pixels, tile.pitch, 0, 0, 15, 15, false);
        ASSERT_GE(tile.spriteIndex, 0);
        tile.sheet = &sheet;
    }

    // The extent of the tiles' vertices.
    struct Extent {
        double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    };
    static Extent extentOf(const ImageRoller& roller)
    {
        Extent e;
        for (const ImageRoller::Vertex& v : roller.GetTiles()) {
            e.x1 = std::min(e.x1, v.x), e.y1 = std::min(e.y1, v.y);
            e.x2 = std::max(e.x2, v.x), e.y2 = std::max(e.y2, v.y);
        }
        return e;
    }

    SpriteSheet sheet;
    Image tile;
};

TEST_F(ImageRollerTest, TilesCoverTheRectangleForAnyScroll)
{
    // Scrolls either way and past a whole tile: the first tile always starts at or before the
    // rectangle's edge, and the last reaches past the far edge.
    for (double scroll : {0.0, 5.0, -5.0, 15.9, -15.9, 37.0, -37.0}) {
        ImageRoller roller;
        roller.SetImage(&sheet, &tile);
        roller.SetRect(100, 50, 100, 40);
        roller.SetScrollX(scroll);
        roller.SetScrollY(-scroll);
        roller.Update(0);
        roller.BuildTiles();
        const Extent e = extentOf(roller);
        EXPECT_LE(e.x1, 100) << scroll;
        EXPECT_GT(e.x1, 100 - 16) << scroll;
        EXPECT_GE(e.x2, 200) << scroll;
        EXPECT_LE(e.y1, 50) << scroll;
        EXPECT_GE(e.y2, 90) << scroll;
    }
}

TEST_F(ImageRollerTest, ARectangleSmallerThanATileDrawsOneClippedTile)
{
    ImageRoller roller;
    roller.SetImage(&sheet, &tile);
    roller.SetRect(0, 0, 10, 10);
    roller.BuildTiles();
    EXPECT_EQ(roller.GetTiles().size(), 6u) << "one tile: two triangles";
    // Scrolled, the rectangle straddles two tiles on each axis.
    roller.SetScrollX(3);
    roller.SetScrollY(-7);
    roller.Update(0);
    roller.BuildTiles();
    EXPECT_EQ(roller.GetTiles().size(), 24u);
}

TEST_F(ImageRollerTest, ANegativeScrollKeepsItsSignWithinATile)
{
    ImageRoller roller;
    roller.SetImage(&sheet, &tile);
    roller.SetScrollX(-20);
    roller.SetScrollSpeedX(0, 0);
    roller.SetScrollSpeedY(0, 0);
    roller.Update(0.1);
    EXPECT_DOUBLE_EQ(roller.GetScrollX(), -4);
}

TEST_F(ImageRollerTest, FittedBarsScrollInStepsOnlyAfterTheirStartTime)
{
    // The intro's copper bars: stretched across, tiles four times as high, 60 steps of -4 pixels
    // a second, starting late.
    ImageRoller roller;
    roller.SetImage(&sheet, &tile);
    roller.SetRect(0, 0, 300, 20);
    roller.SetFit(true, false);
    roller.SetRepeat(1, 4);
    roller.SetScrollSpeedX(0, 0);
    roller.SetScrollSpeedY(60, -4);
    roller.SetStartTime(true, 0.5);
    for (int i = 0; i < 125; ++i)
        roller.Update(0.004);
    EXPECT_DOUBLE_EQ(roller.GetScrollY(), 0) << "held before the start time";
    double lowest = 0;
    for (int i = 0; i < 250; ++i) {
        roller.Update(0.004);
        lowest = std::min(lowest, roller.GetScrollY());
        ASSERT_GT(roller.GetScrollY(), -64) << "wrapped within one tile of 16 x 4 pixels";
    }
    EXPECT_LT(lowest, -40) << "it moved up about 240 pixels in the second";
    roller.BuildTiles();
    const Extent e = extentOf(roller);
    EXPECT_DOUBLE_EQ(e.x1, 0);
    EXPECT_DOUBLE_EQ(e.x2, 300) << "stretched across the rectangle";
}

} // namespace
