/*
 * Makes an image's settings available to Lua. Source, bank and the two flip flags are typed
 * accessors on the renderer's record, while the remaining settings are bound as texts by their
 * names.
 */
#include "zoom/widgets/ZImage.h"
#include "zoom/widgets/widgetAttributes.h"
#include "widgetProperties.h"
#include "widgetScripting.h"
#include "zobjectScripting.h"

#include "lua/LuaClass.h"

// Properties change only the record; the picture follows at the object's next update.
void registerZImageScripting(lua_State* L)
{
    kvlua::Class<ZImage> cls(L, "ZImage");
    cls.base<ZObject>();
    cls.property("source", [](ZImage& o) { return o.renderer.source; },
                 [](ZImage& o, const std::string& text) {
                     // Told the new length before the text is stored, since the script decides how
                     // long the source is.
                     keepScriptText(o, "source", text.size());
                     o.renderer.source = text;
                 })
        .property("imageCacheBank", [](ZImage& o) { return o.renderer.imageCacheBank; },
                  [](ZImage& o, double value) { o.renderer.imageCacheBank = truncateToInt32(value); })
        .property("mirrorFlag", [](ZImage& o) { return o.renderer.mirrorFlag; },
                  [](ZImage& o, bool on) { o.renderer.mirrorFlag = on; })
        .property("flipFlag", [](ZImage& o) { return o.renderer.flipFlag; },
                  [](ZImage& o, bool on) { o.renderer.flipFlag = on; });
    // Bound by name alone, so numeric settings such as borderLeft are handled as texts here too,
    // unlike imageCacheBank, which takes a number.
    for (const char* name : {"texFilterStyle", "blitStyle", "fillMode", "color", "borderHorizontalTileMode",
                             "borderVerticalTileMode", "borderLeft", "borderTop", "borderRight", "borderBottom"})
        textProperty(cls, name);
}
