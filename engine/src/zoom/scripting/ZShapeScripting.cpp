/*
 * Registers the Lua class ZShape on top of ZObject. Text-valued properties are bound by name alone
 * through textProperty, while numbers and flags read and write the object's fields directly, so
 * for those a script's assignment is a plain store with no further call.
 */
#include "zoom/widgets/ZShape.h"
#include "zoom/widgets/widgetAttributes.h"
#include "widgetProperties.h"
#include "widgetScripting.h"

void registerZShapeScripting(lua_State* L)
{
    kvlua::Class<ZShape> cls(L, "ZShape");
    cls.base<ZObject>();
    textProperty(cls, "borderColor");
    cls.property("borderWidth", [](ZShape& o) { return o.shape.borderWidth; },
                 [](ZShape& o, double value) { o.shape.borderWidth = value; });
    textProperty(cls, "color");
    // Scripts pass a double, but what gets stored is that value cut to a 32-bit integer.
    cls.property("polygonCurveTolerance", [](ZShape& o) { return o.shape.curveTolerance; },
                 [](ZShape& o, double value) { o.shape.curveTolerance = truncateToInt32(value); });
    textProperty(cls, "polygon");
    cls.property("setColliderPolygonFlag", &ZShape::setColliderPolygonFlag)
        .property("mirrorFlag", [](ZShape& o) { return o.shape.mirror; }, [](ZShape& o, bool on) { o.shape.mirror = on; })
        .property("flipFlag", [](ZShape& o) { return o.shape.flip; }, [](ZShape& o, bool on) { o.shape.flip = on; });
    for (const char* name : {"polygonFillMode", "borderLeft", "borderTop", "borderRight", "borderBottom"})
        textProperty(cls, name);
}
