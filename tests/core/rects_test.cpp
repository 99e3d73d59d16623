/*
 * Checks rectangle overlap, intersection and the clipping of a picture against a window, in whole
 * numbers and in doubles. The tables concentrate on edges, where inclusive pixel corners and plain
 * coordinates give different answers by one pixel.
 */
#include "core/math/rects.h"

#include <gtest/gtest.h>

// Corners are given as left, top, right, bottom. A right edge of 9 and a left edge of 10 share no
// pixel but still count as overlapping; a left edge of 11 does not.
TEST(Rects, IntegerOverlapCountsSharedEdgeLines)
{
    struct Case {
        int a[4], b[4];
        bool overlap;
    } cases[] = {
        {{0, 0, 9, 9}, {10, 0, 19, 9}, true},   // adjacent pixels
        {{0, 0, 9, 9}, {11, 0, 20, 9}, false},  // one pixel gap
        {{0, 0, 9, 9}, {0, 10, 9, 19}, true},
        {{0, 0, 9, 9}, {0, 11, 9, 20}, false},
        {{0, 0, 99, 99}, {40, 40, 44, 44}, true}, // contained
        {{40, 40, 44, 44}, {0, 0, 99, 99}, true}, // containing
        {{0, 0, 9, 9}, {5, 5, 14, 14}, true},
        {{0, 0, 9, 9}, {20, 20, 29, 29}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rectsOverlap(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]), c.overlap)
            << c.b[0] << "," << c.b[1];
}

TEST(Rects, DoubleOverlapHasNoExtraPixel)
{
    // Touching at exactly 10 counts, but nothing is added to the edge, so 10.5 is already apart.
    EXPECT_TRUE(rectsOverlapF(0, 0, 10, 10, 10, 0, 20, 10));
    EXPECT_FALSE(rectsOverlapF(0, 0, 10, 10, 10.5, 0, 20, 10));
    EXPECT_TRUE(rectsOverlapF(0, 0, 100, 100, 40, 40, 41, 41));
}

TEST(Rects, IntersectionMayBeEmpty)
{
    IntPoint tl, br;
    // The result takes the larger of the two top-left corners and the smaller of the two
    // bottom-right ones: x from max(0, 5) to min(10, 20), y from max(0, -5) to min(10, 8).
    rectIntersection({0, 0}, {10, 10}, {5, -5}, {20, 8}, &tl, &br);
    EXPECT_EQ(tl.x, 5);
    EXPECT_EQ(tl.y, 0);
    EXPECT_EQ(br.x, 10);
    EXPECT_EQ(br.y, 8);
    rectIntersection({0, 0}, {10, 10}, {20, 20}, {30, 30}, &tl, &br);
    // Disjoint rectangles are not reported in any other way; the corners come out reversed, here
    // 10 against 20, and the caller has to compare them.
    EXPECT_LT(br.x, tl.x);

    double l, t, r, b;
    rectIntersectionF(0, 0, 1.5, 1.5, 1, -1, 3, 1.25, &l, &t, &r, &b);
    EXPECT_DOUBLE_EQ(l, 1);
    EXPECT_DOUBLE_EQ(t, 0);
    EXPECT_DOUBLE_EQ(r, 1.5);
    EXPECT_DOUBLE_EQ(b, 1.25);
}

TEST(Rects, ClipBlitRectAgainstAnInclusiveWindow)
{
    // The window's bottom-right pixel belongs to it, so 0 to 99 is 100 wide. A picture at x -5
    // with width 20 is drawn at 0, skips 5 of its own columns and shows 15.
    struct Case {
        IntPoint winTL, winBR;
        int x, y, w, h;
        bool visible;
        int outX, outY, offX, offY, visW, visH;
    } cases[] = {
        {{0, 0}, {99, 99}, 10, 20, 30, 40, true, 10, 20, 0, 0, 30, 40},
        {{0, 0}, {99, 99}, -5, -3, 20, 10, true, 0, 0, 5, 3, 15, 7},
        {{0, 0}, {99, 99}, 90, 95, 20, 10, true, 90, 95, 0, 0, 10, 5},
        {{0, 0}, {99, 99}, -5, 0, 200, 10, true, 0, 0, 5, 0, 100, 10},
        {{10, 10}, {19, 19}, 19, 19, 5, 5, true, 19, 19, 0, 0, 1, 1},
        {{10, 10}, {19, 19}, 6, 6, 5, 5, true, 10, 10, 4, 4, 1, 1},
    };
    for (const Case& c : cases) {
        int outX, outY, offX, offY, visW, visH;
        EXPECT_EQ(clipBlitRect(c.winTL, c.winBR, c.x, c.y, c.w, c.h, &outX, &outY, &offX, &offY, &visW, &visH),
                  c.visible);
        EXPECT_EQ(outX, c.outX);
        EXPECT_EQ(outY, c.outY);
        EXPECT_EQ(offX, c.offX);
        EXPECT_EQ(offY, c.offY);
        EXPECT_EQ(visW, c.visW);
        EXPECT_EQ(visH, c.visH);
    }
}

TEST(Rects, ClipBlitRectOutsideLeavesOutputsAlone)
{
    // The second and third cases miss by a single pixel: x -10 with width 10 ends at -1, and x 100
    // is just past 99.
    struct Case {
        int x, y, w, h;
    } outside[] = {{-20, 0, 10, 10}, {-10, 0, 10, 10}, {100, 0, 10, 10}, {0, 100, 10, 10}, {0, -10, 10, 10}};
    for (const Case& c : outside) {
        int out[6] = {77, 77, 77, 77, 77, 77};
        EXPECT_FALSE(clipBlitRect({0, 0}, {99, 99}, c.x, c.y, c.w, c.h, &out[0], &out[1], &out[2], &out[3], &out[4],
                                  &out[5]));
        for (int v : out)
            EXPECT_EQ(v, 77);
    }
    int out[6];
    // A width of zero is invisible even inside the window.
    EXPECT_FALSE(clipBlitRect({0, 0}, {99, 99}, 10, 10, 0, 5, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5]));
}
