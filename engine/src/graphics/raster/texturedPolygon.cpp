#include "texturedPolygon.h"

#include "graphics/images/pixelAccess.h"
#include "graphics/images/pixelChannels.h"

#include <algorithm>
#include <limits>

namespace {

using WideProduct = __int128;

// 16.16 values are added with wrapping: reads are clamped, so any value stays harmless.
int64_t wrappingAdd(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) + uint64_t(b));
}

int64_t saturate(WideProduct v)
{
    return int64_t(std::clamp<WideProduct>(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
}

int64_t ceilDivWide(WideProduct a, int64_t b)
{
    WideProduct q = a / b;
    if (a % b != 0 && (a > 0) == (b > 0))
        ++q;
    return int64_t(q);
}

// The walk's state for one call: the arrays, the bottom vertex and the texture.
struct Polygon {
    const IntPoint* uv;
    const IntPoint* xy;
    int count;
    int bottom;
};

int wrapIndex(int i, int count)
{
    return i < 0 ? count - 1 : i >= count ? 0 : i;
}

void setUpEdge(PolygonEdge& e, const Polygon& p, int i, int j)
{
    const int64_t dy = int64_t(p.xy[j].y) - p.xy[i].y;
    e.u = int64_t(p.uv[i].x) * 65536;
    e.v = int64_t(p.uv[i].y) * 65536;
    e.du = int64_t((WideProduct(int64_t(p.uv[j].x) - p.uv[i].x) << 32) / (WideProduct(dy) << 16));
    e.dv = int64_t((WideProduct(int64_t(p.uv[j].y) - p.uv[i].y) << 32) / (WideProduct(dy) << 16));
    e.x = p.xy[i].x;
    const int64_t dx = int64_t(p.xy[j].x) - p.xy[i].x;
    const int64_t adx = dx < 0 ? -dx : dx;
    if (dx >= 0) {
        e.step = adx / dy;
        e.carry = 1;
        e.error = 0;
    } else {
        e.step = -(adx / dy);
        e.carry = -1;
        e.error = 1 - dy;
    }
    e.errorIncrement = adx % dy;
    e.errorDecrement = dy;
    e.rowsLeft = dy;
    e.endVertex = j;
}

// Sets up the edge leaving vertex `from` in the edge's direction, passing over edges that do
// not go down; false when the bottom vertex comes first.
bool startEdge(PolygonEdge& e, const Polygon& p, int from)
{
    int i = from;
    for (int passed = 0; passed < p.count; ++passed) {
        if (i == p.bottom)
            return false;
        const int j = wrapIndex(i + e.direction, p.count);
        if (p.xy[j].y > p.xy[i].y) {
            setUpEdge(e, p, i, j);
            return true;
        }
        i = j;
    }
    return false;
}

// Moves the edge down n rows within its current segment (n < rowsLeft): the state n single
// steps would leave, the error staying in (-dy, 0].
void jumpWithin(PolygonEdge& e, int64_t n)
{
    const WideProduct total = WideProduct(e.error) + WideProduct(n) * e.errorIncrement;
    const int64_t carries = ceilDivWide(total, e.errorDecrement);
    e.x = saturate(WideProduct(e.x) + WideProduct(n) * e.step + WideProduct(carries) * e.carry);
    e.error = int64_t(total - WideProduct(carries) * e.errorDecrement);
    e.u = saturate(WideProduct(e.u) + WideProduct(n) * e.du);
    e.v = saturate(WideProduct(e.v) + WideProduct(n) * e.dv);
    e.rowsLeft -= n;
}

// Moves the edge down n rows, onto the following segments as needed; false when the polygon
// ends on the way.
bool advance(PolygonEdge& e, const Polygon& p, int64_t n)
{
    if (n == 1 && e.rowsLeft > 1) {
        // The row-by-row step.
        e.rowsLeft -= 1;
        e.u = wrappingAdd(e.u, e.du);
        e.v = wrappingAdd(e.v, e.dv);
        e.x += e.step;
        e.error += e.errorIncrement;
        if (e.error > 0) {
            e.x += e.carry;
            e.error -= e.errorDecrement;
        }
        return true;
    }
    while (n > 0) {
        if (n < e.rowsLeft) {
            jumpWithin(e, n);
            return true;
        }
        n -= e.rowsLeft;
        if (!startEdge(e, p, e.endVertex))
            return false;
    }
    return true;
}

int clampIndex(int64_t v, int size)
{
    return int(std::clamp<int64_t>(v, 0, size - 1));
}

// Whether the stencil allows drawing at destination (x, y).
bool allowed(const PolygonStencil& s, int64_t x, int64_t y)
{
    const int sx = clampIndex(x + s.offsetX, s.width), sy = clampIndex(y + s.offsetY, s.height);
    const bool set = s.pixels[ptrdiff_t(sy) * s.pitch + sx] != 0;
    return set == s.drawWhereSet;
}

// One row between the edges: plot(column, texel x, texel y) for every column the stencil
// allows, the texel coordinates clamped into the texture.
template <bool ClampAtZero, class Plot>
void span(const PolygonEdge& left, const PolygonEdge& right, int64_t row, const TexturePlane& texture,
          const PolygonStencil& stencil, const ClipRect& clip, Plot plot)
{
    if (!(right.x > clip.x1 && left.x < clip.x2 && right.x - left.x > clip.x1))
        return;
    // A span without width has no step to divide by; it draws nothing.
    const int64_t w = right.x - left.x;
    if (w <= 0)
        return;
    const int64_t du = saturate((WideProduct(right.u) - left.u) * 65536 / (WideProduct(w) * 65536));
    const int64_t dv = saturate((WideProduct(right.v) - left.v) * 65536 / (WideProduct(w) * 65536));
    // Half a texel step, in whole texels.
    auto halfStep = [](int64_t d) { return (d / 65536 >> 1) * 65536; };
    int64_t u = wrappingAdd(left.u, halfStep(du)), v = wrappingAdd(left.v, halfStep(dv));
    int64_t first = left.x;
    if (left.x < clip.x1) {
        u = wrappingAdd(u, saturate(WideProduct(du) * (clip.x1 - left.x)));
        v = wrappingAdd(v, saturate(WideProduct(dv) * (clip.x1 - left.x)));
        first = clip.x1;
    }
    const int64_t last = std::min<int64_t>(right.x, clip.x2);
    for (int64_t c = first; c <= last; ++c) {
        if (allowed(stencil, c, row)) {
            const int64_t tx = (WideProduct(u) + 0x8000) / 65536, ty = (WideProduct(v) + 0x8000) / 65536;
            plot(int(c), clampIndex(tx, texture.width), clampIndex(ty, texture.height));
        }
        u = wrappingAdd(u, du);
        v = wrappingAdd(v, dv);
        if (ClampAtZero) {
            u = std::max<int64_t>(u, 0);
            v = std::max<int64_t>(v, 0);
        }
    }
}

// The polygon walk shared by both depths: plot(row, column, texel x, texel y).
template <bool ClampAtZero, class Plot>
void walkPolygon(const IntPoint* uv, const IntPoint* xy, int count, const TexturePlane& texture,
                 const PolygonStencil& stencil, const ClipRect& clip, Plot plot)
{
    if (count < 3 || !uv || !xy || !texture.pixels || texture.width <= 0 || texture.height <= 0 || !stencil.pixels ||
        stencil.width <= 0 || stencil.height <= 0 || clip.y1 > clip.y2)
        return;
    // The extremes as the 16-bit original kept them: first strictly smaller or larger y wins.
    int top = 0, bottom = 0;
    int32_t minY = 0x7FFF, maxY = -0x8000;
    for (int i = 0; i < count; ++i) {
        if (xy[i].y < minY) {
            minY = xy[i].y;
            top = i;
        }
        if (xy[i].y > maxY) {
            maxY = xy[i].y;
            bottom = i;
        }
    }
    if (minY >= maxY || clip.y2 < minY)
        return;
    const Polygon polygon = {uv, xy, count, bottom};
    PolygonEdge left = {}, right = {};
    left.direction = -1;
    right.direction = 1;
    if (!startEdge(left, polygon, top) || !startEdge(right, polygon, top))
        return;
    int64_t row = minY;
    // Rows above the clip are passed over in one move.
    if (row < clip.y1) {
        const int64_t skipped = int64_t(clip.y1) - row;
        if (!advance(left, polygon, skipped) || !advance(right, polygon, skipped))
            return;
        row = clip.y1;
    }
    for (;;) {
        span<ClampAtZero>(left, right, row, texture, stencil, clip,
                          [&](int column, int tx, int ty) { plot(row, column, tx, ty); });
        if (!advance(left, polygon, 1) || !advance(right, polygon, 1) || row >= clip.y2)
            return;
        ++row;
    }
}

} // namespace

void fillTexturedPolygon8(uint8_t* pixels, int pitch, const IntPoint* textureCoordinates, const IntPoint* vertices,
                          int count, const TexturePlane& texture, uint8_t value, const PolygonStencil& stencil,
                          const ClipRect& clip)
{
    if (!pixels)
        return;
    walkPolygon<false>(textureCoordinates, vertices, count, texture, stencil, clip,
                       [&](int64_t row, int column, int tx, int ty) {
                           if (texture.pixels[ptrdiff_t(ty) * texture.pitch + tx] != 0)
                               pixels[ptrdiff_t(row) * pitch + column] = value;
                       });
}

void fillTexturedPolygon32(uint8_t* pixels, int pitch, const PixelFormat& f, const IntPoint* textureCoordinates,
                           const IntPoint* vertices, int count, const TexturePlane& texture, uint8_t r, uint8_t g,
                           uint8_t b, uint8_t a, const PolygonStencil& stencil, const ClipRect& clip)
{
    if (!pixels || f.bitsPerPixel != 32)
        return;
    auto scaled = [](uint32_t x, uint32_t y) { return uint32_t((uint64_t(x) * y * 32897) >> 23); };
    const uint32_t colour[3] = {r, g, b};
    const int32_t masks[3] = {f.redMask, f.greenMask, f.blueMask};
    const int32_t shifts[3] = {f.redShift, f.greenShift, f.blueShift};
    const int32_t losses[3] = {f.redLoss, f.greenLoss, f.blueLoss};
    const uint32_t alphaMask = uint32_t(f.alphaMask);
    walkPolygon<true>(textureCoordinates, vertices, count, texture, stencil, clip,
                      [&](int64_t row, int column, int tx, int ty) {
                          const uint32_t texel = loadPixel<4>(texture.pixels + ptrdiff_t(ty) * texture.pitch + tx * 4);
                          const uint32_t coverage = scaled(alphaOf(texel, f), a);
                          if (coverage == 0)
                              return;
                          uint8_t* p = pixels + ptrdiff_t(row) * pitch + ptrdiff_t(column) * 4;
                          const uint32_t pixel = loadPixel<4>(p);
                          uint32_t out = packChannel(std::min(coverage + alphaOf(pixel, f), 255u), f.alphaLoss,
                                                     f.alphaShift) &
                                         alphaMask;
                          for (int c = 0; c < 3; ++c) {
                              const uint32_t m = uint32_t(masks[c]);
                              const uint32_t tc = channelValue(texel, masks[c], shifts[c], losses[c]);
                              const uint32_t source = packChannel(scaled(tc, colour[c]) & 0xFF, losses[c], shifts[c]);
                              out |= m & uint32_t(((uint64_t(source & m) * coverage) +
                                                   (uint64_t(pixel & m) * (255 - coverage))) >>
                                                  8);
                          }
                          storePixel<4>(p, out);
                      });
}
