// Point tests of an object by the rectangle and box colliders of its last update.
#include "ZObject.h"

bool ZObject::MapFromWorld(Point2d* point) const
{
    if (!point)
        return false;
    Matrix4::Point p = {point->x, point->y};
    worldToObject.TransformPoint(p);
    *point = {p.x, p.y};
    return true;
}

bool ZObject::IsPointInside(bool useCollider, bool useClip, double x, double y) const
{
    if (useClip && clipActive &&
        (clipEmpty || x < clipRect.left || x > clipRect.right || y < clipRect.top || y > clipRect.bottom))
        return false;
    if (useCollider && colliderType != ColliderType::Object)
        return false;
    Point2d local = {x, y};
    MapFromWorld(&local);
    return local.x >= 0 && local.y >= 0 && local.x < renderWidth && local.y < renderHeight;
}
