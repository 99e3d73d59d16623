// Drawing a vector shape of a widget: its triangles in the fill colour and its outline with
// the root's line brush, each only when its colour is given, every colour times the object's.
#pragma once

#include "core/containers/ArraySet4.h"
#include "core/Color.h"

class Image;
class Matrix4;
class SpriteSheet;
class VGrafx;

struct VectorShapeStyle {
    bool fill = false;
    Color fillColor;
    bool border = false;
    Color borderColor;
    double borderWidth = 0;
};

// A border is drawn at most this many pixels thick: each of its segments is a brushed line of
// that thickness, and a document's border width would otherwise make every one of them cover
// the screen.
constexpr double kMaxBorderPixels = 32;

// With texture filter 0 and blend mode 1 for its duration; the border is baseThickness times
// the border width (times 1 for a width of 0 or less) times the view's scale thick, at most
// kMaxBorderPixels. The context's brush and thickness are restored.
void drawVectorShape(VGrafx& context, const SpriteSheet& view, const ArraySet4& shape, const VectorShapeStyle& style,
                     Image* lineBrush, const Matrix4& objectToScreen, double r, double g, double b, double a,
                     double baseThickness);
