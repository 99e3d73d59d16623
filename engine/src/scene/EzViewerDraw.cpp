// The viewer's drawing: its thin scroll indicators and its visual-debug overlay.
#include "EzViewer.h"

#include "ezDrawing.h"

#include "core/Tween.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/vector/vprimitives.h"
#include "text/fonts/AFont.h"

#include <algorithm>
#include <cmath>

namespace {

// More grid lines than this along one axis would not be readable; a finer grid is left out.
constexpr int kMaxGridLines = 1000;

} // namespace

// The thumb covers the ratio's share of the track, and the position spreads the rest before it.
// With width 200, end margins of 10, ratio 0.5 and position 1, the track is 180, so left is x +
// 100 and right x + 190, flush with the track's end.
void EzViewer::drawBar(const Matrix4* transform, bool horizontal, double thickness, double sideMargin, double r,
                       double g, double b, double a) const
{
    double left, top, right, bottom;
    if (horizontal) {
        const double track = width - 2 * scrollBarEndsMargin;
        left = x + scrollBarEndsMargin + visibleAreaXPosition * (1 - visibleAreaWidthRatio) * track;
        right = left + visibleAreaWidthRatio * track;
        bottom = y + height - sideMargin;
        top = bottom - thickness;
    } else {
        const double track = height - 2 * scrollBarEndsMargin;
        right = x + width - sideMargin;
        left = right - thickness;
        top = y + scrollBarEndsMargin + visibleAreaYPosition * (1 - visibleAreaHeightRatio) * track;
        bottom = top + visibleAreaHeightRatio * track;
    }
    // Two triangles sharing the bottom-left to top-right diagonal. Corners are transformed one by
    // one, so the bar follows a rotated or skewed viewer.
    const Point2d corners[6] = {{left, top}, {left, bottom}, {right, top}, {left, bottom}, {right, bottom}, {right, top}};
    double points[12];
    for (int i = 0; i < 6; ++i) {
        const Point2d p = ezTransformPoint(transform, corners[i].x, corners[i].y);
        points[2 * i] = p.x;
        points[2 * i + 1] = p.y;
    }
    cp_3d_drawTriangles(-1, points, points, 6, r, g, b, a);
}

void EzViewer::DrawScrollBars(const Matrix4* transform, double r, double g, double b, double a) const
{
    if (hideScrollBarWhenNotMovingFlag && !movingFlag)
        return;
    // The caller's colour is a tint multiplied into the bar's own, so passing 1 for a component
    // leaves that component as configured.
    r *= scrollBarColor.r;
    g *= scrollBarColor.g;
    b *= scrollBarColor.b;
    a *= scrollBarColor.a;
    if (showHorizontalScrollBarFlag)
        drawBar(transform, true, scrollBarThickness, scrollBarSideMargin, r, g, b, a);
    if (showVerticalScrollBarFlag)
        drawBar(transform, false, scrollBarThickness, scrollBarSideMargin, r, g, b, a);
}

void EzViewer::DrawVisualDebug(int gridStep, AFont* font, const Image* brush, const Matrix4* transform, bool clip,
                               double r, double g, double b, double a, double lineWidth) const
{
    if (clip)
        ezClipToArea(transform, x, y, width, height);
    cp_3d_setBlendMode(1);

    // The content rectangle and the margins around it, in the widget's coordinates.
    const double nearX = x - (contentX - contentOriginX) * contentScaleX;
    // contentX is the content coordinate shown at the viewer's left edge, and contentOriginX that
    // of the content's own left edge. With x = 100, contentX = 50, an origin of 0 and scale 2,
    // nearX is 0, which is 100 left of the viewer.
    const double nearY = y - (contentY - contentOriginY) * contentScaleY;
    const double farX = nearX + contentScaleX * contentWidth;
    const double farY = nearY + contentScaleY * contentHeight;
    const double marginX1 = nearX - contentScaleX * leftMargin, marginY1 = nearY - contentScaleY * topMargin;
    const double marginX2 = farX + contentScaleX * rightMargin, marginY2 = farY + contentScaleY * bottomMargin;
    // Outline, cross and fill derive their opacity from one alpha: the fill takes half, the lines
    // double, capped at 1.
    const double strong = std::min(2 * a, 1.0);

    ezFillRect(transform, x, y, width, height, r, g, b, a * 0.5);
    ezOutlineRect(transform, nearX, nearY, farX - nearX, farY - nearY, brush, 4 * lineWidth, r, g, b, strong);

    cp_3d_beginLineBatch();
    auto line = [&](double x1, double y1, double x2, double y2) {
        const Point2d p = ezTransformPoint(transform, x1, y1);
        const Point2d q = ezTransformPoint(transform, x2, y2);
        cp_3d_batchLine(int(p.x), int(p.y), int(q.x), int(q.y), r, g, b, a);
    };
    const double stepX = gridStep * contentScaleX;
    const double stepY = gridStep * contentScaleY;
    // A step of zero would never advance the loop, so zero, negative and NaN steps skip the grid.
    // The quotient is the line count: content 2000 wide with a step of 2 gives 1000 and is left
    // out.
    if (stepX > 0 && std::isfinite(stepX) && (farX - nearX) / stepX < kMaxGridLines) {
        for (double gx = nearX; gx < farX; gx += stepX)
            line(gx, nearY, gx, farY);
        // The loop stops short of the far edge, which seldom falls on a step. Content 100 wide
        // with a step of 30 has lines at 0, 30, 60 and 90, and this one closes it at 100.
        line(farX, nearY, farX, farY);
    }
    if (stepY > 0 && std::isfinite(stepY) && (farY - nearY) / stepY < kMaxGridLines) {
        for (double gy = nearY; gy < farY; gy += stepY)
            line(nearX, gy, farX, gy);
        line(nearX, farY, farX, farY);
    }
    line(marginX1, marginY1, marginX2, marginY1);
    line(marginX2, marginY1, marginX2, marginY2);
    line(marginX2, marginY2, marginX1, marginY2);
    line(marginX1, marginY2, marginX1, marginY1);
    cp_3d_endLineBatch();

    // A cross on the content's origin.
    const double ox = x - contentX * contentScaleX, oy = y - contentY * contentScaleY;
    // The arms are 20 units long before the transform. Content scale moves the cross but does not
    // resize it.
    const Point2d left = ezTransformPoint(transform, ox - 20, oy), right = ezTransformPoint(transform, ox + 20, oy);
    const Point2d up = ezTransformPoint(transform, ox, oy - 20), down = ezTransformPoint(transform, ox, oy + 20);
    drawBrushLine(brush, lineWidth, left.x, left.y, right.x, right.y, r, g, b, strong);
    drawBrushLine(brush, lineWidth, up.x, up.y, down.x, down.y, r, g, b, strong);

    if (EzLabelFont labels{font, std::min(3 * a, 1.0)}) {
        const double h = labels->MaxCharacterHeight(false);
        // Viewer sizes are divided by the scale to get content coordinates: contentX 50, width 200
        // and scale 2 put 150 at the right edge.
        const double rightX = contentX + width / contentScaleX, bottomY = contentY + height / contentScaleY;
        // The raise is subtracted after the transform, in the same space as the font's height,
        // which lifts the bottom labels by one text height.
        auto label = [&](Point2d at, int justification, double raise, double cx, double cy) {
            labels->SetJustification(justification);
            labels->Drawf(int(at.x), int(at.y - raise), "(%g,%g)", cx, cy);
        };
        const Point2d topLeft = ezTransformPoint(transform, x, y);
        const Point2d bottomRight = ezTransformPoint(transform, x + width, y + height);
        label(topLeft, 0, 0, contentX, contentY);
        label(ezTransformPoint(transform, x + width, y), 1, 0, rightX, contentY);
        label(bottomRight, 1, h, rightX, bottomY);
        label(ezTransformPoint(transform, x, y + height), 0, h, contentX, bottomY);
        // The midpoint of two opposite corners is the viewer's centre under rotation too.
        label(lerpPoint(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, 0.5), 2, h / 2,
              contentX + width / 2 / contentScaleX, contentY + height / 2 / contentScaleY);
    }

    // These ignore the show and hide flags and the configured thickness and colour, so the scroll
    // state can be seen even with the normal bars off.
    drawBar(transform, true, 10, 10, r, g, b, a);
    drawBar(transform, false, 10, 10, r, g, b, a);
    if (clip)
        cp_3d_enableClipping(false);
}
