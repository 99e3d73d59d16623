// Vector primitives: thick lines drawn with a brush picture, rectangles, arcs and pies,
// rounded rectangles, segment and triangle lists and closed point loops, drawn through the
// drawing interface; and geometry built into the caller's arrays (rounded-rectangle outlines
// and triangles, point transforms, the nine-region stretch of a bordered box).
//
// Coordinates are screen pixels, colours doubles 0..1, angles degrees turning clockwise as
// drawn (an angle t puts a point at centre + r (cos t, sin t) with y down).
//
// A brush is an Image on a sprite sheet: the left half of its picture is the start cap of a
// line, its middle column is stretched along the line and its right half is the end cap.
// Lines without a brush (or of no thickness) are one-pixel lines. Game thread only.
#pragma once

#include "core/math/shapes2d.h"

class Image;

// Arcs and rounded corners are cut into at most this many steps.
constexpr int kMaxArcSegments = 360;

// A line 2 x thickness wide that reaches `thickness` beyond both ends.
bool drawBrushLine(const Image* brush, double thickness, double x0, double y0, double x1, double y1, double r,
                   double g, double b, double a);
void drawRect(const Image* brush, bool fill, bool outline, double thickness, double x1, double y1, double x2,
              double y2, double r, double g, double b, double a);
// A fan of `segments` slices from startDeg to endDeg. With a gradient the fill runs from the
// first colour at the centre to the second at the rim; with pie an outline that is not a whole
// circle also draws the two radii.
void drawArc(const Image* brush, int segments, bool fill, bool outline, bool pie, bool gradient, double thickness,
             double cx, double cy, double radius, double startDeg, double endDeg, double r, double g, double b,
             double a, double r2, double g2, double b2, double a2);
void drawRoundedRect(const Image* brush, int segmentsPerCorner, bool fill, bool outline, double thickness, double x1,
                     double y1, double x2, double y2, double radius, double r, double g, double b, double a);

// The outline of a rounded rectangle as segments (4 x segmentsPerCorner + 4 at most) and its
// area as triangles (4 x segmentsPerCorner + 10 at most); false, writing nothing, when the
// capacity is smaller than that.
bool roundedRectVertices(Segment2d* out, int* outCount, int capacity, int segmentsPerCorner, double x1, double y1,
                         double x2, double y2, double radius);
bool roundedRectTriangles(Triangle2d* out, int* outCount, int capacity, int segmentsPerCorner, double x1, double y1,
                          double x2, double y2, double radius);

bool drawLines(const Segment2d* segments, int count, const Image* brush, double thickness, double r, double g,
               double b, double a);
// With debugOutline, every triangle's edges in the inverted colour and a marker at its centre.
bool drawTriangleList(const Triangle2d* triangles, int count, bool debugOutline, double r, double g, double b,
                      double a);
// The points are closed loops one after another, each ending with a repeat of its first
// point; no line joins two loops. Flag bit 0 marks each loop's centre.
bool drawLoops(const Point2d* points, int count, const Image* brush, int flags, double thickness, double r, double g,
               double b, double a);

// In place: each point p of a width x height box becomes (x, y) + the box's centre-relative
// p, scaled, then turned by angleDeg; the Anchor form turns about (anchorX, anchorY).
void transformPointsAboutCentre(Point2d* points, int count, double width, double height, double x, double y,
                                double angleDeg, double sx, double sy);
void transformPointsAboutAnchor(Point2d* points, int count, double anchorX, double anchorY, double x, double y,
                                double angleDeg, double sx, double sy);

// In place: stretches vertex positions of a width x height box to newWidth x newHeight, keeping
// the borders left, top, right, bottom (the lines that cut the box into nine regions) at their
// distance from the nearest box edge. A point on a dividing line belongs to the region before
// it. Points of a region whose source range is empty go to the start of its target range;
// points more than 999999 outside the box, or not numbers, are left as they are.
void borderStretchVertices(Point2d* points, int count, double width, double height, double left, double top,
                           double right, double bottom, double newWidth, double newHeight);
