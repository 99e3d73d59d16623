/*
 * Combines a rectangle of source bytes into a rectangle of destination bytes, row by row, with a
 * position and pitch for either side. The plain copy moves rows with memmove; the keyed, masked
 * and additive operations hand a small rule to one shared loop, which derives the new destination
 * byte from the old one and the source byte. No state is kept between calls, and rectangles are
 * not checked against buffer sizes.
 */
#include "blit8.h"

#include <cstddef>
#include <cstring>

namespace {

// Runs op(destination byte, source byte) over the rectangle; the loop is simple enough for the
// compiler to turn into wide compares.
template <class Op>
void eachByte(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy, int width,
              int height, Op op)
{
    // An empty or negative size does nothing, so a rectangle clipped away to nothing may be passed
    // on as it is.
    if (!dst || !src || width <= 0 || height <= 0)
        return;
    for (int j = 0; j < height; ++j) {
        // The row is widened to ptrdiff_t before the multiplication, since a large row times the
        // pitch can exceed an int.
        uint8_t* d = dst + ptrdiff_t(dy + j) * dstPitch + dx;
        const uint8_t* s = src + ptrdiff_t(sy + j) * srcPitch + sx;
        // An op keeps a byte by returning its old value, so even unchanged bytes are written back.
        for (int i = 0; i < width; ++i)
            d[i] = op(d[i], s[i]);
    }
}

} // namespace

void blitBytes8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                int width, int height)
{
    if (!dst || !src || width <= 0 || height <= 0)
        return;
    // memmove allows a row to overlap itself, as when a buffer is shifted sideways in place;
    // memcpy would be undefined there.
    for (int j = 0; j < height; ++j)
        std::memmove(dst + ptrdiff_t(dy + j) * dstPitch + dx, src + ptrdiff_t(sy + j) * srcPitch + sx, size_t(width));
}

void blitKeyed8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                int width, int height, uint8_t key)
{
    eachByte(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, width, height,
             [key](uint8_t d, uint8_t s) { return s != key ? s : d; });
}

void fillMask8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
               int width, int height, uint8_t value)
{
    eachByte(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, width, height,
             [value](uint8_t d, uint8_t s) { return s != 0 ? value : d; });
}

void fillInverseMask8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                      int width, int height, uint8_t value)
{
    eachByte(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, width, height,
             [value](uint8_t d, uint8_t s) { return s == 0 ? value : d; });
}

void fillNotKey8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                 int width, int height, uint8_t key, uint8_t value)
{
    eachByte(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, width, height,
             [key, value](uint8_t d, uint8_t s) { return s != key ? value : d; });
}

void fillNotZeroNotKey8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                        int width, int height, uint8_t key, uint8_t value)
{
    eachByte(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, width, height,
             [key, value](uint8_t d, uint8_t s) { return s != 0 && s != key ? value : d; });
}

void addSaturate8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                  int width, int height)
{
    // The operands promote to int, so 200 + 100 gives 300 and is held at 255; in a uint8_t it
    // would wrap to 44.
    eachByte(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, width, height, [](uint8_t d, uint8_t s) {
        const int sum = d + s;
        return uint8_t(sum > 255 ? 255 : sum);
    });
}

void blitCopy8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
               int width, int height)
{
    blitBytes8(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, width, height);
}

void blitKeyedCopy8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                    int width, int height, uint32_t key)
{
    // The cast drops the upper 24 bits: a key of 0x1FF matches source bytes of 255.
    blitKeyed8(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, width, height, uint8_t(key));
}

void blitMaskFill8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                   int width, int height, uint8_t value)
{
    fillMask8(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, width, height, value);
}
