/*
 * Builds a random zig-zag in a flat frame, with x along the bolt and y as the sideways swing, then
 * turns it onto the line between the two end points. Generate fills the points and the count that
 * Render reads, so Render draws nothing before a path exists. The range setters shape only the
 * next path. Blur works on an image alone, and SetColors has to fill the palette before
 * ApplyPalette hands it over.
 */
#include "LightningBolt.h"

#include "core/colorSpans.h"
#include "core/math/exactMath.h"
#include "core/math/randomNumber.h"
#include "core/math/trigTables.h"
#include "graphics/images/Image.h"
#include "graphics/images/convolve8.h"
#include "graphics/raster/primitives8.h"

#include <algorithm>
#include <cmath>

namespace {

// A draw of the engine's generator below n; no draw for a range that is empty.
int32_t randomBelow(int32_t n)
{
    return n > 0 ? int32_t(randomNumber(uint64_t(n))) : 0;
}

} // namespace

void LightningBolt::Reset()
{
    // The capacity has to drop to 0 together with the array: Generate fills that many entries and
    // allocates only when the capacity is too small.
    points.clear();
    points.shrink_to_fit();
    capacity = count = 0;
    start = 0;
    top = -5;
    center = 0;
    bottom = 5;
    minRun = 5;
    maxRun = 15;
    minJump = 3;
    maxJump = 5;
    maxYDelta = 7;
}

void LightningBolt::SetRunLength(int32_t newMinRun, int32_t newMaxRun)
{
    minRun = newMinRun;
    maxRun = newMaxRun;
}

void LightningBolt::SetJumpLength(int32_t newMinJump, int32_t newMaxJump, int32_t newMaxYDelta)
{
    minJump = newMinJump;
    maxJump = newMaxJump;
    maxYDelta = newMaxYDelta;
}

void LightningBolt::SetVerticalPositions(int32_t newStart, int32_t newTop, int32_t newCenter, int32_t newBottom)
{
    start = newStart;
    top = newTop;
    center = newCenter;
    bottom = newBottom;
}

void LightningBolt::SetColors(uint8_t startRed, uint8_t startGreen, uint8_t startBlue, uint8_t endRed,
                              uint8_t endGreen, uint8_t endBlue, const PixelFormat& format)
{
    fillGradientSpan(&palette.colors[0].r, 0, 255, endRed, endGreen, endBlue, startRed, startGreen, startBlue);
    convertPalette8(&palette, format, 0, 255);
}

void LightningBolt::Generate(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int32_t length = int32_t(distanceF(x1, y1, x2, y2));
    const int32_t L = length + 1;
    if (capacity < L) {
        capacity = length + 2;
        points.assign(size_t(capacity) + 2, Point{0, 0});
    }
    std::fill(points.begin(), points.begin() + capacity, Point{0, 0});

    // A y below the center gains the draw and any other y loses it, then the result is clamped:
    // with top -5, center 0 and a draw of 6, y goes from 0 to -5.
    auto swing = [this](int32_t y) {
        const int32_t r = randomBelow(maxYDelta);
        y = y < center ? y + r : y - r;
        return std::min(bottom, std::max(top, y));
    };
    int32_t y = start;
    points[0] = {0, start};
    int32_t n = 1;
    if (minJump < L) {
        y = swing(y);
        int32_t x = maxJump - 1;
        points[1] = {x, y};
        n = 2;
        int32_t choice = randomBelow(2);
        while (x < L - minJump && n < capacity) {
            int32_t step;
            if (choice == 0) {
                step = minJump + randomBelow(maxJump - minJump);
                y = swing(y);
            } else {
                step = minRun + randomBelow(maxRun - minRun);
            }
            // The advance is one less than the step: a jump range of 3 to 5 draws 3 or 4 and moves
            // x by 2 or 3.
            x += step - 1;
            points[size_t(n++)] = {x, y};
            choice = randomBelow(2);
        }
    }
    points[size_t(n - 1)] = {L, start};
    count = n;

    const double along = angleBetweenPointsF(x1, y1, x2, y2);
    for (int32_t k = 0; k < count; ++k) {
        Point& p = points[size_t(k)];
        // Each flat point becomes an angle and a distance from the start, so adding the bolt's own
        // angle turns the path without stretching it.
        const double t = angleBetweenPointsF(0, start, p.x, p.y);
        const double u = distanceF(0, start, p.x, p.y);
        const double theta = (along + t) * 3.14159 / 180;
        p = {x1 + int32_t(exactCos(theta) * u), y1 + int32_t(exactSin(theta) * u)};
    }
    // The casts above drop fractions, so the last point is set outright to land on the target.
    points[size_t(count - 1)] = {x2, y2};
}

void LightningBolt::Render(Image& image, int32_t thickness, uint8_t value) const
{
    if (!image.pixels || count == 0)
        return;
    const ClipRect clip{0, 0, image.width - 1, image.height - 1};
    for (int32_t k = 0; k + 1 < count; ++k) {
        const Point& a = points[size_t(k)];
        const Point& b = points[size_t(k + 1)];
        drawThickLine8(image.pixels, image.pitch, clip, a.x, a.y, b.x, b.y, thickness, value);
    }
    const Point& last = points[size_t(count - 1)];
    drawThickLine8(image.pixels, image.pitch, clip, last.x, last.y, last.x, last.y, thickness, value);
}

void LightningBolt::Blur(Image& image, int32_t passes)
{
    // The weights add up to 48 (4 + 10 + 20 + 10 + 4), the number passed with them below; the two
    // have to change together for flat areas to keep their value.
    static const int32_t kernel[25] = {
        0, 1, 2, 1, 0, //
        1, 2, 4, 2, 1, //
        2, 4, 8, 4, 2, //
        1, 2, 4, 2, 1, //
        0, 1, 2, 1, 0,
    };
    if (!image.pixels)
        return;
    Image copy;
    for (int32_t pass = 0; pass < passes; ++pass) {
        copy.Copy(image);
        convolveImage8(copy, image, kernel, 5, 48, 0, 0);
    }
}

void LightningBolt::ApplyPalette(Image& image)
{
    image.SetPalette(&palette);
    image.SetAlphaImage(&image, 0, 0);
    image.BuildMaskSpans();
}
