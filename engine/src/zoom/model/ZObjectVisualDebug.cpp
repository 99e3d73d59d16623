// The overlays an object draws of its own geometry when the visual-debug word asks for them:
// layout rectangle, translation, name label, transform origin, outline, centre, clip box and
// collider, in that order.
#include "ZObject.h"

#include "Zoom.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/vector/vprimitives.h"
#include "text/fonts/AFont.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Design points to screen pixels through the root's view (as they are without one).
struct ScreenMapper {
    // Borrowed from the Zoom and may be null; points then pass through unchanged.
    const SpriteSheet* view;

    // The matrix takes the point to design coordinates first, then the view takes it to the
    // screen.
    Point2d operator()(const Matrix4& matrix, double x, double y) const
    {
        Matrix4::Point p = {x, y};
        matrix.TransformPoint(p);
        return (*this)(Point2d{p.x, p.y});
    }
    Point2d operator()(Point2d p) const { return view ? view->ToScreenPoint(p) : p; }
};

// Splits the quad into triangles 0-1-2 and 0-2-3 along a shared diagonal, six vertices in all. The
// corners must therefore come in order around the edge.
void fillQuad(const Point2d (&c)[4], double r, double g, double b, double a)
{
    const double positions[12] = {c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y,
                                  c[0].x, c[0].y, c[2].x, c[2].y, c[3].x, c[3].y};
    cp_3d_drawTriangles(-1, nullptr, positions, 6, r, g, b, a);
}

void outlineQuad(const Image* brush, double lineWidth, const Point2d (&c)[4], double r, double g, double b, double a)
{
    // The remainder closes the outline: side 3 runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        drawBrushLine(brush, lineWidth, c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y, r, g, b, a);
}

// Coordinates are cut to whole pixels toward zero, so 12.9 is drawn at 12.
void pixelLine(Point2d from, Point2d to, double r, double g, double b, double a)
{
    cp_3d_drawLine(int(from.x), int(from.y), int(to.x), int(to.y), r, g, b, a);
}

} // namespace

// Each flag is tested by itself, so overlays combine freely, and later ones are drawn over earlier
// ones.
void ZObject::DrawVisualDebug(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const
{
    if (!flags)
        return;
    const ScreenMapper screen{zoom ? zoom->GetView() : nullptr};
    const Matrix4 identity;
    // The layout position is given in the parent's space and goes through P; the object's own
    // corners go through M. A root has no parent and uses the identity matrix, which must stay
    // alive as long as the reference.
    const Matrix4& P = parent ? parent->objectToWorld : identity;
    const Matrix4& M = objectToWorld;
    const double W = renderWidth, H = renderHeight;

    // Drawn through the parent's matrix, so the object's own rotation and scale do not show here;
    // VDEBUG_TRANSFORMED_COORDS shows the outline with them.
    if (flags & VDEBUG_DIMENSIONS) {
        const Point2d corners[4] = {screen(P, renderX, renderY), screen(P, renderX + W, renderY),
                                    screen(P, renderX + W, renderY + H), screen(P, renderX, renderY + H)};
        fillQuad(corners, 1, 1, 1, 0.1);
    }
    // Point a is the origin where layout puts it, b the same point with the translation added in
    // the parent's space. No lines are drawn when a and c coincide.
    if (flags & VDEBUG_TRANSLATES) {
        const Point2d a = screen(P, renderX + originX, renderY + originY);
        const Point2d b = screen(P, renderX + originX + translateX, renderY + originY + translateY);
        const Point2d c = screen(objectToScreen, originX, originY);
        if (a.x != c.x || a.y != c.y) {
            pixelLine(a, b, 0.5, 0.5, 0.5, 0.5);
            pixelLine(b, c, 0.5, 0.5, 0.5, 0.5);
        }
    }
    if ((flags & VDEBUG_NAME) && font) {
        const std::string label = id + " (" + std::to_string(depth) + ")";
        const Point2d s = screen(P, renderX, renderY);
        font->ResetDrawState();
        // The label position is already in screen pixels, so virtual coordinates are switched off
        // for measuring and drawing. The font belongs to the caller, hence the saved setting is
        // put back afterwards.
        const int virtualCoordinates = font->GetVirtualCoordinates();
        font->SetVirtualCoordinates(0);
        const double h = font->StringHeight("A");
        const double w = font->StringWidth(label.c_str());
        const int x0 = int(s.x);
        // Places the text just above the object. With s.y 100, text height 12 and line width 2 it
        // starts at 85, and the dark background reaches from 83 to 99.
        const int y0 = int(s.y - h - lineWidth - 1);
        const int margin = int(lineWidth);
        cp_3d_fillRect(x0 - margin, y0 - margin, int(x0 + w) + margin, int(s.y - lineWidth - 1) + margin, 0, 0, 0,
                       0.4);
        font->Drawf(x0, y0, "%s", label.c_str());
        font->SetVirtualCoordinates(virtualCoordinates);
    }
    if ((flags & VDEBUG_TRANSFORM_ORIGIN) && brush && brush->sheet) {
        const Point2d o = screen(M, originX, originY);
        // A sprite width of zero would divide by zero below, so 1 takes its place. The scale makes
        // the mark five line widths wide: a sprite 20 wide at line width 2 is drawn at 0.5.
        const double spriteWidth = brush->width > 0 ? brush->width : 1;
        const double scale = 5 * lineWidth / spriteWidth;
        // The point is already in screen pixels, so the sheet's own transform is switched off to
        // keep it from being mapped again. Other drawing uses the same sheet, so the setting is
        // restored.
        const bool transform = brush->sheet->IsTransformEnabled();
        brush->sheet->SetTransformEnabled(false);
        brush->Draw(o.x, o.y, 0, scale, scale, 1, 1, 1, 1);
        brush->sheet->SetTransformEnabled(transform);
    }
    if (flags & VDEBUG_TRANSFORMED_COORDS) {
        const Point2d corners[4] = {screen(M, 0, 0), screen(M, W, 0), screen(M, W, H), screen(M, 0, H)};
        outlineQuad(brush, lineWidth, corners, 1, 1, 1, 1);
    }
    if (flags & VDEBUG_WORLD_CENTER) {
        const Point2d c = screen(worldCenter);
        // The offsets are added after mapping, so the cross reaches 5 pixels each way at any view
        // scale.
        pixelLine({c.x, c.y - 5}, {c.x, c.y + 5}, 1, 1, 1, 0.5);
        pixelLine({c.x - 5, c.y}, {c.x + 5, c.y}, 1, 1, 1, 0.5);
    }
    // The clip rectangle needs no object matrix, only the view. It is drawn just for objects with
    // clipFlag set and a clip that is active and not empty.
    if ((flags & VDEBUG_CLIP_RECT) && clipActive && !clipEmpty && clipFlag) {
        const Point2d corners[4] = {screen({clipRect.left, clipRect.top}), screen({clipRect.right, clipRect.top}),
                                    screen({clipRect.right, clipRect.bottom}), screen({clipRect.left, clipRect.bottom})};
        fillQuad(corners, 0, 0.5, 1, 0.2);
        outlineQuad(brush, lineWidth, corners, 0, 0.5, 1, 1);
    }
    if (flags & VDEBUG_COLLIDER) {
        // A collider that cannot collide, through its own state or that of its hierarchy, is drawn
        // dark instead of white.
        const double grey = IsCollidableInHierarchy() ? 1 : 0.2;
        // A fresh alpha each frame makes the collider flicker, apart from what lies under it.
        const double alpha = double(std::rand() % 255) / 255;
        // Outline only, with an alpha from 0 to 254/255.
        DrawColliderOverlay(brush, lineWidth, false, grey, grey, grey, alpha);
    }
}

// Draws the shape the collider type selects. With fill set, the quads and the circle also get an
// interior at half the alpha; the Polygon and Obb cases do not read fill.
void ZObject::DrawColliderOverlay(const Image* brush, double lineWidth, bool fill, double r, double g, double b,
                                  double a) const
{
    const ScreenMapper screen{zoom ? zoom->GetView() : nullptr};
    auto quad = [&](const Point2d (&corners)[4]) {
        // The interior comes first so that the outline lies on top of it.
        if (fill)
            fillQuad(corners, r, g, b, a / 2);
        outlineQuad(brush, lineWidth, corners, r, g, b, a);
    };
    switch (colliderType) {
    case ColliderType::Object: {
        const double W = renderWidth, H = renderHeight;
        // The Object collider is the render rectangle under the object's world matrix, the same
        // corners as in the outline overlay.
        const Matrix4& M = objectToWorld;
        quad({screen(M, 0, 0), screen(M, W, 0), screen(M, W, H), screen(M, 0, H)});
        break;
    }
    // The vector graphics come from zoom, so without one nothing is drawn. The path is already in
    // world coordinates, which is why no object matrix is applied.
    case ColliderType::Polygon:
        if (zoom)
            zoom->GetVectorGraphics().DrawPath(&worldColliderPolygon, 0, 0, 0, 0, 1, 1, r, g, b, a);
        break;
    case ColliderType::Circle: {
        const Point2d c = screen(worldCenter);
        // The centre is in screen pixels, so the radius has to be scaled as well. Only the
        // horizontal scale is used, which keeps the shape a circle.
        const double radius = zoom && zoom->GetView() ? zoom->GetView()->ScaleX(worldColliderRadius)
                                                      : worldColliderRadius;
        if (fill)
            drawArc(brush, 16, true, false, false, false, lineWidth, c.x, c.y, radius, 0, 360, r, g, b, a / 2, r, g,
                    b, a / 2);
        drawArc(brush, 16, false, true, false, false, lineWidth, c.x, c.y, radius, 0, 360, r, g, b, a, r, g, b, a);
        break;
    }
    case ColliderType::Aabb: {
        // The box is stored as left, top, right, bottom; the corners are listed around the edge,
        // as the quad helper needs them.
        const double left = worldColliderBox[0], top = worldColliderBox[1];
        const double right = worldColliderBox[2], bottom = worldColliderBox[3];
        quad({screen({left, top}), screen({right, top}), screen({right, bottom}), screen({left, bottom})});
        break;
    }
    case ColliderType::Obb:
        // An empty corner list is skipped, so an object without computed box corners draws
        // nothing.
        if (zoom && worldColliderBoxCorners.count > 0)
            zoom->GetVectorGraphics().DrawPoints(worldColliderBoxCorners.data, worldColliderBoxCorners.count, 0, 0, 0,
                                                 0, 0, 0, 1, 1, r, g, b, a);
        break;
    case ColliderType::None: break;
    }
}
