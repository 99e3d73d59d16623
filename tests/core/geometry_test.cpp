/*
 * Tests the hit and distance functions on small shapes whose answers can be worked out by hand,
 * from single points and segments up to lists of closed polygons. Many cases come in pairs just
 * inside and just outside a limit, because the functions differ in whether touching exactly
 * counts. Empty shapes are tried too, and their answer also depends on the function.
 */
#include "core/math/geometry.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Two unit-spaced squares as one closed-polygon list: (0,0)-(10,10) and (20,0)-(30,10).
std::vector<Point2d> twoSquares()
{
    // Each square repeats its first point at the end. That repeat is what closes a polygon and
    // lets the next one begin in the same array.
    return {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}};
}

} // namespace

TEST(Geometry, PointInConvexPolygonIncludesEdges)
{
    // Clockwise on screen (y down), as the tanks' hit shapes are wound.
    const IntPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(pointInConvexPolygon(square, 4, {5, 5}));
    EXPECT_TRUE(pointInConvexPolygon(square, 4, {10, 5})); // on an edge: cross 0
    EXPECT_TRUE(pointInConvexPolygon(square, 4, {0, 0}));
    EXPECT_FALSE(pointInConvexPolygon(square, 4, {11, 5}));
    EXPECT_FALSE(pointInConvexPolygon(square, 4, {5, -1}));
    // With no edges there is none to reject the point, so an empty convex polygon contains
    // everything. The even-odd test below answers the opposite, as no edge is crossed.
    EXPECT_TRUE(pointInConvexPolygon(square, 0, {1000, 1000}));
}

TEST(Geometry, PointInPolygonByEvenOdd)
{
    // A U shape: the notch between the arms is outside.
    const Point2d u[] = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    // At height 2 the upright edges lie at x = 0, 1, 2 and 3. From 0.5 there is one to the left
    // and three to the right, both odd, so it is inside; from 1.5 there are two each way, so it is
    // outside.
    EXPECT_TRUE(pointInPolygon(u, 8, 0.5, 2));
    EXPECT_TRUE(pointInPolygon(u, 8, 2.5, 2));
    EXPECT_FALSE(pointInPolygon(u, 8, 1.5, 2));
    EXPECT_TRUE(pointInPolygon(u, 8, 1.5, 0.5));
    EXPECT_FALSE(pointInPolygon(u, 0, 0, 0));
}

TEST(Geometry, LineAndSegmentIntersection)
{
    struct Case {
        Point2d p1, p2, p3, p4;
        bool line, segment;
        double x, y;
    } cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, true, true, 1, 0},
        {{0, 0}, {2, 0}, {1, -1}, {1, 0}, true, true, 1, 0},  // end on the line, other end negative
        {{0, 0}, {2, 0}, {1, 1}, {1, 0}, true, false, 1, 0},  // both ends on the non-negative side
        {{0, 0}, {2, 0}, {5, -1}, {5, 1}, true, false, 5, 0}, // beyond the end of p1-p2
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, false, 0, 0}, // parallel
        {{0, 0}, {0, 0}, {1, -1}, {1, 1}, false, false, 0, 0}, // p1 = p2
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, true, 1, 1},
        {{0, 0}, {2, 0}, {0, 0}, {1, 1}, true, false, 0, 0}, // shared end point
    };
    for (const Case& c : cases) {
        // No case expects -99, so a function that reports a hit without writing the point is
        // caught. The values are set again before the second call, or the first one's result could
        // pass for it.
        double x = -99, y = -99;
        EXPECT_EQ(lineIntersection(&x, &y, c.p1, c.p2, c.p3, c.p4), c.line) << c.p3.x << "," << c.p3.y;
        if (c.line) {
            EXPECT_NEAR(x, c.x, 1e-9);
            EXPECT_NEAR(y, c.y, 1e-9);
        }
        x = y = -99;
        EXPECT_EQ(segmentIntersection(&x, &y, c.p1, c.p2, c.p3, c.p4), c.segment) << c.p3.x << "," << c.p3.y;
        if (c.segment) {
            EXPECT_NEAR(x, c.x, 1e-9);
            EXPECT_NEAR(y, c.y, 1e-9);
        }
    }
}

TEST(Geometry, PointToLineDistance)
{
    // The first four numbers are the line's ends and the next two the point. With true the
    // distance is to the segment, with false to the endless line: (20, 0) is 10 past the end of
    // one but lies on the other. The result has no sign, as (5, -7) shows.
    EXPECT_EQ(pointToLineDistance(0, 0, 10, 0, 0, 10, true), 10);
    EXPECT_EQ(pointToLineDistance(0, 0, 10, 0, 20, 0, true), 10);
    EXPECT_EQ(pointToLineDistance(0, 0, 10, 0, 20, 0, false), 0);
    EXPECT_EQ(pointToLineDistance(0, 0, 10, 0, -3, -4, true), 5);
    EXPECT_EQ(pointToLineDistance(0, 0, 10, 0, 5, -7, false), 7);
    EXPECT_EQ(pointToLineDistance(3, 3, 3, 3, 10, 10, false), 0); // no line at all
}

TEST(Geometry, ConvexHullDropsInnerAndCollinearPoints)
{
    Point2d square[] = {{5, 5}, {0, 0}, {10, 10}, {10, 0}, {0, 10}};
    Point2d hull[10];
    // Starts at a value no hull can have, so the function must set the count even when there is no
    // hull.
    int count = -1;
    computeConvexHull(square, 5, hull, &count);
    ASSERT_EQ(count, 4);
    const Point2d expected[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hull[i].x, expected[i].x) << i;
        EXPECT_EQ(hull[i].y, expected[i].y) << i;
    }
    // A caller that still needs its points in their first order has to pass a copy.
    EXPECT_EQ(square[0].x, 0); // sorted in place
    EXPECT_EQ(square[4].x, 10);

    // Points on one line leave only the two ends.
    Point2d line[] = {{2, 2}, {0, 0}, {1, 1}};
    computeConvexHull(line, 3, hull, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(hull[0].x, 0);
    EXPECT_EQ(hull[1].x, 2);

    // A single point gives a count of 0, not a hull of one point.
    Point2d one[] = {{3, 4}};
    computeConvexHull(one, 1, hull, &count);
    EXPECT_EQ(count, 0);
    computeConvexHull(one, 0, hull, &count);
    EXPECT_EQ(count, 0);
}

TEST(Geometry, CircleAgainstRectangleCorners)
{
    // Rectangle 0..10 x 0..10 (hw = hh = 5, centre 5,5); radius 10.
    const double r = 10;
    // Near a corner the true distance counts, not the reach in x and y. An offset of 7 both ways
    // is about 9.9 from the corner and touches; 8 both ways is about 11.3 and does not, though
    // each offset alone is within the radius.
    EXPECT_TRUE(circleTouchesRect(5 + 5 + 0.7 * r, 5 + 5 + 0.7 * r, r, 0, 0, 10, 10));
    EXPECT_FALSE(circleTouchesRect(5 + 5 + 0.8 * r, 5 + 5 + 0.8 * r, r, 0, 0, 10, 10));
    EXPECT_TRUE(circleTouchesRect(5, 5 + 5 + r, r, 0, 0, 10, 10));   // dx <= hw, dy = hh + r
    EXPECT_FALSE(circleTouchesRect(5, 5 + 5 + r + 0.01, r, 0, 0, 10, 10));
}

TEST(Geometry, CircleAgainstPolygon)
{
    const Point2d square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(circleTouchesPolygon(square, 4, 5, 5, 1));      // inside
    EXPECT_TRUE(circleTouchesPolygon(square, 4, 12, 5, 2.5));   // near an edge
    EXPECT_FALSE(circleTouchesPolygon(square, 4, 12, 5, 2));    // exactly 2 away: not less
    // The corner (10, 10) is about 2.83 away, between the two radii tried.
    EXPECT_TRUE(circleTouchesPolygon(square, 4, 12, 12, 3));    // near a corner
    EXPECT_FALSE(circleTouchesPolygon(square, 4, 12, 12, 2.8));
    EXPECT_FALSE(circleTouchesPolygon(square, 0, 0, 0, 100));
}

TEST(Geometry, ConvexPolygonsTouchWithinOneUnit)
{
    const Point2d a[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Point2d near[] = {{10.5, 0}, {20, 0}, {20, 10}, {10.5, 10}};
    const Point2d far[] = {{12, 0}, {20, 0}, {20, 10}, {12, 10}};
    // The gaps are 0.5 and 2, one on each side of the tolerance.
    EXPECT_TRUE(convexPolygonsTouch(a, 4, near, 4));
    EXPECT_FALSE(convexPolygonsTouch(a, 4, far, 4));
}

TEST(Geometry, ClosedPolygonListHitTests)
{
    const std::vector<Point2d> list = twoSquares();
    const int n = int(list.size());
    EXPECT_TRUE(pointInPolygonList(list.data(), n, 25, 5));  // in the second square
    EXPECT_FALSE(pointInPolygonList(list.data(), n, 15, 5)); // between them
    EXPECT_TRUE(pointInPolygonList(list.data(), n, 5, 5));
    EXPECT_FALSE(pointInPolygonList(nullptr, 0, 5, 5));
    EXPECT_FALSE(pointInPolygonList(list.data(), 1, 0, 0));

    // An unclosed tail is ignored.
    std::vector<Point2d> tail = list;
    tail.insert(tail.end(), {{40, 0}, {50, 0}, {50, 10}});
    // The point would be inside the triangle if the tail returned to (40, 0).
    EXPECT_FALSE(pointInPolygonList(tail.data(), int(tail.size()), 45, 2));

    // The centre is 5 from both squares, so the radii fall on either side of that.
    EXPECT_TRUE(circleTouchesPolygonList(list.data(), n, 15, 5, 5.5));
    EXPECT_FALSE(circleTouchesPolygonList(list.data(), n, 15, 5, 4.5));

    EXPECT_TRUE(rectTouchesPolygonList(12, 2, 19, 8, list.data(), n)); // 1 unit from the second square
    // Ending at 17, the rectangle is 3 from the second square and still 2 from the first.
    EXPECT_FALSE(rectTouchesPolygonList(12, 2, 17, 8, list.data(), n));

    const Point2d other[] = {{31, 0}, {35, 0}, {35, 5}, {31, 0}};
    const Point2d away[] = {{50, 0}, {55, 0}, {55, 5}, {50, 0}};
    EXPECT_TRUE(polygonListsTouch(list.data(), n, other, 4));
    EXPECT_FALSE(polygonListsTouch(list.data(), n, away, 4));

    EXPECT_TRUE(segmentTouchesPolygonList({15, 5}, {25, 5}, list.data(), n));  // end inside
    EXPECT_TRUE(segmentTouchesPolygonList({-5, 5}, {35, 5}, list.data(), n));  // crosses edges
    EXPECT_FALSE(segmentTouchesPolygonList({12, 5}, {18, 5}, list.data(), n)); // in the gap
    EXPECT_TRUE(segmentTouchesPolygonList({15, 15}, {-5, -5}, list.data(), n)); // a diagonal through a corner region
}

TEST(Geometry, SimpleShapeHitTests)
{
    // A point exactly on the circle or the rectangle's edge is inside, but two circles whose
    // centres are exactly their radii apart do not touch.
    EXPECT_TRUE(pointInCircle(3, 4, 0, 0, 5));
    EXPECT_FALSE(pointInCircle(3, 4.01, 0, 0, 5));
    EXPECT_TRUE(pointInRectF(10, 0, 0, 0, 10, 10));
    EXPECT_FALSE(pointInRectF(10.01, 0, 0, 0, 10, 10));
    EXPECT_TRUE(circlesTouch(0, 0, 1, 1.9, 0, 1));
    EXPECT_FALSE(circlesTouch(0, 0, 1, 2, 0, 1));
}

TEST(Geometry, SegmentAgainstCircleAndRect)
{
    EXPECT_TRUE(segmentTouchesCircle({-10, 0}, {10, 0}, 0, 1, 2));  // passes through
    EXPECT_FALSE(segmentTouchesCircle({-10, 0}, {10, 0}, 0, 3, 2)); // line misses
    // The endless line runs through the centre, so only the check against the segment's ends can
    // reject this.
    EXPECT_FALSE(segmentTouchesCircle({5, 0}, {10, 0}, 0, 0, 2));   // line hits, segment stops short
    EXPECT_TRUE(segmentTouchesCircle({1, 0}, {10, 0}, 0, 0, 2));    // starts inside

    EXPECT_TRUE(segmentTouchesRect({-5, 5}, {15, 6}, 0, 0, 10, 10));
    EXPECT_FALSE(segmentTouchesRect({-5, 5}, {-1, 6}, 0, 0, 10, 10)); // both left of the rectangle
    EXPECT_FALSE(segmentTouchesRect({-5, 20}, {15, 30}, 0, 0, 10, 10));
    EXPECT_TRUE(segmentTouchesRect({5, -5}, {6, 15}, 0, 0, 10, 10)); // steep
}
