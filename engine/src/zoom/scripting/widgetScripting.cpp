/*
 * Registers the Lua classes of the widgets by calling their registration functions one after
 * another on the same Lua state.
 */
#include "widgetScripting.h"

void registerWidgetScripting(lua_State* L)
{
    registerZShapeScripting(L);
    registerZRectangleScripting(L);
    registerZTextScripting(L);
    registerZTextEditScripting(L);
    registerZMouseAreaScripting(L);
    registerZViewerScripting(L);
    registerZScrollBarScripting(L);
    registerZLayoutScripting(L);
    registerZImageScripting(L);
    registerZGradientScripting(L);
    registerZSceneScripting(L);
}
