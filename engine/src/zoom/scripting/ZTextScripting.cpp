/*
 * Binds ZText to Lua, mostly as properties over the fields of the widget's text block. The setters
 * made by the helpers store the new value and do not rebuild the display text themselves;
 * ForceUpdateDisplayText is the method that calls BuildDisplayText. Strings assigned through the
 * text helper first pass keepScriptText, and the visual measurements can be read but not written.
 */
#include "zoom/widgets/ZText.h"
#include "zoom/widgets/widgetAttributes.h"
#include "widgetProperties.h"
#include "widgetScripting.h"
#include "zobjectScripting.h"

void registerZTextScripting(lua_State* L)
{
    kvlua::Class<ZText> cls(L, "ZText");
    cls.base<ZObject>().method("ForceUpdateDisplayText", [](ZText& o) { o.block.BuildDisplayText(); });
    // cls is captured by reference for use within this function, while the accessors, which run
    // later, carry their own copy of the member pointer.
    auto flag = [&cls](const char* name, bool EzText::*field) {
        cls.property(name, [field](ZText& o) { return o.block.*field; },
                     [field](ZText& o, bool on) { o.block.*field = on; });
    };
    auto number = [&cls](const char* name, double EzText::*field) {
        cls.property(name, [field](ZText& o) { return o.block.*field; },
                     [field](ZText& o, double value) { o.block.*field = value; });
    };
    auto text = [&cls](const char* name, std::string EzText::*field) {
        cls.property(name, [field](ZText& o) { return o.block.*field; },
                     [field, name](ZText& o, const std::string& value) {
                         // Called with the new text's size before the old text is overwritten, so
                         // an error thrown here leaves the field unchanged.
                         keepScriptText(o, name, value.size());
                         o.block.*field = value;
                     });
    };
    auto visual = [&cls](const char* name, double EzText::*field) {
        cls.readonly(name, [field](ZText& o) { return o.block.*field; });
    };
    textProperty(cls, "blitStyle");
    flag("cropFlag", &EzText::cropFlag);
    textProperty(cls, "color");
    flag("colorFormattingFlag", &EzText::colorFormattingFlag);
    // The source text; the computed display text is the attribute.
    cls.readonly("displayText", [](ZText& o) { return o.block.text; });
    flag("elideFlag", &EzText::elideFlag);
    textProperty(cls, "fitMode");
    text("font", &EzText::font);
    textProperty(cls, "horizontalAlignment");
    number("letterSpacing", &EzText::letterSpacing);
    number("lineHeight", &EzText::lineHeight);
    textProperty(cls, "lineHeightMode");
    // Bound by hand because the number helper stores a double as it comes, and this value has to
    // be truncated first.
    cls.property("maximumLineCount", [](ZText& o) { return o.block.maximumLineCount; },
                 [](ZText& o, double value) { o.block.maximumLineCount = truncateToInt32(value); });
    textProperty(cls, "overrideColor");
    text("overrideText", &EzText::overrideText);
    number("pointSize", &EzText::pointSize);
    textProperty(cls, "style");
    textProperty(cls, "styleColor");
    textProperty(cls, "styleMode");
    number("styleSize", &EzText::styleSize);
    number("styleXOffset", &EzText::styleXOffset);
    number("styleYOffset", &EzText::styleYOffset);
    textProperty(cls, "texFilterStyle");
    text("text", &EzText::text);
    visual("textVisualTop", &EzText::textVisualTop);
    visual("textVisualBottom", &EzText::textVisualBottom);
    visual("textVisualLeft", &EzText::textVisualLeft);
    visual("textVisualRight", &EzText::textVisualRight);
    visual("textVisualWidth", &EzText::textVisualWidth);
    visual("textVisualHeight", &EzText::textVisualHeight);
    flag("translateTextFlag", &EzText::translateTextFlag);
    textProperty(cls, "verticalAlignment");
    // These two flags belong to the widget and not to its text block, so they are bound straight
    // on ZText, without the helpers.
    cls.property("matchWidthToTextVisualWidthFlag", &ZText::matchWidthToTextVisualWidthFlag)
        .property("matchHeightToTextVisualHeightFlag", &ZText::matchHeightToTextVisualHeightFlag);
}
