/*
 * Turns each path of a shape into polygons and hands them to a sink. Both passes first run the
 * path through flattenOnGrid. A fill passes that polygon straight on, while a stroke walks along
 * it and adds separate, overlapping pieces: segment quads first, then joins, then round caps.
 * Those pieces go through addOriented so that overlaps add up instead of cancelling. The sink also
 * meters the work: the code reports effort with Spend, and the loops over curves, segments and
 * joins stop once it is exhausted.
 */
#include "svgPassEdges.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Curves are flattened to within a quarter of a pixel.
constexpr float kTolerance = 0.25f;
constexpr int kMaxRasterFlattenLevel = 10;

// The path's points on the pixel grid, curves flattened; repeated points dropped.
SvgPolygon flattenOnGrid(SvgEdgeSink& sink, const SvgPath& path, float tx, float ty, float scale)
{
    SvgPolygon out;
    if (path.points.empty())
        return out;
    auto place = [&](SvgPoint p) { return SvgPoint{p.x * scale + tx, p.y * scale + ty}; };
    out.push_back(place(path.points[0]));
    std::vector<SvgPoint> pieces;
    // The points are one start followed by three per cubic, so 7 points give i = 0 and i = 3, the
    // second cubic starting on the first one's end.
    for (size_t i = 0; i + 3 < path.points.size() && !sink.Exhausted(); i += 3) {
        pieces.clear();
        flattenSvgCubic(place(path.points[i]), place(path.points[i + 1]), place(path.points[i + 2]),
                        place(path.points[i + 3]), kTolerance, kMaxRasterFlattenLevel, pieces);
        sink.Spend(kSvgPieceSteps * pieces.size());
        for (const SvgPoint& p : pieces)
            if (p.x != out.back().x || p.y != out.back().y)
                out.push_back(p);
    }
    return out;
}

float signedArea(const SvgPolygon& p)
{
    // Shoelace sum with the ring closed from last point to first. Only its sign matters to
    // addOriented; double keeps that sign reliable when large products nearly cancel.
    double area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const SvgPoint a = p[i], b = p[(i + 1) % p.size()];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return float(area / 2);
}

// Every piece of a stroke turns the same way, so the non-zero rule unites them.
void addOriented(SvgEdgeSink& sink, SvgPolygon poly)
{
    sink.Spend(poly.size());
    if (signedArea(poly) < 0)
        std::reverse(poly.begin(), poly.end());
    sink.AddPolygon(poly);
}

void addDisc(SvgEdgeSink& sink, SvgPoint c, float r)
{
    // The corner count follows the radius within bounds: a radius of 3 gives 8, 10 gives 20 and 50
    // gives 64.
    const int n = int(std::clamp(std::ceil(r * 2), 8.0f, 64.0f));
    sink.Spend(kSvgTurnSteps * uint64_t(n));
    SvgPolygon disc;
    for (int i = 0; i < n; ++i) {
        const float a = float(i) * 2 * float(M_PI) / float(n);
        disc.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    addOriented(sink, std::move(disc));
}

SvgPoint strokeDirection(SvgPoint a, SvgPoint b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    // Coinciding points get a fixed unit direction instead of a division by zero.
    return len > 0 ? SvgPoint{dx / len, dy / len} : SvgPoint{1, 0};
}

void addJoin(SvgEdgeSink& sink, const SvgShape& shape, SvgPoint v, SvgPoint d0, SvgPoint d1, float hw)
{
    const float cross = d0.x * d1.y - d0.y * d1.x;
    // A line doubling straight back also has a cross product near zero, but its dot product is
    // negative, so it carries on and can still get a round join.
    if (std::fabs(cross) < 1e-6f && d0.x * d1.x + d0.y * d1.y > 0)
        return; // straight on
    if (shape.lineJoin == SvgLineJoin::Round) {
        addDisc(sink, v, hw);
        return;
    }
    // Picks the outer side of the turn, where the two segment quads leave a wedge open. Going
    // right and then down, d0 = (1, 0) and d1 = (0, 1) give cross = 1 and side = -1, so a lies hw
    // above v and b lies hw to its right.
    const float side = cross > 0 ? -1.0f : 1.0f;
    const SvgPoint n0{-d0.y * hw * side, d0.x * hw * side}, n1{-d1.y * hw * side, d1.x * hw * side};
    const SvgPoint a{v.x + n0.x, v.y + n0.y}, b{v.x + n1.x, v.y + n1.y};
    if (shape.lineJoin == SvgLineJoin::Miter) {
        const float mx = n0.x + n1.x, my = n0.y + n1.y, ml = std::sqrt(mx * mx + my * my);
        if (ml > 1e-6f) {
            // For that right angle cosHalf is about 0.707 and the miter ratio 1.41, so a limit of
            // 4 lets the tip stand at v + (hw, -hw). Past the limit, the corner falls through to
            // the bevel triangle.
            const float cosHalf = (mx / ml * n0.x + my / ml * n0.y) / hw;
            if (cosHalf > 1e-6f && 1.0f / cosHalf <= shape.miterLimit) {
                const float length = hw / cosHalf;
                addOriented(sink, {v, a, {v.x + mx / ml * length, v.y + my / ml * length}, b});
                return;
            }
        }
    }
    addOriented(sink, {v, a, b});
}

void addStroke(SvgEdgeSink& sink, const SvgShape& shape, const SvgPath& path, float tx, float ty, float scale)
{
    SvgPolygon line = flattenOnGrid(sink, path, tx, ty, scale);
    const float hw = shape.strokeWidth * scale / 2;
    // Written as a negation so that a NaN width leaves here too.
    if (line.empty() || !(hw > 0))
        return;
    const bool closed = path.closed && line.size() > 2;
    // The segment loop wraps round by itself, so a repeated start point would add a zero-length
    // segment with a made-up direction and spoil the joins beside it.
    if (closed && line.front().x == line.back().x && line.front().y == line.back().y)
        line.pop_back();
    if (line.size() == 1) {
        // A zero-length open subpath shows only its caps.
        if (shape.lineCap == SvgLineCap::Round)
            addDisc(sink, line[0], hw);
        else if (shape.lineCap == SvgLineCap::Square)
            addOriented(sink, {{line[0].x - hw, line[0].y - hw},
                               {line[0].x + hw, line[0].y - hw},
                               {line[0].x + hw, line[0].y + hw},
                               {line[0].x - hw, line[0].y + hw}});
        return;
    }
    const size_t count = line.size();
    const size_t segments = closed ? count : count - 1;
    for (size_t i = 0; i < segments && !sink.Exhausted(); ++i) {
        SvgPoint p = line[i], q = line[(i + 1) % count];
        const SvgPoint d = strokeDirection(p, q);
        // Square caps only lengthen the two outer segments. p and q are copies, so the points the
        // joins use stay where they are.
        if (!closed && shape.lineCap == SvgLineCap::Square) {
            if (i == 0)
                p = {p.x - d.x * hw, p.y - d.y * hw};
            if (i + 1 == segments)
                q = {q.x + d.x * hw, q.y + d.y * hw};
        }
        const SvgPoint n{-d.y * hw, d.x * hw};
        addOriented(sink, {{p.x + n.x, p.y + n.y}, {q.x + n.x, q.y + n.y}, {q.x - n.x, q.y - n.y},
                           {p.x - n.x, p.y - n.y}});
    }
    // An open line has joins at its inner points only, a closed one at every point. Adding count
    // before subtracting 1 keeps the unsigned index from wrapping at i = 0.
    for (size_t i = closed ? 0 : 1; i < (closed ? count : count - 1) && !sink.Exhausted(); ++i) {
        const SvgPoint prev = line[(i + count - 1) % count], v = line[i], nextPoint = line[(i + 1) % count];
        addJoin(sink, shape, v, strokeDirection(prev, v), strokeDirection(v, nextPoint), hw);
    }
    if (!closed && shape.lineCap == SvgLineCap::Round) {
        addDisc(sink, line.front(), hw);
        addDisc(sink, line.back(), hw);
    }
}

} // namespace

bool svgPaints(const SvgShape& shape, SvgPass pass)
{
    if (!shape.visible || shape.opacity <= 0)
        return false;
    return pass == SvgPass::Fill ? !shape.fill.none : !shape.stroke.none && shape.strokeWidth > 0;
}

// Does not consult svgPaints: a shape whose fill is none still yields fill edges here.
void addSvgPassEdges(SvgEdgeSink& sink, const SvgShape& shape, SvgPass pass, float tx, float ty, float scale)
{
    for (const SvgPath& path : shape.paths) {
        if (sink.Exhausted())
            return;
        if (pass == SvgPass::Stroke) {
            addStroke(sink, shape, path, tx, ty, scale);
            continue;
        }
        const SvgPolygon poly = flattenOnGrid(sink, path, tx, ty, scale);
        // Fewer than three points enclose nothing. The polygon keeps its drawn direction, unlike
        // stroke pieces, because a non-zero fill tells holes by it.
        if (poly.size() > 2)
            sink.AddPolygon(poly);
    }
}
