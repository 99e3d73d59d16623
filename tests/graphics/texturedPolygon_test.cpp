#include "graphics/raster/texturedPolygon.h"
#include "Surface.h"
#include "TestImages.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// An 8-bit plane of one value, changed pixel by pixel where a test needs it.
struct Plane {
    int width, height;
    std::vector<uint8_t> bytes;
    Plane(int w, int h, uint8_t value) : width(w), height(h), bytes(size_t(w * h), value) {}
    uint8_t& at(int x, int y) { return bytes[size_t(y * width + x)]; }
    TexturePlane texture() const { return {bytes.data(), width, width, height}; }
    PolygonStencil stencil(bool whereSet = true, int dx = 0, int dy = 0) const
    {
        return {bytes.data(), width, width, height, dx, dy, whereSet};
    }
};

using Points = std::vector<IntPoint>;

std::vector<std::string> blank(int w, int h)
{
    return std::vector<std::string>(size_t(h), std::string(size_t(w), '.'));
}

void fill8(Surface& mask, const Points& uv, const Points& xy, const Plane& texture, const PolygonStencil& stencil,
           const ClipRect& clip)
{
    fillTexturedPolygon8(mask.data(), mask.pitch, uv.data(), xy.data(), int(xy.size()), texture.texture(), 255,
                         stencil, clip);
}

TEST(TexturedPolygon, TheSquareFillsRowsAboveItsBottomAndBothEndColumns)
{
    const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Plane texture(11, 11, 1), stencil(16, 16, 255);
    Surface mask(16, 12, 8);
    fill8(mask, square, square, texture, stencil.stencil(), {0, 0, 15, 11});
    std::vector<std::string> expected = blank(16, 12);
    for (int y = 0; y < 10; ++y)
        expected[size_t(y)] = "###########.....";
    EXPECT_EQ(maskRows(mask), expected);

    // Listed the other way round, every span ends left of where it starts.
    const Points backwards = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    Surface none(16, 12, 8);
    fill8(none, backwards, backwards, texture, stencil.stencil(), {0, 0, 15, 11});
    EXPECT_EQ(maskRows(none), blank(16, 12));
}

TEST(TexturedPolygon, ZeroWidthRowsAndTooFewVerticesDrawNothing)
{
    // Row 0 of this triangle has both edges at x = 5; the rows below reach column 6.
    const Points sliver = {{5, 0}, {6, 10}, {5, 10}};
    const Plane texture(8, 12, 1), stencil(8, 12, 255);
    Surface mask(8, 12, 8);
    fill8(mask, sliver, sliver, texture, stencil.stencil(), {0, 0, 7, 11});
    std::vector<std::string> expected = blank(8, 12);
    for (int y = 1; y < 10; ++y)
        expected[size_t(y)] = ".....##.";
    EXPECT_EQ(maskRows(mask), expected);

    // With the clip's left edge below 0 the width test lets a zero-width row through; it still
    // draws nothing.
    Surface wider(8, 12, 8);
    fill8(wider, sliver, sliver, texture, stencil.stencil(), {-4, 0, 7, 11});
    EXPECT_EQ(maskRows(wider), expected);

    Surface two(8, 12, 8), flat(8, 12, 8);
    fill8(two, {{0, 0}, {5, 5}}, {{0, 0}, {5, 5}}, texture, stencil.stencil(), {0, 0, 7, 11});
    fill8(flat, sliver, {{0, 3}, {6, 3}, {2, 3}}, texture, stencil.stencil(), {0, 0, 7, 11});
    EXPECT_EQ(maskRows(two), blank(8, 12));
    EXPECT_EQ(maskRows(flat), blank(8, 12));
}

TEST(TexturedPolygon, TexelsAndTheStencilDecidePixelByPixel)
{
    // A 4 x 4 checker texture mapped one to one; the fifth column reads the last texel column.
    Plane checker(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            checker.at(x, y) = uint8_t((x + y) % 2);
    const Points square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const Plane open(6, 6, 255);
    Surface mask(6, 5, 8);
    fill8(mask, square, square, checker, open.stencil(), {0, 0, 5, 4});
    EXPECT_EQ(maskRows(mask), (std::vector<std::string>{".#.##.", "#.#...", ".#.##.", "#.#...", "......"}));

    // The stencil, read at an offset; a clear flag draws where its bytes are 0.
    Plane stencil(6, 6, 0);
    for (int x = 0; x < 6; ++x)
        stencil.at(x, 1) = 9; // destination row 0
    const Plane solid(4, 4, 1);
    Surface set(6, 5, 8), clear(6, 5, 8);
    fill8(set, square, square, solid, stencil.stencil(true, 0, 1), {0, 0, 5, 4});
    fill8(clear, square, square, solid, stencil.stencil(false, 0, 1), {0, 0, 5, 4});
    EXPECT_EQ(maskRows(set), (std::vector<std::string>{"#####.", "......", "......", "......", "......"}));
    EXPECT_EQ(maskRows(clear), (std::vector<std::string>{"......", "#####.", "#####.", "#####.", "......"}));
}

TEST(TexturedPolygon, ColoursBlendByTexelAlphaTimesColourAlpha)
{
    Surface texture(1, 1, 32);
    struct Case {
        const char* name;
        uint32_t texel;
        uint8_t alpha;
        uint32_t before, after;
    };
    // The colour is (200, 100, 50).
    const Case cases[] = {
        {"full coverage: source x 255 >> 8, alpha saturates", 0xFFFFFFFF, 255, 0x40102030, 0xFF3163C7},
        {"half coverage", 0x80FFFFFF, 255, 0x00000000, 0x80193264},
        {"texel alpha 0 leaves the pixel", 0x00FFFFFF, 255, 0x40102030, 0x40102030},
        {"colour alpha 0 leaves the pixel", 0xFFFFFFFF, 0, 0x40102030, 0x40102030},
        {"texel colour modulates", 0xFF000080, 255, 0x00000000, 0xFF000063},
    };
    const Points square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const Points uv = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    const Plane open(4, 4, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texture.set(0, 0, c.texel);
        Surface dst(3, 3, 32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                dst.set(x, y, c.before);
        fillTexturedPolygon32(dst.data(), dst.pitch, kDisplay, uv.data(), square.data(), 4,
                              {texture.data(), texture.pitch, 1, 1}, 200, 100, 50, c.alpha, open.stencil(),
                              {0, 0, 2, 2});
        EXPECT_EQ(dst.get(1, 1), c.after);
        EXPECT_EQ(dst.get(1, 2), c.before); // the bottom row is not drawn
    }
}

TEST(TexturedPolygon, RowsAboveTheClipArePassedOverExactly)
{
    // A tall pentagon with fractional texture steps: drawing only its lower rows must give the
    // same bytes as drawing all of it, whatever edges the passed-over rows cross.
    const Points xy = {{20, 0}, {37, 60}, {30, 199}, {3, 170}, {1, 40}};
    const Points uv = {{0, 0}, {13, 17}, {9, 31}, {1, 29}, {0, 7}};
    Plane texture(16, 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            texture.at(x, y) = uint8_t((x * 7 + y * 3) % 5 == 0);
    const Plane open(40, 200, 255);
    Surface whole(40, 200, 8), lower(40, 200, 8);
    fill8(whole, uv, xy, texture, open.stencil(), {0, 0, 39, 199});
    for (int from : {41, 61, 150, 171}) {
        SCOPED_TRACE(from);
        Surface part(40, 200, 8);
        fill8(part, uv, xy, texture, open.stencil(), {0, from, 39, 199});
        for (int y = from; y < 200; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(part.get(x, y), whole.get(x, y)) << x << "," << y;
    }
    // A polygon reaching far above the clip is passed over in one move.
    const Points tall = {{0, INT_MIN}, {30, 150}, {0, 150}};
    Surface far(40, 200, 8);
    fill8(far, {{0, 0}, {15, 31}, {0, 31}}, tall, texture, open.stencil(), {0, 100, 39, 199});
    EXPECT_TRUE(far.guardsIntact());
}

TEST(TexturedPolygon, ExtremeCoordinatesReadAndWriteInsideTheirPlanes)
{
    const Plane texture(3, 3, 1), stencil(5, 5, 255);
    const Points xy = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {INT_MAX, INT_MAX}, {INT_MIN + 1, INT_MAX}};
    const Points uv = {{INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {0, INT_MIN}};
    Surface mask(8, 8, 8), colour(8, 8, 32);
    fill8(mask, uv, xy, texture, stencil.stencil(true, INT_MAX, INT_MIN), {0, 0, 7, 7});
    Surface rgba(3, 3, 32, 0xFF);
    fillTexturedPolygon32(colour.data(), colour.pitch, kDisplay, uv.data(), xy.data(), 4,
                          {rgba.data(), rgba.pitch, 3, 3}, 1, 2, 3, 255, stencil.stencil(), {0, 0, 7, 7});
    EXPECT_TRUE(mask.guardsIntact());
    EXPECT_TRUE(colour.guardsIntact());

    // Texture coordinates far past the texture read its last texel; a span starts half a texel
    // step in, so its first column reads far into the texture too.
    Plane edge(2, 2, 0);
    edge.at(1, 1) = 1;
    Surface clamped(4, 4, 8);
    fill8(clamped, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, edge,
          stencil.stencil(), {0, 0, 3, 3});
    EXPECT_EQ(maskRows(clamped), (std::vector<std::string>{"....", "####", "####", "...."}));
}

} // namespace
