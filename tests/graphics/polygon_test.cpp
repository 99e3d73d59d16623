#include "graphics/vector/earClipping.h"
#include "graphics/vector/polygonChains.h"
#include "graphics/vector/polygonMeasures.h"

#include "support/TempFolders.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The outline of the points as closed segments, each from a point to the next.
std::vector<Segment2d> closedOutline(const std::vector<Point2d>& points)
{
    std::vector<Segment2d> out;
    for (size_t i = 0; i < points.size(); ++i)
        out.push_back({points[i], points[(i + 1) % points.size()]});
    return out;
}

bool samePoint(const Point2d& a, const Point2d& b)
{
    return a.x == b.x && a.y == b.y;
}

// Runs so that consecutive corners turn with a negative Area2, which is the way ears are found.
const std::vector<Point2d> kSquare = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

double polygonArea(const std::vector<Point2d>& p)
{
    double sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point2d& a = p[i];
        const Point2d& b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum) / 2;
}

// A star of 2n corners alternating between two radii, in ear-clipping order.
std::vector<Point2d> star(int n, double outer, double inner)
{
    std::vector<Point2d> p;
    for (int i = 0; i < 2 * n; ++i) {
        const double angle = -M_PI * i / n;
        const double r = i % 2 ? inner : outer;
        p.push_back({100 + r * std::cos(angle), 100 + r * std::sin(angle)});
    }
    return p;
}

// All turns of the closed polygon go one way.
bool isConvexLoop(const Point2d* p, int n)
{
    int negative = 0, positive = 0;
    for (int i = 0; i < n; ++i) {
        const double turn = area2(p[i], p[(i + 1) % n], p[(i + 2) % n]);
        negative += turn < 0;
        positive += turn > 0;
    }
    return n >= 3 && (negative == 0 || positive == 0);
}

} // namespace

TEST(ChainSegments, ScrambledSquareChainsIntoOneLoopFromTheBottomRightCorner)
{
    std::vector<Segment2d> s = {{{0, 0}, {10, 0}},   // top, left to right
                                {{0, 10}, {0, 0}},   // left, upwards
                                {{10, 10}, {0, 10}}, // bottom, right to left
                                {{10, 10}, {10, 0}}}; // right, upwards
    std::swap(s[0], s[3]);
    s[1] = {s[1].b, s[1].a};
    ASSERT_TRUE(chainSegments(s.data(), int(s.size())));
    EXPECT_TRUE(samePoint(s[0].a, {10, 10}));
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_TRUE(samePoint(s[i].b, s[(i + 1) % s.size()].a)) << i;
}

TEST(ChainSegments, TwoSquaresMakeTwoLoopsAndAnswerFalse)
{
    std::vector<Segment2d> s = closedOutline(kSquare);
    for (const Segment2d& q : closedOutline(kSquare))
        s.push_back({{q.a.x + 20, q.a.y}, {q.b.x + 20, q.b.y}});
    EXPECT_FALSE(chainSegments(s.data(), int(s.size())));
    // Each loop is still in order: the second starts at the first's lowest right corner.
    EXPECT_TRUE(samePoint(s[0].a, {30, 10}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(samePoint(s[size_t(i)].b, s[size_t(i + 1)].a));
        EXPECT_TRUE(samePoint(s[size_t(i + 4)].b, s[size_t(i + 5)].a));
    }
}

TEST(ChainSegments, AChoiceAtAJunctionTakesTheSmallestTurnAndAnswersFalse)
{
    // From (10,10) upwards to (10,0); from there one segment goes up-left (a turn of -45),
    // a later one left (-90), which turns less and is taken.
    std::vector<Segment2d> s = {{{10, 10}, {10, 0}}, {{10, 0}, {5, -5}}, {{0, 0}, {10, 0}}};
    EXPECT_FALSE(chainSegments(s.data(), 3));
    EXPECT_TRUE(samePoint(s[1].a, {10, 0}));
    EXPECT_TRUE(samePoint(s[1].b, {0, 0}));
}

TEST(MergeCollinearSegments, MergesStraightRunsButNotAcrossTheEnd)
{
    // Three pieces along the top, one down, then a piece that continues the first direction
    // from the end: it must stay apart from the first segment.
    std::vector<Segment2d> s = {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{2, 0}, {3, 0}}, {{3, 0}, {3, 3}},
                                {{3, 3}, {3, 4}}, {{-2, 0}, {-1, 0}}};
    int count = int(s.size());
    mergeCollinearSegments(s.data(), &count);
    ASSERT_EQ(count, 3);
    EXPECT_TRUE(samePoint(s[0].a, {0, 0}) && samePoint(s[0].b, {3, 0}));
    EXPECT_TRUE(samePoint(s[1].a, {3, 0}) && samePoint(s[1].b, {3, 4}));
    EXPECT_TRUE(samePoint(s[2].a, {-2, 0}));
}

TEST(EarClip, TrianglesAndQuadrilaterals)
{
    Triangle2d out[4];
    int n = 0;
    const std::vector<Point2d> tri = {{0, 0}, {0, 10}, {10, 10}};
    ASSERT_TRUE(earClipPoints(out, &n, 4, tri.data(), 3));
    ASSERT_EQ(n, 1);
    // (head.previous, head, head.next)
    EXPECT_TRUE(samePoint(out[0].a, tri[2]) && samePoint(out[0].b, tri[0]) && samePoint(out[0].c, tri[1]));

    ASSERT_TRUE(earClipSegments(out, &n, 4, closedOutline(kSquare).data(), 4));
    EXPECT_EQ(n, 2);
}

TEST(EarClip, FailuresKeepWhatWasWritten)
{
    struct Case {
        const char* name;
        std::vector<Point2d> points;
        int capacity;
        int written;
    };
    const std::vector<Case> cases = {
        {"the other winding", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 4, 0},
        {"capacity one", kSquare, 1, 1},
        {"capacity zero", {{0, 0}, {0, 10}, {10, 10}}, 0, 0},
        {"all on a line", {{0, 0}, {0, 5}, {0, 10}, {0, 20}}, 4, 0},
        {"bow tie", {{0, 0}, {0, 10}, {10, 0}, {10, 10}}, 4, 0},
        {"repeated point", {{0, 0}, {0, 10}, {0, 10}, {10, 10}, {10, 0}}, 6, 0},
        {"too few points", {{0, 0}, {0, 10}}, 4, 0},
    };
    for (const Case& c : cases) {
        Triangle2d out[8];
        int n = -1;
        EXPECT_FALSE(earClipPoints(out, &n, c.capacity, c.points.data(), int(c.points.size()))) << c.name;
        EXPECT_EQ(n, c.written) << c.name;
    }
}

// A bar along the top with `teeth` teeth hanging from it, in ear-clipping order: the corners
// of the bar see each other across the teeth, so only the crossing test refuses that ear.
std::vector<Point2d> comb(int teeth)
{
    std::vector<Point2d> p = {{0, 0}};
    for (int k = 0; k < teeth; ++k) {
        const double x = 20.0 * k;
        if (k > 0)
            p.push_back({x, 10});
        p.push_back({x, 50});
        p.push_back({x + 10, 50});
        if (k < teeth - 1)
            p.push_back({x + 10, 10});
    }
    p.push_back({20.0 * teeth - 10, 0});
    return p;
}

TEST(EarClip, TrianglesCoverTheOutlineExactly)
{
    const std::vector<Point2d> outlines[] = {star(12, 80, 30), comb(6)};
    for (const std::vector<Point2d>& p : outlines) {
        std::vector<Triangle2d> out(p.size());
        int n = 0;
        ASSERT_TRUE(earClipPoints(out.data(), &n, int(out.size()), p.data(), int(p.size()))) << p.size();
        ASSERT_EQ(n, int(p.size()) - 2);
        // Every triangle turns the outline's way and none reaches outside it or over another.
        double area = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_LT(area2(out[size_t(i)].a, out[size_t(i)].b, out[size_t(i)].c), 0);
            area += std::fabs(triangleSignedArea(out[size_t(i)].a, out[size_t(i)].b, out[size_t(i)].c));
        }
        EXPECT_NEAR(area, polygonArea(p), 1e-6) << p.size();
    }
}

TEST(EarClip, WorkIsBoundedAndAnOutlineThatCannotFitIsRefusedUntouched)
{
    auto circle = [](int points) {
        std::vector<Point2d> p;
        for (int i = 0; i < points; ++i)
            p.push_back({1000 * std::cos(-2 * M_PI * i / points), 1000 * std::sin(-2 * M_PI * i / points)});
        return p;
    };
    struct Case {
        int points;
        bool done;
        const char* log; // what the log says, or null for nothing
    };
    // 364 points: a rounded rectangle of the most corner steps; 450, a convex outline about as
    // large as fits. 1,000 points would need more steps than allowed: the clip stops where its
    // allowance ends. 4,096 points (one curve halved 12 times) could never fit: refused before
    // the first test.
    const Case cases[] = {
        {364, true, nullptr},
        {450, true, nullptr},
        {1000, false, "too large; stopped after"},
        {4096, false, "an outline of 4096 points is too large to triangulate"},
        {20000, false, "an outline of 20000 points is too large to triangulate"},
    };
    for (const Case& c : cases) {
        TempFolders folders;
        const std::vector<Point2d> p = circle(c.points);
        std::vector<Triangle2d> out(p.size());
        int n = -1;
        EXPECT_EQ(earClipPoints(out.data(), &n, int(out.size()), p.data(), int(p.size())), c.done) << c.points;
        const std::string log = readTextFile(folders.Save("log.txt"));
        if (c.done) {
            EXPECT_EQ(n, c.points - 2);
        } else {
            EXPECT_NE(log.find(c.log), std::string::npos) << c.points << ": " << log;
            EXPECT_LT(n, c.points - 2);
        }
        if (c.points >= 4096) {
            EXPECT_EQ(n, 0) << "nothing was clipped";
        }
    }
}

TEST(SegmentsIntersect, CrossingTouchingAndApart)
{
    struct Case {
        Point2d a, b, c, d;
        bool meet;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},  // proper crossing
        {{0, 0}, {10, 0}, {5, 0}, {5, 5}, true},     // an end on the other segment
        {{0, 0}, {10, 0}, {10, 0}, {20, 0}, true},   // collinear, sharing an end
        {{0, 0}, {10, 0}, {11, 0}, {20, 0}, false},  // collinear, apart
        {{0, 0}, {0, 10}, {0, 4}, {0, 6}, true},     // vertical overlap, by y
        {{0, 0}, {10, 10}, {0, 1}, {10, 11}, false}, // parallel
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentsIntersect(c.a, c.b, c.c, c.d), c.meet) << c.c.x << "," << c.c.y;
}

TEST(ConvexPartition, ConvexHexagonIsOnePiece)
{
    std::vector<Point2d> hexagon;
    for (int i = 0; i < 6; ++i)
        hexagon.push_back({100 + 50 * std::cos(-M_PI * i / 3), 100 + 50 * std::sin(-M_PI * i / 3)});
    Triangle2d tris[12];
    Point2d outline[48];
    int nt = 0, no = 0, pieces = 0;
    ASSERT_TRUE(convexPartitionPoints(tris, &nt, 12, outline, &no, 48, &pieces, hexagon.data(), 6));
    EXPECT_EQ(nt, 4);
    EXPECT_EQ(pieces, 1);
    ASSERT_EQ(no, 7);
    EXPECT_TRUE(samePoint(outline[0], outline[6]));
}

TEST(ConvexPartition, ConcaveShapeSplitsIntoConvexPiecesAndRespectsTheOutlineCapacity)
{
    // An L: six corners, one of them reflex.
    const std::vector<Point2d> l = {{0, 0}, {0, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 0}};
    Triangle2d tris[12];
    Point2d outline[48];
    int nt = 0, no = 0, pieces = 0;
    ASSERT_TRUE(convexPartitionSegments(tris, &nt, 12, outline, &no, 48, &pieces, closedOutline(l).data(), 6));
    EXPECT_EQ(nt, 4);
    EXPECT_GE(pieces, 2);
    // Every piece is closed and convex (all turns one way).
    int start = 0, closed = 0;
    for (int i = 1; i < no; ++i) {
        if (samePoint(outline[i], outline[start])) {
            EXPECT_TRUE(isConvexLoop(outline + start, i - start)) << "piece " << closed;
            ++closed;
            start = ++i;
        }
    }
    EXPECT_EQ(closed, pieces);

    EXPECT_FALSE(convexPartitionPoints(tris, &nt, 12, outline, &no, 5, &pieces, l.data(), 6));
    EXPECT_EQ(no, 5);
}

TEST(PolygonMeasures, CentroidsAreasAndWinding)
{
    Point2d c{-1, -1};
    ASSERT_TRUE(polygonCentroid(kSquare.data(), 4, &c));
    EXPECT_DOUBLE_EQ(c.x, 5);
    EXPECT_DOUBLE_EQ(c.y, 5);
    const Point2d line[3] = {{0, 0}, {1, 1}, {2, 2}};
    c = {-1, -1};
    EXPECT_FALSE(polygonCentroid(line, 3, &c));
    EXPECT_EQ(c.x, -1);

    const Point2d fan = fanCentroid(kSquare.data(), 4);
    EXPECT_DOUBLE_EQ(fan.x, 5);
    EXPECT_DOUBLE_EQ(fan.y, 5);
    EXPECT_TRUE(std::isnan(fanCentroid(kSquare.data(), 2).x));

    Triangle2d t[2] = {{{0, 0}, {0, 3}, {3, 0}}, {{0, 0}, {3, 0}, {0, 3}}};
    const Point2d tc = trianglesCentroid(t, 1);
    EXPECT_DOUBLE_EQ(tc.x, 1);
    EXPECT_DOUBLE_EQ(tc.y, 1);
    EXPECT_TRUE(std::isnan(trianglesCentroid(t, 0).x));
    EXPECT_DOUBLE_EQ(triangleSignedArea(t[0].a, t[0].b, t[0].c), 4.5);
    EXPECT_DOUBLE_EQ(triangleSignedArea(t[1].a, t[1].b, t[1].c), -4.5);

    ASSERT_TRUE(fixTriangleWinding(t, 2));
    EXPECT_GT(triangleSignedArea(t[1].a, t[1].b, t[1].c), 0);
    EXPECT_TRUE(samePoint(t[0].a, {0, 0}));
    ASSERT_TRUE(reverseTriangles(t, 2));
    EXPECT_LT(triangleSignedArea(t[0].a, t[0].b, t[0].c), 0);
    EXPECT_FALSE(reverseTriangles(t, 0));
    EXPECT_FALSE(fixTriangleWinding(nullptr, 2));
}
