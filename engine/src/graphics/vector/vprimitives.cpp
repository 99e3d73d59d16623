/*
 * Draws lines, rectangles, arcs, rounded rectangles, triangle lists and point loops through the
 * cp_3d calls, and computes or moves the points of such shapes in the caller's arrays. Fills go
 * out as untextured triangles; brush outlines become one textured strip per line. The three
 * rounded-rectangle functions take their points from one geometry type, so fill, outline and
 * written lists agree. Nothing is kept between calls, but a line batch once begun has to be ended
 * in the same call.
 */
#include "vprimitives.h"

#include "core/math/Matrix4.h"
#include "core/math/trigTables.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/vector/polygonMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// Debug markers take these colours in turn, starting again at white on every call.
constexpr uint8_t kMarkerColors[9][4] = {{255, 255, 255, 255}, {250, 0, 0, 255},   {250, 140, 0, 255},
                                         {250, 250, 0, 255},   {100, 250, 0, 255}, {0, 250, 250, 255},
                                         {50, 50, 250, 255},   {140, 60, 250, 255}, {250, 0, 250, 255}};

class MarkerColors {
public:
    const uint8_t* Next()
    {
        const uint8_t* c = kMarkerColors[next];
        next = (next + 1) % 9;
        return c;
    }

private:
    int next = 0;
};

void drawMarker(double x, double y, const uint8_t* color, double alpha)
{
    // The centroid of a zero-area shape is not finite, and converting such a value to int is
    // undefined.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    cp_3d_fillCircle(int(x), int(y), 3, 8, color[0] / 255.0, color[1] / 255.0, color[2] / 255.0, alpha);
}

Point2d arcPoint(double cx, double cy, double radius, double degrees)
{
    // With y down, growing angles turn clockwise as drawn: 0 is right of the centre, 90 below it.
    return {cx + radius * std::cos(degrees * DEG2RAD), cy + radius * std::sin(degrees * DEG2RAD)};
}

uint8_t colorByte(double c)
{
    // The inner clamp keeps the product between -255 and 510, so a huge colour value cannot
    // overflow the int; the fraction is cut, so 0.5 gives 127.
    return uint8_t(std::clamp(int(std::clamp(c, -1.0, 2.0) * 255), 0, 255));
}

bool drawUntextured(const Point2d* vertices, int count, double r, double g, double b, double a)
{
    // Passes the points as one flat run of doubles, so Point2d must hold just x and y, side by
    // side. count is in vertices, three per triangle.
    return cp_3d_drawTriangles(-1, nullptr, &vertices[0].x, count, r, g, b, a);
}

void lineBatch(const Segment2d* segments, int count, double r, double g, double b, double a)
{
    cp_3d_beginLineBatch();
    for (int i = 0; i < count; ++i)
        cp_3d_batchLine(int(segments[i].a.x), int(segments[i].a.y), int(segments[i].b.x), int(segments[i].b.y), r, g,
                        b, a);
    cp_3d_endLineBatch();
}

// A rounded rectangle: the radius clamped to the box, the corner centres, and which straight
// bands the clamped radius leaves room for. The corner arcs run 0-90 about the bottom right
// centre, 90-180 bottom left, 180-270 top left and 270-360 top right.
struct RoundedGeometry {
    // The order matters: StartAngle multiplies these values by 90.
    enum { BottomRight, BottomLeft, TopLeft, TopRight };
    double rc, xL, xR, yT, yB;
    bool topAndBottom; // bands between the left and right corner columns
    bool leftAndRight; // bands between the top and bottom corner rows
    int steps;
    double step;

    RoundedGeometry(double x1, double y1, double x2, double y2, double radius, int segmentsPerCorner)
    {
        const double xmin = std::min(x1, x2), xmax = std::max(x1, x2);
        const double ymin = std::min(y1, y2), ymax = std::max(y1, y2);
        // Both edges count as pixels, hence the + 1. For x 0..9, y 0..19 and radius 8: w1 = 10, h1
        // = 20, rc = 5, xL = xR = 4, yT = 5, yB = 14, and only the left and right bands remain.
        const double w1 = xmax - xmin + 1, h1 = ymax - ymin + 1;
        rc = std::min({radius, h1 / 2, w1 / 2});
        xR = xmax - rc;
        // Once two radii fill the width, both corner columns share one centre; xmin + rc would be
        // 5 in that example, past xR.
        xL = 2 * radius >= w1 ? xR : xmin + rc;
        yB = ymax - rc;
        yT = 2 * radius >= h1 ? yB : ymin + rc;
        // These are the exact opposites of the tests for xL and yT, so a band is dropped just when
        // its corner centres were made to coincide.
        topAndBottom = 2 * radius < w1;
        leftAndRight = 2 * radius < h1;
        steps = segmentsPerCorner;
        step = segmentsPerCorner > 0 ? 90.0 / segmentsPerCorner : 0;
    }

    Point2d Centre(int corner) const
    {
        return {corner == BottomRight || corner == TopRight ? xR : xL,
                corner == BottomRight || corner == BottomLeft ? yB : yT};
    }
    double StartAngle(int corner) const { return 90.0 * corner; }
    // The angle after k steps, accumulated the way the arcs are drawn.
    double AngleAt(int corner, int k) const
    {
        // Adding step by step instead of multiplying repeats the rounding of EachArcStep and
        // drawArc, so ArcEnd equals the last arc point and the straight sides meet the corners
        // without a gap.
        double angle = StartAngle(corner);
        for (int i = 0; i < k; ++i)
            angle += step;
        return angle;
    }
    Point2d ArcPoint(int corner, double angle) const
    {
        const Point2d c = Centre(corner);
        return arcPoint(c.x, c.y, rc, angle);
    }
    // Calls step(from, to) for every step of the corner's arc, in drawing order.
    template <typename Step>
    void EachArcStep(int corner, Step step) const
    {
        // Each step starts at the very point the last one ended on; with steps below 1 the
        // callback is not called.
        double at = StartAngle(corner);
        Point2d p = ArcPoint(corner, at);
        for (int k = 0; k < steps; ++k) {
            at += this->step;
            const Point2d q = ArcPoint(corner, at);
            step(p, q);
            p = q;
        }
    }
    Point2d ArcStart(int corner) const { return ArcPoint(corner, StartAngle(corner)); }
    Point2d ArcEnd(int corner) const { return ArcPoint(corner, AngleAt(corner, steps)); }
    // The corners of the clamped shape's box, drawn when there are no corner steps.
    Point2d BoxTopLeft() const { return {xL - rc, yT - rc}; }
    Point2d BoxBottomRight() const { return {xR + rc, yB + rc}; }
};

void pushQuad(Triangle2d* out, int& n, Point2d p0, Point2d p1, Point2d p2, Point2d p3)
{
    // The corners must follow the rim in order; the quad is split along p0-p2 and both halves keep
    // its winding. n grows by 2 with no bound test, so callers check the room first.
    out[n++] = {p0, p1, p2};
    out[n++] = {p0, p2, p3};
}

} // namespace

// Builds three textured quads along the line: a start cap, the body and an end cap. They reach
// `thickness` to both sides, and the caps extend as far beyond the ends. From (0,0) to (10,0) with
// thickness 2 the strip covers x -2..12 and y -2..2. A brush without a usable sprite piece gives
// false and draws nothing.
bool drawBrushLine(const Image* brush, double thickness, double x0, double y0, double x1, double y1, double r,
                   double g, double b, double a)
{
    if (!brush || !brush->sheet || brush->spriteIndex < 0)
        return false;
    const SpriteSheet& sheet = *brush->sheet;
    const ClipRect piece = sheet.GetSpritePieceRect(brush->spriteIndex, 0);
    const int texture = sheet.GetSpriteTexture(brush->spriteIndex, 0);
    const double page = sheet.GetPageSize();
    if (piece.x1 < 0 || texture < 0 || page <= 0)
        return false;
    const int w = piece.x2 - piece.x1 + 1, h = piece.y2 - piece.y1 + 1;
    // w / 2 is an integer division, so um lies on a texel boundary: a piece over x 0..15 on a page
    // of 256 gives 0, 8/256 and 16/256.
    const double u0 = piece.x1 / page, um = (piece.x1 + w / 2) / page, u1 = (piece.x1 + w) / page;
    const double vt = piece.y1 / page, vb = (piece.y1 + h) / page;

    const double length = std::hypot(x1 - x0, y1 - y0);
    // A zero-length line has no direction, so a fixed diagonal is used; the two caps then form a
    // diamond reaching 2 * thickness from the point.
    const Point2d d = length == 0 ? Point2d{thickness, thickness}
                                  : Point2d{(x1 - x0) / length * thickness, (y1 - y0) / length * thickness};
    const Point2d n{d.y, -d.x}; // the right-hand side of the direction as drawn
    auto offset = [](double x, double y, double along, const Point2d& d, double side, const Point2d& n) {
        return Point2d{x + along * d.x + side * n.x, y + along * d.y + side * n.y};
    };
    // Both sides of: the start cap's back edge, the line's two ends, the end cap's front edge.
    const Point2d s0 = offset(x0, y0, -1, d, 1, n), s1 = offset(x0, y0, -1, d, -1, n);
    const Point2d a0 = offset(x0, y0, 0, d, 1, n), a1 = offset(x0, y0, 0, d, -1, n);
    const Point2d b0 = offset(x1, y1, 0, d, 1, n), b1 = offset(x1, y1, 0, d, -1, n);
    const Point2d e0 = offset(x1, y1, 1, d, 1, n), e1 = offset(x1, y1, 1, d, -1, n);
    const Point2d vertices[18] = {s0, s1, a0, a0, s1, a1, a0, a1, b0, b0, a1, b1, b0, b1, e0, e0, b1, e1};
    // Matches vertices entry by entry. The body has um at both ends, so one texture column
    // stretches over any length while each cap keeps its half of the piece.
    const Point2d uv[18] = {{u0, vb}, {u0, vt}, {um, vb}, {um, vb}, {u0, vt}, {um, vt},
                            {um, vb}, {um, vt}, {um, vb}, {um, vb}, {um, vt}, {um, vt},
                            {um, vb}, {um, vt}, {u1, vb}, {u1, vb}, {um, vt}, {u1, vt}};
    return cp_3d_drawTriangles(texture, &uv[0].x, &vertices[0].x, 18, r, g, b, a);
}

void drawRect(const Image* brush, bool fill, bool outline, double thickness, double x1, double y1, double x2,
              double y2, double r, double g, double b, double a)
{
    if (fill) {
        const Point2d v[6] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y1}, {x2, y2}, {x1, y2}};
        drawUntextured(v, 6, r, g, b, a);
    }
    if (outline) {
        // Neighbouring sides overlap in their caps, which fills the corners squarely.
        // drawBrushLine needs a brush, so without one the outline is left out.
        drawBrushLine(brush, thickness, x1, y1, x2, y1, r, g, b, a);
        drawBrushLine(brush, thickness, x2, y1, x2, y2, r, g, b, a);
        drawBrushLine(brush, thickness, x2, y2, x1, y2, r, g, b, a);
        drawBrushLine(brush, thickness, x1, y2, x1, y1, r, g, b, a);
    }
}

void drawArc(const Image* brush, int segments, bool fill, bool outline, bool pie, bool gradient, double thickness,
             double cx, double cy, double radius, double startDeg, double endDeg, double r, double g, double b,
             double a, double r2, double g2, double b2, double a2)
{
    // A count above the limit draws nothing, since the vertex array below has a fixed size.
    if (segments > kMaxArcSegments)
        return;
    segments = std::max(segments, 0);
    std::array<Point2d, 3 * kMaxArcSegments> vertices;
    const double step = segments > 0 ? (endDeg - startDeg) / segments : 0;
    double theta = startDeg;
    Point2d first = arcPoint(cx, cy, radius, theta);
    Point2d last = first;
    for (int k = 0; k < segments; ++k) {
        theta += step;
        const Point2d next = arcPoint(cx, cy, radius, theta);
        // Filled in even when fill is off, since the outline reads the rim points back from here.
        vertices[size_t(3 * k)] = {cx, cy};
        vertices[size_t(3 * k + 1)] = last;
        vertices[size_t(3 * k + 2)] = next;
        last = next;
    }
    const int count = 3 * segments;
    if (fill && count > 0) {
        if (gradient) {
            std::array<uint8_t, 4 * 3 * kMaxArcSegments> colors;
            const uint8_t inner[4] = {colorByte(r), colorByte(g), colorByte(b), colorByte(a)};
            const uint8_t outer[4] = {colorByte(r2), colorByte(g2), colorByte(b2), colorByte(a2)};
            // Every third vertex is the centre and takes the first colour; the rim vertices take
            // the second.
            for (int v = 0; v < count; ++v)
                std::copy_n(v % 3 == 0 ? inner : outer, 4, &colors[size_t(4 * v)]);
            cp_3d_drawTrianglesColored(-1, nullptr, &vertices[0].x, colors.data(), count);
        } else {
            drawUntextured(vertices.data(), count, r, g, b, a);
        }
    }
    if (!outline)
        return;
    for (int k = 0; k < segments; ++k) {
        const Point2d& p = vertices[size_t(3 * k + 1)];
        const Point2d& q = vertices[size_t(3 * k + 2)];
        drawBrushLine(brush, thickness, p.x, p.y, q.x, q.y, r, g, b, a);
    }
    // A whole circle has no radii.
    if (pie && wrapDegrees(startDeg) != wrapDegrees(endDeg)) {
        drawBrushLine(brush, thickness, first.x, first.y, cx, cy, r, g, b, a);
        drawBrushLine(brush, thickness, last.x, last.y, cx, cy, r, g, b, a);
    }
}

// Fills in pieces that meet only at their edges: four quarter fans, one full-height band between
// the corner columns, then a band at each side between the corner rows. The outline is the corner
// arcs plus the straight sides of whichever bands exist.
void drawRoundedRect(const Image* brush, int segmentsPerCorner, bool fill, bool outline, double thickness, double x1,
                     double y1, double x2, double y2, double radius, double r, double g, double b, double a)
{
    if (segmentsPerCorner > kMaxArcSegments)
        return;
    const RoundedGeometry geo(x1, y1, x2, y2, radius, segmentsPerCorner);
    if (segmentsPerCorner < 1) {
        const Point2d tl = geo.BoxTopLeft(), br = geo.BoxBottomRight();
        drawRect(brush, fill, outline, thickness, tl.x, tl.y, br.x, br.y, r, g, b, a);
        return;
    }
    for (int corner = 0; corner < 4; ++corner) {
        const Point2d c = geo.Centre(corner);
        drawArc(brush, segmentsPerCorner, fill, outline, false, false, thickness, c.x, c.y, geo.rc,
                geo.StartAngle(corner), geo.StartAngle(corner) + 90, r, g, b, a, r, g, b, a);
    }
    using G = RoundedGeometry;
    if (geo.topAndBottom) {
        // The top edge joins the two arc points at 270 degrees, the bottom edge those at 90.
        const Point2d tl = geo.ArcEnd(G::TopLeft), tr = geo.ArcStart(G::TopRight);
        const Point2d bl = geo.ArcStart(G::BottomLeft), br = geo.ArcEnd(G::BottomRight);
        if (fill) {
            const Point2d v[6] = {tl, tr, bl, bl, tr, br};
            drawUntextured(v, 6, r, g, b, a);
        }
        if (outline) {
            drawBrushLine(brush, thickness, tl.x, tl.y, tr.x, tr.y, r, g, b, a);
            drawBrushLine(brush, thickness, bl.x, bl.y, br.x, br.y, r, g, b, a);
        }
    }
    if (geo.leftAndRight) {
        const Point2d lt = geo.ArcStart(G::TopLeft), lb = geo.ArcEnd(G::BottomLeft);
        const Point2d rt = geo.ArcEnd(G::TopRight), rb = geo.ArcStart(G::BottomRight);
        if (fill) {
            Triangle2d bands[4];
            int n = 0;
            pushQuad(bands, n, lt, {geo.xL, geo.yT}, {geo.xL, geo.yB}, lb);
            pushQuad(bands, n, {geo.xR, geo.yT}, rt, rb, {geo.xR, geo.yB});
            drawUntextured(&bands[0].a, 12, r, g, b, a);
        }
        if (outline) {
            drawBrushLine(brush, thickness, lt.x, lt.y, lb.x, lb.y, r, g, b, a);
            drawBrushLine(brush, thickness, rt.x, rt.y, rb.x, rb.y, r, g, b, a);
        }
    }
}

// Writes the arc steps of the four corners first, then the straight sides, so apart from the plain
// box the segments are not in drawing order; chainSegments is made to reorder such a list. On
// false nothing is written.
bool roundedRectVertices(Segment2d* out, int* outCount, int capacity, int segmentsPerCorner, double x1, double y1,
                         double x2, double y2, double radius)
{
    // Room for the largest case is demanded up front, one segment per arc step and four sides: 8
    // steps per corner need 36, even if the radius leaves no room for some sides. The 64-bit
    // product keeps a huge step count from overflowing.
    const int64_t needed = std::max<int64_t>(4 * int64_t(segmentsPerCorner) + 4, 4);
    if (!out || !outCount || capacity < needed)
        return false;
    const RoundedGeometry geo(x1, y1, x2, y2, radius, segmentsPerCorner);
    int n = 0;
    if (segmentsPerCorner < 1) {
        const Point2d tl = geo.BoxTopLeft(), br = geo.BoxBottomRight(), tr{br.x, tl.y}, bl{tl.x, br.y};
        out[n++] = {tl, tr};
        out[n++] = {tr, br};
        out[n++] = {br, bl};
        out[n++] = {bl, tl};
        *outCount = n;
        return true;
    }
    for (int corner = 0; corner < 4; ++corner)
        geo.EachArcStep(corner, [&](const Point2d& p, const Point2d& q) { out[n++] = {p, q}; });
    using G = RoundedGeometry;
    if (geo.topAndBottom) {
        // These two run left to right and the next two top to bottom, so two of the four go
        // against the clockwise arcs.
        out[n++] = {geo.ArcEnd(G::TopLeft), geo.ArcStart(G::TopRight)};
        out[n++] = {geo.ArcStart(G::BottomLeft), geo.ArcEnd(G::BottomRight)};
    }
    if (geo.leftAndRight) {
        out[n++] = {geo.ArcStart(G::TopLeft), geo.ArcEnd(G::BottomLeft)};
        out[n++] = {geo.ArcEnd(G::TopRight), geo.ArcStart(G::BottomRight)};
    }
    *outCount = n;
    return true;
}

bool roundedRectTriangles(Triangle2d* out, int* outCount, int capacity, int segmentsPerCorner, double x1, double y1,
                          double x2, double y2, double radius)
{
    // Counts one triangle per arc step, two for the inner rectangle and up to eight for the bands:
    // 4 steps per corner need 26.
    const int64_t needed = std::max<int64_t>(4 * int64_t(segmentsPerCorner) + 10, 2);
    if (!out || !outCount || capacity < needed)
        return false;
    const RoundedGeometry geo(x1, y1, x2, y2, radius, segmentsPerCorner);
    int n = 0;
    if (segmentsPerCorner < 1) {
        const Point2d tl = geo.BoxTopLeft(), br = geo.BoxBottomRight();
        pushQuad(out, n, tl, {br.x, tl.y}, br, {tl.x, br.y});
        *outCount = n;
        return true;
    }
    const Point2d tl{geo.xL, geo.yT}, tr{geo.xR, geo.yT}, br{geo.xR, geo.yB}, bl{geo.xL, geo.yB};
    // The inner rectangle spans the corner centres. Where centres coincide its triangles have no
    // area but are still written.
    pushQuad(out, n, tl, tr, br, bl);
    for (int corner = 0; corner < 4; ++corner) {
        const Point2d c = geo.Centre(corner);
        geo.EachArcStep(corner, [&](const Point2d& p, const Point2d& q) { out[n++] = {p, c, q}; });
    }
    using G = RoundedGeometry;
    if (geo.topAndBottom) {
        // Unlike the fill in drawRoundedRect, the middle is already covered, so each band reaches
        // only from the inner rectangle to the rim.
        pushQuad(out, n, geo.ArcEnd(G::TopLeft), geo.ArcStart(G::TopRight), tr, tl);
        pushQuad(out, n, bl, br, geo.ArcEnd(G::BottomRight), geo.ArcStart(G::BottomLeft));
    }
    if (geo.leftAndRight) {
        pushQuad(out, n, geo.ArcStart(G::TopLeft), tl, bl, geo.ArcEnd(G::BottomLeft));
        pushQuad(out, n, tr, geo.ArcEnd(G::TopRight), geo.ArcStart(G::BottomRight), br);
    }
    *outCount = n;
    return true;
}

bool drawLines(const Segment2d* segments, int count, const Image* brush, double thickness, double r, double g,
               double b, double a)
{
    if (!segments || count <= 0)
        return false;
    // Without a brush or a positive thickness all lines go out in one batch; otherwise each
    // segment is a textured strip of its own. True means there was something to draw, not that
    // every strip was accepted.
    if (!brush || thickness <= 0) {
        lineBatch(segments, count, r, g, b, a);
        return true;
    }
    for (int i = 0; i < count; ++i)
        drawBrushLine(brush, thickness, segments[i].a.x, segments[i].a.y, segments[i].b.x, segments[i].b.y, r, g, b,
                      a);
    return true;
}

bool drawTriangleList(const Triangle2d* triangles, int count, bool debugOutline, double r, double g, double b,
                      double a)
{
    if (!triangles || count <= 0)
        return false;
    drawUntextured(&triangles[0].a, 3 * count, r, g, b, a);
    if (!debugOutline)
        return true;
    cp_3d_beginLineBatch();
    for (int i = 0; i < count; ++i) {
        const Triangle2d& t = triangles[i];
        const Point2d* p[3] = {&t.a, &t.b, &t.c};
        for (int k = 0; k < 3; ++k)
            cp_3d_batchLine(int(p[k]->x), int(p[k]->y), int(p[(k + 1) % 3]->x), int(p[(k + 1) % 3]->y), 1 - r, 1 - g,
                            1 - b, 1);
    }
    cp_3d_endLineBatch();
    MarkerColors markers;
    for (int i = 0; i < count; ++i) {
        const Point2d c = trianglesCentroid(&triangles[i], 1);
        // Next is called even when drawMarker skips a zero-area triangle, so triangle i keeps
        // colour i % 9.
        drawMarker(c.x, c.y, markers.Next(), 1);
    }
    return true;
}

// Expects closed loops one after another, each ending with a repeat of its first point, the layout
// convexPartitionPoints writes. A run that never returns to its start is drawn as an open line and
// gets no marker.
bool drawLoops(const Point2d* points, int count, const Image* brush, int flags, double thickness, double r, double g,
               double b, double a)
{
    if (!points || count <= 2)
        return false;
    const bool plain = !brush || thickness <= 0;
    MarkerColors markers;
    if (plain)
        cp_3d_beginLineBatch();
    int loopStart = 0;
    int i = 0;
    while (i + 1 < count) {
        const Point2d& p = points[i];
        const Point2d& q = points[i + 1];
        if (plain)
            cp_3d_batchLine(int(p.x), int(p.y), int(q.x), int(q.y), r, g, b, a);
        else
            drawBrushLine(brush, thickness, p.x, p.y, q.x, q.y, r, g, b, a);
        if (q.x == points[loopStart].x && q.y == points[loopStart].y) {
            if (flags & 1) {
                // The count includes the repeated point; its fan triangle has no area and so no
                // weight.
                const Point2d c = fanCentroid(points + loopStart, i + 2 - loopStart);
                drawMarker(c.x, c.y, markers.Next(), a);
            }
            // The step of two skips the gap between loops: with five points each, the first closes
            // at i = 3 and the second starts at 5. After the last loop this may equal count, but
            // the while test then ends before it is read.
            loopStart = i + 2;
            i += 2;
        } else {
            i += 1;
        }
    }
    if (plain)
        cp_3d_endLineBatch();
    return true;
}

void transformPointsAboutAnchor(Point2d* points, int count, double anchorX, double anchorY, double x, double y,
                                double angleDeg, double sx, double sy)
{
    if (!points)
        return;
    // Without rotation no matrix is needed: anchor (5,5), target (100,50) and scale 2 take (7,5)
    // to (104,50).
    if (angleDeg == 0 && sx >= 1 && sy >= 1) {
        for (int i = 0; i < count; ++i)
            points[i] = {x + (points[i].x - anchorX) * sx, y + (points[i].y - anchorY) * sy};
        return;
    }
    Matrix4 m;
    m.Identity();
    // The order matters: anchor to the origin, scale, turn, then move to x, y. Scaling after the
    // turn would skew shapes whose sx and sy differ.
    m.Translate(-anchorX, -anchorY, 0);
    if (sx != 1 || sy != 1)
        m.Scale(sx, sy, 1);
    if (angleDeg != 0)
        m.RotateZ(angleDeg * M_PI / 180);
    m.Translate(x, y, 0);
    for (int i = 0; i < count; ++i) {
        Matrix4::Point p{points[i].x, points[i].y};
        m.TransformPoint(p);
        points[i] = {p.x, p.y};
    }
}

void transformPointsAboutCentre(Point2d* points, int count, double width, double height, double x, double y,
                                double angleDeg, double sx, double sy)
{
    // The pivot is the middle of a width by height box with its corner at (0,0), and it lands on
    // x, y.
    transformPointsAboutAnchor(points, count, width / 2, height / 2, x, y, angleDeg, sx, sy);
}

namespace {

// One axis of the nine-region stretch: three source ranges and where they go.
struct StretchAxis {
    double source[4]; // the dividing lines: before, first, second, after
    double target[4];
    double reach[2];  // the outermost positions that still belong to a region

    StretchAxis(double size, double low, double high, double newSize)
    {
        // Limits both dividing lines to the last position size - 1, and b never lies below a, so
        // lines given in the wrong order leave an empty middle range.
        const double a = std::min(std::max(low, 0.0), std::min(high, size - 1));
        const double b = std::max(std::min(high, size - 1), a);
        const double n = std::max(newSize, 0.0);
        const double a2 = std::min(a, n);
        const double b2 = std::max(a2, n - (size - b));
        const double s[4] = {0, a, b, size}, t[4] = {0, a2, b2, n};
        std::copy(s, s + 4, source);
        std::copy(t, t + 4, target);
        // Points outside the shape still belong to the outer ranges, which continue in a straight
        // line; beyond these limits RangeOf refuses them.
        reach[0] = -999999;
        reach[1] = size + 999999;
    }

    // The first range holding v (ranges are closed, so a dividing line belongs to the range
    // before it), or -1.
    int RangeOf(double v) const
    {
        const double lo[3] = {reach[0], source[1], source[2]}, hi[3] = {source[1], source[2], reach[1]};
        for (int k = 0; k < 3; ++k)
            if (lo[k] <= v && v <= hi[k])
                return k;
        return -1;
    }

    double Map(double v, int range) const
    {
        const double length = source[range + 1] - source[range];
        const double targetLength = target[range + 1] - target[range];
        // An empty source range has no scale, so its points go to where the target range begins.
        if (length == 0)
            return target[range];
        return (v - source[range]) * (targetLength / length) + target[range];
    }
};

} // namespace

void borderStretchVertices(Point2d* points, int count, double width, double height, double left, double top,
                           double right, double bottom, double newWidth, double newHeight)
{
    if (!points)
        return;
    const StretchAxis horizontal(width, left, right, newWidth);
    const StretchAxis vertical(height, top, bottom, newHeight);
    for (int i = 0; i < count; ++i) {
        const int column = horizontal.RangeOf(points[i].x);
        const int row = vertical.RangeOf(points[i].y);
        // A point refused on one axis stays unchanged on both.
        if (column < 0 || row < 0)
            continue;
        points[i] = {horizontal.Map(points[i].x, column), vertical.Map(points[i].y, row)};
    }
}
