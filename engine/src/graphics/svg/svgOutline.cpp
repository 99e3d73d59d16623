/*
 * Turns SVG text into one flat list of line segments. The file and path-text variants both end in
 * parseSVGSegments, which parses a document and runs flattenSVGPath on each path until a bound is
 * met. Two budgets limit the work: the segments collected so far and a count of weighed curve
 * pieces, which all paths of a document share by reference.
 */
#include "svgOutline.h"

#include "graphics/svg/SvgWriter.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxFlattenLevel = 12;

// The points of one path, each joined to the one before by a segment.
class PathPoints {
public:
    // The point list and the budget are borrowed: what is spent here stays spent for the caller's
    // next path.
    PathPoints(std::vector<Point2d>& points, int maxPoints, int64_t& halvingsLeft)
        : points(points), maxPoints(maxPoints), halvingsLeft(halvingsLeft)
    {
    }

    // No more points fit, or the pieces to weigh are spent: nothing further is added.
    bool Full() const { return int(points.size()) >= maxPoints || halvingsLeft <= 0; }

    void Add(double x, double y)
    {
        if (int(points.size()) < maxPoints)
            points.push_back({x, y});
    }

    // Weighs one piece: near enough to its chord it gives its end point, otherwise both halves are
    // weighed. For (0,0) (0,4) (4,4) (4,0) the middle is (2,3) and its nearest chord point (2,0),
    // so any tolerance below 3 splits it.
    void AddCubic(int level, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                  float tolerance)
    {
        if (level > kMaxFlattenLevel || Full())
            return;
        --halvingsLeft;
        const float x12 = (x1 + x2) * 0.5f, y12 = (y1 + y2) * 0.5f;
        const float x23 = (x2 + x3) * 0.5f, y23 = (y2 + y3) * 0.5f;
        const float x34 = (x3 + x4) * 0.5f, y34 = (y3 + y4) * 0.5f;
        const float x123 = (x12 + x23) * 0.5f, y123 = (y12 + y23) * 0.5f;
        const float x234 = (x23 + x34) * 0.5f, y234 = (y23 + y34) * 0.5f;
        const float mx = (x123 + x234) * 0.5f, my = (y123 + y234) * 0.5f;
        // How far the middle of the curve lies from the nearest point of its chord.
        const float dx = x4 - x1, dy = y4 - y1;
        const float length2 = dx * dx + dy * dy;
        float t = (mx - x1) * dx + (my - y1) * dy;
        // When both ends coincide, t is already 0 and the distance is taken to the start point.
        if (length2 > 0)
            t /= length2;
        t = std::clamp(t, 0.0f, 1.0f);
        const float ex = x1 + t * dx - mx, ey = y1 + t * dy - my;
        if (ex * ex + ey * ey <= tolerance * tolerance) {
            Add(x4, y4);
            return;
        }
        // The first half must come first, since points are joined in the order they are added.
        AddCubic(level + 1, x1, y1, x12, y12, x123, y123, mx, my, tolerance);
        AddCubic(level + 1, mx, my, x234, y234, x34, y34, x4, y4, tolerance);
    }

private:
    std::vector<Point2d>& points;
    int maxPoints;
    int64_t& halvingsLeft;
};

bool samePoint(const Point2d& a, const Point2d& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

int flattenSVGPath(std::vector<Segment2d>& out, const SvgPath& path, double tolerance, int maxPoints,
                   int64_t* halvingsLeft)
{
    const std::vector<SvgPoint>& p = path.points;
    int64_t ownHalvings = kMaxOutlineHalvings;
    int64_t& halvings = halvingsLeft ? *halvingsLeft : ownHalvings;
    // Past this check the start point is certain to be added, so points[0] and points.back() below
    // exist.
    if (p.empty() || maxPoints < 1 || halvings <= 0)
        return 0;
    std::vector<Point2d> points;
    PathPoints adder(points, maxPoints, halvings);
    adder.Add(p[0].x, p[0].y);
    for (size_t i = 0; i + 3 < p.size() && !adder.Full(); i += 3)
        adder.AddCubic(0, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y, p[i + 3].x,
                                p[i + 3].y, float(tolerance));
    if (path.closed) {
        const size_t n = points.size();
        // When the last two points both equal the start, one goes, so the outline does not end in
        // a segment without length. A closed dot is left with one point and no segment.
        if (n >= 2 && samePoint(points[n - 1], points[0]) && samePoint(points[n - 2], points[0]))
            points.pop_back();
        // Add looks at the point bound alone: a path ended by spent halvings still gets its
        // closing segment, one at maxPoints stays open.
        if (!samePoint(points.back(), points[0]))
            adder.Add(points[0].x, points[0].y);
    }
    for (size_t i = 1; i < points.size(); ++i)
        out.push_back({points[i - 1], points[i]});
    return int(points.size());
}

bool parseSVGSegments(DynArray32& segments, const char* text, size_t length, double* outWidth, double* outHeight,
                      double tolerance, int maxSegments, bool* cut)
{
    // A bound of 0 is allowed: the size is still reported, no segment is made and the drawing
    // counts as cut.
    maxSegments = std::clamp(maxSegments, 0, kMaxOutlineSegments);
    if (!text)
        return false;
    SvgDocument document;
    if (!parseSvg(text, length, document))
        return false;
    if (outWidth)
        *outWidth = std::ceil(double(document.width));
    if (outHeight)
        *outHeight = std::ceil(double(document.height));
    std::vector<Segment2d> all;
    // Two pieces for each segment allowed, so a bound of 1000 gives 2000, shared by all paths.
    int64_t halvings = kMaxOutlineHalvings / kMaxOutlineSegments * maxSegments;
    // A path has one point more than segments, hence the + 1: with 10 of 16 segments used, the
    // next path may have 7 points.
    for (const SvgShape& shape : document.shapes)
        for (const SvgPath& path : shape.paths)
            if (int(all.size()) < maxSegments)
                flattenSVGPath(all, path, tolerance, maxSegments - int(all.size()) + 1, &halvings);
    // Reaching the bound exactly also counts as cut, because the loop cannot tell it from a
    // drawing that was stopped.
    const bool wasCut = int(all.size()) >= maxSegments || halvings <= 0;
    if (cut)
        *cut = wasCut;
    else if (int(all.size()) >= maxSegments)
        cp_log("SVG outline: the drawing is cut at %i segments\n", maxSegments);
    else if (halvings <= 0)
        cp_log("SVG outline: the drawing is cut after weighing %lli pieces of its curves\n",
               static_cast<long long>(kMaxOutlineHalvings / kMaxOutlineSegments * maxSegments));
    segments.Resize(int32_t(all.size()));
    if (!all.empty())
        std::memcpy(segments.data, all.data(), all.size() * sizeof(Segment2d));
    return true;
}

bool loadSVGSegments(DynArray32& segments, const char* path, double* outWidth, double* outHeight,
                     double tolerance, int maxSegments, bool* cut)
{
    std::vector<char> bytes;
    // Outlines are small; the name may come from content, so a huge file or a device is refused.
    if (!path || !cp_readFile(cp_path(path).c_str(), bytes, size_t(16) << 20))
        return false;
    return parseSVGSegments(segments, bytes.data(), bytes.size(), outWidth, outHeight, tolerance, maxSegments, cut);
}

bool loadSVGPathText(DynArray32& segments, const char* pathData, double tolerance, int maxSegments, bool* cut)
{
    if (!pathData)
        return false;
    // Null data has returned by now and leaves the segments as they were; an empty text clears
    // them and then fails.
    segments.Free();
    if (!*pathData)
        return false;
    SvgWriter writer;
    writer.AddPath(pathData);
    std::string document;
    // The negative sizes select the writer's own 0 by 0. No viewBox is written either, so the
    // path's numbers are taken as pixels without scaling.
    writer.WriteDocument(document, -1, -1);
    return parseSVGSegments(segments, document.data(), document.size(), nullptr, nullptr, tolerance, maxSegments, cut);
}
