/*
 * Draws the filled triangles first and the outline second, so that the border lies over the fill.
 * The texture filter, the blend mode and the context's brush and thickness outlive the call, so
 * each is read before it is changed and put back afterwards.
 */
#include "drawVectorShape.h"

#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "graphics/gles/cp_3d.h"

#include <algorithm>

void drawVectorShape(VGrafx& context, const SpriteSheet& view, const ArraySet4& shape, const VectorShapeStyle& style,
                     Image* lineBrush, const Matrix4& objectToScreen, double r, double g, double b, double a,
                     double baseThickness)
{
    const int filter = cp_3d_getTextureFilter();
    const int blend = cp_3d_getBlendMode();
    cp_3d_setTextureFilter(0);
    cp_3d_setBlendMode(1);
    const Color& fill = style.fillColor;
    if (style.fill)
        context.DrawFilled(&shape, &objectToScreen, VGrafx::SKIP_SHEET_TRANSFORM, false, fill.r * r, fill.g * g,
                           fill.b * b, fill.a * a);
    if (style.border) {
        Image* brush = context.GetLineBrush();
        const double contextThickness = context.GetLineThickness();
        const Color& line = style.borderColor;
        context.SetLineBrush(lineBrush);
        // With a base of 2 and a scale of 1.5, a width of 3 gives 9 pixels, a width of 0 counts as
        // 1 and gives 3, and a width of 12 gives 36, which the next line cuts to 32.
        const double thickness = baseThickness * (style.borderWidth > 0 ? style.borderWidth : 1) * view.GetScale();
        context.SetLineThickness(std::min(thickness, kMaxBorderPixels));
        context.DrawOutline(&shape, &objectToScreen, VGrafx::SKIP_SHEET_TRANSFORM, line.r * r, line.g * g,
                            line.b * b, line.a * a);
        context.SetLineBrush(brush);
        context.SetLineThickness(contextThickness);
    }
    cp_3d_setTextureFilter(filter);
    cp_3d_setBlendMode(blend);
}
