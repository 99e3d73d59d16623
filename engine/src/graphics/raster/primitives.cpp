/*
 * Joins two parts for each drawing call: a target that knows how to write one pixel at a given
 * depth, and a shape walk that decides which pixels to visit. Functions without a depth suffix
 * pick the depth at run time through withSolid or withBlend; the suffixed ones fix it at compile
 * time and go through atDepth. Both routes drop a null pixel pointer before a target is made. No
 * state is held here between calls; the blend-once functions rely on a PixelRing the caller passes
 * in, so which calls share a ring, and in what order, affects the result.
 */
#include "primitives.h"

#include "graphics/raster/softRaster.h"

#include <type_traits>

using namespace soft_raster;

namespace {

// Packs the colour once, when the target is made, so the shape walk does no conversion per pixel.
// It does not test pixels for null: withSolid and atDepth do that before calling it.
template <int Bytes>
Solid<Bytes> solid(void* pixels, int pitch, const PixelFormat& f, uint8_t r, uint8_t g, uint8_t b)
{
    return {static_cast<uint8_t*>(pixels), pitch, packColor(f, r, g, b)};
}

// Carries the format and alpha besides the packed colour, because a blend has to take the
// destination pixel apart into channels, which a solid write does not.
template <int Bytes>
Blend<Bytes> blend(void* pixels, int pitch, const PixelFormat& f, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return {static_cast<uint8_t*>(pixels), pitch, f, packColor(f, r, g, b), a};
}

// Runs draw(target) with the solid target of the format's depth.
template <class Draw>
void withSolid(void* pixels, int pitch, const PixelFormat& f, uint8_t r, uint8_t g, uint8_t b, Draw draw)
{
    // The depth becomes the template argument B, so draw is compiled for each depth that
    // colourDepth offers. A lambda passed as draw must therefore take its target as a generic
    // parameter.
    if (pixels)
        colourDepth(f, [&]<int B>() { draw(solid<B>(pixels, pitch, f, r, g, b)); });
}

template <class Draw>
void withBlend(void* pixels, int pitch, const PixelFormat& f, uint8_t r, uint8_t g, uint8_t b, uint8_t a, Draw draw)
{
    if (pixels)
        colourDepth(f, [&]<int B>() { draw(blend<B>(pixels, pitch, f, r, g, b, a)); });
}

// Guards the functions whose depth is fixed by name. The format must match exactly: Bytes = 3
// accepts 24 bits per pixel and nothing else, so a 32-bit format given to a 24-bit function draws
// nothing instead of stepping through the buffer with the wrong pixel size.
template <int Bytes, class Draw>
void atDepth(void* pixels, const PixelFormat& f, Draw draw)
{
    if (pixels && f.bitsPerPixel == 8 * Bytes)
        draw();
}

} // namespace

void putPixelUnclipped(void* pixels, int pitch, const PixelFormat& format, int x, int y, uint8_t r, uint8_t g,
                       uint8_t b)
{
    withSolid(pixels, pitch, format, r, g, b, [&](const auto& t) { t.pixel(x, y); });
}

void blendPixel(void* pixels, int pitch, const PixelFormat& format, int x, int y, uint8_t r, uint8_t g, uint8_t b,
                uint8_t a)
{
    withBlend(pixels, pitch, format, r, g, b, a, [&](const auto& t) { t.pixel(x, y); });
}

void blendPixelClipped(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x, int y,
                       uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // The clip has to be tested here, since blendPixel writes at whatever coordinates it gets.
    if (inside(clip, x, y))
        blendPixel(pixels, pitch, format, x, y, r, g, b, a);
}

void fillRect(void* pixels, int pitch, const PixelFormat& format, int x1, int y1, int x2, int y2, uint8_t r,
              uint8_t g, uint8_t b)
{
    withSolid(pixels, pitch, format, r, g, b, [&](const auto& t) { rect(t, x1, y1, x2, y2); });
}

void fillRectClipped(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1,
                     int x2, int y2, uint8_t r, uint8_t g, uint8_t b)
{
    withSolid(pixels, pitch, format, r, g, b, [&](const auto& t) { rectClipped(t, clip, x1, y1, x2, y2); });
}

void blendRect(void* pixels, int pitch, const PixelFormat& format, int x1, int y1, int x2, int y2, uint8_t r,
               uint8_t g, uint8_t b, uint8_t a)
{
    // No ring is involved, so overlapping calls blend their shared pixels again. With 8-bit
    // channels, drawing 200 over 100 at a = 128 gives 150, and a second call over the same pixel
    // gives 175.
    withBlend(pixels, pitch, format, r, g, b, a, [&](const auto& t) { rect(t, x1, y1, x2, y2); });
}

namespace {

template <int Bytes>
void blendRectOnceAt(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    atDepth<Bytes>(pixels, format, [&] {
        // BlendOnce puts the ring in front of the blend target, so the same rect walk serves both
        // the plain and the once-only forms. The ring is the caller's and is passed by reference:
        // using one ring for several calls carries the pixels already seen from one to the next.
        rect(BlendOnce<Bytes>{blend<Bytes>(pixels, pitch, format, r, g, b, a), ring}, x1, y1, x2, y2);
    });
}

template <int Bytes>
void drawLineClippedAt(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1,
                       int x2, int y2, uint8_t r, uint8_t g, uint8_t b)
{
    // The clip goes into the walk itself and is not a test on each pixel of the unclipped line. As
    // the steps start from the clipped end points, a different clip can change which pixels are
    // drawn even inside it, so both devices need the same clip.
    atDepth<Bytes>(pixels, format,
                   [&] { lineClipped(solid<Bytes>(pixels, pitch, format, r, g, b), clip, x1, y1, x2, y2); });
}

template <int Bytes>
void blendLineOnceAt(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    atDepth<Bytes>(pixels, format, [&] {
        // Uses the unclipped walk: the ring only filters repeated pixels and gives no bounds
        // protection, so both end points must lie inside the buffer.
        line(BlendOnce<Bytes>{blend<Bytes>(pixels, pitch, format, r, g, b, a), ring}, x1, y1, x2, y2);
    });
}

} // namespace

void blendRectOnce16(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    blendRectOnceAt<2>(pixels, pitch, format, ring, x1, y1, x2, y2, r, g, b, a);
}

void blendRectOnce24(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    blendRectOnceAt<3>(pixels, pitch, format, ring, x1, y1, x2, y2, r, g, b, a);
}

void blendRectOnce32(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    blendRectOnceAt<4>(pixels, pitch, format, ring, x1, y1, x2, y2, r, g, b, a);
}

void drawLine(void* pixels, int pitch, const PixelFormat& format, int x1, int y1, int x2, int y2, uint8_t r,
              uint8_t g, uint8_t b)
{
    withSolid(pixels, pitch, format, r, g, b, [&](const auto& t) { line(t, x1, y1, x2, y2); });
}

void drawLineClipped16(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1,
                       int x2, int y2, uint8_t r, uint8_t g, uint8_t b)
{
    drawLineClippedAt<2>(pixels, pitch, format, clip, x1, y1, x2, y2, r, g, b);
}

void drawLineClipped24(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1,
                       int x2, int y2, uint8_t r, uint8_t g, uint8_t b)
{
    drawLineClippedAt<3>(pixels, pitch, format, clip, x1, y1, x2, y2, r, g, b);
}

void drawLineClipped32(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1,
                       int x2, int y2, uint8_t r, uint8_t g, uint8_t b)
{
    drawLineClippedAt<4>(pixels, pitch, format, clip, x1, y1, x2, y2, r, g, b);
}

void blendLine(void* pixels, int pitch, const PixelFormat& format, int x1, int y1, int x2, int y2, uint8_t r,
               uint8_t g, uint8_t b, uint8_t a)
{
    // Consecutive segments drawn with this blend a shared pixel twice, which shows as a stronger
    // dot at the joints; the blendLineOnce functions avoid that through their ring.
    withBlend(pixels, pitch, format, r, g, b, a, [&](const auto& t) { line(t, x1, y1, x2, y2); });
}

void blendLineClipped(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1,
                      int x2, int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    withBlend(pixels, pitch, format, r, g, b, a, [&](const auto& t) { lineClipped(t, clip, x1, y1, x2, y2); });
}

void blendLineOnce16(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    blendLineOnceAt<2>(pixels, pitch, format, ring, x1, y1, x2, y2, r, g, b, a);
}

void blendLineOnce24(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    blendLineOnceAt<3>(pixels, pitch, format, ring, x1, y1, x2, y2, r, g, b, a);
}

void blendLineOnce32(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    blendLineOnceAt<4>(pixels, pitch, format, ring, x1, y1, x2, y2, r, g, b, a);
}

void drawThickLine(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1, int x2,
                   int y2, int thickness, uint8_t r, uint8_t g, uint8_t b)
{
    // Overlapping squares need no ring here, because writing the same solid value twice leaves the
    // same pixel.
    withSolid(pixels, pitch, format, r, g, b,
              [&](const auto& t) { thickLineSolid(t, clip, x1, y1, x2, y2, thickness); });
}

void blendThickLineOnce(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, const ClipRect& clip,
                        int x1, int y1, int x2, int y2, int thickness, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // The depth is known only inside this lambda, so the ring wrapper is built here from the blend
    // target's own kBytes. The parameter t is a const reference, and decay_t strips that so the
    // static member can be named.
    withBlend(pixels, pitch, format, r, g, b, a, [&](const auto& t) {
        using Once = BlendOnce<std::decay_t<decltype(t)>::kBytes>;
        thickLine(Once{t, ring}, clip, x1, y1, x2, y2, thickness);
    });
}

void blendCircle32(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int cx, int cy,
                   int radius, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Takes no ring: circleOutlineOnce avoids the repeated points within one circle, but two
    // circles that cross still blend their common pixels twice.
    atDepth<4>(pixels, format,
               [&] { circleOutlineOnce(blend<4>(pixels, pitch, format, r, g, b, a), clip, cx, cy, radius); });
}

void blendSpan24(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int y, int x1, int x2,
                 uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Rejects rows and spans wholly outside the clip, whose edges are inclusive. For x1 <= x2 and
    // a non-empty clip, what passes always leaves at least one column after the cut below: columns
    // 5..20 against a clip of 10..15 become 10..15.
    if (y < clip.y1 || y > clip.y2 || x2 < clip.x1 || clip.x2 < x1)
        return;
    atDepth<3>(pixels, format, [&] {
        blend<3>(pixels, pitch, format, r, g, b, a).span(y, std::max(x1, clip.x1), std::min(x2, clip.x2));
    });
}
