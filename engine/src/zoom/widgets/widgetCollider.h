// The collider polygon of a widget that can follow its own drawn outline.
#pragma once

#include "core/containers/ArraySet4.h"

class ZObject;

// The outline becomes the object's collider polygon: copied, triangulated and carried into
// world coordinates.
void setColliderFromOutline(ZObject& object, const ArraySet4& outline);
// The collider polygon as the object's "colliderPolygon" attribute gives it (none when empty
// or unreadable).
void restoreColliderFromAttribute(ZObject& object);
