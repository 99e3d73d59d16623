/*
 * Draws and clips rectangles given in local coordinates by sending their corners through an
 * optional matrix, where null means no transform. It also prepares a font for label drawing for
 * the lifetime of an object.
 */
#include "ezDrawing.h"

#include "core/math/Matrix4.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/vector/vprimitives.h"
#include "text/fonts/AFont.h"

#include <algorithm>

Point2d ezTransformPoint(const Matrix4* transform, double x, double y)
{
    Matrix4::Point p = {x, y};
    if (transform)
        transform->TransformPoint(p);
    return {p.x, p.y};
}

// The clip is the upright box around the four transformed corners, so a 100 by 100 area turned by
// 45 degrees clips to about 141 by 141. Clipping stays enabled on return, and the caller has to
// end it.
void ezClipToArea(const Matrix4* transform, double x, double y, double width, double height)
{
    const Point2d corners[4] = {ezTransformPoint(transform, x, y), ezTransformPoint(transform, x + width, y),
                                ezTransformPoint(transform, x, y + height),
                                ezTransformPoint(transform, x + width, y + height)};
    double x1 = corners[0].x, y1 = corners[0].y, x2 = x1, y2 = y1;
    for (const Point2d& c : corners) {
        x1 = std::min(x1, c.x);
        y1 = std::min(y1, c.y);
        x2 = std::max(x2, c.x);
        y2 = std::max(y2, c.y);
    }
    cp_3d_setClipRectF(x1, y1, x2, y2);
    cp_3d_enableClipping(true);
}

void ezFillRect(const Matrix4* transform, double x, double y, double width, double height, double r, double g,
                double b, double a)
{
    const Point2d tl = ezTransformPoint(transform, x, y), tr = ezTransformPoint(transform, x + width, y);
    const Point2d bl = ezTransformPoint(transform, x, y + height);
    const Point2d br = ezTransformPoint(transform, x + width, y + height);
    // The two triangles share the diagonal from bottom left to top right, so they fill the shape
    // under rotation too.
    const Triangle2d triangles[2] = {{tl, bl, tr}, {bl, br, tr}};
    drawTriangleList(triangles, 2, false, r, g, b, a);
}

void ezOutlineRect(const Matrix4* transform, double x, double y, double width, double height, const Image* brush,
                   double thickness, double r, double g, double b, double a)
{
    const Point2d tl = ezTransformPoint(transform, x, y), tr = ezTransformPoint(transform, x + width, y);
    const Point2d bl = ezTransformPoint(transform, x, y + height);
    const Point2d br = ezTransformPoint(transform, x + width, y + height);
    const Segment2d edges[4] = {{tl, tr}, {tr, br}, {br, bl}, {bl, tl}};
    drawLines(edges, 4, brush, thickness, r, g, b, a);
}

// The virtual coordinates are saved after ResetDrawState and put back by the destructor, so the
// font must outlive this object. Transform and opacity are not restored. A null font makes both do
// nothing.
EzLabelFont::EzLabelFont(AFont* labelFont, double opacity) : font(labelFont)
{
    if (!font)
        return;
    font->ResetDrawState();
    virtualCoordinates = font->GetVirtualCoordinates();
    font->SetVirtualCoordinates(0);
    font->SetTransform(0, 1, 1, opacity);
}

EzLabelFont::~EzLabelFont()
{
    if (font)
        font->SetVirtualCoordinates(virtualCoordinates);
}
