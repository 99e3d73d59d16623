#include "game/view/interfaceDrawing.h"

#include "graphics/images/Image.h"

#include <gtest/gtest.h>

namespace {

TEST(InterfaceDrawing, BadgeImageByNumberOfDigits)
{
    EXPECT_STREQ(badgeImageName(0), "badge1");
    EXPECT_STREQ(badgeImageName(7), "badge1");
    EXPECT_STREQ(badgeImageName(12), "badge2");
    EXPECT_STREQ(badgeImageName(-1), "badge2");
    EXPECT_STREQ(badgeImageName(123), "badge2");
}

TEST(InterfaceDrawing, PillOutlineRunsRoundBothEnds)
{
    // 21 rows tall: radius 10, centre row 110.
    const std::vector<Point2d> points = pillPolygonOnScreen(100, 100, 300, 120);
    ASSERT_EQ(points.size(), 33u);
    // Bottom of the left end, round its far side, to its top.
    EXPECT_NEAR(points[0].x, 100, 1e-9);
    EXPECT_NEAR(points[0].y, 120, 1e-9);
    EXPECT_NEAR(points[15].x, 100, 1e-4);
    EXPECT_NEAR(points[15].y, 100, 1e-4);
    // Half way round (k = 7 and 8 straddle 90 degrees) the outline reaches left of the corner.
    EXPECT_LT(points[7].x, 91);
    EXPECT_EQ(points[16].x, 300);
    EXPECT_EQ(points[16].y, 100);
    // The right end mirrors the left one, from its top back to its bottom.
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(points[size_t(32 - k)].x, 300 + (100 - points[size_t(k)].x), 1e-9) << k;
        EXPECT_EQ(points[size_t(32 - k)].y, points[size_t(k)].y) << k;
    }
    EXPECT_NEAR(points[32].x, 300, 1e-9);
    EXPECT_NEAR(points[32].y, 120, 1e-9);
}

TEST(InterfaceDrawing, ImageRectInDesignUnits)
{
    Image image;
    image.width = 200;
    image.height = 51;
    // 100 x 25.5 units at 2 pixels a unit, centred on (400, 300), each edge truncated.
    const ClipRect rect = imageRectAt(400, 300, &image, 2);
    EXPECT_EQ(rect.x1, 350);
    EXPECT_EQ(rect.y1, 287);
    EXPECT_EQ(rect.x2, 450);
    EXPECT_EQ(rect.y2, 312);
    const ClipRect none = imageRectAt(10, 20, nullptr, 2.56);
    EXPECT_EQ(none.x1, 10);
    EXPECT_EQ(none.x2, 10);
}

} // namespace
