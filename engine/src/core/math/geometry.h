// 2D geometry: point-in-polygon tests, line and segment intersection, point-to-line distance,
// the convex hull, and the hit tests of the scripted interface on circles, rectangles and
// closed-polygon lists.
//
// A closed-polygon list holds polygons one after another: each starts at a point S and ends at
// the next point equal to S; points after the last closing point are ignored.
#pragma once

#include "rects.h"
#include "shapes2d.h"

// A point on an edge counts as inside; an empty polygon contains everything.
bool pointInConvexPolygon(const IntPoint* points, int count, IntPoint point);
bool pointInPolygon(const Point2d* points, int count, double x, double y); // even-odd rule

bool lineIntersection(double* outX, double* outY, Point2d p1, Point2d p2, Point2d p3, Point2d p4);
bool segmentIntersection(double* outX, double* outY, Point2d p1, Point2d p2, Point2d p3, Point2d p4);

// A whole number; with asSegment the distance to the nearer end where the foot falls outside.
double pointToLineDistance(int x1, int y1, int x2, int y2, int px, int py, bool asSegment);

// Sorts points in place; hull needs room for 2 * count points. Nearly collinear turns are
// dropped.
void computeConvexHull(Point2d* points, int count, Point2d* hull, int* hullCount);

bool circleTouchesPolygon(const Point2d* points, int count, double cx, double cy, double radius);
bool circleTouchesRect(double cx, double cy, double radius, double left, double top, double right, double bottom);
// Separating axes; projections count one unit longer, so polygons up to a unit apart touch.
bool convexPolygonsTouch(const Point2d* a, int countA, const Point2d* b, int countB);

bool pointInCircle(double x, double y, double cx, double cy, double radius);
bool pointInRectF(double x, double y, double left, double top, double right, double bottom);
bool pointInPolygonList(const Point2d* list, int count, double x, double y);
bool circlesTouch(double x1, double y1, double r1, double x2, double y2, double r2);
bool circleTouchesPolygonList(const Point2d* list, int count, double cx, double cy, double radius);
bool rectTouchesPolygonList(double left, double top, double right, double bottom, const Point2d* list, int count);
bool polygonListsTouch(const Point2d* listA, int countA, const Point2d* listB, int countB);
bool segmentTouchesCircle(Point2d a, Point2d b, double cx, double cy, double radius);
bool segmentTouchesRect(Point2d a, Point2d b, double left, double top, double right, double bottom);
bool segmentTouchesPolygonList(Point2d a, Point2d b, const Point2d* list, int count);
