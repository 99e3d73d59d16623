#include "rasterWalks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

int64_t floorDiv(Wide a, int64_t b)
{
    Wide q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return int64_t(q);
}

int64_t ceilDiv(Wide a, int64_t b)
{
    return -floorDiv(-a, b);
}

} // namespace

LineSteps::LineSteps(int ax, int ay, int bx, int by)
    : x1(ax), y1(ay), dx(std::abs(int64_t(bx) - ax)), dy(std::abs(int64_t(by) - ay)), sx(bx < ax ? -1 : 1),
      sy(by < ay ? -1 : 1), xMajor(dx > dy), count((dx > dy ? dx : dy) + 1)
{
}

// Minor-axis steps after k positions. x-major: the error stays in (0, dx] once it has moved,
// so the steps are ceil(k dy / dx) - 1; y-major: it stays in (-dy, 0], so ceil(k dx / dy).
int64_t LineSteps::minorSteps(int64_t k) const
{
    if (xMajor)
        return k == 0 || dy == 0 ? 0 : floorDiv(Wide(k) * dy - 1, dx);
    return dy == 0 ? 0 : ceilDiv(Wide(k) * dx, dy);
}

int64_t LineSteps::errorAt(int64_t k) const
{
    return xMajor ? int64_t(Wide(k) * dy - Wide(minorSteps(k)) * dx) : int64_t(Wide(k) * dx - Wide(minorSteps(k)) * dy);
}

void LineSteps::at(int64_t k, int64_t& x, int64_t& y) const
{
    const int64_t minor = minorSteps(k);
    x = x1 + sx * (xMajor ? k : minor);
    y = y1 + sy * (xMajor ? minor : k);
}

void LineSteps::range(int64_t left, int64_t right, int64_t top, int64_t bottom, int64_t& first, int64_t& last) const
{
    first = 0;
    last = count - 1;
    // Each coordinate is monotone in k: the positions inside its bounds form one run.
    auto narrow = [&](auto coordinate, int step, int64_t low, int64_t high) {
        auto below = [&](int64_t k) { return coordinate(k) < low; };
        auto above = [&](int64_t k) { return coordinate(k) > high; };
        if (step > 0) {
            first = std::max(first, firstTrue(first, last, [&](int64_t k) { return !below(k); }));
            last = std::min(last, firstTrue(first, last, above) - 1);
        } else {
            first = std::max(first, firstTrue(first, last, [&](int64_t k) { return !above(k); }));
            last = std::min(last, firstTrue(first, last, below) - 1);
        }
    };
    narrow([&](int64_t k) { int64_t x, y; at(k, x, y); return x; }, sx, left, right);
    if (first <= last)
        narrow([&](int64_t k) { int64_t x, y; at(k, x, y); return y; }, sy, top, bottom);
}

void CircleReach::add(int64_t centre, int64_t low, int64_t high)
{
    // centre - v in [low, high], then centre + v in [low, high].
    const int64_t runs[2][2] = {{centre - high, centre - low}, {low - centre, high - centre}};
    for (const auto& run : runs) {
        const int64_t a = std::max<int64_t>(run[0], 0), b = run[1];
        if (a <= b && count < 4) {
            from[count] = a;
            to[count] = b;
            ++count;
        }
    }
}

bool CircleReach::contains(int64_t v) const
{
    for (int i = 0; i < count; ++i)
        if (v >= from[i] && v <= to[i])
            return true;
    return false;
}

bool CircleReach::containsUpTo(int64_t v) const
{
    for (int i = 0; i < count; ++i)
        if (from[i] == 0 && to[i] >= v)
            return true;
    return false;
}

int64_t CircleReach::nextStartAfter(int64_t v) const
{
    int64_t best = -1;
    for (int i = 0; i < count; ++i)
        if (from[i] > v && (best < 0 || from[i] < best))
            best = from[i];
    return best;
}

int64_t CircleWalk::xAt(int64_t y) const
{
    const int64_t d = r * r - y * y;
    if (d <= 0)
        return 0;
    // The estimate only needs to be close; the two loops make it exact.
    int64_t x = int64_t(std::sqrt(static_cast<long double>(d))) + 1;
    while (x * x - x >= d)
        --x;
    while ((x + 1) * (x + 1) - (x + 1) < d)
        ++x;
    return x;
}

int64_t CircleWalk::nextUseful(int64_t y, int64_t x, const CircleReach& ys, const CircleReach& xs) const
{
    int64_t target = ys.nextStartAfter(y);
    // x falls as y grows: the first row at which it reaches a run's top, for runs below it.
    for (int i = 0; i < xs.count; ++i)
        if (xs.to[i] < x) {
            const int64_t enter = firstTrue(y + 1, r, [&](int64_t v) { return xAt(v) <= xs.to[i]; });
            if (enter <= r && (target < 0 || enter < target))
                target = enter;
        }
    if (target < 0)
        return -1;
    // The closed form holds while x stays two or more above y; x - y shrinks as y grows.
    const int64_t safe = firstTrue(y, r, [&](int64_t v) { return xAt(v) < v + 2; }) - 1;
    return std::min(target, std::max(safe, y));
}
