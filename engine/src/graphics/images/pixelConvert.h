// Conversion of rectangles of pixels between formats of 8, 16, 24 and 32 bits per pixel. Each
// pixel is read into 8-bit red, green, blue and alpha by the source format's channel
// arithmetic and packed into the destination format. Alpha: 8-, 16- and 24-bit sources give
// 255; a 32-bit source gives its alpha field (0 when the format has none); 16- and 24-bit
// destinations have no room for it.
#pragma once

#include "platform/display/Palette.h"
#include "platform/display/PixelFormat.h"

// An 8-bit source reads its colours from the 256 palette entries; without a palette, or when
// either depth is not 8, 16, 24 or 32, or the destination is 8-bit (no palette quantisation
// exists), nothing is converted and the answer is false. An empty rectangle converts nothing
// and succeeds.
bool convertPixels(const PixelFormat& dstFormat, void* dst, int dstPitch, int dx, int dy,
                   const PixelFormat& srcFormat, const PaletteColor* palette, const void* src, int srcPitch, int sx,
                   int sy, int width, int height);

// Fills width x height at (x, y) with the source repeated from (startX, startY), wrapped into
// the source size (a negative start wraps to the positive remainder), converting red, green
// and blue; the destination's alpha field is left 0. 16-, 24- and 32-bit buffers only.
void tileConvert(void* dst, int dstPitch, const PixelFormat& dstFormat, int x, int y, const void* src, int srcPitch,
                 const PixelFormat& srcFormat, int srcWidth, int srcHeight, int startX, int startY, int width,
                 int height);
