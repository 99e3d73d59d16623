/*
 * Exposes ZTextEdit to Lua: methods that forward to the widget's editing engine, and properties
 * over the fields of that engine or of its nested text block. The methods are added first, then
 * small helpers are defined, one per field type and owner, and the property list is built with
 * them. Inserting text, typing a glyph and assigning a text field through the helpers call
 * keepScriptText with the expected size before the text changes.
 */
#include "zoom/widgets/ZTextEdit.h"
#include "zoom/widgets/widgetAttributes.h"
#include "widgetProperties.h"
#include "widgetScripting.h"
#include "zobjectScripting.h"

#include "core/utf8Text.h"
#include "lua/Error.h"

namespace {

// The first character of a UTF-8 text, or the decoder's complaint.
uint32_t firstCharacter(const std::string& text)
{
    // An empty text has no first character, so it is refused before the decoder gets an empty
    // range.
    if (text.empty())
        throw kvlua::Error("Not enough space");
    const char* p = text.data();
    const char* end = p + text.size();
    // One character is decoded and the rest of the text is ignored: the bytes C3 A9 61 give
    // U+00E9.
    const uint32_t c = decodeUtf8(p, end);
    // A replacement character can mean bad input or a genuine U+FFFD in the text. Comparing the
    // first three bytes with that character's own encoding tells them apart, so a typed U+FFFD
    // passes while a lone byte FF is refused. A text shorter than three bytes simply compares
    // unequal.
    if (c == kReplacementCharacter && text.compare(0, 3, "\xEF\xBF\xBD") != 0)
        throw kvlua::Error("Invalid UTF-8");
    return c;
}

} // namespace

void registerZTextEditScripting(lua_State* L)
{
    kvlua::Class<ZTextEdit> cls(L, "ZTextEdit");
    // Enter is bound twice so that a script may leave out the argument; the short form passes
    // true. SetFocus is the one method here that goes to the widget itself and not to its engine.
    cls.base<ZObject>()
        .method("ForceUpdateDisplayText", [](ZTextEdit& o) { o.engine.ForceUpdateDisplayText(); })
        .method("EnsureVisible", [](ZTextEdit& o, double index) { o.engine.EnsureVisible(truncateToInt32(index)); })
        .method("Enter", [](ZTextEdit& o, bool accept) { o.engine.Enter(accept); })
        .method("Enter", [](ZTextEdit& o) { o.engine.Enter(true); })
        .method("GetTextBlock",
                [](ZTextEdit& o, double first, double last) {
                    // Lua numbers arrive as doubles. They go through truncateToInt32 because a
                    // plain C++ conversion is undefined for a value outside the int32 range.
                    return o.engine.GetTextBlock(truncateToInt32(first), truncateToInt32(last));
                })
        .method("InsertTextBlock",
                [](ZTextEdit& o, double index, const std::string& text) {
                    // The size passed is that of the whole text after the insertion: 100 bytes
                    // held and 20 inserted give 120. This has to come before the insertion, or the
                    // new bytes would be counted twice.
                    keepScriptText(o, "text", o.engine.block.text.size() + text.size());
                    o.engine.InsertTextBlock(truncateToInt32(index), text);
                })
        .method("RemoveTextBlock",
                [](ZTextEdit& o, double first, double last) {
                    o.engine.RemoveTextBlock(truncateToInt32(first), truncateToInt32(last));
                })
        .method("TruncateText", [](ZTextEdit& o, double count) { o.engine.TruncateText(truncateToInt32(count)); })
        .method("SetFocus", [](ZTextEdit& o, bool on) { o.SetFocus(on); })
        .method("IsInside", [](ZTextEdit& o, double x, double y) { return o.engine.IsInside(x, y); })
        .method("InputGlyph",
                [](ZTextEdit& o, const std::string& text) {
                    // A glyph is at most four bytes of the text the object keeps.
                    keepScriptText(o, "text", o.engine.block.text.size() + 4);
                    // The text is decoded before the engine is called, so an empty or malformed
                    // one raises its own error and InputGlyph never runs; a false result from the
                    // engine becomes a separate error.
                    if (!o.engine.InputGlyph(firstCharacter(text)))
                        throw kvlua::Error("Invalid code point");
                })
        .method("Tab", [](ZTextEdit& o) { o.engine.Tab(); });

    // The helper captures cls by reference because it is used just within this function. The
    // accessors it makes run later, so they hold the member pointer by value.
    auto flag = [&cls](const char* name, bool EzTextEdit::*field) {
        cls.property(name, [field](ZTextEdit& o) { return o.engine.*field; },
                     [field](ZTextEdit& o, bool on) { o.engine.*field = on; });
    };
    auto number = [&cls](const char* name, double EzTextEdit::*field) {
        cls.property(name, [field](ZTextEdit& o) { return o.engine.*field; },
                     [field](ZTextEdit& o, double value) { o.engine.*field = value; });
    };
    // Reads return the integer as it is, but writes take a double and truncate it, so these fields
    // need a helper apart from number.
    auto integer = [&cls](const char* name, int32_t EzTextEdit::*field) {
        cls.property(name, [field](ZTextEdit& o) { return o.engine.*field; },
                     [field](ZTextEdit& o, double value) { o.engine.*field = truncateToInt32(value); });
    };
    auto text = [&cls](const char* name, std::string EzTextEdit::*field) {
        cls.property(name, [field](ZTextEdit& o) { return o.engine.*field; },
                     [field, name](ZTextEdit& o, const std::string& value) {
                         // An assignment replaces the text, so the new value's size alone is
                         // passed. name is kept as a bare pointer and read at each assignment, so
                         // it must outlive the registration, as the string literals below do.
                         keepScriptText(o, name, value.size());
                         o.engine.*field = value;
                     });
    };
    // The block helpers mirror the ones above with one more step, o.engine.block, since their
    // member pointers belong to EzText and not to EzTextEdit.
    auto blockFlag = [&cls](const char* name, bool EzText::*field) {
        cls.property(name, [field](ZTextEdit& o) { return o.engine.block.*field; },
                     [field](ZTextEdit& o, bool on) { o.engine.block.*field = on; });
    };
    auto blockNumber = [&cls](const char* name, double EzText::*field) {
        cls.property(name, [field](ZTextEdit& o) { return o.engine.block.*field; },
                     [field](ZTextEdit& o, double value) { o.engine.block.*field = value; });
    };
    auto blockText = [&cls](const char* name, std::string EzText::*field) {
        cls.property(name, [field](ZTextEdit& o) { return o.engine.block.*field; },
                     [field, name](ZTextEdit& o, const std::string& value) {
                         keepScriptText(o, name, value.size());
                         o.engine.block.*field = value;
                     });
    };
    // No setter is given, so scripts can read these values but not assign them.
    auto blockResult = [&cls](const char* name, double EzText::*field) {
        cls.readonly(name, [field](ZTextEdit& o) { return o.engine.block.*field; });
    };

    textProperty(cls, "blitStyle");
    blockFlag("cropFlag", &EzText::cropFlag);
    textProperty(cls, "color");
    // Returns the block's displayText field, whereas the ZText class answers the same name with
    // its source text.
    cls.readonly("displayText", [](ZTextEdit& o) { return o.engine.block.displayText; });
    textProperty(cls, "fitMode");
    blockText("font", &EzText::font);
    textProperty(cls, "horizontalAlignment");
    blockNumber("letterSpacing", &EzText::letterSpacing);
    blockNumber("lineHeight", &EzText::lineHeight);
    textProperty(cls, "lineHeightMode");
    cls.property("maximumLineCount", [](ZTextEdit& o) { return o.engine.block.maximumLineCount; },
                 [](ZTextEdit& o, double value) { o.engine.block.maximumLineCount = truncateToInt32(value); });
    blockNumber("pointSize", &EzText::pointSize);
    textProperty(cls, "style");
    textProperty(cls, "styleColor");
    textProperty(cls, "styleMode");
    blockNumber("styleSize", &EzText::styleSize);
    blockNumber("styleXOffset", &EzText::styleXOffset);
    blockNumber("styleYOffset", &EzText::styleYOffset);
    textProperty(cls, "texFilterStyle");
    blockText("text", &EzText::text);
    blockResult("textVisualTop", &EzText::textVisualTop);
    blockResult("textVisualBottom", &EzText::textVisualBottom);
    blockResult("textVisualLeft", &EzText::textVisualLeft);
    blockResult("textVisualRight", &EzText::textVisualRight);
    blockResult("textVisualWidth", &EzText::textVisualWidth);
    blockResult("textVisualHeight", &EzText::textVisualHeight);
    textProperty(cls, "verticalAlignment");
    blockFlag("wordWrapFlag", &EzText::wordWrapFlag);
    flag("activeFocusOnPressFlag", &EzTextEdit::activeFocusOnPressFlag);
    number("blinkTime", &EzTextEdit::blinkTime);
    textProperty(cls, "blinkEasing");
    number("blinkAmplitude", &EzTextEdit::blinkAmplitude);
    number("blinkOvershoot", &EzTextEdit::blinkOvershoot);
    number("blinkPeriod", &EzTextEdit::blinkPeriod);
    text("blinkBezierCurve", &EzTextEdit::blinkBezierCurve);
    textProperty(cls, "cursorColor");
    integer("cursorPosition", &EzTextEdit::cursorPosition);
    cls.readonly("cursorVisibleFlag", [](ZTextEdit& o) { return o.engine.cursorVisibleFlag; });
    textProperty(cls, "echoMode");
    flag("ensureVisibleAutoScrollFlag", &EzTextEdit::ensureVisibleAutoScrollFlag);
    number("ensureVisibleMargins", &EzTextEdit::ensureVisibleMargins);
    cls.readonly("ensureVisibleXOffset", [](ZTextEdit& o) { return o.engine.ensureVisibleXOffset; });
    cls.readonly("ensureVisibleYOffset", [](ZTextEdit& o) { return o.engine.ensureVisibleYOffset; });
    flag("enterAcceptsFlag", &EzTextEdit::enterAcceptsFlag);
    // Focus is read through a call and has no setter; scripts change it with the SetFocus method.
    cls.readonly("hasFocusFlag", [](ZTextEdit& o) { return o.engine.HasFocus(); });
    text("inputMask", &EzTextEdit::inputMask);
    flag("insertModeFlag", &EzTextEdit::insertModeFlag);
    flag("interactiveFlag", &EzTextEdit::interactiveFlag);
    cls.readonly("length", [](ZTextEdit& o) { return o.engine.length; });
    cls.readonly("lineCount", [](ZTextEdit& o) { return o.engine.lineCount; });
    flag("loseFocusOnEnterFlag", &EzTextEdit::loseFocusOnEnterFlag);
    flag("loseFocusOnEscape", &EzTextEdit::loseFocusOnEscapeFlag);
    integer("maximumLength", &EzTextEdit::maximumLength);
    flag("multilineFlag", &EzTextEdit::multilineFlag);
    text("passwordCharacter", &EzTextEdit::passwordCharacter);
    number("passwordMaskDelayTime", &EzTextEdit::passwordMaskDelayTime);
    text("placeholderText", &EzTextEdit::placeholderText);
    textProperty(cls, "placeholderColor");
    flag("readOnlyFlag", &EzTextEdit::readOnlyFlag);
    flag("tabInputFlag", &EzTextEdit::tabInputFlag);
    flag("tabSpacesFlag", &EzTextEdit::tabSpacesFlag);
    integer("tabSpacesCount", &EzTextEdit::tabSpacesCount);
}
