/*
 * Follows the edge of solid ground pixel by pixel and turns two such walks into a slope.
 * terrainAngle moves its point a little along the velocity, asks for a starting direction on each
 * side, lets trace run both ways from one pixel and takes the angle between the two ends. Pixels
 * are read through solid, which repeats the border pixels outwards, so coordinates may lie outside
 * the mask. No state is kept between calls.
 */
#include "terrainSurface.h"

#include "core/math/exactMath.h"
#include "graphics/images/Image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr int DX[4] = {0, 1, 0, -1};
constexpr int DY[4] = {-1, 0, 1, 0};
constexpr int UP = 0, RIGHT = 1, DOWN = 2, LEFT = 3;

// Towards zero, held to the int range; not a number gives 0.
int64_t truncated(double v)
{
    // std::clamp would pass NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(v))
        return 0;
    return int64_t(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

int maskHeight(const Image& mask)
{
    // Height 0 for a mask without pixels makes a falling walk turn along the bottom from y 0 on.
    return mask.pixels && mask.width > 0 ? mask.height : 0;
}

bool solid(const Image& mask, int64_t x, int64_t y)
{
    // std::clamp needs a low bound no higher than its high one, so an empty mask has to leave
    // first.
    if (!mask.pixels || mask.width <= 0 || mask.height <= 0)
        return false;
    x = std::clamp<int64_t>(x, 0, mask.width - 1);
    y = std::clamp<int64_t>(y, 0, mask.height - 1);
    return mask.pixels[y * mask.pitch + x] != 0;
}

// turns: the quarter turns, added to the direction, in the order a step tries them.
void trace(const Image& mask, int& x, int& y, int& direction, int steps, const int (&turns)[4], int alongBottom)
{
    if (steps <= 0 || direction < UP || direction > LEFT)
        return;
    steps = std::min(steps, MAX_SURFACE_STEPS);
    const int height = maskHeight(mask);
    // Held in 64 bits so that a start near the int limits cannot overflow during the walk.
    int64_t px = x, py = y;
    int d = direction;
    for (int step = 0; step < steps; ++step) {
        int next = DOWN;
        // A walk that has fallen to the bottom edge goes sideways instead of sinking on: with
        // height 100 this applies from y 100.
        if (d == DOWN && py >= height) {
            next = alongBottom;
        } else {
            // Directions wrap modulo 4: heading LEFT (3), a turn of 1 tries UP (0). The turn of 2
            // comes last, so the walk doubles back only when no other neighbour is solid.
            for (int turn : turns) {
                const int candidate = (d + turn) % 4;
                if (solid(mask, px + DX[candidate], py + DY[candidate])) {
                    next = candidate;
                    break;
                }
            }
        }
        d = next;
        px += DX[d];
        py += DY[d];
    }
    x = int(std::clamp<int64_t>(px, INT_MIN, INT_MAX));
    y = int(std::clamp<int64_t>(py, INT_MIN, INT_MAX));
    direction = d;
}

// The answer for the first neighbour of the point that is air, asked above, left, below and
// right in turn; the last answer when none is.
int airDirection(const Image& mask, double x, double y, const int (&answers)[5])
{
    const int64_t X = truncated(x), Y = truncated(y);
    const int64_t neighbours[4][2] = {{X, Y - 1}, {X - 1, Y}, {X, Y + 1}, {X + 1, Y}};
    for (int i = 0; i < 4; ++i)
        if (!solid(mask, neighbours[i][0], neighbours[i][1]))
            return answers[i];
    return answers[4];
}

} // namespace

void shiftToAir(const Image& mask, double& x, double& y, double vx, double vy)
{
    const int64_t X = truncated(x), Y = truncated(y);
    auto s = [&](int64_t px, int64_t py) { return solid(mask, px, py); };
    // Zero satisfies several of these tests and the first match wins. Moving right and down at
    // (10, 10), with (10, 10), (9, 10) and (10, 9) solid and (9, 9) air, x becomes 9, where the
    // pixel above is air.
    if (vx >= 0 && vy >= 0) {
        if (s(X, Y) && s(X - 1, Y) && s(X, Y - 1) && !s(X - 1, Y - 1))
            x -= 1;
    } else if (vx >= 0 && vy <= 0) {
        if (s(X, Y) && s(X - 1, Y) && s(X, Y + 1) && !s(X - 1, Y + 1))
            x -= 1;
    } else if (vx <= 0 && vy <= 0) {
        if (s(X, Y) && s(X + 1, Y) && s(X, Y + 1) && !s(X + 1, Y + 1))
            x += 1;
    } else if (vx <= 0 && vy >= 0) {
        if (s(X, Y) && s(X + 1, Y) && s(X, Y - 1) && !s(X + 1, Y - 1))
            x += 1;
    }
}

int airDirectionLeft(const Image& mask, double x, double y)
{
    // Keeps the air on the walk's right: with air above it heads left, with air on the left it
    // heads down.
    return airDirection(mask, x, y, {LEFT, DOWN, RIGHT, UP, LEFT});
}

int airDirectionRight(const Image& mask, double x, double y)
{
    return airDirection(mask, x, y, {RIGHT, UP, LEFT, DOWN, RIGHT});
}

void traceSurfaceLeft(const Image& mask, int& x, int& y, int& direction, int steps)
{
    // Clockwise first: the air stays on the walk's right.
    trace(mask, x, y, direction, steps, {1, 0, 3, 2}, LEFT);
}

void traceSurfaceRight(const Image& mask, int& x, int& y, int& direction, int steps)
{
    // Mirror of the left walk: counter-clockwise first, so the air stays on the left.
    trace(mask, x, y, direction, steps, {3, 0, 1, 2}, RIGHT);
}

double terrainAngle(const Image& mask, double x, double y, double vx, double vy, int steps)
{
    double px = std::trunc(x) + 0.5 + vx / 20;
    double py = std::trunc(y) + 0.5 + vy / 20;
    // Taken before shiftToAir, so the shift affects only the directions, not the pixel the walks
    // start from.
    const int startX = int(truncated(px)), startY = int(truncated(py));
    shiftToAir(mask, px, py, vx, vy);
    int leftDirection = airDirectionLeft(mask, px, py);
    int rightDirection = airDirectionRight(mask, px, py);
    int lx = startX, ly = startY, rx = startX, ry = startY;
    traceSurfaceLeft(mask, lx, ly, leftDirection, steps);
    traceSurfaceRight(mask, rx, ry, rightDirection, steps);
    // The vector runs from the right end to the left end, so flat ground gives about 180, not 0:
    // after 4 steps each way it is (-8, 0).
    return exactAtan2(double(ly) - ry, double(lx) - rx) * 180 / 3.1415927;
}
