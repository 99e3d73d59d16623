/*
 * Chains loose segments in place by selection: everything up to index i is settled, and each round
 * swaps the continuation of segment i into slot i + 1. When nothing continues it, startChain picks
 * a new start among the rest. mergeCollinearSegments shortens an ordered list, so it belongs after
 * chainSegments. Points and angles are compared exactly, so ends join only when their coordinates
 * are equal.
 */
#include "polygonChains.h"

#include "core/math/trigTables.h"

#include <cmath>
#include <utility>

namespace {

bool sameChainPoint(const Point2d& a, const Point2d& b)
{
    return a.x == b.x && a.y == b.y;
}

double direction(const Segment2d& s)
{
    return angleBetweenPointsF(s.a.x, s.a.y, s.b.x, s.b.y);
}

void reverse(Segment2d& s)
{
    std::swap(s.a, s.b);
}

// The direction in which a point leaves along its own segment, in (-180, 180].
double leavingDirection(const Segment2d& s, bool fromEnd)
{
    // Seen from b the segment runs backwards, so its direction is turned by half a circle: 30
    // degrees ends up as -150.
    double d = fromEnd ? wrapDegrees(direction(s) + 180) : direction(s);
    if (d > 180)
        d -= 360;
    return d;
}

// Brings the segment with the lowest point (largest y, then largest x) of segments
// first..count-1 to `first`, oriented away from its lower end.
void startChain(Segment2d* segments, int first, int count)
{
    int best = first;
    bool bestIsEnd = false;
    for (int k = first; k < count; ++k) {
        for (int side = 0; side < 2; ++side) {
            if (k == first && side == 0)
                continue;
            const Point2d& p = side ? segments[k].b : segments[k].a;
            const Point2d& q = bestIsEnd ? segments[best].b : segments[best].a;
            bool better = p.y > q.y || (p.y == q.y && p.x > q.x);
            // Segments meeting at the lowest point tie on position; the one leaving nearest to 0
            // degrees wins, and on a further tie the earlier one stays.
            if (sameChainPoint(p, q))
                better = std::fabs(leavingDirection(segments[k], side != 0)) <
                         std::fabs(leavingDirection(segments[best], bestIsEnd));
            if (better) {
                best = k;
                bestIsEnd = side != 0;
            }
        }
    }
    std::swap(segments[first], segments[best]);
    if (segments[first].a.y < segments[first].b.y)
        reverse(segments[first]);
}

} // namespace

bool chainSegments(Segment2d* segments, int count)
{
    // A lone segment counts as closed only when both its ends coincide; none at all gives false.
    if (count < 2)
        return count == 1 && sameChainPoint(segments[0].a, segments[0].b);
    bool single = true;
    bool chainStarts = true;
    for (int i = 0; i < count - 1; ++i) {
        if (chainStarts)
            startChain(segments, i, count);
        const Point2d end = segments[i].b;
        const double v = wrapDegrees(direction(segments[i]));
        int taken = -1;
        double takenTurn = 0;
        for (int k = i + 1; k < count; ++k) {
            if (!sameChainPoint(segments[k].a, end)) {
                if (!sameChainPoint(segments[k].b, end))
                    continue;
                // A candidate stays reversed even when another is taken; a later round that
                // reaches its other end flips it again.
                reverse(segments[k]);
            }
            const double w = wrapDegrees(direction(segments[k]));
            const double turn = (std::fabs(w - v) > 180 ? w - 360 : w) - v;
            if (taken < 0) {
                taken = k;
                takenTurn = turn;
            } else if (turn < takenTurn) {
                taken = k;
                takenTurn = turn;
                single = false;
            }
        }
        chainStarts = taken < 0;
        if (chainStarts)
            single = false;
        else
            std::swap(segments[i + 1], segments[taken]);
    }
    return single && sameChainPoint(segments[0].a, segments[count - 1].b);
}

void mergeCollinearSegments(Segment2d* segments, int* count)
{
    if (*count < 2)
        return;
    int kept = 1;
    for (int k = 1; k < *count; ++k) {
        Segment2d& last = segments[kept - 1];
        // Only directions are tested, so neighbours must already join: (0,0)-(1,0) and (1,0)-(3,0)
        // become (0,0)-(3,0).
        if (direction(segments[k]) == direction(last))
            last.b = segments[k].b;
        else
            segments[kept++] = segments[k];
    }
    *count = kept;
}
