// The plain elements of the engine's 2D geometry: points, segments and triangles of doubles.
#pragma once

struct Point2d {
    double x;
    double y;
};

struct Segment2d {
    Point2d a;
    Point2d b;
};

struct Triangle2d {
    Point2d a;
    Point2d b;
    Point2d c;
};

static_assert(sizeof(Point2d) == 16 && sizeof(Segment2d) == 32 && sizeof(Triangle2d) == 48,
              "geometry elements are packed doubles");
