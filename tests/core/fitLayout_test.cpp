/*
 * Checks that a source is scaled evenly to fit a box less its margins, centred there and drawn in
 * by half a unit at each edge, and that the transform puts the source's origin at the layout's
 * corner.
 */
#include "core/math/fitLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(AspectFit, SquareSourceInAWideBox)
{
    const AspectFitLayout a = fitAspectLayout(100, 50, 0, 0, 0, 0, 0, 0, 10, 10);
    EXPECT_DOUBLE_EQ(a.scaleX, 5);
    EXPECT_DOUBLE_EQ(a.scaleY, 5);
    EXPECT_DOUBLE_EQ(a.left, 25.5);
    EXPECT_DOUBLE_EQ(a.right, 74.5);
    EXPECT_DOUBLE_EQ(a.top, 0.5);
    EXPECT_DOUBLE_EQ(a.bottom, 49.5);
    EXPECT_DOUBLE_EQ(a.availableAspect, 2);
}

TEST(AspectFit, SameAspectFillsTheAreaInsideTheMargins)
{
    // The margins leave 200 by 100, twice the source both ways. The width is 199 for the two half
    // units, and 3 and -2 shift the result.
    const AspectFitLayout a = fitAspectLayout(220, 120, 10, 10, 10, 10, 3, -2, 100, 50);
    EXPECT_DOUBLE_EQ(a.scaleX, 2);
    EXPECT_DOUBLE_EQ(a.scaleY, 2);
    EXPECT_DOUBLE_EQ(a.right - a.left, 199);
    EXPECT_DOUBLE_EQ(a.left, 10.5 + 3);
    EXPECT_DOUBLE_EQ(a.top, 10.5 - 2);

    const Matrix4 m = fitAspectTransform(220, 120, 10, 10, 10, 10, 3, -2, 100, 50);
    Matrix4::Point origin{0, 0};
    m.TransformPoint(origin);
    EXPECT_DOUBLE_EQ(origin.x, a.left);
    EXPECT_DOUBLE_EQ(origin.y, a.top);
}

TEST(AspectFit, TallSourceAndAnEmptyBox)
{
    const AspectFitLayout a = fitAspectLayout(100, 100, 0, 0, 0, 0, 0, 0, 10, 40);
    // The height limits: 100 / 40 is 2.5, where the width would allow 10.
    EXPECT_DOUBLE_EQ(a.scaleY, 2.5);
    EXPECT_DOUBLE_EQ(a.top, 0.5);
    // 0 / 0 is unordered: the height decides.
    const AspectFitLayout e = fitAspectLayout(0, 0, 0, 0, 0, 0, 0, 0, 10, 10);
    EXPECT_DOUBLE_EQ(e.scaleX, 0);
}

} // namespace
