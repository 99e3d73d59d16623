/*
 * Makes a layout's settings available to Lua. Flags and numbers are read and written straight in
 * the layout engine's settings, and the choices with named values are bound as texts.
 */
#include "zoom/widgets/ZLayout.h"
#include "zoom/widgets/widgetAttributes.h"
#include "widgetProperties.h"
#include "widgetScripting.h"

#include "lua/LuaClass.h"


void registerZLayoutScripting(lua_State* L)
{
    kvlua::Class<ZLayout> cls(L, "ZLayout");
    cls.base<ZObject>();
    textProperty(cls, "layoutManager");
    textProperty(cls, "lineMode");
    cls.property("reverseLinefeedFlag", [](ZLayout& o) { return o.engine.reverseLines; },
                 [](ZLayout& o, bool on) { o.engine.reverseLines = on; })
        .property("gridLineSize", [](ZLayout& o) { return o.engine.columns; },
                  [](ZLayout& o, double value) { o.engine.columns = truncateToInt32(value); });
    // Pairs a script name with the field behind it, since the two differ: leftPadding is stored in
    // leftMargin and horizontalSpacing in spacingX. In the same way gridLineSize above is the
    // engine's column count.
    struct Number {
        const char* name;
        double EzLayoutSettings::*field;
    };
    static const Number numbers[] = {
        {"leftPadding", &EzLayoutSettings::leftMargin},     {"topPadding", &EzLayoutSettings::topMargin},
        {"rightPadding", &EzLayoutSettings::rightMargin},   {"bottomPadding", &EzLayoutSettings::bottomMargin},
        {"horizontalSpacing", &EzLayoutSettings::spacingX}, {"verticalSpacing", &EzLayoutSettings::spacingY},
    };
    for (const Number& n : numbers) {
        // The accessors outlive this loop, so they capture their own copy of the member pointer.
        auto field = n.field;
        cls.property(n.name, [field](ZLayout& o) { return o.engine.*field; },
                     [field](ZLayout& o, double value) { o.engine.*field = value; });
    }
    textProperty(cls, "horizontalCellAlignment");
    textProperty(cls, "verticalCellAlignment");
}
