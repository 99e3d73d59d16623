#include "earClipping.h"

#include "core/math/geometry.h"
#include "platform/cp_log.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Steps one triangulation may take, counting crossing tests, steps of the search for an ear and
// comparisons while joining pieces (a millisecond or two): a convex outline of n points needs
// about 2n^2, so outlines of a few hundred points, as widgets and their colliders have, fit well.
constexpr int64_t kMaxWorkSteps = 500'000;

// Each of the n - 3 ears an outline loses was confirmed by a crossing walk of the ring as it
// then was, which tests every edge but the four at its ends: no outline succeeds in fewer
// steps than this, so one that needs more than the allowance is refused before any work.
int64_t leastSteps(int count)
{
    const int64_t n = count;
    return n > 4 ? (n - 4) * (n - 3) / 2 : 0;
}

bool samePoint(const Point2d& a, const Point2d& b)
{
    return a.x == b.x && a.y == b.y;
}

// r lies on the closed segment pq, collinear and within its range.
bool between(const Point2d& p, const Point2d& q, const Point2d& r)
{
    if (area2(p, q, r) != 0)
        return false;
    if (p.x != q.x)
        return (p.x <= r.x && r.x <= q.x) || (p.x >= r.x && r.x >= q.x);
    return (p.y <= r.y && r.y <= q.y) || (p.y >= r.y && r.y >= q.y);
}

// The diagonal cut off by one ear: its ends and whether both of them were convex.
struct Diagonal {
    Point2d b, c;
    bool mergeable;
    int triangle;
};

// The polygon as a circular doubly linked ring over a vector, in input order from the head.
class EarClipper {
public:
    EarClipper(const Point2d* points, int count) : ring(size_t(count))
    {
        for (int i = 0; i < count; ++i)
            ring[size_t(i)] = {points[i], false, (i + 1) % count, (i + count - 1) % count};
    }

    // Writes the triangles; with `diagonals`, records every cut for the convex pieces.
    bool Run(Triangle2d* out, int* outCount, int capacity, std::vector<Diagonal>* diagonals)
    {
        const int count = int(ring.size());
        if (leastSteps(count) > kMaxWorkSteps) {
            cp_log("Triangulation: an outline of %i points is too large to triangulate\n", count);
            return false;
        }
        for (Vertex& v : ring)
            v.ear = isDiagonal(v.prev, v.next);
        for (int left = count; left > 3; --left) {
            if (!Spend(0)) {
                cp_log("Triangulation: an outline of %i points is too large; stopped after %i triangles\n", count,
                       *outCount);
                return false;
            }
            int e = head;
            while (!ring[size_t(e)].ear) {
                e = ring[size_t(e)].next;
                Spend(1);
                if (e == head) {
                    cp_log("Triangulation: no ear left after %i of %i triangles (the outline crosses itself, "
                           "repeats a point or runs the wrong way)\n",
                           *outCount, count - 2);
                    return false;
                }
            }
            if (!roomFor(*outCount, capacity))
                return false;
            const int b = ring[size_t(e)].prev, a = ring[size_t(b)].prev;
            const int c = ring[size_t(e)].next, d = ring[size_t(c)].next;
            out[(*outCount)++] = {at(b), at(e), at(c)};
            if (diagonals) {
                const bool convexB = area2(at(b), at(e), at(a)) <= 0;
                const bool convexC = area2(at(c), at(d), at(e)) <= 0;
                diagonals->push_back({at(b), at(c), convexB && convexC, *outCount - 1});
            }
            ring[size_t(b)].ear = isDiagonal(a, c);
            ring[size_t(c)].ear = isDiagonal(b, d);
            ring[size_t(b)].next = c;
            ring[size_t(c)].prev = b;
            head = c;
        }
        if (!roomFor(*outCount, capacity))
            return false;
        out[(*outCount)++] = {at(ring[size_t(head)].prev), at(head), at(ring[size_t(head)].next)};
        return true;
    }

    // Counts steps against the allowance; false once it is spent.
    bool Spend(int64_t steps)
    {
        work += steps;
        return work <= kMaxWorkSteps;
    }

private:
    struct Vertex {
        Point2d p;
        bool ear;
        int next, prev;
    };

    const Point2d& at(int v) const { return ring[size_t(v)].p; }

    static bool roomFor(int written, int capacity)
    {
        if (written < capacity)
            return true;
        cp_log("Triangulation: no room for more than %i triangles\n", capacity);
        return false;
    }

    bool inCone(int a, int b) const
    {
        const Point2d& a0 = at(ring[size_t(a)].prev);
        const Point2d& a1 = at(ring[size_t(a)].next);
        if (area2(at(a), a1, a0) <= 0)
            return area2(at(a), at(b), a0) < 0 && area2(at(b), at(a), a1) < 0;
        return !(area2(at(a), at(b), a1) <= 0 && area2(at(b), at(a), a0) <= 0);
    }

    // No edge of the ring that does not touch a or b crosses ab. Most edges lie clear of ab's
    // box, and a box comparison costs a fraction of the crossing test, which is the whole cost
    // of an outline that never finds its ears.
    bool noCrossing(int a, int b)
    {
        const Point2d& pa = at(a);
        const Point2d& pb = at(b);
        const double left = std::min(pa.x, pb.x), right = std::max(pa.x, pb.x);
        const double top = std::min(pa.y, pb.y), bottom = std::max(pa.y, pb.y);
        int c = head;
        do {
            const int c1 = ring[size_t(c)].next;
            if (c != a && c1 != a && c != b && c1 != b) {
                if (!Spend(1))
                    return false;
                const Point2d& pc = at(c);
                const Point2d& pd = at(c1);
                const bool apart = std::max(pc.x, pd.x) < left || std::min(pc.x, pd.x) > right ||
                                   std::max(pc.y, pd.y) < top || std::min(pc.y, pd.y) > bottom;
                if (!apart && segmentsIntersect(pa, pb, pc, pd))
                    return false;
            }
            c = c1;
        } while (c != head);
        return true;
    }

    bool isDiagonal(int a, int b) { return inCone(a, b) && inCone(b, a) && noCrossing(a, b); }

    std::vector<Vertex> ring;
    int head = 0;
    int64_t work = 0;
};

bool sharesEdge(const Triangle2d& t, const Point2d& b, const Point2d& c)
{
    const Point2d* p[3] = {&t.a, &t.b, &t.c};
    for (int k = 0; k < 3; ++k) {
        const Point2d& u = *p[k];
        const Point2d& v = *p[(k + 1) % 3];
        if ((samePoint(u, b) && samePoint(v, c)) || (samePoint(u, c) && samePoint(v, b)))
            return true;
    }
    return false;
}

std::vector<Point2d> startPoints(const Segment2d* segments, int count)
{
    std::vector<Point2d> points(size_t(count > 0 ? count : 0));
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = segments[i].a;
    return points;
}

} // namespace

double area2(const Point2d& p, const Point2d& q, const Point2d& r)
{
    return (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
}

bool segmentsIntersect(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d)
{
    const double abc = area2(a, b, c), abd = area2(a, b, d), cda = area2(c, d, a), cdb = area2(c, d, b);
    if (abc != 0 && abd != 0 && cda != 0 && cdb != 0 && (abc < 0) != (abd < 0) && (cda < 0) != (cdb < 0))
        return true;
    return between(a, b, c) || between(a, b, d) || between(c, d, a) || between(c, d, b);
}

bool earClipPoints(Triangle2d* out, int* outCount, int capacity, const Point2d* points, int count)
{
    *outCount = 0;
    if (count < 3 || !points || !out)
        return false;
    EarClipper clipper(points, count);
    return clipper.Run(out, outCount, capacity, nullptr);
}

bool earClipSegments(Triangle2d* out, int* outCount, int capacity, const Segment2d* segments, int count)
{
    *outCount = 0;
    if (count < 3 || !segments)
        return false;
    const std::vector<Point2d> points = startPoints(segments, count);
    return earClipPoints(out, outCount, capacity, points.data(), count);
}

bool convexPartitionPoints(Triangle2d* triangles, int* triangleCount, int triangleCapacity, Point2d* outline,
                           int* outlineCount, int outlineCapacity, int* pieceCount, const Point2d* points, int count)
{
    *triangleCount = *outlineCount = *pieceCount = 0;
    if (count < 3 || !points || !triangles || !outline)
        return false;
    std::vector<Diagonal> diagonals;
    EarClipper clipper(points, count);
    if (!clipper.Run(triangles, triangleCount, triangleCapacity, &diagonals))
        return false;

    // Triangles on both sides of a diagonal with convex ends form one convex piece; two
    // pieces are never joined.
    std::vector<int> group(size_t(*triangleCount), -1);
    int groups = 0;
    for (const Diagonal& d : diagonals) {
        if (!d.mergeable)
            continue;
        const size_t e = size_t(d.triangle);
        for (size_t t = 0; t < group.size(); ++t) {
            if (!clipper.Spend(1)) {
                cp_log("Triangulation: joining the %i triangles of an outline into convex pieces is too much "
                       "work\n",
                       *triangleCount);
                return false;
            }
            if (t == e || !sharesEdge(triangles[t], d.b, d.c))
                continue;
            if (group[e] < 0 && group[t] < 0)
                group[e] = group[t] = groups++;
            else if (group[e] < 0)
                group[e] = group[t];
            else if (group[t] < 0)
                group[t] = group[e];
            break;
        }
    }

    auto append = [&](const Point2d& p) {
        if (*outlineCount >= outlineCapacity)
            return false;
        outline[(*outlineCount)++] = p;
        return true;
    };
    // The corners of each group's triangles, in triangle order, gathered in one pass.
    std::vector<std::vector<Point2d>> groupCorners(static_cast<size_t>(groups));
    for (size_t t = 0; t < group.size(); ++t) {
        if (group[t] < 0)
            continue;
        std::vector<Point2d>& corners = groupCorners[size_t(group[t])];
        corners.insert(corners.end(), {triangles[t].a, triangles[t].b, triangles[t].c});
    }
    std::vector<Point2d> hull;
    for (std::vector<Point2d>& corners : groupCorners) {
        hull.resize(2 * corners.size() + 1);
        int hullCount = 0;
        computeConvexHull(corners.data(), int(corners.size()), hull.data(), &hullCount);
        for (int k = 0; k < hullCount; ++k)
            if (!append(hull[size_t(k)]))
                return false;
        if (hullCount > 0 && !append(hull[0]))
            return false;
    }
    *pieceCount = groups;
    for (size_t t = 0; t < group.size(); ++t) {
        if (group[t] >= 0)
            continue;
        const Triangle2d& tri = triangles[t];
        if (!append(tri.a) || !append(tri.b) || !append(tri.c) || !append(tri.a))
            return false;
        ++*pieceCount;
    }
    return true;
}

bool convexPartitionSegments(Triangle2d* triangles, int* triangleCount, int triangleCapacity, Point2d* outline,
                             int* outlineCount, int outlineCapacity, int* pieceCount, const Segment2d* segments,
                             int count)
{
    *triangleCount = *outlineCount = *pieceCount = 0;
    if (count < 3 || !segments)
        return false;
    const std::vector<Point2d> points = startPoints(segments, count);
    return convexPartitionPoints(triangles, triangleCount, triangleCapacity, outline, outlineCount, outlineCapacity,
                                 pieceCount, points.data(), count);
}
