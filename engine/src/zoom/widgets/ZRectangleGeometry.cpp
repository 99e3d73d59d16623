/*
 * Builds a rounded box's outline and fill triangles within a document budget and draws them.
 * Callers change the public fields freely and then call Update, which compares them with the
 * values of the last build and calls Build on a difference. Build checks the budget, makes the
 * points, triangulates them and charges what was really made. When there is no room, Refuse
 * empties the shape and leaves a mark for TakeRefusal.
 */
#include "ZRectangleGeometry.h"

#include "drawVectorShape.h"

#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "graphics/vector/vprimitives.h"

#include <algorithm>

void ZRectangleGeometry::Reset()
{
    // The box and the last-built values below both become 0, so an Update straight after a Reset
    // finds no difference and leaves the shape empty.
    x = y = width = height = 0;
    borderColorFlag = colorFlag = false;
    borderColor = color = Color();
    borderWidth = radius = 0;
    cornerSteps = 0;
    view = nullptr;
    context = nullptr;
    shape.segments.count = shape.triangles.count = shape.outline.count = shape.pieceOutlines.count = 0;
    shape.pieceCount = 0;
    lastX = lastY = lastWidth = lastHeight = lastRadius = 0;
    lastCornerSteps = 0;
    claim.Release();
    refusal = false;
}

bool ZRectangleGeometry::Setup(SpriteSheet* newView, VGrafx* newContext, double newX, double newY, double newWidth,
                               double newHeight)
{
    Reset();
    if (!newView || !newContext)
        return false;
    view = newView;
    context = newContext;
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    Build();
    return true;
}

bool ZRectangleGeometry::Update()
{
    // Colours and border width are left out because they do not shape the outline; Draw reads them
    // afresh.
    if (x == lastX && y == lastY && width == lastWidth && height == lastHeight && radius == lastRadius &&
        cornerSteps == lastCornerSteps)
        return false;
    Build();
    return true;
}

void ZRectangleGeometry::Build()
{
    // Negative steps are read as square corners: the outline needs 0 or more. A step a degree is
    // finer than any screen shows, and keeps the outline one the triangulation takes quickly.
    const int steps = std::clamp(cornerSteps, 0, kMaxCornerSteps);
    // Each of the four corners gives steps + 1 points: 0 steps make 4 points, 10 make 44, and the
    // limit of 90 makes 364.
    const int capacity = 4 * steps + 4;
    // The hull of the outline's ends has at most twice its segments' points, and as many
    // triangles.
    claim.Release();
    // The old claim was released just above, so the rectangle's own previous share counts as free
    // room. The test uses the worst case, before any point is made: for each point its own unit,
    // its border units and two triangles.
    if (claim.Room() < (1 + DocumentBudget::kBorderUnits + 2) * uint64_t(capacity)) {
        Refuse();
        return;
    }
    shape.segments.Resize(capacity);
    int count = 0;
    // The builder limits the radius to half of (width + 1) and of (height + 1).
    roundedRectVertices(shape.segments.data, &count, capacity, steps, x, y, x + width, y + height,
                        std::max(radius, 0.0));
    shape.segments.count = count;
    shape.triangles.count = 0;
    if (context && count > 0)
        context->TriangulateHull(&shape);
    // Charges the real counts, which stay within the worst case tested above.
    claim.Hold(Units());
    Remember();
}

void ZRectangleGeometry::Refuse()
{
    shape.segments.count = shape.triangles.count = 0;
    refusal = true;
    // Remembering the refused values keeps Update from trying the same build again on each call.
    Remember();
}

void ZRectangleGeometry::Remember()
{
    lastX = x;
    lastY = y;
    lastWidth = width;
    lastHeight = height;
    lastRadius = radius;
    lastCornerSteps = cornerSteps;
}

uint64_t ZRectangleGeometry::Units() const
{
    // Counts are raised to at least 0 before the cast, since a negative one would turn into a huge
    // unsigned number.
    return (1 + DocumentBudget::kBorderUnits) * uint64_t(std::max(shape.segments.count, 0)) +
           uint64_t(std::max(shape.triangles.count, 0));
}

void ZRectangleGeometry::Bind(std::shared_ptr<DocumentBudget> allowance)
{
    claim.Bind(std::move(allowance));
    // Points built before the allowance was known must fit it too, or they are dropped.
    if (!claim.Hold(Units()))
        Refuse();
}

bool ZRectangleGeometry::TakeRefusal()
{
    const bool refused = refusal;
    refusal = false;
    return refused;
}

void ZRectangleGeometry::Draw(Image* lineBrush, const Matrix4& objectToScreen, double r, double g, double b, double a,
                              double baseThickness)
{
    if (!context || !view)
        return;
    drawVectorShape(*context, *view, shape, {colorFlag, color, borderColorFlag, borderColor, borderWidth}, lineBrush,
                    objectToScreen, r, g, b, a, baseThickness);
}

void ZRectangleGeometry::Copy(const ZRectangleGeometry& other)
{
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    borderColorFlag = other.borderColorFlag;
    borderColor = other.borderColor;
    borderWidth = other.borderWidth;
    colorFlag = other.colorFlag;
    color = other.color;
    radius = other.radius;
    cornerSteps = other.cornerSteps;
    view = other.view;
    context = other.context;
    shape.Assign(other.shape);
    claim = other.claim;
    // The copied points need their own share of the budget. If it is refused they are dropped
    // without a mark; the zeroed last-built values make the next Update build again, unless all
    // inputs are 0, and that build marks a refusal.
    if (!claim.Hold(Units()))
        shape.segments.count = shape.triangles.count = 0;
    lastX = lastY = lastWidth = lastHeight = lastRadius = 0;
    lastCornerSteps = 0;
}
