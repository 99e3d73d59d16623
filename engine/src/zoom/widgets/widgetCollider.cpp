/*
 * Keeps an object's two collider polygons in step with a drawn outline: the local one is copied
 * and triangulated, then the world one is made from it with the object's current objectToWorld.
 */
#include "widgetCollider.h"

#include "zoom/model/ZObject.h"
#include "zoom/model/Zoom.h"

#include "graphics/vector/VGrafx.h"

void setColliderFromOutline(ZObject& object, const ArraySet4& outline)
{
    object.colliderShape.Assign(outline);
    // Triangulation borrows the Zoom's vector graphics, so it is skipped for an object without a
    // Zoom, as it is for an empty outline.
    if (Zoom* zoom = object.GetZoom(); zoom && object.colliderShape.segments.count > 0)
        zoom->GetVectorGraphics().TriangulatePolygon(&object.colliderShape);
    object.worldColliderPolygon.Assign(object.colliderShape);
    for (int i = 0; i < object.worldColliderPolygon.segments.count; ++i) {
        Segment2d& s = object.worldColliderPolygon.segments.data[i];
        Matrix4::Point a = {s.a.x, s.a.y}, b = {s.b.x, s.b.y};
        object.objectToWorld.TransformPoint(a);
        object.objectToWorld.TransformPoint(b);
        s = {{a.x, a.y}, {b.x, b.y}};
    }
}

void restoreColliderFromAttribute(ZObject& object)
{
    // Sets the attribute to its own stored text, so that the polygon is read from it again.
    object.SetAttribute("colliderPolygon", object.colliderPolygon);
}
