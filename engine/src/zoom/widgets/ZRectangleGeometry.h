// The geometry of a scripted rectangle: its box, border and fill colours (each possibly not
// given), border width, corner radius and steps, the outline built from them and its fill
// triangles. The outline is rebuilt only when the box, radius or steps change; colours apply at
// each draw.
#pragma once

#include "zoom/model/DocumentBudget.h"

#include "core/containers/ArraySet4.h"
#include "core/Color.h"

#include <cstdint>

class Image;
class Matrix4;
class SpriteSheet;
class VGrafx;

class ZRectangleGeometry {
public:
    // The outline takes at most this many steps a corner, whatever the steps asked.
    static constexpr int kMaxCornerSteps = 90;

    // Everything 0, not given or empty; the outline's storage is kept.
    void Reset();
    // Reset, then the view and context and the first build; false (record left reset) without
    // either.
    bool Setup(SpriteSheet* view, VGrafx* context, double x, double y, double width, double height);
    // Rebuilds the outline and triangles when the box, radius or corner steps differ from the
    // last build; true when it rebuilt.
    bool Update();
    // The fill and the border in their colours times (r, g, b, a); the border `baseThickness`
    // times the border width thick (times 1 for a width of 0 or less), scaled by the view.
    void Draw(Image* lineBrush, const Matrix4& objectToScreen, double r, double g, double b, double a,
              double baseThickness);
    // Every field and both point lists; the last-built values become 0.
    void Copy(const ZRectangleGeometry& other);
    // Releases the point lists' storage.
    void Free()
    {
        shape.Free();
        claim.Release();
    }
    // Takes what the rectangle keeps from the document's allowance (none: no bound).
    void Bind(std::shared_ptr<DocumentBudget> allowance);
    // True once after the document's allowance refused the outline.
    bool TakeRefusal();

    double x = 0, y = 0, width = 0, height = 0;
    bool borderColorFlag = false;
    Color borderColor;
    double borderWidth = 0;
    bool colorFlag = false;
    Color color;
    double radius = 0;
    int32_t cornerSteps = 0;
    SpriteSheet* view = nullptr;
    VGrafx* context = nullptr;
    // The outline as segments and the fill as triangles, in object coordinates.
    ArraySet4 shape;
    // The document's geometry the rectangle keeps: past it, it keeps and draws nothing.
    BudgetClaim claim{DocumentBudget::GEOMETRY};

private:
    void Build();
    // Each outline segment is kept and drawn as a border; each fill triangle is kept.
    uint64_t Units() const;
    void Refuse();
    void Remember();

    double lastX = 0, lastY = 0, lastWidth = 0, lastHeight = 0, lastRadius = 0;
    int32_t lastCornerSteps = 0;
    bool refusal = false;
};
