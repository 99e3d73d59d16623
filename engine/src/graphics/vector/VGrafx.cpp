/*
 * Turns vector outlines into triangles, convex pieces, bounds and draw calls, working in shared
 * scratch rows. Loading fills a shape's segments; triangulation chains a copy of them in segment
 * row 0, cuts that up, and hands the result to the shape only on success. Drawing then shifts the
 * stored geometry by minus the shape's origin and takes it through a matrix or a rotation to the
 * screen. Filled drawing reads the shape's triangles and path drawing its piece outlines, so those
 * must be filled first. Low rows are reused by many methods, so a result left there may be
 * overwritten by the next call.
 */
#include "VGrafx.h"

#include "core/Translator.h"
#include "core/math/geometry.h"
#include "core/pathnames.h"
#include "core/math/trigTables.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/earClipping.h"
#include "graphics/vector/polygonChains.h"
#include "graphics/svg/svgOutline.h"
#include "graphics/vector/vprimitives.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Only the text after the last dot counts. Path data can contain dots too: "M0 0L1.5 2" ends in
// ".5 2", which is four characters long but fails the comparison, so it stays path data.
bool isSvgFileName(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot && std::strlen(dot) == 4 && strcasecmp(dot, ".svg") == 0;
}

// A null matrix stands for the identity, so callers can pass an optional matrix straight through.
Point2d transformed(const Matrix4* matrix, Point2d p)
{
    if (!matrix)
        return p;
    Matrix4::Point q{p.x, p.y};
    matrix->TransformPoint(q);
    return {q.x, q.y};
}

void growBox(Matrix4::Rect& box, bool& first, const Point2d& p)
{
    // The first point replaces the box instead of widening it. Otherwise the initial zeros would
    // count as a point: (5, 5) and (8, 9) would give a box from (0, 0) instead of (5, 5).
    if (first) {
        box = {p.x, p.y, p.x, p.y};
        first = false;
        return;
    }
    box = {std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x), std::max(box.y2, p.y)};
}

// The limit itself still passes: 1024 segments are accepted, 1025 are logged and refused.
bool tooLarge(int count)
{
    if (count <= VGrafx::kMaxShapeSegments)
        return false;
    cp_log("VGrafx: a shape of %i segments is too large to triangulate\n", count);
    return true;
}

} // namespace

template <typename Array>
void VGrafx::ensure(Array& row, int n)
{
    // A negative count becomes 0, so loops that run to row.count are skipped for it.
    n = std::max(n, 0);
    // Growing may move the storage, so a data pointer taken from this row earlier must be fetched
    // again afterwards. A smaller n keeps the capacity and only lowers the count.
    if (row.capacity < n)
        row.Resize(n);
    row.count = n;
}

void VGrafx::ResetFields()
{
    sheet = nullptr;
    lineBrush = nullptr;
    lineThickness = 0;
    useTransform = false;
    for (int i = 0; i < kRows; ++i) {
        pointRows[i].count = 0;
        segmentRows[i].count = 0;
        triangleRows[i].count = 0;
    }
}

// The rows must be freed before the fields are reset, and the sheet and brush are only forgotten,
// not deleted: they belong to someone else. The destructor comes through here, so destruction is
// bound to the game thread as well.
void VGrafx::Clear()
{
    cp_assertGameThread("VGrafx::Clear");
    for (int i = 0; i < kRows; ++i) {
        pointRows[i].Free();
        segmentRows[i].Free();
        triangleRows[i].Free();
    }
    ResetFields();
}

void VGrafx::Init(SpriteSheet* target)
{
    cp_assertGameThread("VGrafx::Init");
    Clear();
    // Set after Clear, which would null it again.
    sheet = target;
    lineBrush = nullptr;
    lineThickness = 2.0;
    useTransform = true;
}

int VGrafx::SetLineBrush(Image* brush)
{
    lineBrush = brush;
    return 1;
}

int VGrafx::SetLineThickness(double thickness)
{
    lineThickness = thickness;
    return 1;
}

bool VGrafx::LoadSVGShape(ArraySet4* shape, const char* name, const char* baseDirectory,
                          const Translator* translator, double* outWidth, double* outHeight, double tolerance,
                          int maxSegments, bool* cut)
{
    // This early return leaves the size outputs and the cut flag untouched, unlike a failed load
    // further down.
    if (!shape || !name)
        return false;
    if (!isSvgFileName(name)) {
        if (!loadSVGPathText(shape->segments, name, tolerance, maxSegments, cut)) {
            shape->Free();
            return false;
        }
        if (outWidth)
            *outWidth = 0;
        if (outHeight)
            *outHeight = 0;
        return true;
    }
    const std::string localised = translator ? translator->GetLocalizedFilename(name) : std::string(name);
    std::string path;
    // A translator that answers the same name, ignoring case, has no localised file, so the base
    // directory applies: "a.svg" with base "data" becomes "data\a.svg". A different name is used
    // exactly as returned, without the base directory.
    if (localised.size() == std::strlen(name) && strcasecmp(localised.c_str(), name) == 0)
        path = !baseDirectory || isAbsolutePath(name) ? std::string(name) : std::string(baseDirectory) + "\\" + name;
    else
        path = localised;
    double width = 0, height = 0;
    const bool loaded = loadSVGSegments(shape->segments, path.c_str(), &width, &height, tolerance, maxSegments, cut);
    if (!loaded) {
        width = height = 0;
        shape->Free();
    }
    // Sizes are rounded up so that a box of whole units still holds the drawing: 100.2 becomes
    // 101. After a failure both are 0.
    if (outWidth)
        *outWidth = std::ceil(width);
    if (outHeight)
        *outHeight = std::ceil(height);
    return loaded;
}

// The plain variant: the path is used as given, and neither the rounding of the size nor the
// freeing of the shape on failure is done here.
bool VGrafx::ParseSVGFile(ArraySet4* shape, const char* path, double* outWidth, double* outHeight, double tolerance)
{
    return shape && loadSVGSegments(shape->segments, path, outWidth, outHeight, tolerance);
}

// Works on a copy because chaining reorders in place and the caller's segments must stay as they
// are. The source must not be segment row 0 itself: growing the row could free it, and memcpy does
// not allow overlap.
int VGrafx::chainIntoRowZero(const Segment2d* segments, int count)
{
    DynArray32& row = segmentRows[0];
    ensure(row, count);
    if (count > 0)
        std::memcpy(row.data, segments, size_t(count) * sizeof(Segment2d));
    // Without a single loop the merge is skipped and the row keeps all count segments; the callers
    // carry on with those.
    int merged = count;
    if (chainSegments(row.data, count))
        mergeCollinearSegments(row.data, &merged);
    row.count = merged;
    return merged;
}

int VGrafx::TriangulateSegments(int row, const Segment2d* segments, int count)
{
    if (!segments || tooLarge(count))
        return 0;
    const int n = chainIntoRowZero(segments, count);
    DynArray48& out = triangleRows[row];
    // An outline of n corners gives n - 2 triangles, so 2n is ample: 10 segments make 8 triangles
    // in room for 20.
    ensure(out, 2 * n);
    int made = 0;
    const bool ok = earClipSegments(out.data, &made, out.capacity, segmentRows[0].data, n);
    // The count is set on failure too, so the row may hold the triangles made before clipping
    // stopped. Callers must look at the result, not at the row.
    out.count = made;
    return ok ? 1 : 0;
}

int VGrafx::OutlineFromSegments(int row, const Segment2d* segments, int count)
{
    if (!segments || tooLarge(count))
        return 0;
    const int n = chainIntoRowZero(segments, count);
    DynArray16& out = pointRows[row];
    ensure(out, n);
    // In a chained loop each segment ends where the next begins, so the start points alone
    // describe it. A square gives four points; the first is not repeated at the end.
    for (int i = 0; i < n; ++i)
        out.data[i] = segmentRows[0].data[i].a;
    return 1;
}

// The row argument chooses only where the outlines go; the triangles land in triangle row 0
// whatever it is. A null source or an oversized count returns before outPieceCount is written.
int VGrafx::PartitionSegments(int row, const Segment2d* segments, int count, int* outPieceCount)
{
    if (!segments || tooLarge(count))
        return 0;
    const int n = chainIntoRowZero(segments, count);
    DynArray48& triangles = triangleRows[0];
    DynArray16& outline = pointRows[row];
    ensure(triangles, 2 * n);
    // A triangle left on its own takes four points, its corners plus the first again. With n = 10
    // that is at most 8 x 4 = 32 points, well within 80.
    ensure(outline, 8 * n);
    int triangleCount = 0, outlineCount = 0, pieces = 0;
    const bool ok = convexPartitionSegments(triangles.data, &triangleCount, triangles.capacity, outline.data,
                                            &outlineCount, outline.capacity, &pieces, segmentRows[0].data, n);
    triangles.count = triangleCount;
    outline.count = outlineCount;
    if (outPieceCount)
        *outPieceCount = pieces;
    return ok ? 1 : 0;
}

int VGrafx::TriangulatePolygon(ArraySet4* shape)
{
    if (!shape || shape->segments.count <= 0)
        return 0;
    if (!TriangulateSegments(0, shape->segments.data, shape->segments.count))
        return 0;
    // Reached only on success, so a failed attempt keeps the shape's earlier triangles.
    shape->triangles.AssignUsed(triangleRows[0]);
    return 1;
}

int VGrafx::TriangulateHull(ArraySet4* shape)
{
    if (!shape)
        return 0;
    const int n = std::max(shape->segments.count, 0);
    // Checked here on the segments and again by TriangulateSegments on the hull's edges, since n
    // segments bring 2n points.
    if (tooLarge(n))
        return 0;
    std::vector<Point2d> ends(size_t(2 * n));
    for (int i = 0; i < n; ++i) {
        ends[size_t(2 * i)] = shape->segments.data[i].a;
        ends[size_t(2 * i + 1)] = shape->segments.data[i].b;
    }
    DynArray16& hull = pointRows[0];
    // For 3 segments there are 6 end points and room for 13.
    ensure(hull, 4 * n + 1); // the hull routine needs room for twice its points
    int h = 0;
    computeConvexHull(ends.data(), 2 * n, hull.data, &h);
    hull.count = h;
    DynArray32& edges = segmentRows[0];
    ensure(edges, h);
    // The modulo closes the loop: with h = 4 the last edge runs from point 3 to point 0. With h =
    // 0 the body never runs, so there is no division by zero.
    for (int i = 0; i < h; ++i)
        edges.data[i] = {hull.data[i], hull.data[(i + 1) % h]};
    // The hull is copied out first: triangulating reuses segment row 0.
    const std::vector<Segment2d> outline(edges.data, edges.data + h);
    if (!TriangulateSegments(0, outline.data(), h))
        return 0;
    shape->triangles.AssignUsed(triangleRows[0]);
    return 1;
}

int VGrafx::TriangulateShape(ArraySet4* shape)
{
    if (!shape || shape->segments.count <= 0)
        return 0;
    int pieces = 0;
    if (!PartitionSegments(0, shape->segments.data, shape->segments.count, &pieces))
        return 0;
    shape->pieceOutlines.AssignUsed(pointRows[0]);
    // The outlines lie end to end in one array, so the number of pieces is kept beside them.
    shape->pieceCount = pieces;
    return 1;
}

int VGrafx::BuildOutline(ArraySet4* shape)
{
    if (!shape || shape->segments.count <= 0)
        return 0;
    if (!OutlineFromSegments(0, shape->segments.data, shape->segments.count))
        return 0;
    shape->outline.AssignUsed(pointRows[0]);
    return 1;
}

// All four arrays move together so that the outline, triangles and pieces still describe the same
// shape.
int VGrafx::ReOriginShape(ArraySet4* shape, const Matrix4& matrix)
{
    if (!shape)
        return 0;
    const Point2d origin{shape->originX, shape->originY};
    auto move = [&](Point2d& p) { p = transformed(&matrix, {p.x - origin.x, p.y - origin.y}); };
    for (int i = 0; i < shape->segments.count; ++i) {
        move(shape->segments.data[i].a);
        move(shape->segments.data[i].b);
    }
    for (int i = 0; i < shape->triangles.count; ++i) {
        move(shape->triangles.data[i].a);
        move(shape->triangles.data[i].b);
        move(shape->triangles.data[i].c);
    }
    for (int i = 0; i < shape->outline.count; ++i)
        move(shape->outline.data[i]);
    for (int i = 0; i < shape->pieceOutlines.count; ++i)
        move(shape->pieceOutlines.data[i]);
    // The draw methods subtract the origin, so leaving it set would shift the shape twice. With
    // origin (10, 5) and an identity matrix, point (12, 5) is now stored as (2, 0) and must be
    // drawn from there.
    shape->originX = shape->originY = 0;
    return 1;
}

Point2d VGrafx::toScreen(Point2d p) const
{
    if (!useTransform || !sheet)
        return p;
    return {sheet->ToScreenX(p.x), sheet->ToScreenY(p.y)};
}

// Works in polar form and scales after turning, so sx and sy follow the screen axes, not the
// shape's own. Point (10, 0) turned by 90 degrees with scales 2 and 3, placed at (100, 50), lands
// at (100, 80). A point at the pivot has rho 0 and lands exactly on (x, y).
Point2d VGrafx::rotateScale(Point2d p, double x, double y, double tx, double ty, double angle, double sx, double sy,
                            bool screen) const
{
    const double qx = p.x + tx, qy = p.y + ty;
    const double theta = std::atan2(qy, qx) + angle * DEG2RAD;
    const double rho = std::sqrt(qx * qx + qy * qy);
    const Point2d out{x + sx * rho * std::cos(theta), y + sy * rho * std::sin(theta)};
    return screen ? toScreen(out) : out;
}

void VGrafx::RotateScaleSegments(int row, const Segment2d* source, int count, double x, double y, double tx,
                                 double ty, double angle, double sx, double sy)
{
    DynArray32& out = segmentRows[row];
    // A null source empties the row, so the caller then draws nothing rather than stale segments.
    ensure(out, source ? count : 0);
    for (int i = 0; i < out.count; ++i)
        out.data[i] = {rotateScale(source[i].a, x, y, tx, ty, angle, sx, sy, true),
                       rotateScale(source[i].b, x, y, tx, ty, angle, sx, sy, true)};
}

void VGrafx::rotateScalePoints(int row, const Point2d* source, int count, double x, double y, double tx, double ty,
                               double angle, double sx, double sy, bool screen)
{
    DynArray16& out = pointRows[row];
    ensure(out, source ? count : 0);
    for (int i = 0; i < out.count; ++i)
        out.data[i] = rotateScale(source[i], x, y, tx, ty, angle, sx, sy, screen);
}

void VGrafx::RotateScalePoints(int row, const Point2d* source, int count, double x, double y, double tx, double ty,
                               double angle, double sx, double sy)
{
    rotateScalePoints(row, source, count, x, y, tx, ty, angle, sx, sy, true);
}

void VGrafx::RotateScalePointsRaw(int row, const Point2d* source, int count, double x, double y, double tx,
                                  double ty, double angle, double sx, double sy)
{
    rotateScalePoints(row, source, count, x, y, tx, ty, angle, sx, sy, false);
}

// A null source returns 0 and leaves the row as it was, unlike the RotateScale methods, which
// empty it. The source must not overlap the row, because of the memcpy.
int VGrafx::SetSegments(int row, const Segment2d* source, int count)
{
    if (!source)
        return 0;
    ensure(segmentRows[row], count);
    if (count > 0)
        std::memcpy(segmentRows[row].data, source, size_t(count) * sizeof(Segment2d));
    return 1;
}

int VGrafx::SetSegmentsTransformed(int row, const Segment2d* source, int count, const Matrix4& matrix)
{
    if (!source)
        return 0;
    DynArray32& out = segmentRows[row];
    ensure(out, count);
    for (int i = 0; i < out.count; ++i)
        out.data[i] = {transformed(&matrix, source[i].a), transformed(&matrix, source[i].b)};
    return 1;
}

int VGrafx::SetTrianglesTransformed(int row, const Triangle2d* source, int count, const Matrix4& matrix)
{
    if (!source)
        return 0;
    DynArray48& out = triangleRows[row];
    ensure(out, count);
    for (int i = 0; i < out.count; ++i)
        out.data[i] = {transformed(&matrix, source[i].a), transformed(&matrix, source[i].b),
                       transformed(&matrix, source[i].c)};
    return 1;
}

// Reads the row without changing it, whereas the two bounds methods below overwrite row 0 of their
// kind.
Matrix4::Rect VGrafx::GetSegmentsBounds(int row) const
{
    Matrix4::Rect box{0, 0, 0, 0};
    bool first = true;
    const DynArray32& segments = segmentRows[row];
    for (int i = 0; i < segments.count; ++i) {
        growBox(box, first, segments.data[i].a);
        growBox(box, first, segments.data[i].b);
    }
    return box;
}

// Also copies the points into point row 0, replacing any outline or transformed points a caller
// still wanted there. A null array leaves the row alone.
Matrix4::Rect VGrafx::GetPointsBounds(const Point2d* points, int count)
{
    Matrix4::Rect box{0, 0, 0, 0};
    if (!points)
        return box;
    DynArray16& row = pointRows[0];
    ensure(row, count);
    bool first = true;
    for (int i = 0; i < row.count; ++i) {
        row.data[i] = points[i];
        growBox(box, first, points[i]);
    }
    return box;
}

// Leaves a copy of the input in triangle row 0, so a triangulation result held there must be taken
// out first.
Matrix4::Rect VGrafx::GetTrianglesBounds(const Triangle2d* triangles, int count)
{
    Matrix4::Rect box{0, 0, 0, 0};
    if (!triangles)
        return box;
    DynArray48& row = triangleRows[0];
    ensure(row, count);
    bool first = true;
    for (int i = 0; i < row.count; ++i) {
        row.data[i] = triangles[i];
        growBox(box, first, triangles[i].a);
        growBox(box, first, triangles[i].b);
        growBox(box, first, triangles[i].c);
    }
    return box;
}

// Each stage has its own row: shifted in 0, through the matrix in 1, on screen in 2. Callers
// keeping data in those rows lose it. Null answers false, an empty list true.
bool VGrafx::DrawSegments(const Segment2d* segments, int count, const Matrix4* matrix, int flags, double tx,
                          double ty, double r, double g, double b, double a)
{
    if (!segments)
        return false;
    if (count <= 0)
        return true;
    DynArray32& moved = segmentRows[0];
    DynArray32& placed = segmentRows[1];
    DynArray32& screen = segmentRows[2];
    ensure(moved, count);
    ensure(placed, count);
    for (int i = 0; i < count; ++i) {
        // The shift comes before the matrix, which makes the shape's origin the pivot. With tx =
        // -10 and a matrix that doubles, x = 12 goes to 2 and then 4; the other order would give
        // 14.
        moved.data[i] = {{segments[i].a.x + tx, segments[i].a.y + ty}, {segments[i].b.x + tx, segments[i].b.y + ty}};
        placed.data[i] = {transformed(matrix, moved.data[i].a), transformed(matrix, moved.data[i].b)};
    }
    const DynArray32* drawn = &placed;
    if (!(flags & SKIP_SHEET_TRANSFORM)) {
        ensure(screen, count);
        for (int i = 0; i < count; ++i)
            screen.data[i] = {toScreen(placed.data[i].a), toScreen(placed.data[i].b)};
        drawn = &screen;
    }
    // The thickness is passed as set; neither the matrix nor the sheet's transform scales it here.
    drawLines(drawn->data, count, lineBrush, lineThickness, r, g, b, a);
    return true;
}

// Same stages as DrawSegments, in triangle rows 0 to 2, but the line brush and thickness play no
// part.
bool VGrafx::DrawTriangles(const Triangle2d* triangles, int count, const Matrix4* matrix, int flags,
                           bool debugOutline, double tx, double ty, double r, double g, double b, double a)
{
    if (!triangles)
        return false;
    if (count <= 0)
        return true;
    DynArray48& moved = triangleRows[0];
    DynArray48& placed = triangleRows[1];
    DynArray48& screen = triangleRows[2];
    ensure(moved, count);
    ensure(placed, count);
    auto move = [&](const Point2d& p) { return Point2d{p.x + tx, p.y + ty}; };
    for (int i = 0; i < count; ++i) {
        moved.data[i] = {move(triangles[i].a), move(triangles[i].b), move(triangles[i].c)};
        placed.data[i] = {transformed(matrix, moved.data[i].a), transformed(matrix, moved.data[i].b),
                          transformed(matrix, moved.data[i].c)};
    }
    const DynArray48* drawn = &placed;
    if (!(flags & SKIP_SHEET_TRANSFORM)) {
        ensure(screen, count);
        for (int i = 0; i < count; ++i)
            screen.data[i] = {toScreen(placed.data[i].a), toScreen(placed.data[i].b), toScreen(placed.data[i].c)};
        drawn = &screen;
    }
    drawTriangleList(drawn->data, count, debugOutline, r, g, b, a);
    return true;
}

bool VGrafx::DrawOutline(const ArraySet4* shape, const Matrix4* matrix, int flags, double r, double g, double b,
                         double a)
{
    return shape && DrawSegments(shape->segments.data, shape->segments.count, matrix, flags, -shape->originX,
                                 -shape->originY, r, g, b, a);
}

// Uses the stored triangles, not the segments, so a shape that was only loaded needs
// TriangulatePolygon or TriangulateHull before it.
bool VGrafx::DrawFilled(const ArraySet4* shape, const Matrix4* matrix, int flags, bool debugOutline, double r,
                        double g, double b, double a)
{
    return shape && DrawTriangles(shape->triangles.data, shape->triangles.count, matrix, flags, debugOutline,
                                  -shape->originX, -shape->originY, r, g, b, a);
}

bool VGrafx::DrawOutlineRotated(const ArraySet4* shape, double x, double y, double angle, double sx, double sy,
                                double r, double g, double b, double a)
{
    if (!shape)
        return false;
    // There is no flag to skip the sheet here: the segments go through toScreen, which depends
    // only on the context's own switch and sheet.
    RotateScaleSegments(0, shape->segments.data, shape->segments.count, x, y, -shape->originX, -shape->originY,
                        angle, sx, sy);
    drawLines(segmentRows[0].data, segmentRows[0].count, lineBrush, lineThickness, r, g, b, a);
    return true;
}

bool VGrafx::DrawPath(const ArraySet4* shape, int flags, double x, double y, double angle, double sx, double sy,
                      double r, double g, double b, double a)
{
    if (!shape)
        return false;
    // Needs the piece outlines from TriangulateShape. The flags go to drawLoops alone, so bit 0
    // does not skip the sheet's transform here as it does in DrawSegments.
    RotateScalePoints(0, shape->pieceOutlines.data, shape->pieceOutlines.count, x, y, -shape->originX,
                      -shape->originY, angle, sx, sy);
    // No piece count is passed, only the points, in which each piece ends by repeating its first
    // corner.
    drawLoops(pointRows[0].data, pointRows[0].count, lineBrush, flags, lineThickness, r, g, b, a);
    return true;
}

bool VGrafx::DrawPoints(const Point2d* points, int count, int flags, double x, double y, double tx, double ty,
                        double angle, double sx, double sy, double r, double g, double b, double a)
{
    if (!points)
        return false;
    // The points pass through point row 0, so whatever DrawPath or an outline left there is
    // replaced.
    RotateScalePoints(0, points, count, x, y, tx, ty, angle, sx, sy);
    drawLoops(pointRows[0].data, pointRows[0].count, lineBrush, flags, lineThickness, r, g, b, a);
    return true;
}
