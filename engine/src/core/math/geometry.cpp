/*
 * Answers hit tests and intersections with plain functions that keep no state between calls. The
 * line tests turn the first line into an x axis and read the crossing off it, while the convex
 * tests look for an axis on which the two shapes lie apart. The list functions walk their polygons
 * through one shared helper and hand each to a single-polygon test, stopping at the first hit.
 * Borders are not treated alike: some tests count bare contact as a hit and others do not.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Exact comparison without tolerance: a list polygon closes only on a point with identical
// coordinates, and a NaN coordinate never matches.
bool samePoint(Point2d a, Point2d b)
{
    return a.x == b.x && a.y == b.y;
}

// Products in 32-bit arithmetic that wraps, as the integer tests have always computed them.
int32_t wrapMul(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so the work is done unsigned, modulo 2^32: 65536 *
    // 65536 gives 0.
    return int32_t(uint32_t(a) * uint32_t(b));
}

int32_t wrapAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

int32_t wrapSub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}

// The line p1-p2 becomes the x axis; C and D are p3 and p4 in that frame.
struct LineFrame {
    double cosA, sinA, length;
    Point2d c, d;
};

// p1 and p2 must differ, or the divisions by length give NaN; both callers reject equal points
// first. The frame is only rotated and moved, not scaled, so positions along it are real distances
// from p1.
LineFrame toLineFrame(Point2d p1, Point2d p2, Point2d p3, Point2d p4)
{
    LineFrame f;
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    f.length = std::sqrt(dx * dx + dy * dy);
    f.cosA = dx / f.length;
    f.sinA = dy / f.length;
    auto map = [&](Point2d p) {
        const double x = p.x - p1.x;
        const double y = p.y - p1.y;
        return Point2d{x * f.cosA + y * f.sinA, y * f.cosA - x * f.sinA};
    };
    f.c = map(p3);
    f.d = map(p4);
    return f;
}

// The x at which the line through c and d meets y = 0. The two y values must differ. With c = (0,
// -1) and d = (4, 3) it is 4 + (0 - 4) * 3 / (3 + 1) = 1.
double crossingPosition(const LineFrame& f)
{
    return f.d.x + (f.c.x - f.d.x) * f.d.y / (f.d.y - f.c.y);
}

// Calls visit(first, count) for each polygon of a closed-polygon list, without its closing
// point; stops early when visit answers true.
template <typename Visit>
bool anyPolygon(const Point2d* list, int count, Visit visit)
{
    if (!list || count < 2)
        return false;
    int start = 0;
    while (start < count) {
        // The list A B C A D E D gives (A B C, 3) and then (D E, 2). A tail that never returns to
        // its start ends the walk without being visited.
        int end = start + 1;
        while (end < count && !samePoint(list[end], list[start]))
            ++end;
        if (end >= count)
            return false;
        if (visit(list + start, end - start))
            return true;
        start = end + 1;
    }
    return false;
}

// Reads points[0] unconditionally, so count must be at least 1.
void projectOnAxis(const Point2d* points, int count, double ax, double ay, double* lo, double* hi)
{
    *lo = *hi = points[0].x * ax + points[0].y * ay;
    for (int i = 1; i < count; ++i) {
        const double p = points[i].x * ax + points[i].y * ay;
        *lo = std::min(*lo, p);
        *hi = std::max(*hi, p);
    }
}

// True when the normal of some edge of edges is an axis on which a and b lie apart. One call tries
// the normals of one polygon only, so a full test needs a call for each polygon.
bool separatedByEdgesOf(const Point2d* edges, int edgeCount, const Point2d* a, int countA, const Point2d* b,
                        int countB)
{
    for (int i = 0; i < edgeCount; ++i) {
        const Point2d prev = edges[i == 0 ? edgeCount - 1 : i - 1];
        const Point2d next = edges[i];
        // Two equal neighbouring points make len 0 and the axis NaN; the comparison below is then
        // false, so such an edge separates nothing.
        const double len = std::sqrt((next.x - prev.x) * (next.x - prev.x) + (next.y - prev.y) * (next.y - prev.y));
        const double ax = (next.y - prev.y) / len;
        const double ay = -(next.x - prev.x) / len;
        double minA, maxA, minB, maxB;
        projectOnAxis(a, countA, ax, ay, &minA, &maxA);
        projectOnAxis(b, countB, ax, ay, &minB, &maxB);
        const double spanA = maxA - minA + 1;
        const double spanB = maxB - minB + 1;
        // Centre distance against half the summed spans. Projections 0..10 and 11..20 have spans
        // 11 and 10 and centres 5.5 and 16: 10.5 is not above 10.5, so they still touch.
        if (std::fabs((minA + spanA * 0.5) - (minB + spanB * 0.5)) > (spanA + spanB) * 0.5)
            return true;
    }
    return false;
}

} // namespace

bool pointInConvexPolygon(const IntPoint* points, int count, IntPoint point)
{
    for (int i = 0; i < count; ++i) {
        const IntPoint p = points[i];
        const IntPoint q = points[(i + 1) % count];
        // Positive when the point lies outside this edge, for corners ordered like (0,0), (10,0),
        // (10,10), (0,10). On the first edge, (5,5) gives -50 and (5,-1) gives 10. The opposite
        // order flips the signs, so interior points would be refused.
        const int32_t cross = wrapAdd(wrapMul(wrapSub(point.x, p.x), wrapSub(q.y, p.y)),
                                      wrapMul(wrapSub(p.x, q.x), wrapSub(point.y, p.y)));
        if (cross >= 1)
            return false;
    }
    return true;
}

bool pointInPolygon(const Point2d* points, int count, double x, double y)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const Point2d& pi = points[i];
        const Point2d& pj = points[j];
        // Counts the edges crossed by a ray running towards larger x. Testing > on both ends
        // assigns a corner level with the ray consistently to its two edges, and it skips
        // horizontal edges, so the division never sees equal y values.
        if ((pi.y > y) != (pj.y > y) && x < pi.x + (y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y))
            inside = !inside;
    }
    return inside;
}

bool lineIntersection(double* outX, double* outY, Point2d p1, Point2d p2, Point2d p3, Point2d p4)
{
    if (samePoint(p1, p2) || samePoint(p3, p4))
        return false;
    const LineFrame f = toLineFrame(p1, p2, p3, p4);
    // Parallel lines have no crossing, and this is also the divisor in crossingPosition. On false
    // the outputs are left untouched.
    if (f.c.y == f.d.y)
        return false;
    const double pos = crossingPosition(f);
    *outX = p1.x + f.cosA * pos;
    *outY = p1.y + f.sinA * pos;
    return true;
}

bool segmentIntersection(double* outX, double* outY, Point2d p1, Point2d p2, Point2d p3, Point2d p4)
{
    if (samePoint(p1, p2) || samePoint(p3, p4))
        return false;
    // Segments that share an endpoint do not count as intersecting.
    if (samePoint(p1, p3) || samePoint(p2, p3) || samePoint(p1, p4) || samePoint(p2, p4))
        return false;
    const LineFrame f = toLineFrame(p1, p2, p3, p4);
    // p3 and p4 must lie on opposite sides of the first line, with y = 0 counted as the positive
    // side. Equal y values therefore always stop here, which keeps the divisor in crossingPosition
    // nonzero.
    if ((f.c.y < 0 && f.d.y < 0) || (f.c.y >= 0 && f.d.y >= 0))
        return false;
    const double pos = crossingPosition(f);
    // Both ends of the first segment are included.
    if (pos < 0 || pos > f.length)
        return false;
    *outX = p1.x + f.cosA * pos;
    *outY = p1.y + f.sinA * pos;
    return true;
}

double pointToLineDistance(int x1, int y1, int x2, int y2, int px, int py, bool asSegment)
{
    const int length = int(std::sqrt(double(x1 - x2) * double(x1 - x2) + double(y1 - y2) * double(y1 - y2)));
    // Wider than the cross product, so that negating the lowest 32-bit value at the end cannot
    // overflow.
    int64_t perp = 0;
    if (length != 0) {
        // Twice the triangle's area, signed by side; dividing by the base gives the height. For
        // the line (0,0)-(10,0) and the point (3,4) it is 4 * 10 = 40, and 40 / 10 = 4.
        const int32_t cross = wrapAdd(wrapMul(wrapSub(py, y1), wrapSub(x2, x1)), wrapMul(wrapSub(x1, px), wrapSub(y2, y1)));
        perp = int64_t(double(cross) / length);
    }
    if (asSegment) {
        auto distanceTo = [&](int x, int y) {
            return double(int(std::sqrt(double(px - x) * double(px - x) + double(py - y) * double(py - y))));
        };
        // A positive dot product puts the point beyond (x2, y2); the next test does the same for
        // (x1, y1). The values are integers, so >= 1 means > 0.
        if (wrapAdd(wrapMul(wrapSub(x2, x1), wrapSub(px, x2)), wrapMul(wrapSub(y2, y1), wrapSub(py, y2))) >= 1)
            return distanceTo(x2, y2);
        if (wrapAdd(wrapMul(wrapSub(x1, x2), wrapSub(px, x1)), wrapMul(wrapSub(y1, y2), wrapSub(py, y1))) >= 1)
            return distanceTo(x1, y1);
    }
    return double(perp < 0 ? -perp : perp);
}

// Builds the lower chain from left to right and the upper chain back again, popping points that do
// not turn far enough. The square (0,0), (4,0), (4,4), (0,4) with (2,2) inside gives the four
// corners in that order.
void computeConvexHull(Point2d* points, int count, Point2d* hull, int* hullCount)
{
    std::sort(points, points + std::max(count, 0),
              [](const Point2d& a, const Point2d& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto turn = [&](int k, const Point2d& p) {
        const Point2d& o = hull[k - 2];
        const Point2d& a = hull[k - 1];
        // The cast drops the fraction, so a cross product of 0.9 becomes 0 and the middle point is
        // popped.
        return int64_t((a.x - o.x) * (p.y - o.y) - (a.y - o.y) * (p.x - o.x));
    };
    int k = 0;
    for (int i = 0; i < count; ++i) {
        while (k >= 2 && turn(k, points[i]) < 1)
            --k;
        hull[k++] = points[i];
    }
    const int lowerSize = k;
    for (int i = count - 2; i >= 0; --i) {
        // The bound protects the end of the lower chain, where the upper one begins, from being
        // popped.
        while (k >= lowerSize + 1 && turn(k, points[i]) < 1)
            --k;
        hull[k++] = points[i];
    }
    *hullCount = std::max(k - 1, 0);
}

bool circleTouchesPolygon(const Point2d* points, int count, double cx, double cy, double radius)
{
    if (count < 1)
        return false;
    Point2d p = points[count - 1];
    for (int i = 0; i < count; ++i) {
        const Point2d q = points[i];
        bool touches;
        // Picks the nearest part of the edge p-q: beyond q its distance is to q, beyond p to p,
        // and otherwise it is the perpendicular. Comparisons are strict, so a circle that just
        // grazes the outline does not touch.
        if ((q.x - p.x) * (cx - q.x) + (q.y - p.y) * (cy - q.y) > 0) {
            touches = std::hypot(cx - q.x, cy - q.y) < radius;
        } else if ((cx - p.x) * (p.x - q.x) + (cy - p.y) * (p.y - q.y) > 0) {
            touches = std::hypot(cx - p.x, cy - p.y) < radius;
        } else {
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            const double cross = std::fabs((cy - p.y) * (q.x - p.x) - (cx - p.x) * (q.y - p.y));
            touches = (len == 0 ? 0.0 : cross / len) < radius;
        }
        if (touches)
            return true;
        p = q;
    }
    // A circle lying wholly inside reaches no edge, so its centre decides.
    return pointInPolygon(points, count, cx, cy);
}

bool circleTouchesRect(double cx, double cy, double radius, double left, double top, double right, double bottom)
{
    const double hw = (right - left) * 0.5;
    const double hh = (bottom - top) * 0.5;
    const double dx = std::fabs(cx - (left + hw));
    const double dy = std::fabs(cy - (top + hh));
    if (dx > hw + radius || dy > hh + radius)
        return false;
    if (dx <= hw || dy <= hh)
        return true;
    // Only the corner regions get here. For a square from 0 to 10, a circle at (13,14) with radius
    // 5 leaves 3 and 4 past the corner: 9 + 16 <= 25, so it touches.
    return (dx - hw) * (dx - hw) + (dy - hh) * (dy - hh) <= radius * radius;
}

bool convexPolygonsTouch(const Point2d* a, int countA, const Point2d* b, int countB)
{
    // The projections need at least one point on each side.
    if (countA < 1 || countB < 1)
        return false;
    return !separatedByEdgesOf(a, countA, a, countA, b, countB) && !separatedByEdgesOf(b, countB, a, countA, b, countB);
}

bool pointInCircle(double x, double y, double cx, double cy, double radius)
{
    return std::hypot(x - cx, y - cy) <= radius;
}

bool pointInRectF(double x, double y, double left, double top, double right, double bottom)
{
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool pointInPolygonList(const Point2d* list, int count, double x, double y)
{
    return anyPolygon(list, count, [&](const Point2d* poly, int n) { return pointInPolygon(poly, n, x, y); });
}

bool circlesTouch(double x1, double y1, double r1, double x2, double y2, double r2)
{
    return std::hypot(x1 - x2, y1 - y2) < r1 + r2;
}

bool circleTouchesPolygonList(const Point2d* list, int count, double cx, double cy, double radius)
{
    return anyPolygon(list, count,
                      [&](const Point2d* poly, int n) { return circleTouchesPolygon(poly, n, cx, cy, radius); });
}

bool rectTouchesPolygonList(double left, double top, double right, double bottom, const Point2d* list, int count)
{
    const double l = float(left);
    const double t = float(top);
    const double r = float(right);
    const double b = float(bottom);
    // The corners must follow the outline, since neighbouring entries supply the edge normals.
    const Point2d rect[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    return anyPolygon(list, count, [&](const Point2d* poly, int n) { return convexPolygonsTouch(rect, 4, poly, n); });
}

bool polygonListsTouch(const Point2d* listA, int countA, const Point2d* listB, int countB)
{
    return anyPolygon(listA, countA, [&](const Point2d* polyA, int na) {
        return anyPolygon(listB, countB,
                          [&](const Point2d* polyB, int nb) { return convexPolygonsTouch(polyA, na, polyB, nb); });
    });
}

bool segmentTouchesCircle(Point2d a, Point2d b, double cx, double cy, double radius)
{
    // Single precision throughout, as the interface's touch tests have always run.
    const float ax = float(a.x), ay = float(a.y), bx = float(b.x), by = float(b.y);
    const float fx = float(cx), fy = float(cy), r = float(radius);
    const float dx = bx - ax;
    const float dy = by - ay;
    const float qa = dx * dx + dy * dy;
    const float qb = 2 * ((ax - fx) * dx + (ay - fy) * dy);
    const float sumA = ax * ax + ay * ay;
    const float sumC = fx * fx + fy * fy;
    const float cross = 2 * (ax * fx + ay * fy);
    // Constant term of the quadratic for the positions t where a + t (b - a) lies on the circle.
    // Regrouping this sum changes its rounding and may flip borderline answers.
    const float qc = ((sumA + sumC) - cross) - r * r;
    const float disc = qb * qb - 4 * qa * qc;
    if (disc < 0)
        return false;
    const float root = std::sqrt(disc);
    const float t1 = (root - qb) / (2 * qa);
    const float t2 = (-qb - root) / (2 * qa);
    const float p1x = ax + t1 * dx, p1y = ay + t1 * dy;
    const float p2x = ax + t2 * dx, p2y = ay + t2 * dy;
    // Both crossings are measured from the end farther from the centre and compared with the
    // segment's length; on a tie that end is a.
    const bool aNearer = std::hypot(ax - fx, ay - fy) < std::hypot(bx - fx, by - fy);
    const float ex = aNearer ? bx : ax;
    const float ey = aNearer ? by : ay;
    const float length = std::hypot(ax - bx, ay - by);
    return std::hypot(ex - p1x, ey - p1y) < length || std::hypot(ex - p2x, ey - p2y) < length;
}

bool segmentTouchesRect(Point2d a, Point2d b, double left, double top, double right, double bottom)
{
    // Both ends on or beyond the same border rule out a hit. What remains is whether the infinite
    // line passes through the rectangle, so its crossings with the four border lines suffice.
    if ((a.x <= left && b.x <= left) || (a.y <= top && b.y <= top) || (a.x >= right && b.x >= right) ||
        (a.y >= bottom && b.y >= bottom))
        return false;
    // A vertical segment makes m infinite, which puts xt and xb at a.x; a horizontal one makes m
    // zero, which puts yl and yr at a.y.
    const float m = float((b.y - a.y) / (b.x - a.x));
    const float yl = float(a.y + (left - a.x) * m);
    const float yr = float(a.y + (right - a.x) * m);
    const float xt = float(a.x + (top - a.y) / m);
    const float xb = float(a.x + (bottom - a.y) / m);
    return (top < yl && yl < bottom) || (top < yr && yr < bottom) || (left < xt && xt < right) ||
           (left < xb && xb < right);
}

bool segmentTouchesPolygonList(Point2d a, Point2d b, const Point2d* list, int count)
{
    return anyPolygon(list, count, [&](const Point2d* poly, int n) {
        // Catches a segment that lies wholly inside and so crosses no edge.
        if (pointInPolygon(poly, n, a.x, a.y) || pointInPolygon(poly, n, b.x, b.y))
            return true;
        double x, y;
        for (int i = 0; i < n; ++i)
            if (segmentIntersection(&x, &y, a, b, poly[i], poly[(i + 1) % n]))
                return true;
        return false;
    });
}
