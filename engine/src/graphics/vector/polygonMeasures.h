// Centroids, areas and winding of polygons and triangle lists.
#pragma once

#include "core/math/shapes2d.h"

// The centroid of the fan from the first point; not a number for fewer than three points.
Point2d fanCentroid(const Point2d* points, int count);
// The centroid by the shoelace formula; false, out untouched, for fewer than three points or
// a zero area.
bool polygonCentroid(const Point2d* points, int count, Point2d* out);
// The area-weighted centroid; not a number for no triangles or a zero total area.
Point2d trianglesCentroid(const Triangle2d* triangles, int count);
// Positive for counter-clockwise as drawn with y down.
double triangleSignedArea(const Point2d& p0, const Point2d& p1, const Point2d& p2);
// Swap the first and last corner of every triangle whose signed area is negative / of every
// triangle; both answer whether there was anything to change.
bool fixTriangleWinding(Triangle2d* triangles, int count);
bool reverseTriangles(Triangle2d* triangles, int count);
