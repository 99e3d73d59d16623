/*
 * Walks the destination quadrilateral row by row in scanQuad, which hands each accepted
 * destination pixel and its source pixel to a callback that does the writing. The two public
 * functions differ only in that callback, so equal corners, source geometry, mask and clip select
 * the same pixel pairs in both. The clip is the only bound on destination writes, so it must lie
 * inside the destination buffer.
 */
#include "quadMap.h"

#include "platform/display/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t ONE = 1 << 16;

// A point of an edge at one scan line: its x and source position, in 16.16.
struct EdgePoint {
    int64_t x, u, v;
};

// Calls plot(x, y, sx, sy) for every destination pixel of the quadrilateral inside the clip
// and the mask, with its nearest source pixel.
template <class Plot>
void scanQuad(const IntPoint dst[4], const QuadMapSource& source, const QuadMapMask& mask, const ClipRect& clip,
              Plot plot)
{
    // An empty source must stop here: the clamps further down need width - 1 and height - 1 to be
    // at least 0.
    if (!source.pixels || source.width <= 0 || source.height <= 0)
        return;
    int32_t top = dst[0].y, bottom = dst[0].y;
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, dst[i].y);
        bottom = std::max(bottom, dst[i].y);
    }
    top = std::max(top, clip.y1);
    bottom = std::min(bottom, clip.y2);
    for (int32_t y = top; y <= bottom; ++y) {
        bool found = false;
        EdgePoint left{}, right{};
        auto take = [&](const EdgePoint& p) {
            // Strict comparisons keep the first point found at an equal x, so the order in which
            // edges are visited can decide the source position.
            if (!found || p.x < left.x)
                left = p;
            if (!found || p.x > right.x)
                right = p;
            found = true;
        };
        for (int i = 0; i < 4; ++i) {
            const IntPoint a = dst[i], b = dst[(i + 1) % 4];
            const IntPoint sa = source.corners[i], sb = source.corners[(i + 1) % 4];
            // Both ends of an edge count, so a row through a corner takes a point from each edge
            // that meets there.
            if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y))
                continue;
            // A level edge gives both its ends, which also keeps the division below from dividing
            // by zero.
            if (a.y == b.y) {
                take({int64_t(a.x) * ONE, int64_t(sa.x) * ONE, int64_t(sa.y) * ONE});
                take({int64_t(b.x) * ONE, int64_t(sb.x) * ONE, int64_t(sb.y) * ONE});
                continue;
            }
            // The fraction along the edge runs from 0 to ONE in either direction, as both
            // differences have the same sign. It is truncated: row 11 of an edge from row 10 to 13
            // gives 65536 / 3 = 21845.
            const int64_t t = (int64_t(y - a.y) * ONE) / (b.y - a.y);
            take({int64_t(a.x) * ONE + (b.x - a.x) * t, int64_t(sa.x) * ONE + (sb.x - sa.x) * t,
                  int64_t(sa.y) * ONE + (sb.y - sa.y) * t});
        }
        if (!found)
            continue;
        // Rounds the left end up and the right end down, keeping whole columns between them: 2.5
        // to 5.5 gives 3..5, while 2.25 to 2.75 gives none.
        const int64_t x1 = (left.x + ONE - 1) >> 16, x2 = right.x >> 16;
        const int64_t span = right.x - left.x;
        for (int64_t x = std::max<int64_t>(x1, clip.x1); x <= std::min<int64_t>(x2, clip.x2); ++x) {
            if (mask.pixels) {
                const int64_t mx = x + mask.offsetX, my = y + mask.offsetY;
                if (mx < 0 || my < 0 || mx >= mask.width || my >= mask.height)
                    continue;
                // With allowSet false, a mask byte of 0 lets the pixel through and any other value
                // blocks it.
                if ((mask.pixels[my * mask.pitch + mx] != 0) != mask.allowSet)
                    continue;
            }
            // Computed from x itself, not stepped from the first column, so clipping never changes
            // which source pixel a column gets. A row that is a single point has span 0 and uses
            // the left end.
            const int64_t t = span > 0 ? ((x * ONE - left.x) * ONE) / span : 0;
            const int64_t u = left.u + (((right.u - left.u) * t) >> 16);
            const int64_t v = left.v + (((right.v - left.v) * t) >> 16);
            // Adding half rounds to the nearest pixel, and the clamp catches corners on the far
            // edge: 16.0 in a source 16 wide becomes 15.
            const int32_t sx = int32_t(std::clamp<int64_t>((u + ONE / 2) >> 16, 0, source.width - 1));
            const int32_t sy = int32_t(std::clamp<int64_t>((v + ONE / 2) >> 16, 0, source.height - 1));
            plot(int32_t(x), y, sx, sy);
        }
    }
}

// Scales a field to the 8-bit range by shifting, leaving the lost low bits 0: a 5-bit 31 with loss
// 3 reads as 248.
uint32_t channel(uint32_t pixel, int32_t mask, int32_t shift, int32_t loss)
{
    return ((pixel & uint32_t(mask)) >> shift) << loss;
}

} // namespace

void mapQuadIndex8(uint8_t* dst, int32_t dstPitch, const IntPoint corners[4], const QuadMapSource& source,
                   uint8_t value, const QuadMapMask& mask, const ClipRect& clip)
{
    scanQuad(corners, source, mask, clip, [&](int32_t x, int32_t y, int32_t sx, int32_t sy) {
        if (source.pixels[sy * source.pitch + sx] != 0)
            dst[y * dstPitch + x] = value;
    });
}

void mapQuadColor32(uint8_t* dst, int32_t dstPitch, const PixelFormat& format, const IntPoint corners[4],
                    const QuadMapSource& source, const uint8_t colour[4], const QuadMapMask& mask,
                    const ClipRect& clip)
{
    if (format.bitsPerPixel != 32)
        return;
    const bool hasAlpha = format.alphaBits > 0;
    scanQuad(corners, source, mask, clip, [&](int32_t x, int32_t y, int32_t sx, int32_t sy) {
        uint32_t s = 0, d = 0;
        std::memcpy(&s, source.pixels + sy * source.pitch + sx * 4, 4);
        uint8_t* at = dst + y * dstPitch + x * 4;
        std::memcpy(&d, at, 4);
        const uint32_t sourceAlpha = hasAlpha ? channel(s, format.alphaMask, format.alphaShift, format.alphaLoss) : 255;
        const uint32_t a = sourceAlpha * colour[3] / 255;
        // Returning here leaves the destination untouched, its alpha included.
        if (a == 0)
            return;
        const int32_t masks[3] = {format.redMask, format.greenMask, format.blueMask};
        const int32_t shifts[3] = {format.redShift, format.greenShift, format.blueShift};
        const int32_t losses[3] = {format.redLoss, format.greenLoss, format.blueLoss};
        uint32_t out = d;
        for (int k = 0; k < 3; ++k) {
            const uint32_t dc = channel(d, masks[k], shifts[k], losses[k]);
            const uint32_t sc = channel(s, masks[k], shifts[k], losses[k]);
            // Multiplies and shifts to get colour x source / 255 rounded down: 128 and 200 give
            // 25600, then 100. The largest product, 65025 x 32897, still fits in 32 bits.
            const uint32_t c = (uint32_t(colour[k]) * sc * 32897) >> 23;
            // The weights add up to 255 but the shift divides by 256: 100 under 200 at a = 128
            // gives 38300 >> 8 = 149. Changing the rounding would change the bytes both devices
            // must agree on.
            const uint32_t blended = (dc * (255 - a) + c * a) >> 8;
            out = (out & ~uint32_t(masks[k])) | (((blended >> losses[k]) << shifts[k]) & uint32_t(masks[k]));
        }
        if (hasAlpha) {
            const uint32_t da = channel(d, format.alphaMask, format.alphaShift, format.alphaLoss);
            const uint32_t na = std::min<uint32_t>(255, a + da);
            out = (out & ~uint32_t(format.alphaMask)) |
                  (((na >> format.alphaLoss) << format.alphaShift) & uint32_t(format.alphaMask));
        }
        std::memcpy(at, &out, 4);
    });
}
