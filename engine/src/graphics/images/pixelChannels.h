// The channel arithmetic of a PixelFormat: the 8-bit value of a channel of a packed pixel is
// ((pixel & mask) >> shift) << loss, truncated to 8 bits, and a value is packed as
// (value >> loss) << shift. Low bits are dropped, never rounded. A field wider than 8 bits has
// a negative loss and is read from its top 8 bits. Out-of-range shifts read and pack 0, so a
// damaged format record cannot shift by the word size.
#pragma once

#include "platform/display/Palette.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>

inline uint32_t channelValue(uint32_t pixel, int32_t mask, int32_t shift, int32_t loss)
{
    if (shift < 0 || shift >= 32 || loss <= -32 || loss >= 32)
        return 0;
    const uint32_t field = (pixel & uint32_t(mask)) >> shift;
    return (loss >= 0 ? field << loss : field >> -loss) & 0xFF;
}

inline uint32_t packChannel(uint32_t value, int32_t loss, int32_t shift)
{
    if (shift < 0 || loss <= -32)
        return 0;
    return palette_detail::packChannel(value, loss, shift);
}

inline uint32_t redOf(uint32_t p, const PixelFormat& f)
{
    return channelValue(p, f.redMask, f.redShift, f.redLoss);
}
inline uint32_t greenOf(uint32_t p, const PixelFormat& f)
{
    return channelValue(p, f.greenMask, f.greenShift, f.greenLoss);
}
inline uint32_t blueOf(uint32_t p, const PixelFormat& f)
{
    return channelValue(p, f.blueMask, f.blueShift, f.blueLoss);
}
inline uint32_t alphaOf(uint32_t p, const PixelFormat& f)
{
    return channelValue(p, f.alphaMask, f.alphaShift, f.alphaLoss);
}

// Red, green and blue packed; the alpha field stays 0.
inline uint32_t packColor(const PixelFormat& f, uint32_t r, uint32_t g, uint32_t b)
{
    return packChannel(r, f.redLoss, f.redShift) | packChannel(g, f.greenLoss, f.greenShift) |
           packChannel(b, f.blueLoss, f.blueShift);
}

inline uint32_t packColor(const PixelFormat& f, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return packColor(f, r, g, b) | packChannel(a, f.alphaLoss, f.alphaShift);
}
