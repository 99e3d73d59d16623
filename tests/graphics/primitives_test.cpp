/*
 * Draws lines, circles and rectangles into small surfaces and compares the exact set of changed
 * pixels, and often their packed values, with sets worked out by hand. Some calls are handed the
 * buffer, pitch, format and clip; the ones ending in OnSurface, and putPixel, draw into whichever
 * buffer was set last, so a test has to set its surface before using them. That setting is shared
 * and outlasts a single draw. The once-only blends carry their own state instead, a ring of
 * recently drawn pixels that the caller passes from call to call.
 */
#include "graphics/images/Image.h"
#include "graphics/raster/clipLine.h"
#include "graphics/raster/drawingSurface.h"
#include "graphics/raster/primitives.h"
#include "graphics/raster/primitives8.h"
#include "Surface.h"
#include "TestImages.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels of a surface that differ from the fill it was made with.
Pixels changed(const Surface& s, uint32_t background)
{
    // A pixel drawn in the background's own value is not seen here, so the test of black fills
    // starts from white.
    Pixels out;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.get(x, y) != background)
                out.insert({x, y});
    return out;
}

// The surface must outlive the draws that follow, since they write straight into its pixels.
void useSurface(Surface& s, const PixelFormat& format)
{
    setDrawingBuffer(s.data(), s.pitch, s.width, s.height, &format);
}

TEST(Primitives, LinesStepAsTheyAreSpecified)
{
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    };
    // With dx 10 and dy 1 the error grows by 1 a step and must exceed 10 before the row changes.
    // It only reaches 10 at the last pixel, so the line stays on row 0.
    Pixels row0;
    for (int x = 0; x <= 10; ++x)
        row0.insert({x, 0});
    // When y is the longer axis, the sideways step comes as soon as the error is above 0. It is 1
    // after the first row, so x moves to 1 and the error drops to -9; it climbs back to 0 by row
    // 10 and x stays put.
    Pixels steep = {{0, 0}};
    for (int y = 1; y <= 10; ++y)
        steep.insert({1, y});
    // The walk starts at the first point, so swapping the ends gives other pixels: (0, 0) to (10,
    // 5) ends at (10, 4), while the reverse starts at (10, 5) and ends at (0, 1).
    const Case cases[] = {
        {0, 0, 10, 1, row0}, // x-major with dy 1: one row short of y2
        {0, 0, 10, 5, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 3}, {8, 3}, {9, 4}, {10, 4}}},
        {0, 0, 1, 10, steep},
        {10, 5, 0, 0, {{10, 5}, {9, 5}, {8, 5}, {7, 4}, {6, 4}, {5, 3}, {4, 3}, {3, 2}, {2, 2}, {1, 1}, {0, 1}}},
        {3, 3, 3, 3, {{3, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")");
        Surface mask(12, 12, 8), image(12, 12, 32);
        useSurface(mask, kIndexed);
        drawLine8OnSurface(c.x1, c.y1, c.x2, c.y2, 9);
        EXPECT_EQ(changed(mask, 0), c.expected);
        drawLine(image.data(), image.pitch, kDisplay, c.x1, c.y1, c.x2, c.y2, 1, 2, 3);
        EXPECT_EQ(changed(image, 0), c.expected);
        // This format keeps the first colour argument in the low byte, so 1, 2, 3 reads back as
        // 0x030201.
        EXPECT_EQ(image.get(c.x1, c.y1), 0x030201u);
    }
}

TEST(Primitives, ClippedLinesStepFromTheirTruncatedCrossings)
{
    // Clip corners are inclusive: this one admits columns and rows 0 to 9.
    const ClipRect clip = {0, 0, 9, 9};
    int x1 = -5, y1 = 0, x2 = 14, y2 = 3;
    ASSERT_TRUE(clipLine(x1, y1, x2, y2, clip));
    // The slope is 3 / 19. At x = 0 the line is at 5 * 3 / 19 = 0.79, cut to 0, and at x = 9 it is
    // at 14 * 3 / 19 = 2.2, cut to 2.
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{0, 0, 9, 2}));
    Surface clipped(12, 12, 32), direct(12, 12, 32);
    drawLineClipped32(clipped.data(), clipped.pitch, kDisplay, clip, -5, 0, 14, 3, 9, 9, 9);
    // The clipped line is a new walk between the cut ends, not a piece of the long one. At x = 9
    // the new walk is on row 1, where stepping from (-5, 0) would have reached row 2.
    drawLine(direct.data(), direct.pitch, kDisplay, 0, 0, 9, 2, 9, 9, 9);
    EXPECT_EQ(changed(clipped, 0), changed(direct, 0));

    struct Outside {
        int x1, y1, x2, y2;
    };
    // Above the clip, right of it, a single point left of it, and a line whose width does not fit
    // in an int.
    for (const Outside& o : {Outside{-5, -1, 20, -3}, Outside{10, 0, 12, 9}, Outside{-1, 5, -1, 5},
                             Outside{INT_MIN, INT_MIN, INT_MAX, INT_MIN}}) {
        // clipLine changes its end points in place, so it needs variables of its own rather than
        // the const case.
        int a = o.x1, b = o.y1, c = o.x2, d = o.y2;
        EXPECT_FALSE(clipLine(a, b, c, d, clip));
    }
    Surface none(12, 12, 32);
    blendLineClipped(none.data(), none.pitch, kDisplay, clip, 10, 0, 12, 9, 255, 255, 255, 255);
    EXPECT_TRUE(changed(none, 0).empty());
    // The whole integer range is cut down to the clip.
    Surface wide(12, 12, 32);
    drawLineClipped32(wide.data(), wide.pitch, kDisplay, clip, INT_MIN, 4, INT_MAX, 4, 1, 1, 1);
    // Columns 0 to 9 of row 4 remain, ten pixels out of a line about four thousand million long.
    EXPECT_EQ(changed(wide, 0).size(), 10u);
    EXPECT_TRUE(wide.guardsIntact());
}

TEST(Primitives, CirclesCoverTheirPixelSets)
{
    // The walk for radius 2 has the steps (2, 0) and (2, 1). Mirrored into all eight octants they
    // give 4 + 8 = 12 different pixels.
    const Pixels outline2 = {{5, 3}, {4, 3}, {6, 3}, {5, 7}, {4, 7}, {6, 7},
                             {3, 5}, {7, 5}, {3, 4}, {3, 6}, {7, 4}, {7, 6}};
    // A filled row of half width w runs from cx - w + 1 to cx + w, which is 2w pixels reaching one
    // column further right than left. Rows 3 and 7 have w = 1 and cover columns 5 and 6; rows 4 to
    // 6 have w = 2 and cover 4 to 7. With w = 0 a row is empty, which is why a filled radius 0
    // draws nothing.
    Pixels filled2 = {{5, 3}, {6, 3}, {5, 7}, {6, 7}};
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 7; ++x)
            filled2.insert({x, y});
    struct Case {
        const char* name;
        std::function<void(Surface&)> draw;
        Pixels expected;
    };
    const ClipRect all = {0, 0, 11, 11};
    const Case cases[] = {
        {"outline radius 0", [&](Surface& s) { drawCircle8(s.data(), s.pitch, all, 5, 5, 0, 1); }, {{5, 5}}},
        {"outline radius 2", [&](Surface& s) { drawCircle8(s.data(), s.pitch, all, 5, 5, 2, 1); }, outline2},
        {"outline on the surface", [&](Surface&) { drawCircle8OnSurface(5, 5, 2, 1); }, outline2},
        {"filled radius 0", [&](Surface& s) { fillCircle8(s.data(), s.pitch, all, 5, 5, 0, 1); }, {}},
        {"filled radius 1", [&](Surface& s) { fillCircle8(s.data(), s.pitch, all, 5, 5, 1, 1); }, {{5, 5}, {6, 5}}},
        {"filled radius 2", [&](Surface& s) { fillCircle8(s.data(), s.pitch, all, 5, 5, 2, 1); }, filled2},
        {"filled on the surface", [&](Surface&) { fillCircle8OnSurface(5, 5, 2, 1); }, filled2},
        {"filled, clipped", [&](Surface& s) { fillCircle8(s.data(), s.pitch, {5, 0, 11, 5}, 5, 5, 2, 1); },
         {{5, 3}, {6, 3}, {5, 4}, {6, 4}, {7, 4}, {5, 5}, {6, 5}, {7, 5}}},
        {"negative radius fills nothing", [&](Surface& s) { fillCircle8(s.data(), s.pitch, all, 5, 5, -3, 1); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface mask(12, 12, 8);
        // The OnSurface cases ignore the surface they are handed, so the fresh mask must become
        // the drawing buffer before each draw.
        useSurface(mask, kIndexed);
        c.draw(mask);
        EXPECT_EQ(changed(mask, 0), c.expected);
        EXPECT_EQ(filled2.size(), 16u);
    }
}

TEST(Primitives, BlendedCirclesBlendEachPixelOnce)
{
    // One blend of 0 towards 255 at alpha 128 is 127; a second would give 191.
    Surface disc(12, 12, 32);
    useSurface(disc, kDisplay);
    blendFillCircleOnSurface(5, 5, 2, 255, 255, 255, 128);
    // Rows 3 and 7 are left out on purpose: the solid disc has two pixels in each, the blended one
    // has none.
    Pixels middle;
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 7; ++x)
            middle.insert({x, y});
    EXPECT_EQ(changed(disc, 0), middle); // the cap rows come out empty
    for (const auto& [x, y] : middle)
        EXPECT_EQ(disc.get(x, y), 0x7F7F7Fu) << x << "," << y;

    Surface ring(12, 12, 32);
    // On the axes two mirrored points fall on the same pixel, for example (2, 0) and (2, -0).
    // Blending both would show up as 0xBF instead of 0x7F.
    blendCircle32(ring.data(), ring.pitch, kDisplay, {0, 0, 11, 11}, 5, 5, 2, 255, 255, 255, 128);
    EXPECT_EQ(changed(ring, 0).size(), 12u);
    for (const auto& [x, y] : changed(ring, 0))
        EXPECT_EQ(ring.get(x, y), 0x7F7F7Fu) << x << "," << y;
    Surface dot(12, 12, 32);
    // At radius 0 all eight mirrored points are the centre, which still takes a single blend.
    blendCircle32(dot.data(), dot.pitch, kDisplay, {0, 0, 11, 11}, 5, 5, 0, 255, 255, 255, 128);
    EXPECT_EQ(dot.get(5, 5), 0x7F7F7Fu);

    // Every row of a larger disc is blended once, at every depth.
    for (const PixelFormat* f : {&kDisplay, &k24, &k565}) {
        SCOPED_TRACE(f->bitsPerPixel);
        Surface big(40, 40, f->bitsPerPixel);
        useSurface(big, *f);
        blendFillCircleOnSurface(20, 20, 15, 255, 255, 255, 128);
        // In 565 the halves are 31 * 128 / 256 = 15 and 63 * 128 / 256 = 31, and 15, 31, 15 packs
        // to 0x7BEF.
        const uint32_t once = f->bitsPerPixel == 16 ? 0x7BEFu : 0x7F7F7Fu;
        for (const auto& [x, y] : changed(big, 0))
            ASSERT_EQ(big.get(x, y), once) << x << "," << y;
    }
}

TEST(Primitives, BlendsFollowTheFlooredFormula)
{
    Surface s(4, 1, 32);
    s.set(0, 0, 0xFF000000);
    s.set(1, 0, 0x80336699);
    // A channel moves by (new - old) * alpha / 256, so full alpha gives 255 * 255 / 256 = 254 and
    // never quite reaches the target from 0.
    blendPixel(s.data(), s.pitch, kDisplay, 0, 0, 255, 255, 255, 255);
    blendPixel(s.data(), s.pitch, kDisplay, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(s.get(0, 0), 0x00FEFEFEu); // 0 towards 255 at 255 stops at 254, alpha cleared
    EXPECT_EQ(s.get(1, 0), 0x00336699u); // a = 0 keeps the colours, clears alpha
    // Column 2 lies just past the clip's last column, 1, so nothing is written.
    blendPixelClipped(s.data(), s.pitch, kDisplay, {0, 0, 1, 0}, 2, 0, 255, 255, 255, 255);
    EXPECT_EQ(s.get(2, 0), 0u);

    Surface deep(2, 1, 16);
    blendPixel(deep.data(), deep.pitch, k565, 0, 0, 255, 255, 255, 255);
    // The 6-bit green goes from 0 to 63 * 255 / 256 = 62; 30, 62, 30 packs to 0xF7DE.
    EXPECT_EQ(deep.get(0, 0), 0xF7DEu); // a 5-bit 0 towards 31 gives 30

    Surface three(2, 1, 24);
    blendRect(three.data(), three.pitch, k24, 0, 0, 1, 0, 255, 0, 16, 128);
    EXPECT_EQ(three.get(0, 0), 0x7F0008u); // red in the high byte
    // The arguments after the clip are the row and then the first and last column. Only column 1
    // is inside the clip; its 0x7F falls halfway to 0, to 63.5, which is floored to 0x3F.
    blendSpan24(three.data(), three.pitch, k24, {1, 0, 1, 0}, 0, -5, 5, 0, 0, 0, 128);
    EXPECT_EQ(three.get(0, 0), 0x7F0008u);
    EXPECT_EQ(three.get(1, 0), 0x3F0004u);
}

TEST(Primitives, RectanglesFillTheirCornersAndBlackWritesZeros)
{
    Surface s(6, 4, 32);
    // Start from white with alpha set, so that black pixels and a cleared alpha byte can both be
    // seen.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            s.set(x, y, 0xFFFFFFFF);
    fillRect(s.data(), s.pitch, kDisplay, 1, 1, 3, 2, 0, 0, 0);
    EXPECT_EQ(changed(s, 0xFFFFFFFF), (Pixels{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(s.get(2, 2), 0u);
    fillRect(s.data(), s.pitch, kDisplay, 3, 1, 1, 2, 9, 9, 9); // inverted: nothing
    EXPECT_EQ(s.get(2, 1), 0u);
    fillRect(s.data(), s.pitch, kDisplay, 0, 0, 0, 0, 0xFF, 0x80, 0x01);
    EXPECT_EQ(s.get(0, 0), 0x0180FFu); // packed, alpha 0

    Surface clipped(6, 4, 16);
    // The span is cut to columns 2 and 3 before drawing, so ends far outside the surface do no
    // harm.
    fillRectClipped(clipped.data(), clipped.pitch, k565, {2, 0, 3, 3}, -100, 1, 100, 1, 255, 255, 255);
    EXPECT_EQ(changed(clipped, 0), (Pixels{{2, 1}, {3, 1}}));
    EXPECT_EQ(clipped.get(2, 1), 0xFFFFu);

    Surface mask(6, 4, 8);
    useSurface(mask, kIndexed);
    // No clip is passed here; the surface's own size of 6 x 4 cuts the rectangle down to four
    // pixels.
    fillRect8OnSurface(4, 2, 100, 100, 7);
    fillRect8OnSurface(6, 0, 9, 0, 7); // starts past the right edge
    EXPECT_EQ(changed(mask, 0), (Pixels{{4, 2}, {5, 2}, {4, 3}, {5, 3}}));
    // The rectangle does cover pixel (0, 0), so the check below shows that the depth, not the
    // position, stopped it.
    blendRectOnSurface(-1, -1, 0, 0, 1, 1, 1, 1); // an 8-bit surface takes no colour
    EXPECT_EQ(mask.get(0, 0), 0u);
    EXPECT_TRUE(mask.guardsIntact());
}

TEST(Primitives, ThickLinesStampSquaresAlongTheWalk)
{
    const ClipRect all = {0, 0, 11, 11};
    struct Case {
        const char* name;
        int x1, y1, x2, y2, thickness;
        ClipRect clip;
        Pixels expected;
    };
    // Thickness t gives squares of t + 1 pixels a side that start t / 2 before the walked point.
    // At thickness 1 the shift is 0, so walking columns 2 to 5 covers columns 2 to 6.
    Pixels bar; // thickness 1: 2 x 2 squares from (2, 2) to (5, 2)
    for (int x = 2; x <= 6; ++x)
        for (int y = 2; y <= 3; ++y)
            bar.insert({x, y});
    Pixels fat; // thickness 3: 4 x 4 squares from (4, 4) shifted by -1
    for (int x = 3; x <= 6; ++x)
        for (int y = 3; y <= 6; ++y)
            fat.insert({x, y});
    const Case cases[] = {
        {"thickness 1", 2, 2, 5, 2, 1, all, bar},
        {"thickness 3 at one point", 4, 4, 4, 4, 3, all, fat},
        {"thickness 0 is the thin clipped line", 0, 0, 3, 0, 0, all, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"negative thickness too", 0, 0, 3, 0, -4, {1, 0, 11, 11}, {{1, 0}, {2, 0}, {3, 0}}},
        {"clipped squares", 2, 2, 5, 2, 1, {0, 0, 3, 2}, {{2, 2}, {3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface mask(12, 12, 8), image(12, 12, 32);
        drawThickLine8(mask.data(), mask.pitch, c.clip, c.x1, c.y1, c.x2, c.y2, c.thickness, 1);
        EXPECT_EQ(changed(mask, 0), c.expected);
        drawThickLine(image.data(), image.pitch, kDisplay, c.clip, c.x1, c.y1, c.x2, c.y2, c.thickness, 1, 1, 1);
        EXPECT_EQ(changed(image, 0), c.expected);
    }
}

TEST(Primitives, OnceBlendsRememberPixelsInTheRing)
{
    // Two crossing segments: the crossing is blended once while the ring holds it.
    auto crossing = [](int capacity) {
        // With capacity 0 the vector is empty and the ring gets a null slot pointer.
        std::vector<IntPoint> slots(size_t(std::max(capacity, 0)), IntPoint{0, 0});
        PixelRing ring = {capacity, 0, slots.empty() ? nullptr : slots.data()};
        Surface s(6, 6, 32);
        blendLineOnce32(s.data(), s.pitch, kDisplay, ring, 0, 2, 4, 2, 255, 255, 255, 128);
        blendLineOnce32(s.data(), s.pitch, kDisplay, ring, 2, 0, 2, 4, 255, 255, 255, 128);
        return std::pair(s.get(2, 2), changed(s, 0).size());
    };
    // Two lines of five pixels share one, which leaves nine changed pixels.
    EXPECT_EQ(crossing(16), (std::pair<uint32_t, size_t>(0x7F7F7F, 9)));
    EXPECT_EQ(crossing(1), (std::pair<uint32_t, size_t>(0xBFBFBF, 9))); // forgotten by then: blended twice
    // A ring without slots can mark nothing, and a pixel that cannot be marked is not drawn.
    EXPECT_EQ(crossing(0), (std::pair<uint32_t, size_t>(0, 0)));

    // A thick trail that doubles back blends its overlap once.
    std::vector<IntPoint> slots(64, IntPoint{0, 0});
    // The trail covers columns 1 to 5 of rows 1 and 2. All ten pixels fit in the 64 slots, so the
    // way back finds every one of them still marked.
    PixelRing ring = {64, 0, slots.data()};
    Surface trail(8, 8, 32);
    blendThickLineOnce(trail.data(), trail.pitch, kDisplay, ring, {0, 0, 7, 7}, 1, 1, 4, 1, 1, 255, 255, 255, 128);
    blendThickLineOnce(trail.data(), trail.pitch, kDisplay, ring, {0, 0, 7, 7}, 4, 1, 1, 1, 1, 255, 255, 255, 128);
    for (const auto& [x, y] : changed(trail, 0))
        EXPECT_EQ(trail.get(x, y), 0x7F7F7Fu) << x << "," << y;
    EXPECT_EQ(changed(trail, 0).size(), 10u);

    // The rectangle form marks each pixel; a pixel pushed out of the ring is blended again.
    std::vector<IntPoint> few(3, IntPoint{0, 0});
    PixelRing small = {3, 0, few.data()};
    Surface row(4, 1, 16);
    // The first rectangle fills the three slots and the second finds all its pixels there. Pixel 3
    // then takes the slot of pixel 0, so the last rectangle blends pixel 0 again, from 15, 31, 15
    // to 23, 47, 23, which packs to 0xBDF7.
    for (const ClipRect r : {ClipRect{0, 0, 2, 0}, ClipRect{0, 0, 2, 0}, ClipRect{3, 0, 3, 0}, ClipRect{0, 0, 0, 0}})
        blendRectOnce16(row.data(), row.pitch, k565, small, r.x1, r.y1, r.x2, r.y2, 255, 255, 255, 128);
    EXPECT_EQ((std::vector<uint32_t>{row.get(0, 0), row.get(1, 0), row.get(2, 0), row.get(3, 0)}),
              (std::vector<uint32_t>{0xBDF7, 0x7BEF, 0x7BEF, 0x7BEF}));
    // Five marks were taken in three slots, so the next one goes to slot 2.
    EXPECT_EQ(small.next, 2);
}

TEST(Primitives, MarkPixelOnceTreatsZeroAsTheLargestCoordinate)
{
    std::vector<IntPoint> slots(4, IntPoint{0, 0});
    PixelRing ring = {4, 0, slots.data()};
    // Unused slots hold (0, 0), so a real (0, 0) must be stored as something else or it would look
    // already drawn. It is kept as the largest coordinates, which is why the next call finds a
    // match.
    EXPECT_TRUE(markPixelOnce(ring, 0, 0));
    EXPECT_FALSE(markPixelOnce(ring, INT32_MAX, INT32_MAX));
    EXPECT_FALSE(markPixelOnce(ring, 0, 0));
    EXPECT_TRUE(markPixelOnce(ring, 0, 1));
    EXPECT_TRUE(markPixelOnce(ring, 2, 3));
    EXPECT_TRUE(markPixelOnce(ring, 4, 5));
    // Four marks succeeded and filled the ring; the two refused ones did not move the position.
    EXPECT_EQ(ring.next, 0);
    EXPECT_TRUE(markPixelOnce(ring, 6, 7)); // overwrites the first slot
    EXPECT_TRUE(markPixelOnce(ring, 0, 0));
    PixelRing none = {0, 0, nullptr};
    EXPECT_FALSE(markPixelOnce(none, 1, 1));
}

TEST(Primitives, ANullFormatKeepsTheFormatButTheClipFollowsTheNewSize)
{
    Surface big(8, 8, 16), small(3, 3, 16);
    useSurface(big, k565);
    // The smaller buffer must bring its own bounds: with the old 8 x 8 clip the fill and putPixel
    // below would write past its end.
    setDrawingBuffer(small.data(), small.pitch, 3, 3, nullptr);
    fillRectOnSurface(0, 0, 7, 7, 255, 0, 0);
    putPixel(5, 1, 255, 255, 255);
    EXPECT_EQ(changed(small, 0).size(), 9u);
    EXPECT_EQ(small.get(2, 2), 0xF800u); // still 565
    EXPECT_TRUE(small.guardsIntact());
    EXPECT_TRUE(changed(big, 0).empty());

    Image image;
    fill32(image, 4, 2);
    // Column 3 is outside this clip but inside the image, so the pixel below shows which bound is
    // used.
    image.clipX2 = 0; // the image's own clip is not the surface's
    setDrawingSurface(image);
    putPixel(3, 1, 1, 2, 3);
    EXPECT_EQ(pixel32(image, 3, 1), 0x030201u);
    // These draws have no pixels to land on; the test only asks that they return.
    Image empty;
    setDrawingSurface(empty);
    putPixel(0, 0, 1, 1, 1);
    fillCircle8OnSurface(0, 0, 5, 1);
    drawLine8OnSurface(0, 0, 5, 5, 1);
}

} // namespace
