// The walks skip what cannot be drawn; these tests hold them to the plain step-by-step walks.
#include "graphics/raster/primitives.h"
#include "graphics/raster/primitives8.h"
#include "graphics/raster/rasterWalks.h"
#include "Surface.h"
#include "TestImages.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <tuple>
#include <vector>

namespace {

// The line walk of the drawing rules, one step at a time.
std::vector<std::pair<int64_t, int64_t>> plainLine(int x1, int y1, int x2, int y2)
{
    // The differences are taken in 64 bits because INT_MAX - INT_MIN does not fit in an int.
    const int64_t dx = std::abs(int64_t(x2) - x1), dy = std::abs(int64_t(y2) - y1);
    const int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
    int64_t x = x1, y = y1, err = 0;
    std::vector<std::pair<int64_t, int64_t>> out;
    // A tie goes to the second branch, where each step of a diagonal moves both axes. Taken here,
    // (0, 0) to (3, 3) would lag and end at (3, 2).
    if (dx > dy) {
        for (int64_t i = 0; i <= dx; ++i) {
            out.push_back({x, y});
            x += sx;
            err += dy;
            // The error must pass a whole dx before the row changes, so a sloping line never gets
            // to its last row: over the full length it crosses dy - 1 rows.
            if (err > dx) {
                y += sy;
                err -= dx;
            }
        }
    } else {
        for (int64_t i = 0; i <= dy; ++i) {
            out.push_back({x, y});
            y += sy;
            err += dx;
            // Here any error above 0 moves x, so the sideways step comes early and the walk does
            // reach x2. A single point has dx = dy = 0 and leaves after one pass without moving.
            if (err > 0) {
                x += sx;
                err -= dy;
            }
        }
    }
    return out;
}

// The circle walk of the drawing rules: (x, y, x changed) for every step.
std::vector<std::tuple<int64_t, int64_t, bool>> plainCircle(int radius)
{
    std::vector<std::tuple<int64_t, int64_t, bool>> out;
    // f is radius² - y² and s is x * (x - 1), both updated by differences instead of multiplying
    // again. The squares need 64 bits: the largest radius squared is close to 2^62.
    int64_t x = radius, y = 0, f = int64_t(radius) * radius, s = f - radius;
    bool changed = true;
    for (;;) {
        out.push_back({x, y, changed});
        const int64_t nextY = y + 1;
        int64_t nextX = x;
        f -= 2 * nextY - 1;
        // x drops by one when radius² - y² is no more than x * (x - 1). For radius 2, y = 1 gives
        // 3 against 2 and x stays 2; y = 2 gives 0 and x would become 1.
        if (f <= s) {
            nextX = x - 1;
            s -= 2 * (x - 1);
        }
        // The walk covers one octant and ends where y meets the next x; callers mirror it for the
        // rest. Radius 2 stops here after (2, 0) and (2, 1), and radius 0 after its first step.
        if (y >= nextX)
            return out;
        changed = nextX != x;
        x = nextX;
        y = nextY;
    }
}

TEST(RasterWalks, LinePositionsAndRangesMatchTheStepByStepWalk)
{
    // The fixed seed gives the same lines on every run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int trial = 0; trial < 300; ++trial) {
        // Every third trial stays within 5 of the origin, where single points, ties and flat lines
        // come up often.
        const int spread = trial % 3 == 0 ? 5 : 60;
        auto coordinate = [&] { return int(random() % (2 * spread + 1)) - spread; };
        const int x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " to " << x2 << "," << y2);
        const auto plain = plainLine(x1, y1, x2, y2);
        const LineSteps steps(x1, y1, x2, y2);
        // The count is the longer of the two distances plus one, since both ends are positions.
        ASSERT_EQ(steps.count, int64_t(plain.size()));
        for (int64_t k = 0; k < steps.count; ++k) {
            int64_t x, y;
            // A position is asked for by number, without walking there, and must agree with the
            // error stepping above.
            steps.at(k, x, y);
            ASSERT_EQ(std::make_pair(x, y), plain[size_t(k)]) << "position " << k;
        }
        // Walking part of the line from an arbitrary start gives the same positions.
        const int64_t from = int64_t(random() % uint32_t(steps.count));
        std::vector<std::pair<int64_t, int64_t>> part;
        // Both bounds of the walk are inclusive, so count - 1 is the last position.
        steps.walk(from, steps.count - 1, [&](int x, int y) { part.push_back({x, y}); });
        ASSERT_TRUE(std::equal(part.begin(), part.end(), plain.begin() + from));
        // The range of a box is exactly the positions inside it.
        const int64_t left = coordinate(), top = coordinate();
        const int64_t right = left + random() % 30, bottom = top + random() % 30;
        int64_t first, last;
        // A line never turns back on either axis, so its positions inside a box form one unbroken
        // run and two numbers can describe it. When the line misses the box, first and last must
        // enclose no position at all.
        steps.range(left, right, top, bottom, first, last);
        for (int64_t k = 0; k < steps.count; ++k) {
            const auto [x, y] = plain[size_t(k)];
            const bool in = x >= left && x <= right && y >= top && y <= bottom;
            ASSERT_EQ(in, k >= first && k <= last) << "position " << k;
        }
    }
    // Lines across the whole integer range are described without stepping them.
    const LineSteps wide(INT_MIN, -7, INT_MAX, 3);
    // The distance is 2^32 - 1, so the count is 2^32, one more than 32 bits can hold.
    EXPECT_EQ(wide.count, int64_t(UINT32_MAX) + 1);
    int64_t x, y;
    wide.at(wide.count - 1, x, y);
    EXPECT_EQ(x, INT_MAX);
    EXPECT_EQ(y, 2); // x-major: one row short
}

TEST(RasterWalks, CircleWalkVisitsEveryStepThatCanBeDrawn)
{
    std::mt19937 random(5);
    for (int trial = 0; trial < 200; ++trial) {
        // The first 20 trials take every radius from 0 to 19, the next ones stay below 400, and
        // the last 50 go up to 299,999.
        const int radius = trial < 20 ? trial : int(random() % (trial < 150 ? 400 : 300000));
        const int cy = int(random() % 200) - 100;
        const int low = int(random() % 200) - 100;
        const int high = low + int(random() % 40);
        SCOPED_TRACE(testing::Message() << "radius " << radius << " centre " << cy << " rows " << low << ".." << high);
        CircleReach reach;
        // The reach is asked about distances from the centre row: those at which one of the rows
        // low to high lies.
        reach.add(cy, low, high);
        std::vector<std::tuple<int64_t, int64_t, bool>> walked;
        CircleWalk(radius).run(reach, reach, [&](int64_t x, int64_t y, bool changed) {
            walked.push_back({x, y, changed});
        });
        std::vector<std::tuple<int64_t, int64_t, bool>> wanted;
        for (const auto& step : plainCircle(radius))
            if (reach.contains(std::get<0>(step)) || reach.contains(std::get<1>(step)))
                wanted.push_back(step);
        // Every wanted step is visited with the walk's exact state; others may be visited too.
        std::vector<std::tuple<int64_t, int64_t, bool>> useful;
        for (const auto& step : walked)
            if (reach.contains(std::get<0>(step)) || reach.contains(std::get<1>(step)))
                useful.push_back(step);
        // The comparison includes the order and the flag for a changed x, so a walk that skips
        // ahead must arrive with the same state as one that took every step.
        ASSERT_EQ(useful, wanted);
    }
}

// The spans of every step of the plain walk, as the drawing rules give them.
void plainFill(Surface& s, const ClipRect& c, int cx, int cy, int radius)
{
    for (const auto& [x, y, changed] : plainCircle(radius)) {
        // Each step gives four rows: those at distance x are y wide on each side, and those at
        // distance y are x wide. Rows met again in a later step only set the same value.
        const int64_t rows[4][2] = {{cy - x, y}, {cy + x, y}, {cy - y, x}, {cy + y, x}};
        for (const auto& [row, w] : rows) {
            if (row < c.y1 || row > c.y2)
                continue;
            // The columns are cut to the clip before the loop, which keeps radii near 200,000
            // quick. With w = 0 the span is empty.
            for (int64_t col = std::max<int64_t>(cx - w + 1, c.x1); col <= std::min<int64_t>(cx + w, c.x2); ++col)
                s.set(int(col), int(row), 1);
        }
    }
}

TEST(RasterWalks, FilledCirclesFarLargerThanTheClipMatchThePlainWalk)
{
    std::mt19937 random(9);
    for (int trial = 0; trial < 60; ++trial) {
        const int radius = trial < 30 ? int(random() % 60) : int(random() % 200000);
        // Odd trials move the centre right by the radius, so the left edge of even a huge circle
        // falls within 300 columns of the surface instead of far off it.
        const int cx = int(random() % 600) - 300 + (trial % 2 ? radius : 0);
        const int cy = int(random() % 600) - 300;
        const ClipRect clip = {int(random() % 8), int(random() % 8), 24 + int(random() % 8), 24 + int(random() % 8)};
        SCOPED_TRACE(testing::Message() << "radius " << radius << " at " << cx << "," << cy);
        Surface drawn(32, 32, 8), plain(32, 32, 8);
        fillCircle8(drawn.data(), drawn.pitch, clip, cx, cy, radius, 1);
        plainFill(plain, clip, cx, cy, radius);
        // The whole storage is compared, so a pixel written outside the clip fails the test too.
        ASSERT_EQ(drawn.storage, plain.storage);
    }
}

TEST(RasterWalks, SolidThickLinesMatchASquareAtEveryPosition)
{
    std::mt19937 random(13);
    for (int trial = 0; trial < 150; ++trial) {
        // Coordinates run from -24 to 55 on a 32 x 32 surface, so lines start and end both inside
        // and outside it.
        auto coordinate = [&] { return int(random() % 80) - 24; };
        const int x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
        const int thickness = trial % 4 == 0 ? 1 + int(random() % 80) : int(random() % 6);
        const ClipRect clip = {int(random() % 6), int(random() % 6), 20 + int(random() % 10), 20 + int(random() % 10)};
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " to " << x2 << "," << y2 << " thickness " << thickness);
        Surface drawn(32, 32, 8), plain(32, 32, 8);
        drawThickLine8(drawn.data(), drawn.pitch, clip, x1, y1, x2, y2, thickness, 1);
        // The thin line is walked again from its cut ends, so it need not match the plain walk of
        // the full line.
        if (thickness == 0) {
            continue; // the thin clipped line has its own tests
        }
        // Thickness 3 covers offsets -1 to 2 and thickness 4 covers -2 to 2.
        const int half = thickness / 2;
        for (const auto& [x, y] : plainLine(x1, y1, x2, y2))
            for (int64_t row = y - half; row <= y - half + thickness; ++row)
                for (int64_t col = x - half; col <= x - half + thickness; ++col)
                    if (col >= clip.x1 && col <= clip.x2 && row >= clip.y1 && row <= clip.y2)
                        plain.set(int(col), int(row), 1);
        ASSERT_EQ(drawn.storage, plain.storage);
    }
}

TEST(RasterWalks, ExtremeCoordinatesStayInsideTheSurfaceAndFinish)
{
    const ClipRect clip = {0, 0, 15, 15};
    struct Case {
        const char* name;
        std::function<void(Surface&, Surface&)> draw;
    };
    const Case cases[] = {
        {"circle of the largest radius",
         [&](Surface& m, Surface& c) {
             // Taking every step of this circle would mean about 1.5 thousand million of them, so
             // finishing quickly depends on skipping those out of reach.
             fillCircle8(m.data(), m.pitch, clip, 8, 8, INT_MAX, 1);
             drawCircle8(m.data(), m.pitch, clip, INT_MIN, INT_MIN, INT_MAX, 2);
             // The leftmost point is INT_MAX - INT_MAX = 0, so this ring just touches the surface
             // at column 0 of row 0.
             blendCircle32(c.data(), c.pitch, kDisplay, clip, INT_MAX, 0, INT_MAX, 9, 9, 9, 128);
         }},
        {"circle reaching the surface from far away",
         [&](Surface& m, Surface&) { fillCircle8(m.data(), m.pitch, clip, -1000000000, 8, 1000000005, 1); }},
        {"thick lines across the integer range",
         [&](Surface& m, Surface& c) {
             // A square's far side can lie past INT_MAX here, as the position and the thickness
             // are both at their limits.
             drawThickLine8(m.data(), m.pitch, clip, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, 1);
             drawThickLine(c.data(), c.pitch, kDisplay, clip, INT_MAX, 3, INT_MIN, 9, 1 << 30, 1, 2, 3);
         }},
        {"clipped lines across the integer range",
         [&](Surface&, Surface& c) {
             blendLineClipped(c.data(), c.pitch, kDisplay, clip, INT_MIN, INT_MAX, INT_MAX, INT_MIN, 1, 1, 1, 200);
             drawLineClipped32(c.data(), c.pitch, kDisplay, clip, INT_MIN, 5, INT_MAX, 6, 1, 1, 1);
         }},
        {"rectangles past every edge",
         [&](Surface& m, Surface& c) {
             fillRectClipped8(m.data(), m.pitch, clip, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 3);
             fillRectClipped(c.data(), c.pitch, kDisplay, clip, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 3, 3, 3);
             blendSpan24(c.data(), c.pitch, k24, clip, 3, INT_MIN, INT_MAX, 1, 1, 1, 1); // not 24-bit: nothing
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface mask(16, 16, 8), colour(16, 16, 32);
        c.draw(mask, colour);
        // The exact pixels are not compared for these cases; what counts is that each draw returns
        // and leaves the guards as they were.
        EXPECT_TRUE(mask.guardsIntact());
        EXPECT_TRUE(colour.guardsIntact());
    }
    // A circle whose arc passes through the surface leaves the same pixels as a small one would
    // in the same place: the disc covers everything right of its edge.
    Surface far(16, 16, 8);
    // The centre plus the radius is 5, so on the centre's row, 8, the disc fills the columns up to
    // 5: column 4 is set and column 6 is not.
    fillCircle8(far.data(), far.pitch, clip, -1000000000, 8, 1000000005, 1);
    EXPECT_EQ(far.get(4, 8), 1u);
    EXPECT_EQ(far.get(6, 8), 0u);
}

} // namespace
