// The two walks every software primitive shares: the stepping of a line and the midpoint walk
// of a circle. Both can start part-way with the exact state the step-by-step walk would have
// there, so a line or circle far larger than what it may touch costs only what it touches.
#pragma once

#include <cstdint>

// The smallest k in [lo, hi] for which pred holds, pred being false and then true; hi + 1
// when it never does.
template <class Pred>
int64_t firstTrue(int64_t lo, int64_t hi, Pred pred)
{
    while (lo <= hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo;
}

// A line from (x1, y1) to (x2, y2): with dx = |x2 - x1| and dy = |y2 - y1|, an x-major line
// (dx > dy) plots dx + 1 positions, stepping y when its error passes dx, so it ends one row
// short of y2 when dy >= 1; any other line plots dy + 1 positions and ends on (x2, y2).
struct LineSteps {
    int64_t x1, y1, dx, dy;
    int sx, sy;
    bool xMajor;
    int64_t count; // positions

    LineSteps(int ax, int ay, int bx, int by);
    // Position k (0 <= k < count).
    void at(int64_t k, int64_t& x, int64_t& y) const;
    // The positions whose x lies in [left, right] and y in [top, bottom]: [first, last], empty
    // when last < first. The two coordinates move monotonically, so they form one run.
    void range(int64_t left, int64_t right, int64_t top, int64_t bottom, int64_t& first, int64_t& last) const;

    // Calls plot(x, y) for the positions first..last in order.
    template <class Plot>
    void walk(int64_t first, int64_t last, Plot plot) const
    {
        if (last < first)
            return;
        int64_t x, y;
        at(first, x, y);
        int64_t err = errorAt(first);
        for (int64_t k = first;; ++k) {
            plot(int(x), int(y));
            if (k == last)
                return;
            if (xMajor) {
                x += sx;
                err += dy;
                if (err > dx) {
                    y += sy;
                    err -= dx;
                }
            } else {
                y += sy;
                err += dx;
                if (err > 0) {
                    x += sx;
                    err -= dy;
                }
            }
        }
    }

private:
    int64_t minorSteps(int64_t k) const;
    int64_t errorAt(int64_t k) const;
};

// The values v >= 0 for which centre - v or centre + v lies in [low, high]: at most two runs.
struct CircleReach {
    int64_t from[4], to[4];
    int count = 0;

    void add(int64_t centre, int64_t low, int64_t high);
    bool contains(int64_t v) const;
    // Whether every value 0..v is in reach.
    bool containsUpTo(int64_t v) const;
    // The smallest run start above v, or -1.
    int64_t nextStartAfter(int64_t v) const;
};

// The midpoint walk of a circle of radius r in 64-bit integers: from x = r, y = 0, each step
// takes y up by one and x down by one exactly when x^2 - x + (y + 1)^2 >= r^2, and the walk
// stops when y reaches the new x. emit(x, y, xChanged) receives the iterations, xChanged being
// true when x took its value in this iteration (the first one counts). Iterations in which
// neither y nor x lies in its reach are passed over (and may not be emitted): callers give
// the values whose rows or columns they can draw.
class CircleWalk {
public:
    explicit CircleWalk(int radius) : r(radius) {}

    template <class Emit>
    void run(const CircleReach& ys, const CircleReach& xs, Emit emit) const
    {
        int64_t x = r, y = 0, f = r * r, s = r * r - r;
        bool changed = true;
        // A circle wholly in reach (the common case) is walked without looking.
        const bool look = r >= 1 && !(ys.containsUpTo(r) && xs.containsUpTo(r));
        for (;;) {
            if (look && !ys.contains(y) && !xs.contains(x)) {
                const int64_t target = nextUseful(y, x, ys, xs);
                if (target < 0)
                    return;
                if (target > y) {
                    y = target;
                    x = xAt(y);
                    f = r * r - y * y;
                    s = x * x - x;
                    changed = xAt(y - 1) != x;
                    continue;
                }
            }
            emit(x, y, changed);
            const int64_t nextY = y + 1;
            int64_t nextX = x;
            f -= 2 * nextY - 1;
            if (f <= s) {
                nextX = x - 1;
                s -= 2 * (x - 1);
            }
            if (y >= nextX)
                return;
            changed = nextX != x;
            x = nextX;
            y = nextY;
        }
    }

    // The walk's x at row y while it is still at least y + 2 from the end: the largest x with
    // x^2 - x < r^2 - y^2.
    int64_t xAt(int64_t y) const;

private:
    // The next y worth visiting after y (where y or the walk's x enters a reach), held back to
    // where the closed form is known to match the step-by-step walk; -1 when none remains.
    int64_t nextUseful(int64_t y, int64_t x, const CircleReach& ys, const CircleReach& xs) const;

    int64_t r;
};
