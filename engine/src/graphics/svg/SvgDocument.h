// A parsed SVG drawing: the shapes of the document in order, each with its paint and its
// paths in document pixels (units "px" at 96 dots per inch, transforms and the viewBox
// applied). Every path is a start point followed by three points per cubic Bezier curve:
// lines, quadratic curves, arcs and the basic shapes are all turned into cubics, so that
// outline loaders and the rasteriser flatten one kind of curve.
//
// The reader covers paths with every command, rect, circle, ellipse, line, polyline,
// polygon and groups, with transform, fill, stroke, their opacities, stroke width, joins,
// caps, miter limit, fill rule, display and style attributes. Unknown elements are walked
// through (their attributes and children still count, as in a group); the contents of defs,
// symbols, markers, masks, patterns and clip paths are skipped; gradients and other paint
// servers paint nothing. Elements nested deeper than kSvgMaxDepth are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kSvgMaxDepth = 128;

struct SvgPoint {
    float x, y;
};

struct SvgPath {
    std::vector<SvgPoint> points; // start point, then three points per cubic
    bool closed = false;
    int CurveCount() const { return points.empty() ? 0 : int(points.size() - 1) / 3; }
};

struct SvgPaint {
    bool none = true;
    uint8_t r = 0, g = 0, b = 0, a = 255; // a: the paint's own opacity
};

enum class SvgFillRule : uint8_t { NonZero, EvenOdd };
enum class SvgLineJoin : uint8_t { Miter, Round, Bevel };
enum class SvgLineCap : uint8_t { Butt, Round, Square };

struct SvgShape {
    std::string id;
    SvgPaint fill;
    SvgPaint stroke;
    float opacity = 1; // the element's and its groups' opacity, multiplied
    float strokeWidth = 1; // in document pixels
    float miterLimit = 4;
    SvgFillRule fillRule = SvgFillRule::NonZero;
    SvgLineJoin lineJoin = SvgLineJoin::Miter;
    SvgLineCap lineCap = SvgLineCap::Butt;
    bool visible = true;
    float bounds[4] = {0, 0, 0, 0}; // min x, min y, max x, max y of the path points
    std::vector<SvgPath> paths;
};

struct SvgDocument {
    float width = 0, height = 0; // document pixels
    std::vector<SvgShape> shapes;
};

// Parses SVG text (need not be zero-terminated). False, with the reason in `error`, when the
// text holds no svg element or is not well formed enough to read one.
bool parseSvg(const char* text, size_t length, SvgDocument& document, std::string* error = nullptr);

// Appends the end points of the straight pieces of the cubic (p0 is not appended) so that
// no piece strays from the curve by more than the tolerance, splitting at most maxLevel times.
void flattenSvgCubic(SvgPoint p0, SvgPoint p1, SvgPoint p2, SvgPoint p3, float tolerance, int maxLevel,
                     std::vector<SvgPoint>& out);
