/*
 * Checks the clipping of textured, coloured triangles to a rectangle. The clip helper builds
 * texture coordinates, keys and colours that can be traced back to each input triangle, calls
 * clipTrianglesToRect and returns its outputs in a Clipped. The tests then look at the refusal of
 * small buffers, at triangles kept or dropped whole, and at cut ones, where the areas of the
 * pieces must add up to the visible area.
 */
#include "graphics/vector/clipTriangles.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Half the absolute cross product of two edges, so the winding of a piece does not matter.
double area(const Triangle2d& t)
{
    return std::fabs((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y)) / 2;
}

// Texture coordinates that are the positions divided by 100, so interpolation can be checked
// at any vertex.
Triangle2d uvOf(const Triangle2d& p)
{
    return {{p.a.x / 100, p.a.y / 100}, {p.b.x / 100, p.b.y / 100}, {p.c.x / 100, p.c.y / 100}};
}

struct Clipped {
    bool ok = false;
    // Starts at a value no successful call can give, so a refused call can be seen to have left it
    // alone.
    int count = -1;
    std::vector<Triangle2d> positions, texCoords;
    std::vector<int32_t> keys, colors;
};

// Clips with the recommended capacity unless one is given. Triangle i gets key 10 + i and colours
// 100 * i to 100 * i + 2.
Clipped clip(const std::vector<Triangle2d>& triangles, double x1, double y1, double x2, double y2, int capacity = -1)
{
    std::vector<Triangle2d> uvs;
    std::vector<int32_t> keys, colors;
    for (size_t i = 0; i < triangles.size(); ++i) {
        uvs.push_back(uvOf(triangles[i]));
        keys.push_back(int32_t(10 + i));
        for (int v = 0; v < 3; ++v)
            colors.push_back(int32_t(100 * i + v));
    }
    const int n = int(triangles.size());
    const int room = capacity >= 0 ? capacity : clipOutputCapacity(n, 4);
    Clipped out;
    // One element more than the stated room keeps index 0 readable even when the room is 0.
    out.positions.resize(size_t(room) + 1);
    out.texCoords.resize(size_t(room) + 1);
    // The -7 marks keys that were not written.
    out.keys.assign(size_t(room) + 1, -7);
    out.colors.resize(3 * size_t(room) + 3);
    out.ok = clipTrianglesToRect(triangles.data(), uvs.data(), keys.data(), 1, colors.data(), n, &out.count,
                                 out.positions.data(), x1, y1, x2, y2, room, out.texCoords.data(), room,
                                 out.keys.data(), room, out.colors.data());
    // Trims the outputs to the reported pieces, so tests can loop over whole vectors. After a
    // refusal they stay untrimmed.
    if (out.ok) {
        out.positions.resize(size_t(out.count));
        out.texCoords.resize(size_t(out.count));
        out.keys.resize(size_t(out.count));
        out.colors.resize(3 * size_t(out.count));
    }
    return out;
}

} // namespace

TEST(ClipTriangles, CapacityBelowSixteenPiecesPerTriangleIsRefused)
{
    EXPECT_EQ(clipOutputCapacity(3, 4), 48);
    const Triangle2d t{{0, 0}, {10, 0}, {0, 10}};
    // Two triangles need 2 * 16 = 32 places, so 31 is just too few.
    Clipped refused = clip({t, t}, 0, 0, 5, 5, 31);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.count, -1);
    EXPECT_EQ(refused.keys[0], -7) << "nothing is written";
    Clipped none = clip({}, 0, 0, 5, 5, 0);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.count, 0);
}

TEST(ClipTriangles, InsideKeptAsItIsOutsideDropped)
{
    const Triangle2d inside{{1, 1}, {9, 2}, {4, 8}};
    const Triangle2d outside{{20, 0}, {30, 0}, {25, 5}};
    // The dropped triangle comes first, so key 11 and colours from 100 show that attributes follow
    // the source triangle and not the output position.
    const Clipped out = clip({outside, inside}, 0, 0, 10, 10);
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.positions[0].a.x, 1);
    EXPECT_EQ(out.positions[0].b.x, 9);
    EXPECT_EQ(out.positions[0].c.y, 8);
    EXPECT_EQ(out.texCoords[0].b.x, 0.09);
    EXPECT_EQ(out.keys[0], 11);
    EXPECT_EQ(out.colors, (std::vector<int32_t>{100, 101, 102}));
}

TEST(ClipTriangles, AStraddlingTriangleIsCutAtTheEdgeWithInterpolatedTexture)
{
    // A glyph quad half over the right edge x = 10.
    const std::vector<Triangle2d> quad = {{{6, 2}, {14, 2}, {14, 8}}, {{6, 2}, {14, 8}, {6, 8}}};
    const Clipped out = clip(quad, 0, 0, 10, 10);
    ASSERT_TRUE(out.ok);
    double total = 0;
    for (int i = 0; i < out.count; ++i) {
        const Triangle2d& p = out.positions[size_t(i)];
        const Triangle2d& t = out.texCoords[size_t(i)];
        total += area(p);
        // Texture coordinates were positions divided by 100, so this must still hold at vertices
        // created by the cut.
        for (auto [pos, uv] : {std::pair{p.a, t.a}, std::pair{p.b, t.b}, std::pair{p.c, t.c}}) {
            EXPECT_LE(pos.x, 10);
            EXPECT_NEAR(uv.x, pos.x / 100, 1e-12);
            EXPECT_NEAR(uv.y, pos.y / 100, 1e-12);
        }
        // Each piece carries its source's key and the source's three colours.
        const int source = out.keys[size_t(i)] - 10;
        ASSERT_TRUE(source == 0 || source == 1);
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(out.colors[3 * size_t(i) + size_t(v)], 100 * source + v);
    }
    // The quad is 6 high and its visible part runs from x = 6 to 10. A gap or overlap between
    // pieces would change the sum.
    EXPECT_NEAR(total, 4 * 6, 1e-9);
}

TEST(ClipTriangles, ATriangleOverTheWholeRectangleBecomesTheRectangle)
{
    // The slanted side lies on x + y = 200, well beyond the corner (50, 40), so the rectangle is
    // covered although no vertex is inside it.
    const Clipped out = clip({{{-100, -100}, {300, -100}, {-100, 300}}}, 0, 0, 50, 40);
    ASSERT_TRUE(out.ok);
    // A rectangle takes at least two triangles, and 16 is the room reserved per input triangle.
    EXPECT_GE(out.count, 2);
    EXPECT_LE(out.count, 16);
    double total = 0;
    for (const Triangle2d& t : out.positions)
        total += area(t);
    EXPECT_NEAR(total, 50 * 40, 1e-9);
}
