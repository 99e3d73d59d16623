/*
 * Draws rectangles, tiles and run-length shapes into 16-, 24- and 32-bit images. Each public blit
 * checks its arguments, then enters a templated lambda that fixes the pixel size B and joins three
 * parts: a source that yields a colour for (x, y), a writer that decides what a coverage does to
 * the destination pixel, and a walker that visits the pixels. Masked blends from a 16- or 32-bit
 * buffer leave this scheme and go row by row to the kernels of blendRows. Nothing here clips to
 * the image, so callers must pass rectangles that already lie inside their buffers.
 */
#include "blit.h"

#include "graphics/raster/blendRows.h"
#include "graphics/images/pixelAccess.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// One member per depth: how a pixel is read, written, blended and looked up in a palette.
template <int Bytes>
struct Depth;

// 16- and 32-bit pixels are read and written whole and blended on the format's fields.
template <int Bytes>
struct PackedDepth {
    static uint32_t load(const uint8_t* p) { return loadPixel<Bytes>(p); }
    static void store(uint8_t* p, uint32_t v) { storePixel<Bytes>(p, v); }
    static uint32_t blend(uint32_t d, uint32_t s, int alpha, const PixelFormat& f)
    {
        return blendPacked(d, s, alpha, f);
    }
};

// Depth has no general definition, so a pixel size other than 2, 3 or 4 bytes does not compile.
// Palette entries are stored as they are, without conversion, so the palette must already hold
// colours in the destination's format.
template <>
struct Depth<2> : PackedDepth<2> {
    static uint32_t entry(const Palette* palette, uint8_t index) { return palette->entries16[index]; }
};

template <>
struct Depth<3> {
    static uint32_t load(const uint8_t* p) { return loadPixel<3>(p); }
    static void store(uint8_t* p, uint32_t v) { storePixel<3>(p, v); }
    // The first three bytes in memory order of the 32-bit entry.
    static uint32_t entry(const Palette* palette, uint8_t index)
    {
        // Reading three bytes straight from the entry keeps them in the order in which a 32-bit
        // store of the same entry would lay them down.
        return load(reinterpret_cast<const uint8_t*>(&palette->entries32[index]));
    }
    // Each byte on its own; the format is not read.
    static uint32_t blend(uint32_t d, uint32_t s, int alpha, const PixelFormat&) { return blendBytes24(d, s, alpha); }
};

template <>
struct Depth<4> : PackedDepth<4> {
    static uint32_t entry(const Palette* palette, uint8_t index) { return palette->entries32[index]; }
};

// Where the pixels come from: a buffer of the destination's depth, 8-bit indices through a
// palette, or nothing (fills).
template <int Bytes>
struct PixelSource {
    const void* base;
    int pitch;
    // The coordinates are pixels of the source buffer and are not checked; the walkers must stay
    // inside it.
    uint32_t at(int x, int y) const { return Depth<Bytes>::load(pixelAddress(base, pitch, x, y, Bytes)); }
};

template <int Bytes>
struct PaletteSource {
    const uint8_t* base;
    int pitch;
    const Palette* palette;
    // The index buffer has one byte per pixel whatever the destination's depth, hence the step of
    // 1 rather than Bytes.
    uint32_t at(int x, int y) const { return Depth<Bytes>::entry(palette, *pixelAddress(base, pitch, x, y, 1)); }
};

// Ignores the position, which lets the mask walkers fill with one colour through the same code
// that copies images.
struct ColorSource {
    uint32_t color;
    uint32_t at(int, int) const { return color; }
};

// Writers: what happens to one destination pixel for a coverage (1..255), or for an opaque run
// pixel of a run-length mask.
template <int Bytes>
struct CopyWriter {
    // Coverage is ignored, so a mask byte of 1 copies the pixel just as 255 does. Leaving out the
    // transparent pixels is the walker's work.
    void operator()(uint8_t* p, uint32_t s, int, bool) const { Depth<Bytes>::store(p, s); }
};

template <int Bytes>
struct AlphaWriter {
    const PixelFormat& format;
    void operator()(uint8_t* p, uint32_t s, int coverage, bool opaque) const
    {
        // Full coverage must bypass the blend: from 0 towards 255 with alpha 255 it gives 65025 >>
        // 8 = 254, so an opaque image would come out slightly off. The plain store also keeps the
        // source's bits outside the colour fields.
        if (opaque || coverage == 255)
            Depth<Bytes>::store(p, s);
        else
            Depth<Bytes>::store(p, Depth<Bytes>::blend(Depth<Bytes>::load(p), s, coverage, format));
    }
};

template <int Bytes>
struct OpacityWriter {
    const PixelFormat& format;
    int opacity;
    void operator()(uint8_t* p, uint32_t s, int coverage, bool opaque) const
    {
        // An opaque run takes the opacity itself, while a coverage byte scales it. At opacity 128
        // a run pixel gets alpha 128, but a byte of 255 in a plain mask gets 32640 >> 8 = 127.
        const int alpha = opaque ? opacity : (opacity * coverage) >> 8;
        // Small products come down to 0, such as 2 x 100 >> 8, and the pixel is then left alone;
        // blending it by 0 would clear its bits outside the colour fields.
        if (alpha > 0)
            Depth<Bytes>::store(p, Depth<Bytes>::blend(Depth<Bytes>::load(p), s, alpha, format));
    }
};

template <int Bytes, class Source, class Writer>
void maskRect(void* dst, int dstPitch, int dx, int dy, const Source& src, int sx, int sy, const uint8_t* mask,
              int maskPitch, int mx, int my, int width, int height, const Writer& write)
{
    for (int j = 0; j < height; ++j) {
        uint8_t* d = pixelAddress(dst, dstPitch, dx, dy + j, Bytes);
        // The mask is addressed from the source position, not the destination: source pixel (x, y)
        // belongs to mask pixel (x + mx, y + my). With sx = 10 and mx = -10 the row starts at mask
        // column 0.
        const uint8_t* m = pixelAddress(mask, maskPitch, sx + mx, sy + my + j, 1);
        int i = 0;
        while (i < width) {
            // Four transparent mask bytes at once.
            if (i + 4 <= width && m[i] == 0 && m[i + 1] == 0 && m[i + 2] == 0 && m[i + 3] == 0) {
                // The width test before the four reads keeps them inside the row. The groups need
                // no alignment: after a single step the next four bytes are tried from wherever i
                // stands.
                i += 4;
                continue;
            }
            // The source is read only under a nonzero mask byte, so transparent pixels cost no
            // load or palette lookup.
            if (m[i])
                write(d + ptrdiff_t(i) * Bytes, src.at(sx + i, sy + j), m[i], false);
            ++i;
        }
    }
}

// The masked blends of 16- and 32-bit sources, row by row through the vector kernels.
template <int Bytes>
void maskBlendRows(void* dst, int dstPitch, int dx, int dy, const void* src, int srcPitch, int sx, int sy,
                   const uint8_t* mask, int maskPitch, int mx, int my, int width, int height, int opacity,
                   const PixelFormat& format)
{
    // Uses the same source and mask addressing as maskRect, and the two must stay alike, or 24-bit
    // images would be masked differently from the other depths.
    for (int j = 0; j < height; ++j) {
        uint8_t* d = pixelAddress(dst, dstPitch, dx, dy + j, Bytes);
        const uint8_t* s = pixelAddress(src, srcPitch, sx, sy + j, Bytes);
        const uint8_t* m = pixelAddress(mask, maskPitch, sx + mx, sy + my + j, 1);
        // The else branch stands for 4 bytes only; callers send 24-bit pixels through maskRect
        // instead.
        if constexpr (Bytes == 2)
            blendMaskedRow16(d, s, m, width, opacity, format);
        else
            blendMaskedRow32(d, s, m, width, opacity, format);
    }
}

// For sources that need a lookup per pixel. A buffer of the destination's own depth is copied in
// whole rows by blitCopy.
template <int Bytes, class Source>
void copyRect(void* dst, int dstPitch, int dx, int dy, const Source& src, int sx, int sy, int width, int height)
{
    for (int j = 0; j < height; ++j) {
        uint8_t* d = pixelAddress(dst, dstPitch, dx, dy + j, Bytes);
        for (int i = 0; i < width; ++i)
            Depth<Bytes>::store(d + ptrdiff_t(i) * Bytes, src.at(sx + i, sy + j));
    }
}

// The remainder in C++ takes the sign of the value, so -1 % 8 is -1 and is lifted to 7. The size
// must be above 0, which callers make sure of by refusing empty tiles.
int wrapInto(int value, int size)
{
    const int r = value % size;
    return r < 0 ? r + size : r;
}

template <int Bytes, class Source>
void tileRect(void* dst, int dstPitch, int dx, int dy, const Source& src, int tileWidth, int tileHeight, int startX,
              int startY, int width, int height)
{
    // The division is done once per axis; after that the counters step and return to 0 at the
    // tile's edge. With a tile 4 wide and startX = -1 the columns run 3, 0, 1, 2, 3, and each row
    // begins again at rx.
    const int rx = wrapInto(startX, tileWidth);
    int row = wrapInto(startY, tileHeight);
    for (int j = 0; j < height; ++j) {
        uint8_t* d = pixelAddress(dst, dstPitch, dx, dy + j, Bytes);
        int col = rx;
        for (int i = 0; i < width; ++i) {
            Depth<Bytes>::store(d + ptrdiff_t(i) * Bytes, src.at(col, row));
            // Comparing for equality is enough because col starts inside the tile and grows by
            // one.
            if (++col == tileWidth)
                col = 0;
        }
        if (++row == tileHeight)
            row = 0;
    }
}

// The table's words are copied in with the machine's own byte order, so this load has to use the
// same order.
uint32_t word(const uint8_t* p)
{
    return loadPixel<4>(p);
}

// Walks a run-length mask; a count that would run past its row or a run past the block's end
// stops the walk, so a damaged mask never writes outside the image.
template <int Bytes, class Source, class Writer>
void rleRect(void* dst, int dstPitch, int dx, int dy, const Source& src, const void* rleMask, const Writer& write)
{
    // There is no source rectangle: pixel (0, 0) of the mask goes with (0, 0) of the source and
    // lands on (dx, dy). The size comes from the table, so both images must have room for all of
    // it.
    const uint8_t* block = static_cast<const uint8_t*>(rleMask);
    const size_t total = word(block);
    const uint32_t width = word(block + 4);
    const uint32_t height = word(block + 8);
    size_t at = 12;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* d = pixelAddress(dst, dstPitch, dx, dy + int(y), Bytes);
        uint32_t x = 0;
        // For width 0 the loop is never entered and the row's one record stays unread, which does
        // no harm as no row has pixels. A record of three zero counts does not move x, but at
        // still grows, so the test against total ends the walk.
        while (x < width) {
            if (at + 8 > total)
                return;
            const uint32_t transparent = word(block + at);
            const uint32_t partial = word(block + at + 4);
            at += 8;
            // The transparent count is tested first because width - x - transparent is unsigned
            // and would wrap to a huge number if the count were larger than what is left of the
            // row.
            if (transparent > width - x || at + partial > total || partial > width - x - transparent)
                return;
            x += transparent;
            for (uint32_t k = 0; k < partial; ++k, ++x)
                write(d + ptrdiff_t(x) * Bytes, src.at(int(x), int(y)), block[at + k], false);
            // Steps over the padding behind the alpha bytes: 5 bytes that start at offset 20 end
            // at 25, and the opaque count is at 28. The rounding works on offsets from the block's
            // start, where the records are 4-byte aligned.
            at = (at + partial + 3) & ~size_t(3);
            if (at + 4 > total)
                return;
            const uint32_t opaque = word(block + at);
            at += 4;
            // A stop here leaves what was drawn so far in place, the translucent pixels of this
            // record included.
            if (opaque > width - x)
                return;
            for (uint32_t k = 0; k < opaque; ++k, ++x)
                write(d + ptrdiff_t(x) * Bytes, src.at(int(x), int(y)), 255, true);
        }
    }
}

bool empty(int width, int height)
{
    // Negative sizes count as empty, so callers may pass the result of a clip that left nothing.
    return width <= 0 || height <= 0;
}

} // namespace

void blitCopy(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
              int sx, int sy, int width, int height)
{
    // A negative width has to be turned away here, as it would become a huge byte count in the
    // size_t below.
    if (empty(width, height) || !dst || !src)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        const size_t row = size_t(width) * B;
        // memmove allows the source and destination spans of a row to overlap, as when pixels are
        // shifted sideways within one image.
        for (int j = 0; j < height; ++j)
            std::memmove(pixelAddress(dst, dstPitch, dx, dy + j, B), pixelAddress(src, srcPitch, sx, sy + j, B),
                         row);
    });
}

void blitMaskCopy(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                  int sx, int sy, const uint8_t* mask, int maskPitch, int mx, int my, int width, int height)
{
    if (empty(width, height) || !dst || !src || !mask)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        maskRect<B>(dst, dstPitch, dx, dy, PixelSource<B>{src, srcPitch}, sx, sy, mask, maskPitch, mx, my,
                        width, height, CopyWriter<B>{});
    });
}

void blitMaskFill(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, int sx, int sy,
                  const uint8_t* mask, int maskPitch, int mx, int my, int width, int height, uint32_t color)
{
    if (empty(width, height) || !dst || !mask)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        // The colour has no position, so sx and sy serve only to find the mask pixels, together
        // with mx and my.
        maskRect<B>(dst, dstPitch, dx, dy, ColorSource{color}, sx, sy, mask, maskPitch, mx, my, width, height,
                        CopyWriter<B>{});
    });
}

void blitMaskAlpha(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                   int sx, int sy, const uint8_t* mask, int maskPitch, int mx, int my, int width, int height)
{
    if (empty(width, height) || !dst || !src || !mask)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        // 24-bit pixels have no row kernel and go one by one through AlphaWriter. The other depths
        // pass opacity 255, for which the kernels follow the same rule: byte 255 copies and the
        // others blend by their own value.
        if constexpr (B == 3)
            maskRect<B>(dst, dstPitch, dx, dy, PixelSource<B>{src, srcPitch}, sx, sy, mask, maskPitch, mx, my,
                        width, height, AlphaWriter<B>{format});
        else
            maskBlendRows<B>(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, mask, maskPitch, mx, my, width, height,
                             255, format);
    });
}

void blitMaskBlend(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                   int sx, int sy, const uint8_t* mask, int maskPitch, int mx, int my, int width, int height,
                   int opacity)
{
    // Full opacity takes the alpha path because scaling would spoil it: 255 x 255 >> 8 is 254, and
    // opaque pixels would be blended rather than copied. The checks below are not needed first,
    // since blitMaskAlpha makes its own.
    if (opacity >= 255) {
        blitMaskAlpha(dst, dstPitch, format, dx, dy, src, srcPitch, sx, sy, mask, maskPitch, mx, my, width, height);
        return;
    }
    if (empty(width, height) || !dst || !src || !mask || opacity <= 0)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        // OpacityWriter scales a mask byte by the same product and shift as the row kernels, so
        // the alpha does not depend on the depth.
        if constexpr (B == 3)
            maskRect<B>(dst, dstPitch, dx, dy, PixelSource<B>{src, srcPitch}, sx, sy, mask, maskPitch, mx, my,
                        width, height, OpacityWriter<B>{format, opacity});
        else
            maskBlendRows<B>(dst, dstPitch, dx, dy, src, srcPitch, sx, sy, mask, maskPitch, mx, my, width, height,
                             opacity, format);
    });
}

void blitTile(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
              int tileWidth, int tileHeight, int startX, int startY, int width, int height)
{
    // An empty tile must be refused as well as an empty target, since wrapInto divides by the
    // tile's sides.
    if (empty(width, height) || empty(tileWidth, tileHeight) || !dst || !src)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        tileRect<B>(dst, dstPitch, dx, dy, PixelSource<B>{src, srcPitch}, tileWidth, tileHeight, startX,
                        startY, width, height);
    });
}

// Gives the pixel that blitTile would put at (dx + i, dy + j) when x is startX + i and y is startY
// + j, without drawing. Positions outside the tile, negative ones included, wrap round; a missing
// or empty tile reads as 0.
uint32_t readTiledPixel(const void* src, int srcPitch, const PixelFormat& format, int tileWidth, int tileHeight, int x,
                        int y)
{
    uint32_t value = 0;
    if (empty(tileWidth, tileHeight) || !src)
        return 0;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        value = PixelSource<B>{src, srcPitch}.at(wrapInto(x, tileWidth), wrapInto(y, tileHeight));
    });
    return value;
}

void blitRleCopy(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                 const void* rleMask)
{
    // No width or height is passed, so there is no empty test: a table with a zero side simply
    // makes the walk draw nothing.
    if (!dst || !src || !rleMask)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        rleRect<B>(dst, dstPitch, dx, dy, PixelSource<B>{src, srcPitch}, rleMask, CopyWriter<B>{});
    });
}

void blitRleFill(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* rleMask,
                 uint32_t color)
{
    if (!dst || !rleMask)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        // The copy writer makes translucent and opaque runs alike, so the whole shape is filled
        // solid, soft edges included.
        rleRect<B>(dst, dstPitch, dx, dy, ColorSource{color}, rleMask, CopyWriter<B>{});
    });
}

void blitRleAlpha(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                  const void* rleMask)
{
    if (!dst || !src || !rleMask)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        // Runs go pixel by pixel at every depth, as the row kernels expect one mask byte per pixel
        // and the table keeps none for its opaque runs.
        rleRect<B>(dst, dstPitch, dx, dy, PixelSource<B>{src, srcPitch}, rleMask, AlphaWriter<B>{format});
    });
}

void blitRleBlend(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                  const void* rleMask, int opacity)
{
    // Without this branch OpacityWriter would blend opaque runs by 255, which stops one step short
    // of the source, instead of storing them.
    if (opacity >= 255) {
        blitRleAlpha(dst, dstPitch, format, dx, dy, src, srcPitch, rleMask);
        return;
    }
    if (!dst || !src || !rleMask || opacity <= 0)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        rleRect<B>(dst, dstPitch, dx, dy, PixelSource<B>{src, srcPitch}, rleMask,
                       OpacityWriter<B>{format, opacity});
    });
}

void blitPalette(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                 int srcPitch, const Palette* palette, int sx, int sy, int width, int height)
{
    if (empty(width, height) || !dst || !src || !palette)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        // Every index is drawn, as no palette entry is treated as transparent; holes need one of
        // the masked forms.
        copyRect<B>(dst, dstPitch, dx, dy, PaletteSource<B>{src, srcPitch, palette}, sx, sy, width, height);
    });
}

void blitPaletteMaskCopy(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                         int srcPitch, const Palette* palette, int sx, int sy, const uint8_t* mask, int maskPitch,
                         int mx, int my, int width, int height)
{
    if (empty(width, height) || !dst || !src || !palette || !mask)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        // The mask offsets count in source pixels here too, so one (mx, my) suits both the index
        // image and a full-colour one.
        maskRect<B>(dst, dstPitch, dx, dy, PaletteSource<B>{src, srcPitch, palette}, sx, sy, mask, maskPitch,
                        mx, my, width, height, CopyWriter<B>{});
    });
}

void blitPaletteMaskAlpha(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                          int srcPitch, const Palette* palette, int sx, int sy, const uint8_t* mask, int maskPitch,
                          int mx, int my, int width, int height)
{
    if (empty(width, height) || !dst || !src || !palette || !mask)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        // All depths use the per-pixel walker, because the row kernels need source pixels already
        // in the destination's format and here each one is looked up first.
        maskRect<B>(dst, dstPitch, dx, dy, PaletteSource<B>{src, srcPitch, palette}, sx, sy, mask, maskPitch,
                        mx, my, width, height, AlphaWriter<B>{format});
    });
}

void blitPaletteMaskBlend(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                          int srcPitch, const Palette* palette, int sx, int sy, const uint8_t* mask, int maskPitch,
                          int mx, int my, int width, int height, int opacity)
{
    // Scaling by 255 would lower each coverage by one, 200 becoming 51000 >> 8 = 199, so full
    // opacity uses the mask bytes unscaled.
    if (opacity >= 255) {
        blitPaletteMaskAlpha(dst, dstPitch, format, dx, dy, src, srcPitch, palette, sx, sy, mask, maskPitch, mx, my,
                             width, height);
        return;
    }
    if (empty(width, height) || !dst || !src || !palette || !mask || opacity <= 0)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        maskRect<B>(dst, dstPitch, dx, dy, PaletteSource<B>{src, srcPitch, palette}, sx, sy, mask, maskPitch,
                        mx, my, width, height, OpacityWriter<B>{format, opacity});
    });
}

void blitPaletteTile(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                     int srcPitch, const Palette* palette, int tileWidth, int tileHeight, int startX, int startY,
                     int width, int height)
{
    if (empty(width, height) || empty(tileWidth, tileHeight) || !dst || !src || !palette)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        // The start offsets wrap in the index image, and the lookup happens for each pixel drawn,
        // so a changed palette shows at the next call without touching the tile.
        tileRect<B>(dst, dstPitch, dx, dy, PaletteSource<B>{src, srcPitch, palette}, tileWidth, tileHeight,
                        startX, startY, width, height);
    });
}

void blitPaletteRleCopy(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                        int srcPitch, const Palette* palette, const void* rleMask)
{
    if (!dst || !src || !palette || !rleMask)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        // The index image must cover the table's width and height, since indices are read at the
        // mask's own coordinates.
        rleRect<B>(dst, dstPitch, dx, dy, PaletteSource<B>{src, srcPitch, palette}, rleMask,
                       CopyWriter<B>{});
    });
}

void blitPaletteRleAlpha(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                         int srcPitch, const Palette* palette, const void* rleMask)
{
    if (!dst || !src || !palette || !rleMask)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        // Opaque runs store the palette entry without reading the destination; only the
        // translucent bytes load and blend it.
        rleRect<B>(dst, dstPitch, dx, dy, PaletteSource<B>{src, srcPitch, palette}, rleMask,
                       AlphaWriter<B>{format});
    });
}

void blitPaletteRleBlend(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                         int srcPitch, const Palette* palette, const void* rleMask, int opacity)
{
    // This also caps the opacity: a value of 300 would otherwise reach the blend as an alpha above
    // 255 and overshoot the source colour.
    if (opacity >= 255) {
        blitPaletteRleAlpha(dst, dstPitch, format, dx, dy, src, srcPitch, palette, rleMask);
        return;
    }
    if (!dst || !src || !palette || !rleMask || opacity <= 0)
        return;
    byDepth(format.bitsPerPixel, [&]<int B>() {
        rleRect<B>(dst, dstPitch, dx, dy, PaletteSource<B>{src, srcPitch, palette}, rleMask,
                       OpacityWriter<B>{format, opacity});
    });
}
