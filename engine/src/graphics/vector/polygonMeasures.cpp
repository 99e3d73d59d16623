/*
 * Computes centroids as sums weighted by signed area, so the winding of a whole shape cancels in
 * the division. The weights are twice the area and the corner sums three times a mean, hence the 3
 * in each divisor. The winding functions edit the triangles in place.
 */
#include "polygonMeasures.h"

#include "earClipping.h"

#include <limits>
#include <utility>

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

} // namespace

Point2d fanCentroid(const Point2d* points, int count)
{
    double sx = 0, sy = 0, weight = 0;
    for (int k = 1; k + 1 < count; ++k) {
        const Point2d& p0 = points[0];
        const Point2d& pk = points[k];
        const Point2d& pn = points[k + 1];
        const double w = area2(p0, pk, pn);
        sx += (p0.x + pk.x + pn.x) * w;
        sy += (p0.y + pk.y + pn.y) * w;
        weight += w;
    }
    if (count < 3)
        return {kNan, kNan};
    // A zero total area makes this division non-finite, so callers must test the result before
    // using it.
    return {sx / (3 * weight), sy / (3 * weight)};
}

bool polygonCentroid(const Point2d* points, int count, Point2d* out)
{
    if (count <= 2 || !points)
        return false;
    double sx = 0, sy = 0, sum = 0;
    for (int i = 0; i < count; ++i) {
        const Point2d& pi = points[i];
        // Point 0 pairs with the last one, which closes the outline without a repeated point.
        const Point2d& pj = points[i == 0 ? count - 1 : i - 1];
        // Square (0,0), (2,0), (2,2), (0,2): c is 0, 0, 4, 4, sx and sy both reach 24, and 24 / (3
        // * 8) gives 1.
        const double c = pj.x * pi.y - pi.x * pj.y;
        sx += (pj.x + pi.x) * c;
        sy += (pj.y + pi.y) * c;
        sum += c;
    }
    if (sum == 0)
        return false;
    *out = {sx / (3 * sum), sy / (3 * sum)};
    return true;
}

Point2d trianglesCentroid(const Triangle2d* triangles, int count)
{
    double sx = 0, sy = 0, weight = 0;
    for (int i = 0; i < count; ++i) {
        const Triangle2d& t = triangles[i];
        const double w = area2(t.a, t.b, t.c);
        sx += (t.a.x + t.b.x + t.c.x) * w;
        sy += (t.a.y + t.b.y + t.c.y) * w;
        weight += w;
    }
    if (count < 1 || weight == 0)
        return {kNan, kNan};
    return {sx / (3 * weight), sy / (3 * weight)};
}

double triangleSignedArea(const Point2d& p0, const Point2d& p1, const Point2d& p2)
{
    // area2 is positive for clockwise as drawn, so the sign is flipped: (0,0), (1,0), (0,1) gives
    // -0.5.
    return -0.5 * area2(p0, p1, p2);
}

bool fixTriangleWinding(Triangle2d* triangles, int count)
{
    if (!triangles || count <= 0)
        return false;
    for (int i = 0; i < count; ++i)
        if (triangleSignedArea(triangles[i].a, triangles[i].b, triangles[i].c) < 0)
            std::swap(triangles[i].a, triangles[i].c);
    return true;
}

bool reverseTriangles(Triangle2d* triangles, int count)
{
    if (!triangles || count <= 0)
        return false;
    for (int i = 0; i < count; ++i)
        std::swap(triangles[i].a, triangles[i].c);
    return true;
}
