// Hit tests in world coordinates (a point, another object, a ray) against the object's
// rectangle or the collider its colliderType chooses, and the point mappings between
// object, parent, world and screen.
#include "ZObject.h"

#include "core/math/geometry.h"
#include "core/math/trigTables.h"

#include <cmath>

namespace {

// One side of a touch test: the shape the object's collider type stands for.
struct HitShape {
    // The kind decides which fields are filled: Corners and PolygonList use points and count,
    // Circle uses center and radius, Box uses box. The points are borrowed from the object, so a
    // shape must not outlive it or a change of its arrays.
    enum Kind { Nothing, Corners, PolygonList, Circle, Box } kind = Nothing;
    const Point2d* points = nullptr;
    int count = 0;
    Point2d center = {};
    double radius = 0;
    ZBox box; // the box of Box; the world bounds of Corners
};

// Without useCollider the object's own rectangle stands in, whatever its collider type, so even an
// object of type None can then be hit.
HitShape shapeOf(const ZObject& o, bool useCollider)
{
    HitShape shape;
    const ColliderType type = useCollider ? o.colliderType : ColliderType::Object;
    switch (type) {
    case ColliderType::None: break;
    case ColliderType::Object:
        shape.kind = HitShape::Corners;
        shape.points = o.worldCorners.data;
        shape.count = o.worldCorners.count;
        shape.box = o.worldBounds;
        break;
    case ColliderType::Polygon:
        shape.kind = HitShape::PolygonList;
        shape.points = o.worldColliderPolygon.pieceOutlines.data;
        shape.count = o.worldColliderPolygon.pieceOutlines.count;
        break;
    case ColliderType::Circle:
        shape.kind = HitShape::Circle;
        shape.center = o.worldCenter;
        shape.radius = o.worldColliderRadius;
        break;
    case ColliderType::Aabb:
        shape.kind = HitShape::Box;
        shape.box = {double(o.worldColliderBox[0]), double(o.worldColliderBox[1]), double(o.worldColliderBox[2]),
                     double(o.worldColliderBox[3])};
        break;
    // The corners of a turned box cannot be held as left, top, right and bottom, so it is tested
    // as a polygon and not as a Box.
    case ColliderType::Obb:
        shape.kind = HitShape::PolygonList;
        shape.points = o.worldColliderBoxCorners.data;
        shape.count = o.worldColliderBoxCorners.count;
        break;
    }
    return shape;
}

// Edges count as touching: a box from 0 to 10 and one from 10 to 20 touch at 10.
bool boxesTouch(const ZBox& a, const ZBox& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool isPolygon(const HitShape& s)
{
    return s.kind == HitShape::Corners || s.kind == HitShape::PolygonList;
}

// The pair tests; a and b are never Nothing.
bool shapesTouch(const HitShape& a, const HitShape& b)
{
    if (isPolygon(a) && isPolygon(b)) {
        // A cheap rejection before the polygon test. It needs Corners on both sides, since a
        // PolygonList leaves its box unfilled.
        if (a.kind == HitShape::Corners && b.kind == HitShape::Corners && !boxesTouch(a.box, b.box))
            return false;
        return polygonListsTouch(a.points, a.count, b.points, b.count);
    }
    if (a.kind == HitShape::Circle && b.kind == HitShape::Circle)
        return circlesTouch(a.center.x, a.center.y, a.radius, b.center.x, b.center.y, b.radius);
    if (a.kind == HitShape::Box && b.kind == HitShape::Box)
        return boxesTouch(a.box, b.box);
    // Brings the pair into the order circle, box, polygon, so each mix needs one test: polygon and
    // box become box and polygon, box and circle become circle and box. One swap is enough. Two
    // circles or two boxes must have been settled above, or they would be swapped without end.
    if (b.kind == HitShape::Circle || (b.kind == HitShape::Box && a.kind != HitShape::Circle))
        return shapesTouch(b, a);
    // a is a circle or a box, b something else.
    if (a.kind == HitShape::Circle) {
        if (b.kind == HitShape::Box)
            return circleTouchesRect(a.center.x, a.center.y, a.radius, b.box.left, b.box.top, b.box.right,
                                     b.box.bottom);
        return circleTouchesPolygonList(b.points, b.count, a.center.x, a.center.y, a.radius);
    }
    // A box against a polygon; the rectangle of an object is first held against its bounds.
    if (b.kind == HitShape::Corners && !boxesTouch(a.box, b.box))
        return false;
    return rectTouchesPolygonList(a.box.left, a.box.top, a.box.right, a.box.bottom, b.points, b.count);
}

// Works on a copy, so the caller's point changes only when the result is assigned.
Point2d mappedPoint(const Matrix4& matrix, Point2d p)
{
    Matrix4::Point q = {p.x, p.y};
    matrix.TransformPoint(q);
    return {q.x, q.y};
}

} // namespace

bool ZObject::IsPointInside(bool useCollider, bool useClip, double x, double y) const
{
    // The clip comes first: a point on the shape but outside the clip rectangle is a miss, and an
    // empty clip rejects every point. Points exactly on the clip border are kept.
    if (useClip && clipActive &&
        (clipEmpty || x < clipRect.left || x > clipRect.right || y < clipRect.top || y > clipRect.bottom))
        return false;
    const HitShape shape = shapeOf(*this, useCollider);
    switch (shape.kind) {
    case HitShape::Nothing: return false;
    // The bounds reject most far points before the exact test. For a square of side 10 turned by
    // 45 degrees the bounds are about 14.1 wide, so a point in a corner of the bounds passes the
    // first test and fails the second.
    case HitShape::Corners:
        return pointInRectF(x, y, worldBounds.left, worldBounds.top, worldBounds.right, worldBounds.bottom) &&
               pointInPolygon(shape.points, shape.count, x, y);
    case HitShape::PolygonList: return pointInPolygonList(shape.points, shape.count, x, y);
    case HitShape::Circle: return distanceF(x, y, shape.center.x, shape.center.y) <= shape.radius;
    case HitShape::Box: return x >= shape.box.left && x <= shape.box.right && y >= shape.box.top && y <= shape.box.bottom;
    }
    return false;
}

// useCollider applies to both objects alike. A collider of type None on either side ends the test
// here, which keeps Nothing out of shapesTouch.
bool ZObject::IsTouching(const ZObject& other, bool useCollider) const
{
    const HitShape mine = shapeOf(*this, useCollider);
    const HitShape theirs = shapeOf(other, useCollider);
    if (mine.kind == HitShape::Nothing || theirs.kind == HitShape::Nothing)
        return false;
    return shapesTouch(mine, theirs);
}

bool ZObject::IsRayTouching(bool useCollider, double x, double y, double angle, double length) const
{
    // Rays are tested against colliders only; the plain rectangle is reached just through a
    // collider of type Object.
    if (!useCollider)
        return false;
    // The angle is in degrees and the ray ends after length: from (10, 20) at angle 90 with length
    // 5 it runs to about (10, 25).
    const double turn = angle * (M_PI / 180);
    const Point2d from = {x, y};
    const Point2d to = {x + std::cos(turn) * length, y + std::sin(turn) * length};
    const HitShape shape = shapeOf(*this, true);
    switch (shape.kind) {
    case HitShape::Nothing: return false;
    case HitShape::Corners:
    case HitShape::PolygonList: return segmentTouchesPolygonList(from, to, shape.points, shape.count);
    case HitShape::Circle: return segmentTouchesCircle(from, to, shape.center.x, shape.center.y, shape.radius);
    case HitShape::Box:
        return segmentTouchesRect(from, to, shape.box.left, shape.box.top, shape.box.right, shape.box.bottom);
    }
    return false;
}

// Looks only at the object's centre, so a large object whose edge reaches into the circle does not
// count. A distance equal to the radius does.
bool ZObject::IsCenterInRadius(double x, double y, double radius) const
{
    return distanceF(x, y, worldCenter.x, worldCenter.y) <= radius;
}

// Replaces the point in place and returns false only for a null pointer. Like the other mappings
// it reads stored matrices, so a position changed since they were last computed does not show yet.
bool ZObject::MapToWorld(Point2d* point) const
{
    if (!point)
        return false;
    *point = mappedPoint(objectToWorld, *point);
    return true;
}

bool ZObject::MapFromWorld(Point2d* point) const
{
    if (!point)
        return false;
    *point = mappedPoint(worldToObject, *point);
    return true;
}

// Uses the object's stored screen matrix directly instead of going through world coordinates
// first.
bool ZObject::MapToScreen(Point2d* point) const
{
    if (!point)
        return false;
    *point = mappedPoint(objectToScreen, *point);
    return true;
}

bool ZObject::MapFromScreen(Point2d* point) const
{
    if (!point)
        return false;
    *point = mappedPoint(screenToObject, *point);
    return true;
}

// Goes from the object to the world and from there into the parent's space. Without a parent the
// point stays as it was and the result is still true.
bool ZObject::MapToParent(Point2d* point) const
{
    if (!point)
        return false;
    if (parent)
        *point = mappedPoint(parent->worldToObject, mappedPoint(objectToWorld, *point));
    return true;
}

// The reverse path of MapToParent, with the parent's matrix applied first; swapping the two steps
// would give a different point.
bool ZObject::MapFromParent(Point2d* point) const
{
    if (!point)
        return false;
    if (parent)
        *point = mappedPoint(worldToObject, mappedPoint(parent->objectToWorld, *point));
    return true;
}

// Passing through world coordinates means the two objects need no common ancestor. If either
// pointer is null the point is left untouched.
bool ZObject::MapToObject(const ZObject* other, Point2d* point) const
{
    if (!point || !other)
        return false;
    *point = mappedPoint(other->worldToObject, mappedPoint(objectToWorld, *point));
    return true;
}

// The inverse of MapToObject: the point is taken in the other object's space and comes back in
// this one's.
bool ZObject::MapFromObject(const ZObject* other, Point2d* point) const
{
    if (!point || !other)
        return false;
    *point = mappedPoint(worldToObject, mappedPoint(other->objectToWorld, *point));
    return true;
}
