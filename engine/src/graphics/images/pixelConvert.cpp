/*
 * Copies rectangles of pixels from one packed format to another, either one to one or as a
 * repeated tile. convertPixels screens depths, palette, size and buffers, then picks the source
 * depth and, through convertFrom, the destination depth as template arguments, so convertRect runs
 * a loop built for that pair. Between reading and writing, a pixel lives as 8-bit channels in
 * Rgba. tileConvert has its own loop, because its source position wraps round. Nothing is kept
 * between calls.
 */
#include "pixelConvert.h"

#include "graphics/images/pixelAccess.h"
#include "graphics/images/pixelChannels.h"

namespace {

struct Rgba {
    uint32_t r, g, b, a;
};

template <int Bytes>
Rgba readRgba(const uint8_t* p, const PixelFormat& f, const PaletteColor* palette)
{
    // The palette is used without a test, so a null one must be turned away earlier, as
    // convertPixels does.
    if constexpr (Bytes == 1) {
        const PaletteColor& c = palette[*p];
        return {c.r, c.g, c.b, 255};
    } else {
        const uint32_t v = loadPixel<Bytes>(p);
        return {redOf(v, f), greenOf(v, f), blueOf(v, f), Bytes == 4 ? alphaOf(v, f) : 255u};
    }
}

template <int Bytes>
void writeRgba(uint8_t* p, const PixelFormat& f, const Rgba& c)
{
    if constexpr (Bytes == 4)
        storePixel<4>(p, packColor(f, c.r, c.g, c.b, c.a));
    else
        storePixel<Bytes>(p, packColor(f, c.r, c.g, c.b));
}

template <int SrcBytes, int DstBytes>
void convertRect(const PixelFormat& df, void* dst, int dstPitch, int dx, int dy, const PixelFormat& sf,
                 const PaletteColor* palette, const void* src, int srcPitch, int sx, int sy, int width, int height)
{
    for (int j = 0; j < height; ++j) {
        const uint8_t* s = pixelAddress(src, srcPitch, sx, sy + j, SrcBytes);
        uint8_t* d = pixelAddress(dst, dstPitch, dx, dy + j, DstBytes);
        for (int i = 0; i < width; ++i, s += SrcBytes, d += DstBytes)
            writeRgba<DstBytes>(d, df, readRgba<SrcBytes>(s, sf, palette));
    }
}

// Second half of the depth choice: SrcBytes is already fixed, and byDepth supplies DstBytes. False
// means the destination depth has no loop.
template <int SrcBytes>
bool convertFrom(const PixelFormat& df, void* dst, int dstPitch, int dx, int dy, const PixelFormat& sf,
                 const PaletteColor* palette, const void* src, int srcPitch, int sx, int sy, int width, int height)
{
    return byDepth(df.bitsPerPixel, [&]<int DstBytes>() {
        convertRect<SrcBytes, DstBytes>(df, dst, dstPitch, dx, dy, sf, palette, src, srcPitch, sx, sy, width,
                                        height);
    });
}

int wrapInto(int value, int size)
{
    // The remainder takes the sign of value, so a negative one is lifted by size: with size 10, 23
    // gives 3 and -3 gives -3, then 7. The size must be above 0.
    const int r = value % size;
    return r < 0 ? r + size : r;
}

} // namespace

bool convertPixels(const PixelFormat& dstFormat, void* dst, int dstPitch, int dx, int dy,
                   const PixelFormat& srcFormat, const PaletteColor* palette, const void* src, int srcPitch, int sx,
                   int sy, int width, int height)
{
    const int dbits = dstFormat.bitsPerPixel, sbits = srcFormat.bitsPerPixel;
    if (dbits != 16 && dbits != 24 && dbits != 32)
        return false;
    // Tested before the empty rectangle, so an 8-bit source without a palette fails even when
    // there is nothing to convert.
    if (sbits == 8 && !palette)
        return false;
    // Buffers are not looked at yet, so an empty rectangle succeeds with null pointers, provided
    // the source depth is a supported one.
    if (width <= 0 || height <= 0)
        return sbits == 8 || sbits == 16 || sbits == 24 || sbits == 32;
    if (!dst || !src)
        return false;
    // byDepth has no case for 8 bits, so the palette source is sent on here.
    if (sbits == 8) {
        return convertFrom<1>(dstFormat, dst, dstPitch, dx, dy, srcFormat, palette, src, srcPitch, sx, sy, width,
                              height);
    }
    // Stays false when byDepth finds no loop for the source depth; otherwise it carries the answer
    // of the inner choice out of the lambda.
    bool converted = false;
    byDepth(sbits, [&]<int SrcBytes>() {
        converted = convertFrom<SrcBytes>(dstFormat, dst, dstPitch, dx, dy, srcFormat, nullptr, src, srcPitch, sx,
                                          sy, width, height);
    });
    return converted;
}

void tileConvert(void* dst, int dstPitch, const PixelFormat& dstFormat, int x, int y, const void* src, int srcPitch,
                 const PixelFormat& srcFormat, int srcWidth, int srcHeight, int startX, int startY, int width,
                 int height)
{
    if (!dst || !src || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return;
    // The start is wrapped once and then advanced with wrapping, so no coordinate overflows.
    const int firstColumn = wrapInto(startX, srcWidth);
    int row = wrapInto(startY, srcHeight);
    // Both depths must be 16, 24 or 32; if either is not, no loop runs and the destination is
    // untouched.
    byDepth(srcFormat.bitsPerPixel, [&]<int SrcBytes>() {
        byDepth(dstFormat.bitsPerPixel, [&]<int DstBytes>() {
            for (int j = 0; j < height; ++j) {
                uint8_t* d = pixelAddress(dst, dstPitch, x, y + j, DstBytes);
                int column = firstColumn;
                for (int i = 0; i < width; ++i, d += DstBytes) {
                    const uint32_t p = loadPixel<SrcBytes>(pixelAddress(src, srcPitch, column, row, SrcBytes));
                    storePixel<DstBytes>(d, packColor(dstFormat, redOf(p, srcFormat), greenOf(p, srcFormat),
                                                      blueOf(p, srcFormat)));
                    // A compare replaces a division per pixel. With srcWidth 4 and firstColumn 3
                    // the columns read are 3, 0, 1, 2, 3 and so on.
                    if (++column == srcWidth)
                        column = 0;
                }
                if (++row == srcHeight)
                    row = 0;
            }
        });
    });
}
