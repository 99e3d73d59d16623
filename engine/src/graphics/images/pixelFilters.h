// Alpha-channel operations and colour filters on rectangles of 32-bit pixels. "The alpha byte"
// of the write operations is the byte of the display format's alpha field (its shift / 8);
// the filters take the fourth byte of each pixel as alpha and the first three as colours.
#pragma once

#include <cstdint>

// Each destination byte becomes the fourth byte of its source pixel.
void extractAlpha8(uint8_t* dst, int dstPitch, int dx, int dy, const void* src, int srcPitch, int sx, int sy,
                   int width, int height);
// Each source byte goes into the alpha byte of its destination pixel.
void writeAlphaFromMask8(void* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                         int width, int height);
// The alpha byte becomes value where the source byte is not 0, and 0 where it is.
void writeAlphaFromKey8(void* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                        int width, int height, uint8_t value);
void fillAlpha32(void* dst, int pitch, int x, int y, int width, int height, uint8_t value);

// Colours times alpha / 255 (integer division); pixels of alpha 0 are left as they are.
void premultiplyAlpha(void* pixels, int pitch, int width, int height);
// Colours become 0 where alpha is at most the threshold; alpha is kept.
void clearBelowAlpha(void* pixels, int pitch, int width, int height, int threshold);
// Each colour byte through the sRGB decoding curve, truncated; alpha is kept.
void srgbToLinear(void* pixels, int pitch, int width, int height);
