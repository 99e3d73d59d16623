// The object's rectangle in its parent and its place in the world: the size from the
// explicit or implicit attributes, the position carried down from the parent, the world
// colour, corners, bounds and clip box, and the screen matrices.
#include "ZObject.h"

#include "Zoom.h"

#include <algorithm>
#include <cmath>

namespace {

double clampChannel(double value)
{
    if (value < 0)
        return 0;
    // NaN fails the comparison above and ends here as 1, so it does not spread to the children's
    // colours.
    return value >= 1 || std::isnan(value) ? 1 : value;
}

} // namespace

void ZObject::UpdateLayout()
{
    // The override replaces the implicit size itself, so an explicit size still wins: an override
    // of 50 with an explicit width of 80 renders 80.
    if (overrideImplicitDimensionsFlag) {
        implicitWidth = overrideImplicitWidth;
        implicitHeight = overrideImplicitHeight;
    }
    renderX = explicitXFlag ? explicitX : 0;
    renderY = explicitYFlag ? explicitY : 0;
    renderWidth = explicitWidthFlag ? explicitWidth : implicitWidth;
    renderHeight = explicitHeightFlag ? explicitHeight : implicitHeight;
}

// Reads the parent's world values and this object's render rectangle, so the parent's
// UpdateTransform and this object's UpdateLayout have to come first.
void ZObject::UpdateTransform()
{
    const double parentColor[4] = {1, 1, 1, 1};
    const double* inherited = parent ? parent->worldColor : parentColor;
    const double own[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        worldColor[i] = clampChannel(inherited[i] * own[i]);
    worldRotation = (parent ? parent->worldRotation : 0) + rotation;
    worldScaleX = (parent ? parent->worldScaleX : 1) * scaleX;
    worldScaleY = (parent ? parent->worldScaleY : 1) * scaleY;

    // The object's origin, carried into the world by its parent.
    Matrix4::Point position = {renderX + translateX, renderY + translateY};
    if (parent)
        parent->objectToWorld.TransformPoint(position);
    // The matrix is rebuilt as a translation only; rotation and scale travel separately in the
    // world fields. With a parent at (100, 50), a renderX of 10 and a translateX of 5 give the
    // origin (115, 50).
    objectToWorld.Identity();
    objectToWorld.Translate(position.x, position.y, 0);
    Matrix4 inverse = objectToWorld;
    if (inverse.Invert())
        worldToObject = inverse;

    Matrix4::Point center = {renderWidth * 0.5, renderHeight * 0.5};
    objectToWorld.TransformPoint(center);
    worldCenter = {center.x, center.y};
    // Corners lie on the last pixel, not past it: a width of 10 gives 9, and a width of 0 stays at
    // 0. The fifth corner repeats the first to close the outline.
    const double right = std::max(renderWidth - 1, 0.0);
    const double bottom = std::max(renderHeight - 1, 0.0);
    const Point2d corners[] = {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}, {0, 0}};
    if (worldCorners.count < 5)
        worldCorners.Resize(5);
    worldBounds = {corners[0].x + position.x, corners[0].y + position.y, corners[2].x + position.x,
                   corners[2].y + position.y};
    for (int i = 0; i < 5; ++i)
        worldCorners.data[i] = {corners[i].x + position.x, corners[i].y + position.y};

    clipActive = parent ? parent->clipActive : false;
    clipEmpty = parent ? parent->clipEmpty : false;
    clipRect = parent ? parent->clipRect : ZBox();
    // The parent's clip is narrowed, never widened. Touching edges still overlap because the
    // bounds are inclusive: a clip of 0 to 99 and bounds of 99 to 150 leave 99 to 99. When nothing
    // overlaps, clipRect keeps the parent's box, so clipEmpty has to be tested before it.
    if (clipFlag && !clipEmpty) {
        if (!clipActive) {
            clipRect = worldBounds;
            clipActive = true;
        } else if (clipRect.left <= worldBounds.right && worldBounds.left <= clipRect.right &&
                   clipRect.top <= worldBounds.bottom && worldBounds.top <= clipRect.bottom) {
            clipRect = {std::max(clipRect.left, worldBounds.left), std::max(clipRect.top, worldBounds.top),
                        std::min(clipRect.right, worldBounds.right), std::min(clipRect.bottom, worldBounds.bottom)};
        } else {
            clipEmpty = true;
        }
    }

    objectToScreen = objectToWorld;
    if (zoom)
        zoom->AppendDesignToScreen(objectToScreen);
    Matrix4 screenInverse = objectToScreen;
    if (screenInverse.Invert())
        screenToObject = screenInverse;
}

// A selection sort by zOrder: each position takes the smallest of the rest (the earliest of
// equal ones).
void ZObject::SortChildrenByZOrder()
{
    for (size_t i = 0; i < children.size(); ++i) {
        size_t smallest = i;
        for (size_t j = i + 1; j < children.size(); ++j)
            if (children[j]->zOrder < children[smallest]->zOrder)
                smallest = j;
        // The swap can reorder equals: zOrders 2a, 2b, 1 become 1, 2b, 2a.
        if (smallest != i)
            std::swap(children[i], children[smallest]);
    }
}
