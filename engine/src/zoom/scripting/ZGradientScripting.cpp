#include "zoom/widgets/ZGradient.h"
#include "zoom/widgets/widgetAttributes.h"
#include "widgetProperties.h"
#include "widgetScripting.h"

#include "lua/LuaClass.h"

void registerZGradientScripting(lua_State* L)
{
    kvlua::Class<ZGradient> cls(L, "ZGradient");
    cls.base<ZObject>();
    textProperty(cls, "color");
    textProperty(cls, "gradient");
    // Stored as given: scripts may set any direction number, which draws as top to bottom.
    cls.property("orientation", [](ZGradient& o) { return o.mesh.direction; },
                 [](ZGradient& o, double value) { o.mesh.direction = truncateToInt32(value); });
}
