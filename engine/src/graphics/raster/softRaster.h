// The shapes of the software primitives, written once over a target that knows how to write a
// span of a row and a pixel: solid and blended targets per depth and the byte target of 8-bit
// buffers. Shapes clip where their operation clips; a target writes where it is told.
#pragma once

#include "graphics/raster/ClipRect.h"
#include "graphics/raster/PixelRing.h"
#include "graphics/raster/blendRows.h"
#include "graphics/raster/clipLine.h"
#include "graphics/images/pixelAccess.h"
#include "graphics/images/pixelChannels.h"
#include "graphics/raster/rasterWalks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace soft_raster {

inline uint8_t* rowOf(uint8_t* pixels, int pitch, int y)
{
    return pixels + ptrdiff_t(y) * pitch;
}

// Asks for the cache lines of bytes [from, to) ahead of use; it changes no result. Rows of a
// circle lie a pitch apart, where the hardware's own prefetching does not follow.
inline void prefetchBytes(const uint8_t* from, const uint8_t* to)
{
    for (const uint8_t* p = from; p < to; p += 64)
        __builtin_prefetch(p, 1);
}

// Solid colour: the packed value, alpha bits 0. Runs are stored whole; black is a zero fill.
template <int Bytes>
struct Solid {
    uint8_t* pixels;
    int pitch;
    uint32_t packed;

    void span(int y, int x1, int x2) const
    {
        uint8_t* p = rowOf(pixels, pitch, y) + ptrdiff_t(x1) * Bytes;
        const size_t n = size_t(x2 - x1 + 1);
        if (packed == 0) {
            std::memset(p, 0, n * Bytes);
        } else if constexpr (Bytes == 4) {
            uint32_t* q = reinterpret_cast<uint32_t*>(p);
            std::fill(q, q + n, packed);
        } else if constexpr (Bytes == 2) {
            uint16_t* q = reinterpret_cast<uint16_t*>(p);
            std::fill(q, q + n, uint16_t(packed));
        } else {
            for (size_t i = 0; i < n; ++i, p += 3)
                storePixel<3>(p, packed);
        }
    }
    void pixel(int x, int y) const { storePixel<Bytes>(rowOf(pixels, pitch, y) + ptrdiff_t(x) * Bytes, packed); }
    void prefetch(int y, int x1, int x2) const
    {
        prefetchBytes(rowOf(pixels, pitch, y) + ptrdiff_t(x1) * Bytes, rowOf(pixels, pitch, y) + ptrdiff_t(x2 + 1) * Bytes);
    }
};

// The byte value of an 8-bit buffer.
struct Byte {
    uint8_t* pixels;
    int pitch;
    uint8_t value;

    void span(int y, int x1, int x2) const { std::memset(rowOf(pixels, pitch, y) + x1, value, size_t(x2 - x1 + 1)); }
    void pixel(int x, int y) const { rowOf(pixels, pitch, y)[x] = value; }
    void prefetch(int y, int x1, int x2) const { prefetchBytes(rowOf(pixels, pitch, y) + x1, rowOf(pixels, pitch, y) + x2 + 1); }
};

// Blends towards the packed colour by a; the run blend is planned once per shape.
template <int Bytes>
struct Blend {
    static constexpr int kBytes = Bytes;
    uint8_t* pixels;
    int pitch;
    const PixelFormat& format;
    uint32_t packed;
    int a;
    BlendRunPlan plan;

    Blend(uint8_t* p, int rowPitch, const PixelFormat& f, uint32_t colour, int alpha)
        : pixels(p), pitch(rowPitch), format(f), packed(colour), a(alpha), plan(planBlendRun(colour, alpha, f))
    {
    }
    void span(int y, int x1, int x2) const
    {
        blendRun(plan, rowOf(pixels, pitch, y) + ptrdiff_t(x1) * Bytes, x2 - x1 + 1);
    }
    void pixel(int x, int y) const
    {
        uint8_t* p = rowOf(pixels, pitch, y) + ptrdiff_t(x) * Bytes;
        if constexpr (Bytes == 3)
            storePixel<3>(p, blendBytes24(loadPixel<3>(p), packed, a));
        else
            storePixel<Bytes>(p, blendPacked(loadPixel<Bytes>(p), packed, a, format));
    }
    void prefetch(int y, int x1, int x2) const
    {
        prefetchBytes(rowOf(pixels, pitch, y) + ptrdiff_t(x1) * Bytes, rowOf(pixels, pitch, y) + ptrdiff_t(x2 + 1) * Bytes);
    }
};

// Blends a pixel only when the ring has not seen it.
template <int Bytes>
struct BlendOnce {
    Blend<Bytes> blend;
    PixelRing& ring;

    void span(int y, int x1, int x2) const
    {
        for (int x = x1; x <= x2; ++x)
            pixel(x, y);
    }
    void pixel(int x, int y) const
    {
        if (markPixelOnce(ring, x, y))
            blend.pixel(x, y);
    }
};

inline bool inside(const ClipRect& c, int64_t x, int64_t y)
{
    return x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
}

// Every pixel of the rectangle; nothing when it is inverted.
template <class Target>
void rect(const Target& t, int x1, int y1, int x2, int y2)
{
    if (x2 < x1 || y2 < y1)
        return;
    for (int y = y1;; ++y) {
        t.span(y, x1, x2);
        if (y == y2)
            return;
    }
}

// The rectangle cut to the clip; nothing unless they overlap.
template <class Target>
void rectClipped(const Target& t, const ClipRect& c, int x1, int y1, int x2, int y2)
{
    if (c.x2 < x1 || x2 < c.x1 || c.y2 < y1 || y2 < c.y1)
        return;
    rect(t, std::max(x1, c.x1), std::max(y1, c.y1), std::min(x2, c.x2), std::min(y2, c.y2));
}

// The line stepped without any bounds test: the caller keeps it inside the buffer.
template <class Target>
void line(const Target& t, int x1, int y1, int x2, int y2)
{
    const LineSteps steps(x1, y1, x2, y2);
    steps.walk(0, steps.count - 1, [&](int x, int y) { t.pixel(x, y); });
}

// The line stepped as if unbounded, writing only its pixels inside the box.
template <class Target>
void lineBounded(const Target& t, const ClipRect& box, int x1, int y1, int x2, int y2)
{
    const LineSteps steps(x1, y1, x2, y2);
    int64_t first, last;
    steps.range(box.x1, box.x2, box.y1, box.y2, first, last);
    steps.walk(first, last, [&](int x, int y) {
        if (inside(box, x, y))
            t.pixel(x, y);
    });
}

// The line between its clipped, truncated end points; nothing when it misses the clip.
template <class Target>
void lineClipped(const Target& t, const ClipRect& c, int x1, int y1, int x2, int y2)
{
    if (clipLine(x1, y1, x2, y2, c))
        line(t, x1, y1, x2, y2);
}

// The positions of the thin line's walk whose (thickness + 1)-pixel squares, shifted up and
// left by thickness / 2, can reach the clip.
inline void squarePositions(const LineSteps& steps, const ClipRect& c, int thickness, int64_t& first, int64_t& last)
{
    const int64_t half = thickness / 2;
    steps.range(c.x1 - thickness + half, int64_t(c.x2) + half, c.y1 - thickness + half, int64_t(c.y2) + half, first,
                last);
}

// The square of position (x, y), cut to the clip.
template <class Target>
void clippedSquare(const Target& t, const ClipRect& c, int64_t x, int64_t y, int thickness)
{
    const int64_t left = x - thickness / 2, top = y - thickness / 2;
    rect(t, int(std::max<int64_t>(left, c.x1)), int(std::max<int64_t>(top, c.y1)),
         int(std::min<int64_t>(left + thickness, c.x2)), int(std::min<int64_t>(top + thickness, c.y2)));
}

// A square at each position of the thin line's walk, cut to the clip; thickness 0 or less is
// the thin clipped line. Only the positions whose square can reach the clip are visited.
template <class Target>
void thickLine(const Target& t, const ClipRect& c, int x1, int y1, int x2, int y2, int thickness)
{
    if (thickness <= 0) {
        lineClipped(t, c, x1, y1, x2, y2);
        return;
    }
    const LineSteps steps(x1, y1, x2, y2);
    int64_t first, last;
    squarePositions(steps, c, thickness, first, last);
    steps.walk(first, last, [&](int x, int y) { clippedSquare(t, c, x, y, thickness); });
}

// The same squares in one colour, where drawing a square twice changes nothing: each distinct
// clipped square is drawn once, and runs of positions that give the same square are passed
// over in one search, so a line far thicker or longer than the clip costs what the clip holds.
template <class Target>
void thickLineSolid(const Target& t, const ClipRect& c, int x1, int y1, int x2, int y2, int thickness)
{
    if (thickness <= 0) {
        lineClipped(t, c, x1, y1, x2, y2);
        return;
    }
    const int64_t half = thickness / 2;
    const LineSteps steps(x1, y1, x2, y2);
    int64_t first, last;
    squarePositions(steps, c, thickness, first, last);
    // Between low and high a square covers the clip's whole extent on that axis, so all those
    // positions count as one; elsewhere the extent follows the position.
    auto settle = [&](int64_t v, int64_t clipLow, int64_t clipHigh) {
        const int64_t low = clipHigh - thickness + half, high = clipLow + half;
        return v >= low && v <= high ? low : v;
    };
    auto key = [&](int64_t k) {
        int64_t x, y;
        steps.at(k, x, y);
        return std::pair<int64_t, int64_t>(settle(x, c.x1, c.x2), settle(y, c.y1, c.y2));
    };
    for (int64_t k = first; k <= last;) {
        int64_t x, y;
        steps.at(k, x, y);
        clippedSquare(t, c, x, y, thickness);
        const auto drawn = key(k);
        k = firstTrue(k + 1, last, [&](int64_t next) { return key(next) != drawn; });
    }
}

// The reaches of the rows and of the columns of a clip around a centre.
inline CircleReach rowReach(const ClipRect& c, int cy)
{
    CircleReach r;
    r.add(cy, c.y1, c.y2);
    return r;
}

inline CircleReach pointReach(const ClipRect& c, int cx, int cy)
{
    CircleReach r;
    r.add(cy, c.y1, c.y2);
    r.add(cx, c.x1, c.x2);
    return r;
}

// The eight points of every step, each written when inside the clip.
template <class Target>
void circleOutline(const Target& t, const ClipRect& c, int cx, int cy, int radius)
{
    const CircleReach reach = pointReach(c, cx, cy);
    CircleWalk(radius).run(reach, reach, [&](int64_t x, int64_t y, bool) {
        const int64_t points[8][2] = {{cx - y, cy - x}, {cx + y, cy - x}, {cx - y, cy + x}, {cx + y, cy + x},
                                      {cx - x, cy - y}, {cx + x, cy - y}, {cx - x, cy + y}, {cx + x, cy + y}};
        for (const auto& p : points)
            if (inside(c, p[0], p[1]))
                t.pixel(int(p[0]), int(p[1]));
    });
}

// The span [cx - w + 1, cx + w] of row y cut to the clip's columns; false when the row is
// outside the clip or nothing of the span is left.
inline bool clippedCircleSpan(const ClipRect& c, int64_t cx, int64_t y, int64_t w, int& x1, int& x2)
{
    if (y < c.y1 || y > c.y2)
        return false;
    const int64_t left = std::max<int64_t>(cx - w + 1, c.x1), right = std::min<int64_t>(cx + w, c.x2);
    x1 = int(left);
    x2 = int(right);
    return left <= right;
}

template <class Target>
void circleSpan(const Target& t, const ClipRect& c, int64_t cx, int64_t y, int64_t w)
{
    int x1, x2;
    if (clippedCircleSpan(c, cx, y, w, x1, x2))
        t.span(int(y), x1, x2);
}

// How many rows ahead of the band rows a filled circle asks for their cache lines.
constexpr int kPrefetchRows = 8;

template <class Target>
void circlePrefetch(const Target& t, const ClipRect& c, int64_t cx, int64_t y, int64_t w)
{
    int x1, x2;
    if (clippedCircleSpan(c, cx, y, w, x1, x2))
        t.prefetch(int(y), x1, x2);
}

// Every step fills the rows cy -/+ x with half-width y and cy -/+ y with half-width x; rows
// are written again as y grows, so the widest span of a row stands. With one value written,
// only that widest span matters: the rows cy -/+ x are written once, at the end of the run of
// steps that share x.
template <class Target>
void circleFill(const Target& t, const ClipRect& c, int cx, int cy, int radius)
{
    const CircleReach reach = rowReach(c, cy);
    int64_t capX = 0, capY = -1;
    auto writeCaps = [&] {
        if (capY >= 0) {
            circleSpan(t, c, cx, cy - capX, capY);
            circleSpan(t, c, cx, cy + capX, capY);
        }
    };
    CircleWalk(radius).run(reach, reach, [&](int64_t x, int64_t y, bool) {
        circlePrefetch(t, c, cx, cy - y - kPrefetchRows, x);
        circlePrefetch(t, c, cx, cy + y + kPrefetchRows, x);
        if (x != capX)
            writeCaps();
        capX = x;
        capY = y;
        circleSpan(t, c, cx, cy - y, x);
        circleSpan(t, c, cx, cy + y, x);
    });
    writeCaps();
}

// The same spans, each row once: the rows cy -/+ x in the step where x took its value, the rows
// cy -/+ y unless x = y, and the centre row once.
template <class Target>
void circleFillOnce(const Target& t, const ClipRect& c, int cx, int cy, int radius)
{
    const CircleReach reach = rowReach(c, cy);
    CircleWalk(radius).run(reach, reach, [&](int64_t x, int64_t y, bool xChanged) {
        circlePrefetch(t, c, cx, cy - y - kPrefetchRows, x);
        circlePrefetch(t, c, cx, cy + y + kPrefetchRows, x);
        if (xChanged) {
            circleSpan(t, c, cx, cy - x, y);
            if (x != 0)
                circleSpan(t, c, cx, cy + x, y);
        }
        if (x != y) {
            circleSpan(t, c, cx, cy - y, x);
            if (y != 0)
                circleSpan(t, c, cx, cy + y, x);
        }
    });
}

// The outline's points, each once: one point per cap row on the axis, the centre row once,
// and the rows cy -/+ y left out where they are the rows cy -/+ x.
template <class Target>
void circleOutlineOnce(const Target& t, const ClipRect& c, int cx, int cy, int radius)
{
    auto put = [&](int64_t x, int64_t y) {
        if (inside(c, x, y))
            t.pixel(int(x), int(y));
    };
    const CircleReach reach = pointReach(c, cx, cy);
    CircleWalk(radius).run(reach, reach, [&](int64_t x, int64_t y, bool) {
        put(cx - y, cy - x);
        if (y != 0)
            put(cx + y, cy - x);
        if (x != 0) {
            put(cx - y, cy + x);
            if (y != 0)
                put(cx + y, cy + x);
        }
        if (x != y) {
            put(cx - x, cy - y);
            put(cx + x, cy - y);
            if (y != 0) {
                put(cx - x, cy + y);
                put(cx + x, cy + y);
            }
        }
    });
}

// Runs f with the bytes per pixel of a colour depth; other depths draw nothing.
template <class F>
void colourDepth(const PixelFormat& f, F&& draw)
{
    byDepth(f.bitsPerPixel, draw);
}

} // namespace soft_raster
