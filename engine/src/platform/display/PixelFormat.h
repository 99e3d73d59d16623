// How the bits of one pixel of a software buffer hold red, green, blue and alpha.
// A platform record: the image codec and the display's format use it, and the graphics layer
// above builds its surfaces on it.
#pragma once

#include <cstdint>

// Each channel is held as its mask, the mask's width in bits, the position of its lowest bit, and
// the loss: how many low bits an 8-bit value drops to fit the field.
struct PixelFormat {
    int32_t bitsPerPixel;
    int32_t redMask, redBits, redShift, redLoss;
    int32_t greenMask, greenBits, greenShift, greenLoss;
    int32_t blueMask, blueBits, blueShift, blueLoss;
    int32_t alphaMask, alphaBits, alphaShift, alphaLoss;

    static PixelFormat& Set(PixelFormat& format, int32_t bits, uint32_t red, uint32_t green, uint32_t blue,
                            uint32_t alpha)
    {
        format.bitsPerPixel = bits;
        // At 8 bits the red, green and blue masks passed in are replaced by full 8-bit channels;
        // the alpha mask is still taken as given.
        if (bits == 8) {
            red = 0x00FF0000;
            green = 0x0000FF00;
            blue = 0x000000FF;
        }
        setChannel(red, format.redMask, format.redBits, format.redShift, format.redLoss);
        setChannel(green, format.greenMask, format.greenBits, format.greenShift, format.greenLoss);
        setChannel(blue, format.blueMask, format.blueBits, format.blueShift, format.blueLoss);
        setChannel(alpha, format.alphaMask, format.alphaBits, format.alphaShift, format.alphaLoss);
        return format;
    }

    static PixelFormat Make(int32_t bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
    {
        PixelFormat f;
        return Set(f, bits, red, green, blue, alpha);
    }

    static bool Equals(const PixelFormat& a, const PixelFormat& b)
    {
        const int32_t* pa = &a.bitsPerPixel;
        const int32_t* pb = &b.bitsPerPixel;
        for (int i = 0; i < 17; ++i)
            if (pa[i] != pb[i])
                return false;
        return true;
    }

    int32_t BytesPerPixel() const { return bitsPerPixel / 8; }

private:
    // Counts the zeros below the mask's lowest set bit, then the run of ones from there. Green
    // 0x07E0 gives shift 5, bits 6 and loss 2; a 10-bit field gives loss -2; a zero mask gives
    // shift 0, bits 0 and loss 8.
    static void setChannel(uint32_t mask, int32_t& outMask, int32_t& bits, int32_t& shift, int32_t& loss)
    {
        outMask = int32_t(mask);
        shift = 0;
        bits = 0;
        if (mask != 0) {
            while (!(mask & 1u)) {
                mask >>= 1;
                ++shift;
            }
            while (mask & 1u) {
                mask >>= 1;
                ++bits;
            }
        }
        loss = 8 - bits;
    }
};
// Equals compares this many consecutive values, so a field added to the struct must change its
// loop bound too.
static_assert(sizeof(PixelFormat) == 17 * 4, "PixelFormat is seventeen 32-bit fields");
