#include "zoom/model/ZScene.h"
#include "widgetScripting.h"

#include "lua/LuaClass.h"

// Scripts reach a scene through its object members; the class only names its type.
void registerZSceneScripting(lua_State* L)
{
    kvlua::Class<ZScene>(L, "ZScene").base<ZObject>();
}
