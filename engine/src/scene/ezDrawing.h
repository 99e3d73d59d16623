// What the Ez widgets share of drawing: points through the owning widget's transform (the
// identity when there is none), clipping to a transformed area, filled and outlined rectangles,
// and a font prepared for the debug labels.
#pragma once

#include "core/math/shapes2d.h"

class AFont;
class Image;
class Matrix4;

Point2d ezTransformPoint(const Matrix4* transform, double x, double y);
// Clips drawing to the bounding box of the area's transformed corners and switches clipping on.
void ezClipToArea(const Matrix4* transform, double x, double y, double width, double height);
// Two triangles through the transform.
void ezFillRect(const Matrix4* transform, double x, double y, double width, double height, double r, double g,
                double b, double a);
// Four brush lines through the transform.
void ezOutlineRect(const Matrix4* transform, double x, double y, double width, double height, const Image* brush,
                   double thickness, double r, double g, double b, double a);

// The font of the debug labels while it lives: draw state reset, unturned and unscaled at the
// opacity, in screen pixels; the font's coordinate mode comes back at the end.
class EzLabelFont {
public:
    EzLabelFont(AFont* font, double opacity);
    ~EzLabelFont();
    EzLabelFont(const EzLabelFont&) = delete;
    EzLabelFont& operator=(const EzLabelFont&) = delete;

    AFont* operator->() const { return font; }
    explicit operator bool() const { return font != nullptr; }

private:
    AFont* font;
    int virtualCoordinates = 0;
};
