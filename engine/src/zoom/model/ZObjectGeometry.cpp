// The object's rectangle in its parent and its place in the world: the layout from the
// explicit or implicit size and the anchors, the transform from the origin, scale, rotation
// and translation, the world colour, corners, bounds and clip box, the screen matrices and
// the colliders in world coordinates.
#include "ZObject.h"

#include "Zoom.h"
#include "ZmlProject.h"

#include "graphics/vector/VGrafx.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.1415927;
constexpr double kDegreesToRadians = kPi / 180;
// Coordinates and sizes beyond this are clamped: no layout needs them, and a matrix built
// from them would lose every digit that matters.
constexpr double kGeometryLimit = 1e9;

double clampChannel(double value)
{
    if (value < 0)
        return 0;
    return value >= 1 || std::isnan(value) ? 1 : value;
}

// Not-a-number becomes 0 and huge values the limit, so a script's bad number never spreads
// through the matrices of a whole subtree.
double sane(double value)
{
    if (std::isnan(value))
        return 0;
    return std::clamp(value, -kGeometryLimit, kGeometryLimit);
}

bool isVerticalLine(AnchorLine line)
{
    return line == AnchorLine::Top || line == AnchorLine::VerticalCenter || line == AnchorLine::Bottom ||
           line == AnchorLine::Baseline;
}

struct ParentLines {
    double width, height, baseline;

    double Coordinate(AnchorLine line) const
    {
        switch (line) {
        case AnchorLine::Left:
        case AnchorLine::Top: return 0;
        case AnchorLine::HorizontalCenter: return width * 0.5;
        case AnchorLine::Right: return std::max(width - 1, 0.0);
        case AnchorLine::VerticalCenter: return height * 0.5;
        case AnchorLine::Bottom: return std::max(height - 1, 0.0);
        case AnchorLine::Baseline: return baseline;
        }
        return 0;
    }
};

} // namespace

// Resolves anchor i into its position; false when none of its bits took effect.
static bool resolveAnchor(ZObjectAnchor& anchor, uint32_t flags, int i, bool vertical, const ParentLines& lines)
{
    bool took = false;
    if (flags & anchorAbsoluteBit(i)) {
        anchor.position = anchor.offset;
        took = true;
    }
    if (flags & anchorRelativeBit(i)) {
        anchor.position = (vertical ? lines.height : lines.width) * anchor.fraction;
        took = true;
    }
    if ((flags & anchorLineBit(i)) && isVerticalLine(anchor.line) == vertical) {
        anchor.position = lines.Coordinate(anchor.line);
        took = true;
    }
    return took;
}

void ZObject::UpdateLayout()
{
    if (overrideImplicitDimensionsFlag) {
        implicitWidth = overrideImplicitWidth;
        implicitHeight = overrideImplicitHeight;
    }
    double x = sane(explicitXFlag ? explicitX : 0);
    double y = sane(explicitYFlag ? explicitY : 0);
    double w = sane(explicitWidthFlag ? explicitWidth : implicitWidth);
    double h = sane(explicitHeightFlag ? explicitHeight : implicitHeight);
    renderX = x;
    renderY = y;
    renderWidth = w;
    renderHeight = h;
    // The root has no parent to anchor to; its anchors are ignored.
    if (anchorFlags == 0 || !parent)
        return;

    const ParentLines lines = {parent->renderWidth, parent->renderHeight, parent->baseline};
    if (anchorFlags & ANCHOR_RELATIVE_WIDTH_BIT)
        w = lines.width * anchorsRelativeWidth;
    if (anchorFlags & ANCHOR_RELATIVE_HEIGHT_BIT)
        h = lines.height * anchorsRelativeHeight;

    bool top = resolveAnchor(anchors[ANCHOR_TOP], anchorFlags, ANCHOR_TOP, true, lines);
    if (top)
        y = anchors[ANCHOR_TOP].position;
    bool bottom = resolveAnchor(anchors[ANCHOR_BOTTOM], anchorFlags, ANCHOR_BOTTOM, true, lines);
    if (bottom) {
        if (top)
            h = anchors[ANCHOR_BOTTOM].position - anchors[ANCHOR_TOP].position + 1;
        else
            y = anchors[ANCHOR_BOTTOM].position - h;
    }
    bool left = resolveAnchor(anchors[ANCHOR_LEFT], anchorFlags, ANCHOR_LEFT, false, lines);
    if (left)
        x = anchors[ANCHOR_LEFT].position;
    bool right = resolveAnchor(anchors[ANCHOR_RIGHT], anchorFlags, ANCHOR_RIGHT, false, lines);
    if (right) {
        if (left)
            w = anchors[ANCHOR_RIGHT].position - anchors[ANCHOR_LEFT].position + 1;
        else
            x = anchors[ANCHOR_RIGHT].position - w;
    }
    const bool hcenter = resolveAnchor(anchors[ANCHOR_HCENTER], anchorFlags, ANCHOR_HCENTER, false, lines);
    if (hcenter)
        x = anchors[ANCHOR_HCENTER].position - w * 0.5;
    const bool vcenter = resolveAnchor(anchors[ANCHOR_VCENTER], anchorFlags, ANCHOR_VCENTER, true, lines);
    if (vcenter)
        y = anchors[ANCHOR_VCENTER].position - h * 0.5;
    if (resolveAnchor(anchors[ANCHOR_BASELINE], anchorFlags, ANCHOR_BASELINE, true, lines))
        y = anchors[ANCHOR_BASELINE].position - baseline;
    if (anchorFlags & ANCHOR_FILL_BIT) {
        x = y = 0;
        w = lines.width;
        h = lines.height;
        top = bottom = left = right = true;
    }
    if (anchorFlags & ANCHOR_CENTER_IN_BIT) {
        x = lines.width * 0.5 - w * 0.5;
        y = lines.height * 0.5 - h * 0.5;
    }
    if (anchorFlags & marginBit(0)) {
        const double m = margins[0];
        if (top) {
            y += m;
            h -= m;
        }
        if (bottom)
            h -= m;
        if (left) {
            x += m;
            w -= m;
        }
        if (right)
            w -= m;
    }
    if ((anchorFlags & marginBit(1)) && top) {
        y += margins[1];
        h -= margins[1];
    }
    if ((anchorFlags & marginBit(2)) && bottom)
        h -= margins[2];
    if ((anchorFlags & marginBit(3)) && left) {
        x += margins[3];
        w -= margins[3];
    }
    if ((anchorFlags & marginBit(4)) && right)
        w -= margins[4];
    if ((anchorFlags & marginBit(5)) && hcenter)
        x += margins[5];
    if ((anchorFlags & marginBit(6)) && vcenter)
        y += margins[6];

    renderX = sane(x);
    renderY = sane(y);
    renderWidth = std::max(sane(w), 0.0);
    renderHeight = std::max(sane(h), 0.0);
}

namespace {

Point2d originPoint(TransformOrigin origin, double w, double h)
{
    switch (origin) {
    case TransformOrigin::Center: return {w * 0.5, h * 0.5};
    case TransformOrigin::TopLeft: return {0, 0};
    case TransformOrigin::Top: return {w * 0.5, 0};
    case TransformOrigin::TopRight: return {w - 1, 0};
    case TransformOrigin::Left: return {0, h * 0.5};
    case TransformOrigin::Right: return {w - 1, h * 0.5};
    case TransformOrigin::BottomLeft: return {0, h - 1};
    case TransformOrigin::Bottom: return {w * 0.5, h - 1};
    case TransformOrigin::BottomRight: return {w - 1, h - 1};
    }
    return {0, 0};
}

Point2d mapped(const Matrix4& matrix, Point2d p)
{
    Matrix4::Point q = {p.x, p.y};
    matrix.TransformPoint(q);
    return {q.x, q.y};
}

} // namespace

void ZObject::UpdateTransform()
{
    const double W = renderWidth;
    const double H = renderHeight;
    const Point2d origin = originPoint(transformOrigin, W, H);
    originX = origin.x;
    originY = origin.y;

    const double neutralColor[4] = {1, 1, 1, 1};
    const double* inherited = parent ? parent->worldColor : neutralColor;
    const double own[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        worldColor[i] = clampChannel(inherited[i] * own[i]);
    const double parentRotation = parent ? parent->worldRotation : 0;
    const double parentScaleX = parent ? parent->worldScaleX : 1;
    const double parentScaleY = parent ? parent->worldScaleY : 1;
    worldRotation = sane(parentRotation + rotation);
    worldScaleX = sane(parentScaleX * scaleX);
    worldScaleY = sane(parentScaleY * scaleY);

    // The origin as the parent's scales and rotation carry it. Turned directly rather than
    // through its length and angle: the same point, but exact while nothing is rotated, so
    // unrotated layouts keep whole numbers.
    const double qx = origin.x * parentScaleX;
    const double qy = origin.y * parentScaleY;
    const double turn = parentRotation * kDegreesToRadians;
    const Point2d q = {qx * std::cos(turn) - qy * std::sin(turn), qx * std::sin(turn) + qy * std::cos(turn)};
    Point2d position = {sane(renderX + translateX), sane(renderY + translateY)};
    if (parent)
        position = mapped(parent->objectToWorld, position);

    objectToWorld.Identity();
    objectToWorld.Scale(worldScaleX, worldScaleY, 1);
    objectToWorld.RotateZ(worldRotation * kDegreesToRadians);
    const Point2d turnedOrigin = mapped(objectToWorld, origin);
    objectToWorld.Translate(-turnedOrigin.x, -turnedOrigin.y, 0);
    objectToWorld.Translate(q.x, q.y, 0);
    objectToWorld.Translate(position.x, position.y, 0);
    Matrix4 inverse = objectToWorld;
    if (inverse.Invert())
        worldToObject = inverse;

    worldCenter = mapped(objectToWorld, {W * 0.5, H * 0.5});
    const double right = std::max(W - 1, 0.0);
    const double bottom = std::max(H - 1, 0.0);
    const Point2d corners[] = {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}, {0, 0}};
    if (worldCorners.count != 5)
        worldCorners.Resize(5);
    for (int i = 0; i < 5; ++i)
        worldCorners.data[i] = mapped(objectToWorld, corners[i]);
    worldBounds = {worldCorners.data[0].x, worldCorners.data[0].y, worldCorners.data[0].x, worldCorners.data[0].y};
    for (int i = 1; i < 4; ++i) {
        worldBounds.left = std::min(worldBounds.left, worldCorners.data[i].x);
        worldBounds.top = std::min(worldBounds.top, worldCorners.data[i].y);
        worldBounds.right = std::max(worldBounds.right, worldCorners.data[i].x);
        worldBounds.bottom = std::max(worldBounds.bottom, worldCorners.data[i].y);
    }

    clipActive = parent ? parent->clipActive : false;
    clipEmpty = parent ? parent->clipEmpty : false;
    clipRect = parent ? parent->clipRect : ZBox();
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

void ZObject::LoadColliderShape()
{
    colliderShape.Free();
    if (colliderPolygon.empty() || !zoom)
        return;
    VGrafx& graphics = zoom->GetVectorGraphics();
    const char* directory = project ? project->GetDirectory().c_str() : "";
    if (graphics.LoadSVGShape(&colliderShape, colliderPolygon.c_str(), directory, zoom->GetTranslator(), nullptr,
                              nullptr, colliderPolygonCurveTolerance) &&
        !graphics.TriangulateShape(&colliderShape))
        colliderShape.Free();
}

void ZObject::UpdateCollider()
{
    if (colliderPolygonCurveTolerance != lastColliderPolygonCurveTolerance || colliderPolygon != lastColliderPolygon)
        LoadColliderShape();
    worldColliderPolygon.Assign(colliderShape);
    if (zoom)
        zoom->GetVectorGraphics().ReOriginShape(&worldColliderPolygon, objectToWorld);

    const double s = std::min(worldScaleX, worldScaleY);
    worldColliderRadius = colliderCircleRadius * s;
    const double hx = colliderBoxWidth * s * 0.5;
    const double hy = colliderBoxHeight * s * 0.5;
    auto truncated = [](double v) { return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); };
    worldColliderBox[0] = truncated(worldCenter.x - hx);
    worldColliderBox[1] = truncated(worldCenter.y - hy);
    worldColliderBox[2] = truncated(worldCenter.x + hx);
    worldColliderBox[3] = truncated(worldCenter.y + hy);

    const Point2d box[] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}, {-hx, -hy}};
    const double turn = worldRotation * kDegreesToRadians;
    const double c = std::cos(turn);
    const double sn = std::sin(turn);
    if (worldColliderBoxCorners.count != 5)
        worldColliderBoxCorners.Resize(5);
    for (int i = 0; i < 5; ++i)
        worldColliderBoxCorners.data[i] = {worldCenter.x + box[i].x * c - box[i].y * sn,
                                           worldCenter.y + box[i].x * sn + box[i].y * c};

    lastColliderPolygonCurveTolerance = colliderPolygonCurveTolerance;
    lastColliderPolygon = colliderPolygon;
}

// A selection sort by zOrder: each position takes the smallest of the rest (the earliest of
// equal ones). Its order is what the drawing and the finders see, ties included, so it is
// kept; but an interface can hold thousands of siblings, so the same order is found without
// the sort's n x n comparisons: nothing to do when the children are in order already, and
// otherwise a tournament over the positions gives the earliest smallest of the rest at each
// step in log n comparisons.
void ZObject::SortChildrenByZOrder()
{
    const size_t n = children.size();
    bool inOrder = true;
    for (size_t i = 0; i < n; ++i) {
        if (std::isnan(children[i]->zOrder)) {
            // Without an order among all of them, only the sort itself gives its result.
            for (size_t k = 0; k < n; ++k) {
                size_t smallest = k;
                for (size_t j = k + 1; j < n; ++j)
                    if (children[j]->zOrder < children[smallest]->zOrder)
                        smallest = j;
                std::swap(children[k], children[smallest]);
            }
            return;
        }
        inOrder = inOrder && (i == 0 || !(children[i]->zOrder < children[i - 1]->zOrder));
    }
    if (inOrder)
        return;
    // tree[leaves + p] is position p (or n once p is placed); each node holds the winner of
    // its two: the smaller, and the earlier of equal ones.
    size_t leaves = 1;
    while (leaves < n)
        leaves *= 2;
    std::vector<size_t> tree(2 * leaves, n);
    auto winner = [&](size_t a, size_t b) {
        if (a == n || b == n)
            return a == n ? b : a;
        return children[b]->zOrder < children[a]->zOrder ? b : a;
    };
    auto replay = [&](size_t position) {
        for (size_t node = (leaves + position) / 2; node > 0; node /= 2)
            tree[node] = winner(tree[2 * node], tree[2 * node + 1]);
    };
    for (size_t p = 0; p < n; ++p)
        tree[leaves + p] = p;
    for (size_t node = leaves - 1; node > 0; --node)
        tree[node] = winner(tree[2 * node], tree[2 * node + 1]);
    for (size_t i = 0; i < n; ++i) {
        const size_t smallest = tree[1];
        std::swap(children[i], children[smallest]);
        tree[leaves + i] = n;
        replay(i);
        replay(smallest);
    }
}
