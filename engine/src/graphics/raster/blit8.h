// Byte-rectangle operations on 8-bit buffers (palette indices, masks, the dirt mask). Positions
// and widths count bytes; callers clip first.
#pragma once

#include <cstdint>

// The plain rectangle copy for any depth: callers pass width x bytes per pixel.
void blitBytes8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                int width, int height);
// Copies every source byte that differs from the key.
void blitKeyed8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                int width, int height, uint8_t key);
// Writes the value where the source byte is not 0.
void fillMask8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
               int width, int height, uint8_t value);
// Writes the value where the source byte is 0.
void fillInverseMask8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                      int width, int height, uint8_t value);
// Writes the value where the source byte differs from the key.
void fillNotKey8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                 int width, int height, uint8_t key, uint8_t value);
// Writes the value where the source byte is neither 0 nor the key.
void fillNotZeroNotKey8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                        int width, int height, uint8_t key, uint8_t value);
// Adds each non-zero source byte to the destination byte, at most 255.
void addSaturate8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                  int width, int height);

// The drawing layer's byte copies, in the uniform argument order of the image operations.
void blitCopy8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
               int width, int height);
// The key's low byte is compared.
void blitKeyedCopy8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                    int width, int height, uint32_t key);
void blitMaskFill8(uint8_t* dst, int dstPitch, int dx, int dy, const uint8_t* src, int srcPitch, int sx, int sy,
                   int width, int height, uint8_t value);
