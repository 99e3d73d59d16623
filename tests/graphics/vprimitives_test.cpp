#include "GlTestScreen.h"
#include "TestImages.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/polygonChains.h"
#include "graphics/vector/polygonMeasures.h"
#include "graphics/vector/vprimitives.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

double totalArea(const Triangle2d* t, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += std::fabs(triangleSignedArea(t[i].a, t[i].b, t[i].c));
    return sum;
}

} // namespace

TEST(RoundedRect, OutlineCapacitiesAndShape)
{
    struct Case {
        const char* name;
        int steps, capacity;
        double y2, radius;
        bool ok;
        int count;
    };
    const Case cases[] = {
        {"one short", 4, 19, 49, 10, false, 0},
        {"exactly enough", 4, 20, 49, 10, true, 20},
        {"radius over half the height: no side edges", 4, 20, 9, 10, true, 18},
        {"no steps: the box", 0, 4, 49, 10, true, 4},
        {"negative steps still need room for the box", -3, 3, 49, 10, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<Segment2d> out(40);
        int n = 0;
        EXPECT_EQ(roundedRectVertices(out.data(), &n, c.capacity, c.steps, 0, 0, 99, c.y2, c.radius), c.ok) << c.name;
        if (!c.ok)
            continue;
        EXPECT_EQ(n, c.count) << c.name;
        if (c.count == 20 || c.count == 4) {
            EXPECT_TRUE(chainSegments(out.data(), n)) << c.name << ": the outline is one closed loop";
        }
    }
}

TEST(RoundedRect, TrianglesCoverTheShape)
{
    const double r = 10;
    for (int steps : {1, 4, 16}) {
        std::vector<Triangle2d> out(size_t(4 * steps + 10));
        int n = 0;
        EXPECT_FALSE(roundedRectTriangles(out.data(), &n, 4 * steps + 9, steps, 0, 0, 99, 49, r));
        ASSERT_TRUE(roundedRectTriangles(out.data(), &n, 4 * steps + 10, steps, 0, 0, 99, 49, r));
        EXPECT_EQ(n, 2 + 4 * steps + 8);
        // The box spans 0..99 x 0..49 less four corners, each replaced by a fan of chords.
        const double fans = 4 * steps * 0.5 * r * r * std::sin(M_PI / 2 / steps);
        EXPECT_NEAR(totalArea(out.data(), n), 99 * 49 - 4 * r * r + fans, 1e-4) << steps;
    }
    Triangle2d box[10];
    int n = 0;
    ASSERT_TRUE(roundedRectTriangles(box, &n, 10, 0, 0, 0, 99, 49, 10));
    EXPECT_EQ(n, 2);
    // Taller than wide radius: the side bands are left out.
    Triangle2d capsule[26];
    ASSERT_TRUE(roundedRectTriangles(capsule, &n, 26, 4, 0, 0, 99, 9, 10));
    EXPECT_EQ(n, 2 + 16 + 4);
}

TEST(PointTransforms, CentreAnchorAndMatrixAgree)
{
    struct Case {
        double angle, sx, sy;
        Point2d expected;
    };
    // The point (30, 10) of a 40 x 20 box (10 right of its centre), placed at (100, 200).
    const Case cases[] = {
        {0, 1, 1, {110, 200}},
        {0, 2, 3, {120, 200}},
        {0, 0.5, 1, {105, 200}}, // the matrix path
        {90, 1, 1, {100, 210}},  // clockwise as drawn
        {180, 2, 2, {80, 200}},
    };
    for (const Case& c : cases) {
        Point2d p{30, 10};
        transformPointsAboutCentre(&p, 1, 40, 20, 100, 200, c.angle, c.sx, c.sy);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.angle << " " << c.sx;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.angle << " " << c.sx;
        Point2d q{30, 10};
        transformPointsAboutAnchor(&q, 1, 20, 10, 100, 200, c.angle, c.sx, c.sy);
        EXPECT_NEAR(q.x, p.x, 1e-9);
        EXPECT_NEAR(q.y, p.y, 1e-9);
    }
}

TEST(BorderStretch, BordersKeepTheirSizeAndTheMiddleStretches)
{
    struct Case {
        Point2d in, out;
    };
    // A 100 x 50 box with borders at 10, 10, 90, 40 grows to 200 x 100.
    const double nan = std::nan("");
    const Case cases[] = {
        {{5, 5}, {5, 5}},       // top-left corner region
        {{95, 45}, {195, 95}},  // bottom-right keeps its distance from the box corner
        {{10, 10}, {10, 10}},   // on the first dividing line: the region before it
        {{50, 25}, {100, 50}},  // the middle stretches
        {{-20, 60}, {-20, 110}}, // outside the box: the outer regions extend
        {{2e6, 25}, {2e6, 25}}, // too far out: left alone
        {{nan, 25}, {nan, 25}},
    };
    for (const Case& c : cases) {
        Point2d p = c.in;
        borderStretchVertices(&p, 1, 100, 50, 10, 10, 90, 40, 200, 100);
        if (std::isnan(c.out.x)) {
            EXPECT_TRUE(std::isnan(p.x));
            continue;
        }
        EXPECT_DOUBLE_EQ(p.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_DOUBLE_EQ(p.y, c.out.y) << c.in.x << "," << c.in.y;
    }
    // A left border of 0 leaves an empty first column: its points go to the left edge.
    Point2d p{-5, 25};
    borderStretchVertices(&p, 1, 100, 50, 0, 10, 90, 40, 200, 100);
    EXPECT_EQ(p.x, 0);
}

// Drawing on the headless screen, with an 8 x 8 opaque white brush.
class VectorDrawingTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        ASSERT_TRUE(sheet.Create(320, 480, 64));
        ASSERT_TRUE(brush.Create(8, 8, &kDisplay));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                setPixel32(brush, x, y, 0xFFFFFFFFu);
        ASSERT_TRUE(brush.AddToSpriteSheet(&sheet, false));
        ASSERT_TRUE(sheet.RecreateTextures(true));
        cp_3d_setBlendMode(1);
        cp_3d_setTextureFilter(1);
        cp_3d_clear(0, 0, 0, 1);
    }

    static bool lit(int x, int y) { return readPixel(x, y)[0] > 128; }

    SpriteSheet sheet;
    Image brush;
};

TEST_F(VectorDrawingTest, BrushLinesReachThicknessBeyondTheirEnds)
{
    ASSERT_TRUE(drawBrushLine(&brush, 3, 50, 50, 150, 50, 1, 1, 1, 1));
    EXPECT_TRUE(lit(100, 50));
    EXPECT_TRUE(lit(100, 52));
    EXPECT_FALSE(lit(100, 55));
    EXPECT_TRUE(lit(48, 50));
    EXPECT_FALSE(lit(155, 50));
    // A line of no length is a diamond around its point, as if its direction were (t, t).
    ASSERT_TRUE(drawBrushLine(&brush, 4, 200, 200, 200, 200, 1, 1, 1, 1));
    EXPECT_TRUE(lit(200, 200));
    EXPECT_TRUE(lit(200, 194));
    EXPECT_FALSE(lit(205, 205));
    // Without a brush on a sheet nothing is drawn.
    Image loose;
    EXPECT_FALSE(drawBrushLine(&loose, 3, 10, 10, 20, 10, 1, 1, 1, 1));
    EXPECT_FALSE(drawBrushLine(nullptr, 3, 10, 10, 20, 10, 1, 1, 1, 1));
}

TEST_F(VectorDrawingTest, PiesDrawRadiiUnlessTheyAreWholeCircles)
{
    drawArc(&brush, 36, false, true, true, false, 1, 80, 80, 40, 0, 360, 1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(lit(80, 80));
    EXPECT_TRUE(lit(120, 80));
    drawArc(&brush, 9, false, true, true, false, 1, 200, 80, 40, 0, 90, 1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_TRUE(lit(200, 80));
    EXPECT_TRUE(lit(220, 80));
    EXPECT_TRUE(lit(200, 100));
    // Filled with a gradient: the centre takes the first colour.
    drawArc(&brush, 36, true, false, false, true, 1, 80, 300, 40, 0, 360, 1, 0, 0, 1, 0, 0, 1, 1);
    const Rgba centre = readPixel(80, 300);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[2], 50);
    // Beyond the segment limit nothing is drawn.
    cp_3d_clear(0, 0, 0, 1);
    drawArc(&brush, 361, true, true, false, false, 1, 80, 80, 40, 0, 360, 1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(lit(80, 80));
}

TEST_F(VectorDrawingTest, RoundedRectanglesWithALargeRadiusAreCapsules)
{
    drawRoundedRect(&brush, 8, true, false, 1, 20, 20, 219, 39, 50, 1, 1, 1, 1);
    EXPECT_TRUE(lit(120, 30));
    EXPECT_TRUE(lit(25, 30));   // the round end
    EXPECT_FALSE(lit(21, 21));  // cut off by the rounding
    EXPECT_TRUE(lit(200, 38));
}

TEST_F(VectorDrawingTest, LoopsNeverJoinEachOther)
{
    // Two squares of 5 points each; the gap between (10,10) and (100,100) stays dark.
    const Point2d points[10] = {{10, 10}, {10, 40}, {40, 40}, {40, 10}, {10, 10},
                                {100, 100}, {100, 130}, {130, 130}, {130, 100}, {100, 100}};
    ASSERT_TRUE(drawLoops(points, 10, nullptr, 1, 0, 1, 1, 1, 1));
    EXPECT_TRUE(lit(10, 25));
    EXPECT_TRUE(lit(130, 115));
    EXPECT_FALSE(lit(55, 55));
    EXPECT_FALSE(drawLoops(points, 2, nullptr, 0, 0, 1, 1, 1, 1));
}

TEST_F(VectorDrawingTest, SegmentAndTriangleLists)
{
    const Segment2d segments[2] = {{{10, 200}, {100, 200}}, {{10, 250}, {100, 250}}};
    ASSERT_TRUE(drawLines(segments, 2, nullptr, 0, 1, 1, 1, 1));
    EXPECT_TRUE(lit(50, 200));
    ASSERT_TRUE(drawLines(segments, 2, &brush, 4, 1, 1, 1, 1));
    EXPECT_TRUE(lit(50, 253));
    EXPECT_FALSE(drawLines(segments, 0, nullptr, 0, 1, 1, 1, 1));

    const Triangle2d triangles[2] = {{{200, 300}, {300, 300}, {200, 400}}, {{250, 250}, {250, 250}, {250, 250}}};
    ASSERT_TRUE(drawTriangleList(triangles, 2, true, 1, 1, 1, 1));
    EXPECT_TRUE(lit(220, 320));
    EXPECT_FALSE(lit(290, 390));
}
