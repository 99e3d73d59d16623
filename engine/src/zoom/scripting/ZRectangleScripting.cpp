/*
 * Makes a rectangle's look available to Lua. The two colours pass through the attribute texts, so
 * scripts use the same form as documents, while width, radius and corner steps are written
 * straight into the geometry.
 */
#include "zoom/widgets/ZRectangle.h"
#include "zoom/widgets/widgetAttributes.h"
#include "widgetScripting.h"
#include "zobjectScripting.h"

#include "lua/LuaClass.h"

void registerZRectangleScripting(lua_State* L)
{
    // Lua numbers arrive as doubles, so cornerSteps is converted to a 32-bit integer before it is
    // stored, whereas borderWidth and radius keep their fractions.
    kvlua::Class<ZRectangle>(L, "ZRectangle")
        .base<ZObject>()
        .property("borderColor", [](ZRectangle& o) { return o.GetAttribute("borderColor"); },
                  [](ZRectangle& o, const std::string& text) { setScriptAttribute(o, "borderColor", text); })
        .property("borderWidth", [](ZRectangle& o) { return o.geometry.borderWidth; },
                  [](ZRectangle& o, double value) { o.geometry.borderWidth = value; })
        .property("color", [](ZRectangle& o) { return o.GetAttribute("color"); },
                  [](ZRectangle& o, const std::string& text) { setScriptAttribute(o, "color", text); })
        .property("radius", [](ZRectangle& o) { return o.geometry.radius; },
                  [](ZRectangle& o, double value) { o.geometry.radius = value; })
        .property("cornerSteps", [](ZRectangle& o) { return o.geometry.cornerSteps; },
                  [](ZRectangle& o, double value) { o.geometry.cornerSteps = truncateToInt32(value); })
        .property("setColliderPolygonFlag", &ZRectangle::setColliderPolygonFlag);
}
