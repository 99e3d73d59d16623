/*
 * Turns angles into sines, cosines and pixel offsets, and measures angles and distances. The
 * whole-degree lookups read two tables that initTrigTables must fill first; until then they hold
 * zeros and an offset is just its base. The other helpers compute directly and need no setup.
 */
#include "trigTables.h"
#include "exactMath.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

int32_t g_sinTable[361];
int32_t g_cosTable[361];

int tableIndex(int32_t degrees)
{
    // The remainder of a negative number is negative or zero, so -90 becomes 270 and -360 becomes
    // 360. That last case is why the tables have 361 entries.
    return degrees >= 0 ? degrees % 360 : degrees % 360 + 360;
}

// Angles are wrapped by adding whole turns. An angle more turns than this below zero is
// brought near zero first: far enough down, adding a turn no longer changes the value, and
// long before that the additions alone stall the frame.
constexpr double kMostTurnsAdded = 1024;

double wrapPositive(double angle, double turn)
{
    if (!std::isfinite(angle))
        return std::numeric_limits<double>::quiet_NaN();
    if (angle < -kMostTurnsAdded * turn)
        angle = std::fmod(angle, turn);
    // After fmod the angle is still negative but less than a turn away, so one addition is enough.
    // A tiny negative angle can round up to exactly one turn here; the fmod below turns that into
    // 0.
    while (angle < 0)
        angle += turn;
    return std::fmod(angle, turn);
}

} // namespace

void initTrigTables()
{
    // The tables were always built with this rounded pi; the telling values (sine 511 at 30
    // degrees, 1023 at 90) depend on it.
    for (int d = 0; d < 360; ++d) {
        const double radians = (d * 3.14159) / 180.0;
        // The conversion cuts toward zero, so a value just under 512 is stored as 511.
        g_sinTable[d] = int32_t(1024.0 * exactSin(radians));
        g_cosTable[d] = int32_t(1024.0 * exactCos(radians));
    }
    g_sinTable[360] = 0;
    // Entry 0 holds 1024 but this one 1023, so cosTable(-360) is slightly below cosTable(0).
    g_cosTable[360] = 1023;
}

float sinTable(int32_t degrees)
{
    return float(double(g_sinTable[tableIndex(degrees)]) * 0.0009765625);
}

float cosTable(int32_t degrees)
{
    return float(double(g_cosTable[tableIndex(degrees)]) * 0.0009765625);
}

int offsetByCos(int base, int degrees, int64_t length)
{
    // The product is formed in 64 bits before dividing, which keeps the fraction until the end.
    return base + int32_t((length * g_cosTable[tableIndex(degrees)]) / 1024);
}

int offsetBySin(int base, int degrees, int64_t length)
{
    // A length of 100 at 30 degrees gives 100 * 511 / 1024, which is cut to 49.
    return base + int32_t((length * g_sinTable[tableIndex(degrees)]) / 1024);
}

float angleBetweenPoints(int x1, int y1, int x2, int y2)
{
    // Unsigned subtraction wraps where a signed one would be undefined on overflow.
    const int32_t dy = int32_t(uint32_t(y2) - uint32_t(y1));
    const int32_t dx = int32_t(uint32_t(x2) - uint32_t(x1));
    const float a = float(exactAtan2(double(dy), double(dx)));
    return float((a * 180.0) / 3.1415927);
}

double angleBetweenPointsF(double x1, double y1, double x2, double y2)
{
    return exactAtan2(y2 - y1, x2 - x1) * 180.0 / 3.1415927;
}

int distanceInt(int x1, int y1, int x2, int y2)
{
    return int(distanceF(x1, y1, x2, y2));
}

int distanceToSegment(int x1, int y1, int x2, int y2, int px, int py, bool clampToEnds)
{
    if (clampToEnds) {
        // A positive dot product means the point lies past the second end, seen along the segment;
        // the next test mirrors it for the first end.
        if (int64_t(px - x2) * (x2 - x1) + int64_t(py - y2) * (y2 - y1) > 0)
            return distanceInt(px, py, x2, y2);
        if (int64_t(px - x1) * (x1 - x2) + int64_t(py - y1) * (y1 - y2) > 0)
            return distanceInt(px, py, x1, y1);
    }
    const int length = distanceInt(x1, y1, x2, y2);
    if (length == 0)
        return 0;
    // The cross product is the parallelogram's area, so dividing by the base gives the height. For
    // (0,0)-(10,0) and the point (3,4) it is 40 / 10 = 4.
    const double cross = double(x1 - px) * (y2 - y1) + double(py - y1) * (x2 - x1);
    return std::abs(int(cross / length));
}

double distanceF(double x1, double y1, double x2, double y2)
{
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

double wrapDegrees(double angle)
{
    return wrapPositive(angle, 360.0);
}

double wrapRadians(double angle)
{
    return wrapPositive(angle, 6.2831854);
}

uint32_t nextPowerOfTwo(uint32_t n)
{
    // Starting from n - 1 keeps exact powers unchanged. The shifts copy the highest set bit into
    // all lower ones: 5 becomes 4, then 7, and 8 is returned.
    uint32_t v = n - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

bool isPowerOfTwo(uint64_t n)
{
    // n & (n - 1) clears the lowest set bit, so nothing remains only if there was just one: 8 & 7
    // is 0, 12 & 11 is 8.
    return n != 0 && (n & (n - 1)) == 0;
}
