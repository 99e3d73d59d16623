/*
 * Writes RGBA bytes straight into memory the caller provides, with no bounds check; both functions
 * return the pointer they were given.
 */
#include "colorSpans.h"

#include <cstdlib>

// From 0 to 100 over four pixels the step is 25, giving 0, 25, 50 and 75.
uint8_t* fillGradientSpan(uint8_t* row, int x0, int x1, uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1,
                          uint8_t b1)
{
    const int pixels = std::abs(x1 - x0) + 1;
    const double n = pixels;
    const double dr = (r1 - r0) / n;
    const double dg = (g1 - g0) / n;
    const double db = (b1 - b0) / n;
    // For x1 == x0 the sign is irrelevant, as one pixel is written.
    const int step = x1 > x0 ? 4 : -4;
    double r = r0, g = g0, b = b0;
    uint8_t* p = row + 4 * x0;
    for (int i = 0; i < pixels; ++i) {
        p[0] = uint8_t(int(r));
        p[1] = uint8_t(int(g));
        p[2] = uint8_t(int(b));
        r += dr;
        g += dg;
        b += db;
        p += step;
    }
    return row;
}

uint8_t* setRGBA(uint8_t* rgba, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    rgba[0] = r;
    rgba[1] = g;
    rgba[2] = b;
    rgba[3] = a;
    return rgba;
}
