/*
 * Changes or extracts single bytes of 32-bit pixels in place, row by row. Two walkers, eachPixel32
 * and eachMaskPixel, check the arguments and step through the rectangle, while each public
 * function supplies a small operation on one pixel. The functions that write alpha ask
 * displayAlphaByte where it lies, once per call; extractAlpha8 and the colour filters take byte 3
 * regardless of the display.
 */
#include "pixelFilters.h"

#include "graphics/images/pixelAccess.h"
#include "platform/display/cp_screen.h"

#include <array>
#include <cmath>

namespace {

// Before a display exists its format is empty; the program's 32-bit layout (alpha in the fourth
// byte) stands in.
int displayAlphaByte()
{
    const PixelFormat& f = *cp_getPixelFormat();
    // A shift of 24 gives byte 3 and a shift of 0 gives byte 0. An empty mask or a shift outside 0
    // to 31 falls back to 3, which keeps the index within the pixel.
    return f.alphaMask != 0 && f.alphaShift >= 0 && f.alphaShift < 32 ? f.alphaShift / 8 : 3;
}

// Hands op the first byte of each pixel. Op may touch bytes 0 to 3 only, since the next pixel
// follows directly.
template <class Op>
void eachPixel32(void* pixels, int pitch, int x, int y, int width, int height, Op op)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    for (int j = 0; j < height; ++j) {
        uint8_t* p = pixelAddress(pixels, pitch, x, y + j, 4);
        for (int i = 0; i < width; ++i, p += 4)
            op(p);
    }
}

// Pairs each 4-byte destination pixel with one source byte, so the two pitches and positions count
// in different pixel sizes.
template <class Op>
void eachMaskPixel(void* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                   int width, int height, Op op)
{
    if (!dst || !src || width <= 0 || height <= 0)
        return;
    for (int j = 0; j < height; ++j) {
        uint8_t* d = pixelAddress(dst, dstPitch, dx, dy + j, 4);
        const uint8_t* s = pixelAddress(src, srcPitch, sx, sy + j, 1);
        for (int i = 0; i < width; ++i, d += 4)
            op(d, s[i]);
    }
}

} // namespace

void extractAlpha8(uint8_t* dst, int dstPitch, int dx, int dy, const void* src, int srcPitch, int sx, int sy,
                   int width, int height)
{
    if (!dst || !src || width <= 0 || height <= 0)
        return;
    for (int j = 0; j < height; ++j) {
        uint8_t* d = pixelAddress(dst, dstPitch, dx, dy + j, 1);
        const uint8_t* s = pixelAddress(src, srcPitch, sx, sy + j, 4);
        for (int i = 0; i < width; ++i)
            d[i] = s[4 * i + 3];
    }
}

void writeAlphaFromMask8(void* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                         int width, int height)
{
    // Looked up before the loop and captured by value, so the display format is not asked for
    // every pixel.
    const int at = displayAlphaByte();
    eachMaskPixel(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, width, height,
                  [at](uint8_t* d, uint8_t m) { d[at] = m; });
}

void writeAlphaFromKey8(void* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                        int width, int height, uint8_t value)
{
    const int at = displayAlphaByte();
    eachMaskPixel(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, width, height,
                  [at, value](uint8_t* d, uint8_t m) { d[at] = m ? value : 0; });
}

void fillAlpha32(void* dst, int pitch, int x, int y, int width, int height, uint8_t value)
{
    const int at = displayAlphaByte();
    eachPixel32(dst, pitch, x, y, width, height, [at, value](uint8_t* p) { p[at] = value; });
}

void premultiplyAlpha(void* pixels, int pitch, int width, int height)
{
    eachPixel32(pixels, pitch, 0, 0, width, height, [](uint8_t* p) {
        // Dividing truncates: a colour of 200 at alpha 128 gives 25600 / 255 = 100. The result
        // replaces the colour, so a second call would darken it again, to 50.
        const unsigned a = p[3];
        if (a == 0)
            return;
        for (int c = 0; c < 3; ++c)
            p[c] = uint8_t(p[c] * a / 255);
    });
}

void clearBelowAlpha(void* pixels, int pitch, int width, int height, int threshold)
{
    eachPixel32(pixels, pitch, 0, 0, width, height, [threshold](uint8_t* p) {
        // The threshold itself is included: 0 clears just the pixels of alpha 0, a negative value
        // clears none, and 255 or more clears all of them.
        if (p[3] <= threshold)
            p[0] = p[1] = p[2] = 0;
    });
}

void srgbToLinear(void* pixels, int pitch, int width, int height)
{
    // 256 curve values once per call instead of a power per byte.
    std::array<uint8_t, 256> curve;
    // Bytes up to 10 fall on the straight part of the curve and truncate to 0, as 10 / 12.92 is
    // below 1; byte 128 comes out as 55.
    for (int i = 0; i < 256; ++i) {
        double c = i / 255.0;
        c = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        const double v = c * 255.0;
        curve[size_t(i)] = uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : int(v));
    }
    eachPixel32(pixels, pitch, 0, 0, width, height, [&curve](uint8_t* p) {
        for (int c = 0; c < 3; ++c)
            p[c] = curve[p[c]];
    });
}
