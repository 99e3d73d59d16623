#include "scene/GradientGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

Color rgba(double r, double g, double b, double a)
{
    Color c;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
}

const Color kRed = rgba(1, 0, 0, 1);
const Color kBlue = rgba(0, 0, 1, 1);
const Color kWhite = rgba(1, 1, 1, 1);

} // namespace

TEST(GradientGeometry, WithoutStopsTwoTrianglesCoverTheRectangle)
{
    GradientGeometry g;
    g.SetSize(100, 50);
    g.baseColor = kRed;
    g.Build();
    ASSERT_EQ(g.triangles.count, 2);
    const Triangle2d& a = g.triangles.data[0];
    const Triangle2d& b = g.triangles.data[1];
    // Top to bottom: A at (0, y), B at (width, y).
    EXPECT_EQ(a.a.x, 0);
    EXPECT_EQ(a.a.y, 0);
    EXPECT_EQ(a.b.x, 100);
    EXPECT_EQ(a.c.y, 50);
    EXPECT_EQ(b.c.x, 100);
    EXPECT_EQ(b.c.y, 50);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(uint32_t(g.triangleColors.data[i]), kRed.ToPacked());
}

TEST(GradientGeometry, StopsMakeBandsBetweenThem)
{
    GradientGeometry g;
    g.SetSize(100, 50);
    g.baseColor = kWhite;
    g.direction = GradientGeometry::LeftToRight;
    g.stops = {{1, kBlue}, {0, kRed}};
    g.SortStops();
    g.Build();
    // The stop at 0 emits nothing, the stop at 1 the band between them, and no band follows.
    ASSERT_EQ(g.triangles.count, 2);
    const Triangle2d& t = g.triangles.data[0];
    EXPECT_EQ(t.a.x, 0);
    EXPECT_EQ(t.a.y, 50); // A of left to right lies at the bottom
    EXPECT_EQ(t.c.x, 100);
    EXPECT_EQ(uint32_t(g.triangleColors.data[0]), kRed.ToPacked());
    EXPECT_EQ(uint32_t(g.triangleColors.data[2]), kBlue.ToPacked());
    EXPECT_EQ(uint32_t(g.triangleColors.data[4]), kRed.ToPacked()) << "the second triangle's B at p0";

    // A stop at a negative position emits nothing but sets the colour the next band starts from;
    // the last band returns to the base colour.
    g.direction = GradientGeometry::BottomToTop;
    g.stops = {{-0.5, kBlue}, {0.5, kRed}};
    g.Build();
    ASSERT_EQ(g.triangles.count, 4);
    EXPECT_EQ(uint32_t(g.triangleColors.data[0]), kBlue.ToPacked());
    EXPECT_EQ(uint32_t(g.triangleColors.data[11]), kWhite.ToPacked());
    EXPECT_EQ(g.triangles.data[0].a.y, 50 + 0.5 * 50) << "the band starts at the stop's own position";
    EXPECT_EQ(g.triangles.data[2].c.y, 0) << "position 1 is the top";
}

// Stops of one position make a sharp change, whose colours their order picks: each place in
// turn takes by a swap the first stop of smallest position among the rest, so ties need not
// keep the order given. Past 16 stops a sort of another kind orders ties otherwise too.
TEST(GradientGeometry, StopsOfOnePositionTakeTheOrderOfSelectionWithSwaps)
{
    const struct {
        std::vector<double> positions; // of the stops as given, stop i coloured i
        std::vector<int> sorted;       // the stops, by colour, as sorted
    } cases[] = {
        {{0.5, 0.5, 0.25, 0.5, 0}, {4, 2, 1, 3, 0}},
        {{0.5, 0.5, 0.25, 0.5, 0, 0.25, 0.75, 0.5, 0.25, 0, 0.5, 0.75, 0.25, 0.5, 0, 0.75, 0.5, 0.25, 0.5, 0.75},
         {4, 9, 14, 5, 8, 12, 2, 17, 0, 1, 10, 3, 13, 16, 7, 18, 11, 6, 15, 19}},
    };
    for (const auto& c : cases) {
        GradientGeometry g;
        for (size_t i = 0; i < c.positions.size(); ++i)
            g.stops.push_back({c.positions[i], rgba(double(i) / 255, 0, 0, 1)});
        g.SortStops();
        std::vector<int> sorted;
        for (const GradientGeometry::Stop& stop : g.stops)
            sorted.push_back(int(std::lround(stop.color.r * 255)));
        EXPECT_EQ(sorted, c.sorted) << c.positions.size() << " stops";
    }
}

TEST(GradientGeometry, CopyFromAndClear)
{
    GradientGeometry g;
    g.SetSize(10, 10);
    g.stops = {{0.5, kRed}};
    g.Build();
    GradientGeometry copy;
    copy.CopyFrom(g);
    EXPECT_EQ(copy.triangles.count, 4);
    EXPECT_EQ(copy.triangles.data[3].c.x, g.triangles.data[3].c.x);
    g.Clear();
    EXPECT_EQ(g.triangles.count, 0);
    EXPECT_TRUE(g.stops.empty());
    EXPECT_EQ(copy.stops.size(), 1u);
}
