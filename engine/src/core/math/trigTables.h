// Whole-degree sine and cosine tables in 1/1024 fixed point, the lookups built on them,
// angle, distance and wrapping helpers, and integer power-of-two helpers.
#pragma once

#include <cstdint>

// Degrees to radians with pi taken as 3.1415927, as vector drawing, the view kit and the
// widgets convert their angles; matrix rotations use the exact value.
constexpr double DEG2RAD = 0.01745329277777778;
// The same with pi to a double's full precision, for the menus' animations, which need not
// agree with the tables.
constexpr double DEG2RAD_EXACT = 3.14159265358979323846 / 180.0;

void initTrigTables();
// Any whole number of degrees; negative angles wrap (-1 reads entry 359, -360 entry 360).
float sinTable(int32_t degrees);
float cosTable(int32_t degrees);
// base + length * table / 1024, truncated toward zero.
int offsetByCos(int base, int degrees, int64_t length);
int offsetBySin(int base, int degrees, int64_t length);

float angleBetweenPoints(int x1, int y1, int x2, int y2);
double angleBetweenPointsF(double x1, double y1, double x2, double y2);
int distanceInt(int x1, int y1, int x2, int y2);
double distanceF(double x1, double y1, double x2, double y2);
// The distance of (px, py) from the line through (x1, y1) and (x2, y2), without sign and
// truncated; 0 for a segment shorter than one pixel. With clampToEnds, a point beyond an end
// is measured to that end instead.
int distanceToSegment(int x1, int y1, int x2, int y2, int px, int py, bool clampToEnds);
double wrapDegrees(double angle);  // [0, 360)
double wrapRadians(double angle);  // [0, 6.2831854)

uint32_t nextPowerOfTwo(uint32_t n); // 0 for 0 and for anything above 2^31
bool isPowerOfTwo(uint64_t n);
