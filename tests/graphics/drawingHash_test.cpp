// Two devices of a match deform their terrain with the same calls and must end with the same
// bytes. This draws a fixed, seeded sequence of primitives into an 8-bit mask and a 32-bit
// colour image and compares their checksums with stored values. The same file is built into a
// second test program without optimisation, and the vector blends run at every width, so a
// byte that changed with the build or the machine shows here.
#include "core/formats/crc32.h"
#include "graphics/raster/blendRows.h"
#include "graphics/raster/drawingSurface.h"
#include "graphics/raster/primitives.h"
#include "graphics/raster/primitives8.h"
#include "graphics/raster/texturedPolygon.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 200;
const PixelFormat kColour = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

struct Checksums {
    uint32_t mask, colour;
    bool operator==(const Checksums&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Checksums& c)
{
    return out << std::hex << "mask 0x" << c.mask << ", colour 0x" << c.colour;
}

Checksums drawSequence()
{
    std::vector<uint8_t> mask(size_t(kWidth) * kHeight, 200);
    std::vector<uint8_t> colour(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < colour.size(); ++i)
        colour[i] = uint8_t(i * 7 + i / 1280);
    std::vector<uint8_t> texture8(16 * 16), texture32(16 * 16 * 4), ring(64 * 64);
    for (size_t i = 0; i < texture8.size(); ++i)
        texture8[i] = uint8_t(i % 3 == 0 ? 0 : i);
    for (size_t i = 0; i < texture32.size(); ++i)
        texture32[i] = uint8_t(i * 31);
    std::vector<IntPoint> slots(500, IntPoint{0, 0});
    PixelRing trail = {500, 0, slots.data()};

    // mt19937's raw output is the same in every standard library.
    std::mt19937 random(20240611);
    auto below = [&](int n) { return int(random() % uint32_t(n)); };
    auto between = [&](int lo, int hi) { return lo + below(hi - lo + 1); };
    const ClipRect all = {0, 0, kWidth - 1, kHeight - 1};
    const ClipRect inner = {20, 10, kWidth - 30, kHeight - 20};
    for (int step = 0; step < 400; ++step) {
        const int x = between(-40, kWidth + 40), y = between(-40, kHeight + 40);
        const int x2 = between(-40, kWidth + 40), y2 = between(-40, kHeight + 40);
        const int radius = between(0, 100);
        const uint8_t r = uint8_t(random()), g = uint8_t(random()), b = uint8_t(random()), a = uint8_t(random());
        const int thickness = between(-1, 9);
        switch (below(8)) {
        case 0: // an explosion: carve the mask, darken the colour image in step
            setDrawingBuffer(mask.data(), kWidth, kWidth, kHeight, nullptr);
            fillCircle8OnSurface(x, y, radius, 0);
            setDrawingBuffer(colour.data(), kWidth * 4, kWidth, kHeight, &kColour);
            blendFillCircleOnSurface(x, y, radius, r, g, b, a);
            break;
        case 1: // a dirt mover: a thick line of ground
            setDrawingBuffer(mask.data(), kWidth, kWidth, kHeight, nullptr);
            drawThickLine8OnSurface(x, y, x2, y2, thickness, 255);
            setDrawingBuffer(colour.data(), kWidth * 4, kWidth, kHeight, &kColour);
            drawThickLineOnSurface(x, y, x2, y2, thickness, r, g, b);
            break;
        case 2: // a bullet's trail
            blendThickLineOnce(colour.data(), kWidth * 4, kColour, trail, inner, x, y, x2, y2, thickness % 3, r, g, b,
                               a);
            blendLineOnce32(colour.data(), kWidth * 4, kColour, trail, x / 2 + 40, y / 2 + 30, x2 / 2 + 40,
                            y2 / 2 + 30, r, g, b, a);
            break;
        case 3:
            fillRectClipped8(mask.data(), kWidth, inner, x, y, x2, y2, uint8_t(random()));
            setDrawingBuffer(colour.data(), kWidth * 4, kWidth, kHeight, &kColour);
            blendRectOnSurface(x, y, x2, y2, r, g, b, a);
            fillRectClipped(colour.data(), kWidth * 4, kColour, inner, x, y, x + radius / 4, y + radius / 5, r, g, b);
            break;
        case 4:
            drawCircle8(mask.data(), kWidth, all, x, y, radius, 7);
            setDrawingBuffer(colour.data(), kWidth * 4, kWidth, kHeight, &kColour);
            drawCircleOnSurface(x, y, radius, r, g, b);
            blendCircle32(colour.data(), kWidth * 4, kColour, inner, x, y, radius / 2, r, g, b, a);
            break;
        case 5:
            setDrawingBuffer(mask.data(), kWidth, kWidth, kHeight, nullptr);
            drawLine8OnSurface(x, y, x2, y2, 99);
            setDrawingBuffer(colour.data(), kWidth * 4, kWidth, kHeight, &kColour);
            drawLineClipped32(colour.data(), kWidth * 4, kColour, inner, x, y, x2, y2, r, g, b);
            blendLineClipped(colour.data(), kWidth * 4, kColour, all, x2, y, x, y2, r, g, b, a);
            putPixel(x, y2, r, g, b);
            break;
        case 6: { // debris: a textured quad stamped through a ring
            fillCircle8(ring.data(), 64, {0, 0, 63, 63}, 32, 32, 30, 255);
            fillCircle8(ring.data(), 64, {0, 0, 63, 63}, 32, 32, radius % 25, 0);
            const int w = between(4, 40), h = between(4, 40);
            const IntPoint xy[4] = {{x, y}, {x + w, y + h / 3}, {x + w / 2, y + h}, {x - w / 3, y + h / 2}};
            const IntPoint uv[4] = {{0, 0}, {15, 2}, {14, 15}, {1, 13}};
            const PolygonStencil stencil = {ring.data(), 64, 64, 64, 32 - x, 32 - y, true};
            fillTexturedPolygon8(mask.data(), kWidth, uv, xy, 4, {texture8.data(), 16, 16, 16}, 255, stencil, all);
            fillTexturedPolygon32(colour.data(), kWidth * 4, kColour, uv, xy, 4, {texture32.data(), 64, 16, 16}, r, g,
                                  b, a, stencil, all);
            break;
        }
        default:
            setDrawingBuffer(mask.data(), kWidth, kWidth, kHeight, nullptr);
            fillRect8OnSurface(x, y, x2, y2, 0);
            setDrawingBuffer(colour.data(), kWidth * 4, kWidth, kHeight, &kColour);
            fillRectOnSurface(x, y, x + 3, y + 2, 0, 0, 0);
            break;
        }
    }
    // The surface must not outlive the buffers it points at.
    setDrawingBuffer(nullptr, 0, 0, 0, nullptr);
    return {crc32(0, mask.data(), mask.size()), crc32(0, colour.data(), colour.size())};
}

TEST(DrawingHash, AFixedSequenceGivesTheStoredBytesAtEveryVectorWidth)
{
    const Checksums stored = {0x84dae816, 0x4c2b8f9e};
    for (BlendKernelWidth width : {BlendKernelWidth::Narrow, BlendKernelWidth::Wide}) {
        if (!selectBlendKernels(width))
            continue;
        SCOPED_TRACE(width == BlendKernelWidth::Narrow ? "narrow vectors" : "wide vectors");
        EXPECT_EQ(drawSequence(), stored);
    }
    selectBlendKernels(BlendKernelWidth::Widest);
}

} // namespace
