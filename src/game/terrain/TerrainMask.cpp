// The terrain after it is made: snapshots of its mask, the marks that tint and flag dirt,
// a new display format, and its part of the match's state hash.
#include "Terrain.h"

#include "core/StateHash.h"
#include "graphics/raster/primitives.h"
#include "platform/cp_app.h"
#include "platform/files/cp_gzip.h"
#include "platform/cp_log.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint8_t BOUNCY_DIRT = 0x40;
constexpr uint8_t GLUE_DIRT = 0x20;
constexpr uint8_t MARK_OPACITY = 200;

// Inflates a snapshot of a mask of that many bytes; empty unless exactly that many came out.
std::vector<uint8_t> inflateSnapshot(const uint8_t* data, int32_t length, int32_t maskBytes)
{
    std::vector<uint8_t> mask(size_t(maskBytes > 0 ? maskBytes : 0));
    if (!data || length <= 0 || mask.empty())
        return {};
    // A stream that would inflate past the mask's size finds the buffer too small.
    const int got = cp_uncompress(data, length, mask.data(), maskBytes);
    if (got != maskBytes)
        return {};
    return mask;
}

} // namespace

int32_t Terrain::SaveSnapshot(uint8_t* buffer, int32_t capacity) const
{
    if (!Exists() || !buffer)
        return -1;
    return cp_compress(dirtMask.pixels, MaskBytes(), buffer, capacity);
}

bool Terrain::RestoreSnapshot(const uint8_t* data, int32_t length)
{
    cp_assertGameThread("Terrain::RestoreSnapshot");
    if (!Exists())
        return false;
    const std::vector<uint8_t> mask = inflateSnapshot(data, length, MaskBytes());
    if (mask.empty()) {
        cp_log("Terrain: a snapshot of %d bytes does not hold a mask of %d x %d; the terrain is kept\n", int(length),
               width, height);
        return false;
    }
    std::memcpy(dirtMask.pixels, mask.data(), mask.size());
    image.SetAlphaImage(&dirtMask, 0, 0);
    return true;
}

bool Terrain::CompareSnapshot(const uint8_t* data, int32_t length) const
{
    if (!Exists())
        return false;
    const std::vector<uint8_t> mask = inflateSnapshot(data, length, MaskBytes());
    return !mask.empty() && std::memcmp(mask.data(), dirtMask.pixels, mask.size()) == 0;
}

void Terrain::MarkSquareA(int32_t x, int32_t y, int32_t r)
{
    MarkSquare(x, y, r, BOUNCY_DIRT, 248, 37, 251);
}

void Terrain::MarkSquareB(int32_t x, int32_t y, int32_t r)
{
    MarkSquare(x, y, r, GLUE_DIRT, 233, 233, 0);
}

// Row by row from the top, left to right; the walk stops for good at the first pixel beyond
// the right or bottom edge.
void Terrain::MarkSquare(int32_t x, int32_t y, int32_t r, uint8_t bit, uint8_t red, uint8_t green, uint8_t blue)
{
    if (!Exists() || r < 1 || x - r + 1 < 0 || y - r + 1 < 0)
        return;
    const uint8_t other = bit == BOUNCY_DIRT ? GLUE_DIRT : BOUNCY_DIRT;
    for (int32_t row = y - r + 1; row <= y + r - 1; ++row)
        for (int32_t col = x - r + 1; col <= x + r - 1; ++col) {
            if (col >= width || row >= height)
                return;
            uint8_t& value = dirtMask.pixels[size_t(row) * size_t(dirtMask.pitch) + size_t(col)];
            if (value == 0 || (value & bit))
                continue;
            value = uint8_t((value & ~other & 0xFF) | bit);
            blendPixel(image.pixels, image.pitch, pixelFormat, col, row, red, green, blue, MARK_OPACITY);
        }
}

bool Terrain::Reformat(const PixelFormat& format)
{
    if (!Exists() || !image.Reformat(format))
        return false;
    pixelFormat = format;
    return true;
}

void Terrain::Hash(StateHash& hash) const
{
    hash.AddI32(width);
    hash.AddI32(height);
    hash.AddI32(terrainType);
    if (!Exists())
        return;
    for (int32_t y = 0; y < height; ++y)
        hash.AddBytes(dirtMask.pixels + size_t(y) * size_t(dirtMask.pitch), size_t(width));
    const size_t rowBytes = size_t(width) * size_t(image.format.BytesPerPixel());
    for (int32_t y = 0; y < image.height; ++y)
        hash.AddBytes(image.pixels + size_t(y) * size_t(image.pitch), rowBytes);
    for (const TerrainColumn& c : columns) {
        hash.AddU8(c.falling);
        // A column at rest keeps where its last fall stood, which its next fall sets anew: a
        // device that took the mask from a snapshot has other leftovers there.
        if (!c.falling)
            continue;
        hash.AddI32(c.top);
        hash.AddI32(c.fallTop);
        hash.AddI32(c.fallBottom);
        // The dirty marks only tell the screen what to upload; its drawing clears them.
    }
}
