// 256 colours and the same colours packed into the pixel layout of a target format.
// A platform record like PixelFormat: the display keeps its palette in one.
#pragma once

#include "PixelFormat.h"

#include <cstdint>
#include <cstring>

struct PaletteColor {
    uint8_t r, g, b;
    uint8_t unused;
};

struct Palette {
    PaletteColor colors[256] = {};
    // Both point into entryStorage unless the owner points them elsewhere. The storage holds
    // 256 16-bit or 256 32-bit entries, depending on the last conversion.
    uint16_t* entries16;
    uint32_t* entries32;
    alignas(uint32_t) uint8_t entryStorage[1024] = {};

    Palette()
        : entries16(reinterpret_cast<uint16_t*>(entryStorage)),
          entries32(reinterpret_cast<uint32_t*>(entryStorage))
    {
    }
    // A copy owns its entries: its references never point into the palette it was copied from.
    Palette(const Palette& other) : Palette() { *this = other; }
    Palette& operator=(const Palette& other)
    {
        if (this != &other) {
            std::memcpy(colors, other.colors, sizeof colors);
            std::memcpy(entryStorage, other.entryStorage, sizeof entryStorage);
            entries16 = reinterpret_cast<uint16_t*>(entryStorage);
            entries32 = reinterpret_cast<uint32_t*>(entryStorage);
        }
        return *this;
    }
};

namespace palette_detail {
inline uint32_t packChannel(uint32_t value, int32_t loss, int32_t shift)
{
    // Fields wider than 8 bits have a negative loss.
    const uint32_t scaled = loss >= 0 ? (loss >= 32 ? 0 : value >> loss) : value << -loss;
    return shift >= 32 ? 0 : scaled << shift;
}
} // namespace palette_detail

// Packs the colours first..last (inclusive) into the target format: 16-bit entries for a
// 16-bit format, 32-bit entries otherwise. No alpha bits are set. Indices outside 0..255 are
// left out.
inline void convertPalette8(Palette* palette, const PixelFormat& format, int32_t first, int32_t last)
{
    if (!palette)
        return;
    const bool sixteen = format.bitsPerPixel == 16;
    if ((sixteen && !palette->entries16) || (!sixteen && !palette->entries32))
        return;
    if (first < 0)
        first = 0;
    if (last > 255)
        last = 255;
    for (int32_t i = first; i <= last; ++i) {
        const PaletteColor& c = palette->colors[i];
        const uint32_t entry = palette_detail::packChannel(c.r, format.redLoss, format.redShift) |
                               palette_detail::packChannel(c.g, format.greenLoss, format.greenShift) |
                               palette_detail::packChannel(c.b, format.blueLoss, format.blueShift);
        if (sixteen)
            palette->entries16[i] = uint16_t(entry);
        else
            palette->entries32[i] = entry;
    }
}
