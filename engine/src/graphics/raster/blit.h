// Software blitters for 16-, 24- and 32-bit destinations. Each operation picks its member by
// the destination format's bits per pixel (any other depth does nothing). Callers clip first:
// every rectangle lies inside every buffer it touches. A mask holds one byte per pixel (0
// transparent, 255 opaque) and is read at the source position plus the mask offset. Blends move
// each colour channel by floor((source - destination) * alpha / 256) and leave 0 in the
// destination's alpha bits; alpha 255 copies the source pixel whole.
//
// A run-length mask is a block of 32-bit words: total bytes, width, height, then for every row
// runs of (transparent count, partial count n, n alpha bytes padded to a 4-byte boundary of the
// block, opaque count) until the row's width is covered. Run-length operations cover the whole
// image: they read the source from its first pixel.
#pragma once

#include "platform/display/Palette.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>

void blitCopy(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
              int sx, int sy, int width, int height);
void blitMaskCopy(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                  int sx, int sy, const uint8_t* mask, int maskPitch, int mx, int my, int width, int height);
void blitMaskFill(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, int sx, int sy,
                  const uint8_t* mask, int maskPitch, int mx, int my, int width, int height, uint32_t color);
void blitMaskBlend(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                   int sx, int sy, const uint8_t* mask, int maskPitch, int mx, int my, int width, int height,
                   int opacity);
void blitMaskAlpha(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                   int sx, int sy, const uint8_t* mask, int maskPitch, int mx, int my, int width, int height);
// Fills the rectangle with the source repeated, starting at (startX, startY) wrapped into the tile.
void blitTile(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
              int tileWidth, int tileHeight, int startX, int startY, int width, int height);
// The pixel at (x, y) wrapped into the tile, zero-extended (a 24-bit pixel is its three bytes,
// lowest first); 0 for other depths.
uint32_t readTiledPixel(const void* src, int srcPitch, const PixelFormat& format, int tileWidth, int tileHeight, int x,
                        int y);
void blitRleCopy(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                 const void* rleMask);
void blitRleFill(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* rleMask,
                 uint32_t color);
void blitRleBlend(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                  const void* rleMask, int opacity);
void blitRleAlpha(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const void* src, int srcPitch,
                  const void* rleMask);

// The palette operations read 8-bit indices and write the palette's converted entries: the
// 16-bit entry for 16-bit destinations, the 32-bit entry (its first three bytes for 24 bits)
// otherwise.
void blitPalette(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                 int srcPitch, const Palette* palette, int sx, int sy, int width, int height);
void blitPaletteMaskCopy(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                         int srcPitch, const Palette* palette, int sx, int sy, const uint8_t* mask, int maskPitch,
                         int mx, int my, int width, int height);
void blitPaletteMaskBlend(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                          int srcPitch, const Palette* palette, int sx, int sy, const uint8_t* mask, int maskPitch,
                          int mx, int my, int width, int height, int opacity);
void blitPaletteMaskAlpha(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                          int srcPitch, const Palette* palette, int sx, int sy, const uint8_t* mask, int maskPitch,
                          int mx, int my, int width, int height);
void blitPaletteTile(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                     int srcPitch, const Palette* palette, int tileWidth, int tileHeight, int startX, int startY,
                     int width, int height);
void blitPaletteRleCopy(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                        int srcPitch, const Palette* palette, const void* rleMask);
void blitPaletteRleBlend(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                         int srcPitch, const Palette* palette, const void* rleMask, int opacity);
void blitPaletteRleAlpha(void* dst, int dstPitch, const PixelFormat& format, int dx, int dy, const uint8_t* src,
                         int srcPitch, const Palette* palette, const void* rleMask);
