// The scroll bar's drawing: its rounded-rectangle shapes, built when their inputs change, the
// grip and the arrows, and its visual-debug overlay.
#include "EzScrollBar.h"

#include "ezDrawing.h"

#include "graphics/gles/cp_3d.h"
#include "graphics/vector/vprimitives.h"
#include "platform/display/cp_screen.h"
#include "text/fonts/AFont.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Replaces the shape's old arrays. If a vertex call reports failure, its count is set to 0, so
// that part is left undrawn instead of being drawn from partial data.
void buildRoundedShape(ArraySet4& shape, const EzScrollBar::Area& area, double radius, int steps)
{
    shape.Free();
    // Negative steps count as 0 and large ones as 32, which also bounds the array sizes below.
    steps = std::clamp(steps, 0, EzScrollBar::kMaxCornerSteps);
    const double x2 = area.x + area.width, y2 = area.y + area.height;
    int count = 0;
    // Room for the steps of four corners plus four sides: 10 steps make 44 segments.
    shape.segments.Resize(4 * steps + 4);
    if (!roundedRectVertices(shape.segments.data, &count, shape.segments.capacity, steps, area.x, area.y, x2, y2,
                             radius))
        count = 0;
    shape.segments.count = count;
    count = 0;
    shape.triangles.Resize(std::max(4 * steps + 10, 2));
    if (!roundedRectTriangles(shape.triangles.data, &count, shape.triangles.capacity, steps, area.x, area.y, x2, y2,
                              radius))
        count = 0;
    shape.triangles.count = count;
}

struct Rgba {
    double r, g, b, a;
};

Rgba tinted(const Color& c, double r, double g, double b, double a)
{
    return {c.r * r, c.g * g, c.b * b, c.a * a};
}

// The screen widened by a line's reach. A triangle or line wholly outside it is left out, so a
// bar far larger than the screen sends no more to the drawing back end than one that fits it.
struct ScreenBox {
    double x1, y1, x2, y2;

    static ScreenBox Widened(double reach)
    {
        // The sign of the reach does not matter. A reach that is not finite makes the box
        // infinite, so no point can lie outside it.
        const double margin = std::isfinite(reach) ? std::abs(reach) + 1 : HUGE_VAL;
        return {-margin, -margin, cp_getScreenWidth() + margin, cp_getScreenHeight() + margin};
    }
    // Not-a-number points, and lines of no finite reach, are left to the back end as they were.
    bool Misses(std::initializer_list<Point2d> points) const
    {
        const auto all = [&](auto outside) { return std::all_of(points.begin(), points.end(), outside); };
        // The points must all lie beyond the same edge. A segment from x = -50 to x = 2000 is kept
        // on a screen 800 wide, although both ends are off it. A shape that passes a corner may be
        // kept needlessly, but one that crosses the screen is not dropped. Comparisons with NaN
        // are false, so such a point keeps its shape.
        return all([&](const Point2d& p) { return p.x < x1; }) || all([&](const Point2d& p) { return p.x > x2; }) ||
               all([&](const Point2d& p) { return p.y < y1; }) || all([&](const Point2d& p) { return p.y > y2; });
    }
};

void fillShape(const ArraySet4& shape, const Matrix4* transform, Rgba c)
{
    const ScreenBox screen = ScreenBox::Widened(0);
    std::vector<Triangle2d> triangles;
    // A negative count would turn into a huge size_t, hence the floor of 0; the loop does not run
    // for it either.
    triangles.reserve(size_t(std::max(shape.triangles.count, 0)));
    for (int i = 0; i < shape.triangles.count; ++i) {
        const Triangle2d& t = shape.triangles.data[i];
        // Shapes are stored in the widget's coordinates, so the screen test has to wait for the
        // transform.
        const Triangle2d onScreen = {ezTransformPoint(transform, t.a.x, t.a.y),
                                     ezTransformPoint(transform, t.b.x, t.b.y),
                                     ezTransformPoint(transform, t.c.x, t.c.y)};
        if (!screen.Misses({onScreen.a, onScreen.b, onScreen.c}))
            triangles.push_back(onScreen);
    }
    drawTriangleList(triangles.data(), int(triangles.size()), false, c.r, c.g, c.b, c.a);
}

void outlineShape(const ArraySet4& shape, const Matrix4* transform, const Image* brush, double thickness, Rgba c)
{
    // A line covers more than the path between its end points, so the box grows with the
    // thickness: 3 gives a margin of 2 * 3 + 1 = 7, and a border running just outside the screen
    // still shows its inner part.
    const ScreenBox screen = ScreenBox::Widened(2 * thickness);
    std::vector<Segment2d> segments;
    segments.reserve(size_t(std::max(shape.segments.count, 0)));
    for (int i = 0; i < shape.segments.count; ++i) {
        const Segment2d& s = shape.segments.data[i];
        const Segment2d onScreen = {ezTransformPoint(transform, s.a.x, s.a.y),
                                    ezTransformPoint(transform, s.b.x, s.b.y)};
        if (!screen.Misses({onScreen.a, onScreen.b}))
            segments.push_back(onScreen);
    }
    drawLines(segments.data(), int(segments.size()), brush, thickness, c.r, c.g, c.b, c.a);
}

// The arrow of a button: a triangle of half-size a quarter of the button's smaller side,
// pointing away from the track.
std::array<Point2d, 3> arrowOf(const EzScrollBar::Area& button, bool increase, bool horizontal)
{
    // An area of 40 by 45 gives t = 10, so the arrow is 20 wide and 20 high around its centre.
    const double t = std::min(button.width, button.height) * 0.25;
    const double cx = button.x + button.width / 2, cy = button.y + button.height / 2;
    // The first point is the tip. It lies towards the far end of the bar for increase and towards
    // the start for decrease.
    if (horizontal)
        return increase ? std::array<Point2d, 3>{{{cx + t, cy}, {cx - t, cy - t}, {cx - t, cy + t}}}
                        : std::array<Point2d, 3>{{{cx - t, cy}, {cx + t, cy - t}, {cx + t, cy + t}}};
    return increase ? std::array<Point2d, 3>{{{cx, cy + t}, {cx - t, cy - t}, {cx + t, cy - t}}}
                    : std::array<Point2d, 3>{{{cx, cy - t}, {cx - t, cy + t}, {cx + t, cy + t}}};
}

} // namespace

// Without force, a shape is rebuilt only while its part is shown and one of its inputs differs
// from the cache. The caller takes the new cache afterwards; taken first, it would make each
// comparison come out equal.
void EzScrollBar::buildShapes(bool force)
{
    const GeometryCache now = currentGeometry();
    const GeometryCache& was = geometryCache;
    const bool size = now.width != was.width || now.height != was.height;
    // The show flag is compared as well, because changes made while the part is hidden enter the
    // cache without a rebuild. Showing it again then has to build from the current values.
    if (force || (showBackgroundFlag && (size || now.showBackgroundFlag != was.showBackgroundFlag ||
                                         now.backgroundRadius != was.backgroundRadius ||
                                         now.backgroundCornerSteps != was.backgroundCornerSteps)))
        buildRoundedShape(backgroundShape, {x, y, width, height}, backgroundRadius, backgroundCornerSteps);
    // These three set where the track begins and ends, so the thumb depends on them as much as the
    // buttons do.
    const bool arrows = now.scrollArrowLength != was.scrollArrowLength || now.orientation != was.orientation ||
                        now.scrollArrowsFlag != was.scrollArrowsFlag;
    if (force || (showBarFlag && (size || arrows || now.position != was.position || now.size != was.size ||
                                  now.minimumBarLength != was.minimumBarLength || now.showBarFlag != was.showBarFlag ||
                                  now.barMargin != was.barMargin || now.barRadius != was.barRadius ||
                                  now.barCornerSteps != was.barCornerSteps)))
        buildRoundedShape(barShape, Thumb(), barRadius, barCornerSteps);
    if (force ||
        (showScrollArrowsFlag && (size || arrows || now.showScrollArrowsFlag != was.showScrollArrowsFlag ||
                                  now.scrollArrowsButtonMargin != was.scrollArrowsButtonMargin ||
                                  now.scrollArrowsButtonRadius != was.scrollArrowsButtonRadius ||
                                  now.scrollArrowsButtonCornerSteps != was.scrollArrowsButtonCornerSteps))) {
        // The drawn buttons are inset by their margin, while HandleInputEvent tests clicks against
        // the full areas.
        buildRoundedShape(decreaseButtonShape, DecreaseButton(true), scrollArrowsButtonRadius,
                          scrollArrowsButtonCornerSteps);
        buildRoundedShape(increaseButtonShape, IncreaseButton(true), scrollArrowsButtonRadius,
                          scrollArrowsButtonCornerSteps);
    }
}

void EzScrollBar::drawGrip(const Image* brush, const Matrix4* transform, double thickness, double r, double g,
                           double b, double a) const
{
    // Worked out from the current fields on each call, unlike barShape, so after a move the grip
    // and the bar line up again only once the shapes are rebuilt.
    const Area thumb = Thumb();
    const double step = std::min(thumb.width, thumb.height) * 0.125;
    const double cx = thumb.x + thumb.width / 2, cy = thumb.y + thumb.height / 2;
    Segment2d strokes[3];
    for (int i = 0; i < 3; ++i) {
        // The strokes sit at -step, 0 and +step along the travel, each 2 * step long across it. A
        // thumb of 40 by 80 gives a step of 5, so the grip fills a square of 10 by 10.
        const double offset = (i - 1) * step;
        const Point2d from = orientation == horizontal ? Point2d{cx + offset, cy - step} : Point2d{cx - step, cy + offset};
        const Point2d to = orientation == horizontal ? Point2d{cx + offset, cy + step} : Point2d{cx + step, cy + offset};
        strokes[i] = {ezTransformPoint(transform, from.x, from.y), ezTransformPoint(transform, to.x, to.y)};
    }
    drawLines(strokes, 3, brush, thickness, r, g, b, a);
}

void EzScrollBar::drawArrows(const Image* brush, const Matrix4* transform, bool fill, bool outline,
                             const Color& fillColor, const Color& outlineColor, double thickness, double r, double g,
                             double b, double a) const
{
    const Rgba inside = tinted(fillColor, r, g, b, a);
    const Rgba edge = tinted(outlineColor, r, g, b, a);
    for (bool increase : {false, true}) {
        // The inset areas centre the arrow in the button as drawn, which is slightly off the
        // centre of the clickable area.
        const std::array<Point2d, 3> arrow = arrowOf(increase ? IncreaseButton(true) : DecreaseButton(true), increase,
                                                     orientation == horizontal);
        // Flat x, y pairs: corner i sits at 2 * i and 2 * i + 1.
        double points[6];
        for (int i = 0; i < 3; ++i) {
            const Point2d p = ezTransformPoint(transform, arrow[size_t(i)].x, arrow[size_t(i)].y);
            points[2 * i] = p.x;
            points[2 * i + 1] = p.y;
        }
        if (fill)
            cp_3d_drawTriangles(-1, points, points, 3, inside.r, inside.g, inside.b, inside.a);
        if (outline)
            for (int i = 0; i < 3; ++i) {
                // Wraps from the last corner to the first, so the edges 0-1, 1-2 and 2-0 close the
                // triangle.
                const int j = (i + 1) % 3;
                drawBrushLine(brush, thickness, points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1],
                              edge.r, edge.g, edge.b, edge.a);
            }
    }
}

// Paints back to front: background, thumb with grip, then buttons with arrows, and each fill
// before its border. The rounded shapes are those of the last buildShapes. Neither the policy nor
// IsActive is asked here, so a caller that wants the policy to hide the bar has to check
// IsVisibleBasedOnPolicy first.
void EzScrollBar::Draw(const Image* brush, const Matrix4* transform, double r, double g, double b, double a,
                       double lineScale) const
{
    // The show flag hides the whole part, while the colour flags switch its fill and its border
    // separately.
    if (showBackgroundFlag) {
        if (backgroundColorFlag)
            fillShape(backgroundShape, transform, tinted(backgroundColor, r, g, b, a));
        if (backgroundBorderColorFlag)
            outlineShape(backgroundShape, transform, brush, backgroundBorderWidth * lineScale,
                         tinted(backgroundBorderColor, r, g, b, a));
    }
    if (showBarFlag) {
        if (barColorFlag)
            fillShape(barShape, transform, tinted(barColor, r, g, b, a));
        if (barBorderColorFlag)
            outlineShape(barShape, transform, brush, barBorderWidth * lineScale, tinted(barBorderColor, r, g, b, a));
        if (barGripBorderColorFlag) {
            const Rgba grip = tinted(barGripBorderColor, r, g, b, a);
            drawGrip(brush, transform, barGripBorderWidth * lineScale, grip.r, grip.g, grip.b, grip.a);
        }
    }
    if (showScrollArrowsFlag) {
        for (const ArraySet4* button : {&decreaseButtonShape, &increaseButtonShape}) {
            if (scrollArrowsButtonColorFlag)
                fillShape(*button, transform, tinted(scrollArrowsButtonColor, r, g, b, a));
            if (scrollArrowsButtonBorderColorFlag)
                outlineShape(*button, transform, brush, scrollArrowsButtonBorderWidth * lineScale,
                             tinted(scrollArrowsButtonBorderColor, r, g, b, a));
        }
        // The icons need scrollArrowsFlag too: without it ArrowLength is 0 and the button areas
        // have no length to hold an arrow.
        if (scrollArrowsFlag)
            drawArrows(brush, transform, scrollArrowsIconColorFlag, scrollArrowsIconBorderColorFlag,
                       scrollArrowsIconColor, scrollArrowsIconBorderColor, scrollArrowsIconBorderWidth * lineScale,
                       r, g, b, a);
    }
}

void EzScrollBar::DrawVisualDebug(AFont* font, const Image* brush, const Matrix4* transform, bool clip, double r,
                                  double g, double b, double a, double lineWidth) const
{
    // Returns before clipping is switched on, so this early exit leaves no clipping behind.
    if (!IsActive())
        return;
    if (clip)
        ezClipToArea(transform, x, y, width, height);
    cp_3d_setBlendMode(1);
    const Area thumb = Thumb();
    // These rectangles come from the current fields and not from the cached shapes, so a gap
    // between them and the drawn bar points to shapes that await a rebuild.
    for (const Area& area : {Area{x, y, width, height}, thumb, DecreaseButton(true), IncreaseButton(true)})
        ezOutlineRect(transform, area.x, area.y, area.width, area.height, brush, lineWidth, r, g, b, a);
    drawGrip(brush, transform, lineWidth, r, g, b, a);
    // White multiplies by 1 in tinted, so the arrows take the caller's colour unchanged.
    const Color white = {1, 1, 1, 1};
    drawArrows(brush, transform, true, true, white, white, lineWidth, r, g, b, a);
    // The label is three times as opaque as the outlines, up to 1: an alpha of 0.2 gives 0.6, and
    // 0.5 gives 1.
    if (EzLabelFont labels{font, std::min(3 * a, 1.0)}) {
        labels->SetJustification(2);
        const Point2d centre = ezTransformPoint(transform, thumb.x + thumb.width / 2, thumb.y + thumb.height / 2);
        // Half the character height is taken off to centre the text on the thumb. The position is
        // printed unclamped, so a value outside 0..1 shows up here although Thumb limits it.
        labels->Drawf(int(centre.x), int(centre.y - labels->MaxCharacterHeight(false) / 2), "%g", position);
    }
    // Clipping left on would cut whatever is drawn next to this bar's area.
    if (clip)
        cp_3d_enableClipping(false);
}
