// Vector shapes from SVG documents and from bare path data, flattened into segments and then
// triangulated, outlined and cut into convex pieces. An input is one byte (bit 0: 1 for a
// document file, 0 for path data; the other bits pick the flattening tolerance) and then the
// text. Properties: a shape holds at most the outline limit of finite segments; the geometry
// built from it uses only its segments' end points and stays within the counts an outline of
// that many segments can give; shapes past the triangulation's limit are refused; a step that
// fails leaves the shape as it was.
#include "core/containers/ArraySet4.h"
#include "graphics/vector/VGrafx.h"
#include "graphics/svg/svgOutline.h"

#include "fuzz/fuzzing.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace {

using PointSet = std::set<std::pair<double, double>>;

bool finite(const Point2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool known(const PointSet& ends, const Point2d& p)
{
    return ends.count({p.x, p.y}) != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool document = (data[0] & 1) != 0;
    const double tolerance = 0.05 + (data[0] >> 1) / 16.0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    VGrafx vg;
    ArraySet4 shape;
    bool loaded = false;
    if (document) {
        const std::string file = fuzzFolders().Temp("shape.svg");
        writeFuzzFile(file, text);
        loaded = vg.LoadSVGShape(&shape, file.c_str(), nullptr, nullptr, nullptr, nullptr, tolerance);
    } else {
        // Path data is a C string: it ends at the first zero byte.
        loaded = vg.LoadSVGShape(&shape, text.c_str(), nullptr, nullptr, nullptr, nullptr, tolerance);
    }
    if (!loaded) {
        fuzzRequire(shape.segments.count == 0, "a refused shape is empty");
        return 0;
    }

    const int n = shape.segments.count;
    fuzzRequire(n >= 0 && n <= kMaxOutlineSegments, "a shape keeps within the outline limit");
    PointSet ends;
    for (int i = 0; i < n; ++i) {
        const Segment2d& s = shape.segments.data[i];
        fuzzRequire(finite(s.a) && finite(s.b), "segments are finite");
        ends.insert({s.a.x, s.a.y});
        ends.insert({s.b.x, s.b.y});
    }

    if (vg.TriangulatePolygon(&shape)) {
        fuzzRequire(n <= VGrafx::kMaxShapeSegments, "shapes past the limit are refused before any work");
        fuzzRequire(shape.triangles.count <= n, "an outline of n segments gives at most n - 2 triangles");
        for (int i = 0; i < shape.triangles.count; ++i) {
            const Triangle2d& t = shape.triangles.data[i];
            fuzzRequire(known(ends, t.a) && known(ends, t.b) && known(ends, t.c),
                        "triangles are cut from the outline's corners");
        }
    } else {
        fuzzRequire(shape.triangles.count == 0, "a failed triangulation leaves the shape as it was");
    }

    if (vg.BuildOutline(&shape)) {
        fuzzRequire(shape.outline.count <= n, "an outline has a point per segment at most");
        for (int i = 0; i < shape.outline.count; ++i)
            fuzzRequire(known(ends, shape.outline.data[i]), "the outline runs through segment ends");
    } else {
        fuzzRequire(shape.outline.count == 0, "a failed outline leaves the shape as it was");
    }

    const int trianglesBefore = shape.triangles.count;
    if (vg.TriangulateShape(&shape)) {
        fuzzRequire(shape.pieceCount >= 0 && shape.pieceCount <= n, "at most a piece per segment");
        fuzzRequire(shape.pieceOutlines.count <= 8 * n, "piece outlines keep within their room");
        for (int i = 0; i < shape.pieceOutlines.count; ++i)
            fuzzRequire(known(ends, shape.pieceOutlines.data[i]), "pieces are bounded by segment ends");
    } else {
        fuzzRequire(shape.pieceCount == 0 && shape.pieceOutlines.count == 0,
                    "a failed partition leaves the shape as it was");
    }
    fuzzRequire(shape.triangles.count == trianglesBefore, "the partition leaves the shape's triangles alone");

    if (vg.TriangulateHull(&shape)) {
        for (int i = 0; i < shape.triangles.count; ++i) {
            const Triangle2d& t = shape.triangles.data[i];
            fuzzRequire(known(ends, t.a) && known(ends, t.b) && known(ends, t.c),
                        "hull triangles are cut from segment ends");
        }
    }
    return 0;
}
