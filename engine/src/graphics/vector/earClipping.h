// Triangulation of simple polygons by ear clipping on a ring of vertices (the diagonal,
// in-cone and crossing tests of the classic method, with the orientation mirrored for y
// pointing down and exact comparisons), and convex pieces made by joining the ears whose
// cut diagonal had convex ends.
//
// The polygon must run so that Area2 of consecutive vertices is negative (clockwise as drawn
// with y down); one that crosses itself, repeats a point or runs the other way has no ear at
// some step. Every failure keeps the triangles written so far and answers false, and the
// work of one call is bounded, so a huge or hostile outline ends with a log line instead of
// a hang; one too large ever to finish within the bound is refused before any work.
#pragma once

#include "core/math/shapes2d.h"

// Twice the signed area of the triangle: (Q - P) x (R - P); positive is clockwise as drawn.
double area2(const Point2d& p, const Point2d& q, const Point2d& r);

// Whether the closed segments ab and cd share a point.
bool segmentsIntersect(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d);

// Triangulates the polygon of the points; writes at most `capacity` triangles.
bool earClipPoints(Triangle2d* out, int* outCount, int capacity, const Point2d* points, int count);
// The same on the start points of the segments.
bool earClipSegments(Triangle2d* out, int* outCount, int capacity, const Segment2d* segments, int count);

// Triangulates as earClipPoints and writes the closed outlines of convex pieces one after
// another, each ending with a repeat of its first point: the hulls of groups of triangles
// joined across convex diagonals, then every triangle left alone.
bool convexPartitionPoints(Triangle2d* triangles, int* triangleCount, int triangleCapacity, Point2d* outline,
                           int* outlineCount, int outlineCapacity, int* pieceCount, const Point2d* points,
                           int count);
bool convexPartitionSegments(Triangle2d* triangles, int* triangleCount, int triangleCapacity, Point2d* outline,
                             int* outlineCount, int outlineCapacity, int* pieceCount, const Segment2d* segments,
                             int count);
