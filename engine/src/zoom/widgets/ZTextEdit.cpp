/*
 * An embedded text-edit engine is driven from the object's attributes, events and frame steps. A
 * name is offered to ZObject first and then looked up in the catalogue, whose index decides
 * whether the engine's text block or the engine itself holds the value. DoSelf advances the
 * editing and asks for an update when the layout is stale; UpdateSelf lays the text out, reports
 * its natural size, takes the final size from ZObject and builds the geometry that DrawSelf draws.
 * The focus lives both in the engine and in the root, and SetFocus, DropFocus, DoSelf and
 * HandleInputEventSelf keep the two in step.
 */
#include "ZTextEdit.h"

#include "ZText.h"
#include "geometryRefusal.h"
#include "zoom/model/Zoom.h"
#include "zoom/model/ZmlProject.h"
#include "textAttributes.h"
#include "widgetAttributes.h"
#include "zoom/model/zmlText.h"

#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_assert.h"

#include <algorithm>
#include <strings.h>

namespace {

// The position of a name is its event number: InstallCallback casts the index straight to
// EzTextEdit::Event, so the order here must follow that enumeration.
const char* const kTextEditHandlerNames[] = {"OnTab",         "OnAlways",     "OnAccepted", "OnEditingFinished",
                                             "OnTextChanged", "OnTextEdited", "OnFocusIn",  "OnFocusOut"};
// SetAttributeValue passes the count 2 by hand and GetAttributeValue spells the two names itself,
// so a new mode has to be added in all three places.
const char* const kEchoModes[] = {"normal", "password"};
// GetModifiedAttributes erases these by exact name for a password field. An attribute newly
// derived from the text has to be listed here too, or it would be saved.
const char* const kMeasuredFromTheText[] = {
    "text",           "displayText",      "length",         "lineCount",       "cursorPosition",
    "textVisualTop",  "textVisualBottom", "textVisualLeft", "textVisualRight", "textVisualWidth",
    "textVisualHeight", "ensureVisibleXOffset", "ensureVisibleYOffset", "implicitWidth", "implicitHeight"};

} // namespace

// A row holds a name, the index that the get and set methods branch on, and the default as text.
// The shared text-block rows are 0 to 27 here but 0 to 32 in ZText, which does no harm because
// they are passed on to the block by name and not by index.
const ZAttributeCatalogue& ZTextEdit::widgetCatalogue()
{
    // Built on the first call and shared by all fields afterwards, so the references and pointers
    // handed out stay valid.
    static const ZAttributeCatalogue catalogue("TEXTEDIT", {
        {"blitStyle", 0, "normal"},
        {"cropFlag", 1, "FALSE"},
        {"color", 2, "#FFFFFFFF"},
        {"displayText", 3, ""},
        {"fitMode", 4, "none"},
        {"font", 5, ""},
        {"horizontalAlignment", 6, "left"},
        {"letterSpacing", 7, "0"},
        {"lineHeight", 8, "1"},
        {"lineHeightMode", 9, "proportional"},
        {"maximumLineCount", 10, "2147483647"},
        {"pointSize", 11, "25"},
        {"style", 12, "normal"},
        {"styleColor", 13, "#000000FF"},
        {"styleMode", 14, "screen"},
        {"styleSize", 15, "1"},
        {"styleXOffset", 16, "0"},
        {"styleYOffset", 17, "0"},
        {"texFilterStyle", 18, "auto"},
        {"text", 19, ""},
        {"textVisualTop", 20, "0"},
        {"textVisualBottom", 21, "0"},
        {"textVisualLeft", 22, "0"},
        {"textVisualRight", 23, "0"},
        {"textVisualWidth", 24, "0"},
        {"textVisualHeight", 25, "0"},
        {"verticalAlignment", 26, "top"},
        {"wordWrapFlag", 27, "FALSE"},
        {"activeFocusOnPressFlag", ACTIVE_FOCUS_ON_PRESS_FLAG, "TRUE"},
        {"blinkTime", BLINK_TIME, "0.33"},
        {"blinkEasing", BLINK_EASING, "INOUTQUAD"},
        {"blinkAmplitude", BLINK_AMPLITUDE, "-999999"},
        {"blinkOvershoot", BLINK_OVERSHOOT, "-999999"},
        {"blinkPeriod", BLINK_PERIOD, "-999999"},
        {"blinkBezierCurve", BLINK_BEZIER_CURVE, ""},
        {"cursorColor", CURSOR_COLOR, "#FFFF00FF"},
        {"cursorPosition", CURSOR_POSITION, "0"},
        {"cursorVisibleFlag", CURSOR_VISIBLE_FLAG, "FALSE"},
        {"echoMode", ECHO_MODE, "normal"},
        {"ensureVisibleAutoScrollFlag", ENSURE_VISIBLE_AUTO_SCROLL_FLAG, "TRUE"},
        {"ensureVisibleMargins", ENSURE_VISIBLE_MARGINS, "0"},
        {"ensureVisibleXOffset", ENSURE_VISIBLE_X_OFFSET, "0"},
        {"ensureVisibleYOffset", ENSURE_VISIBLE_Y_OFFSET, "0"},
        {"enterAcceptsFlag", ENTER_ACCEPTS_FLAG, "FALSE"},
        {"hasFocusFlag", HAS_FOCUS_FLAG, "FALSE"},
        {"inputMask", INPUT_MASK, ""},
        {"insertModeFlag", INSERT_MODE_FLAG, "TRUE"},
        {"interactiveFlag", INTERACTIVE_FLAG, "TRUE"},
        {"length", LENGTH, "0"},
        {"lineCount", LINE_COUNT, "0"},
        {"loseFocusOnEnterFlag", LOSE_FOCUS_ON_ENTER_FLAG, "FALSE"},
        {"loseFocusOnEscapeFlag", LOSE_FOCUS_ON_ESCAPE_FLAG, "FALSE"},
        {"maximumLength", MAXIMUM_LENGTH, "32767"},
        {"multilineFlag", MULTILINE_FLAG, "TRUE"},
        {"passwordCharacter", PASSWORD_CHARACTER, "*"},
        {"passwordMaskDelayTime", PASSWORD_MASK_DELAY_TIME, "0.5"},
        {"placeholderText", PLACEHOLDER_TEXT, "enter text"},
        {"placeholderColor", PLACEHOLDER_COLOR, "#AAAAAAAA"},
        {"readOnlyFlag", READ_ONLY_FLAG, "FALSE"},
        {"tabInputFlag", TAB_INPUT_FLAG, "FALSE"},
        {"tabSpacesFlag", TAB_SPACES_FLAG, "TRUE"},
        {"tabSpacesCount", TAB_SPACES_COUNT, "4"},
    });
    return catalogue;
}

ZTextEdit::ZTextEdit() : handlers(kTextEditHandlerNames, EzTextEdit::EVENT_COUNT)
{
    // Named with its class because a virtual call in a constructor would not reach a derived class
    // anyway; true leaves out the ZObject part, which has just been constructed.
    ZTextEdit::Reset(true);
}

ZTextEdit::~ZTextEdit()
{
    // DropFocus asks the engine whether it has the focus, so it runs before the engine is reset.
    // Otherwise the root could go on pointing at a destroyed field.
    DropFocus();
    engine.Reset();
    geometry.Release();
    ZTextEdit::Reset(true);
}

// Ends the editing here and, where this field holds it, the root's keyboard focus. Without a root
// only the engine changes.
void ZTextEdit::DropFocus()
{
    Zoom* zoom = GetZoom();
    // Both sides must agree before the root is cleared, so a field that is merely being reset or
    // destroyed cannot take the focus from another one.
    if (engine.HasFocus() && zoom && zoom->GetKeyboardFocus() == this)
        zoom->ClearKeyboardFocus();
    engine.SetFocus(false);
}

// Leaves the root's focus and the geometry claim alone. Clear and the destructor deal with those
// two themselves before they call this.
void ZTextEdit::Reset(bool ownPartOnly)
{
    engine.Reset();
    handlers.ClearAll();
    if (!ownPartOnly)
        ZObject::Reset(false);
}

// Gives up what is held outside the field, the keyboard focus and the geometry claim, and then
// resets it. With ownPartOnly false the ZObject part is cleared last.
void ZTextEdit::Clear(bool ownPartOnly)
{
    DropFocus();
    engine.Reset();
    geometry.Release();
    ZTextEdit::Reset(true);
    if (!ownPartOnly)
        ZObject::Clear(false);
}

bool ZTextEdit::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                     const boost::property_tree::ptree* attributes, int newDepth)
{
    // A null root makes this false without calling the engine. Initialisation goes on all the
    // same, and the result is returned only at the end, so the object is still set up when the
    // engine is not.
    const bool ready = newZoom && engine.Init(newZoom->GetView(), &newZoom->GetVectorGraphics(),
                                              &newZoom->GetFontCache(), &newZoom->GetGlyphSheet(),
                                              newZoom->GetTranslator(), false, 0, 0, 0, 0);
    handlers.ClearAll();
    // A tag that is already set is kept.
    if (GetTag().empty())
        SetTag("TEXTEDIT");
    // Defaults go in before ZObject::Init, which receives the document's attributes; applied
    // afterwards they would overwrite what the document gave.
    applyDefaultAttributes(*this, widgetCatalogue());
    engine.block.ownFontsOnly = newProject && newProject->OwnFilesOnly();
    // Without a project the claim is bound to no budget.
    geometry.Bind(newProject ? newProject->Budget() : nullptr);
    if (!ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth))
        return false;
    // The font inputs come from the object's document, so they are read only after ZObject::Init
    // has been given the project and parent. They are then kept for later layouts.
    fontInputs = textFontInputs(*this);
    const TextFontInputs& fonts = fontInputs;
    std::string messages;
    // The letter limit is set before the call that is given the fonts; UpdateSelf keeps the same
    // order before its layout.
    limitTextLetters(engine.block, geometry);
    engine.SetFont(ready, fonts.defaultFont.c_str(), fonts.folder.c_str(), fonts.fallback.c_str(), &messages);
    printTextMessages(*this, messages);
    return ready;
}

void ZTextEdit::SetFocus(bool on)
{
    Zoom* zoom = GetZoom();
    if (on) {
        // One caret at a time: the field that had the focus ends its editing first.
        if (zoom && zoom->GetKeyboardFocus() != this)
            zoom->ClearKeyboardFocus();
        if (zoom)
            zoom->SetKeyboardFocus(this);
        // The engine is switched on last, when the root already names this field as the holder of
        // the focus.
        engine.SetFocus(true);
    } else {
        DropFocus();
    }
}

// The result tells whether the name is known, not whether the value was good: a value that fails
// to parse is reported and still gives true. False is left for names that neither ZObject nor the
// catalogue has.
bool ZTextEdit::SetAttributeValue(const std::string& name, const std::string& text)
{
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    // Flags, colours, mode names and free text leave this true. Only a number that does not parse,
    // or an attribute the text block refuses, turns it false.
    bool parsed = true;
    // For example pointSize has index 11, below 28, and goes to the text block, while blinkTime
    // has index 29 and is handled by the switch.
    if (entry->index < FIRST_EDITING) {
        parsed = setTextAttribute(engine.block, name, text, true) != TextAttributeResult::Refused;
    } else {
        switch (entry->index) {
        case ACTIVE_FOCUS_ON_PRESS_FLAG: engine.activeFocusOnPressFlag = isTrueText(text); break;
        case BLINK_TIME: parsed = parseNumber(text, &engine.blinkTime); break;
        case BLINK_EASING: engine.blinkEasing = GetTweenTypeFromName(text.c_str()); break;
        case BLINK_AMPLITUDE: parsed = parseNumber(text, &engine.blinkAmplitude); break;
        case BLINK_OVERSHOOT: parsed = parseNumber(text, &engine.blinkOvershoot); break;
        case BLINK_PERIOD: parsed = parseNumber(text, &engine.blinkPeriod); break;
        case BLINK_BEZIER_CURVE: engine.blinkBezierCurve = text; break;
        case CURSOR_COLOR: setColor(text, engine.cursorColor, kWhite); break;
        case CURSOR_POSITION: parsed = parseInt(text, &engine.cursorPosition); break;
        case CURSOR_VISIBLE_FLAG: engine.cursorVisibleFlag = isTrueText(text); break;
        case ECHO_MODE: engine.echoMode = enumFromName(text, kEchoModes, 2, 0); break;
        case ENSURE_VISIBLE_AUTO_SCROLL_FLAG: engine.ensureVisibleAutoScrollFlag = isTrueText(text); break;
        case ENSURE_VISIBLE_MARGINS: parsed = parseNumber(text, &engine.ensureVisibleMargins); break;
        case ENSURE_VISIBLE_X_OFFSET: parsed = parseNumber(text, &engine.ensureVisibleXOffset); break;
        case ENSURE_VISIBLE_Y_OFFSET: parsed = parseNumber(text, &engine.ensureVisibleYOffset); break;
        case ENTER_ACCEPTS_FLAG: engine.enterAcceptsFlag = isTrueText(text); break;
        // Goes through SetFocus and not straight to the engine, so the root's focus moves along
        // and the field that had it stops editing.
        case HAS_FOCUS_FLAG: SetFocus(isTrueText(text)); break;
        case INPUT_MASK: engine.inputMask = text; break;
        case INSERT_MODE_FLAG: engine.insertModeFlag = isTrueText(text); break;
        case INTERACTIVE_FLAG: engine.interactiveFlag = isTrueText(text); break;
        case LENGTH: parsed = parseInt(text, &engine.length); break;
        case LINE_COUNT: parsed = parseInt(text, &engine.lineCount); break;
        case LOSE_FOCUS_ON_ENTER_FLAG: engine.loseFocusOnEnterFlag = isTrueText(text); break;
        case LOSE_FOCUS_ON_ESCAPE_FLAG: engine.loseFocusOnEscapeFlag = isTrueText(text); break;
        case MAXIMUM_LENGTH: parsed = parseInt(text, &engine.maximumLength); break;
        case MULTILINE_FLAG: engine.multilineFlag = isTrueText(text); break;
        case PASSWORD_CHARACTER: engine.passwordCharacter = text; break;
        case PASSWORD_MASK_DELAY_TIME: parsed = parseNumber(text, &engine.passwordMaskDelayTime); break;
        case PLACEHOLDER_TEXT: engine.placeholderText = text; break;
        case PLACEHOLDER_COLOR: setColor(text, engine.placeholderColor, kWhite); break;
        case READ_ONLY_FLAG: engine.readOnlyFlag = isTrueText(text); break;
        case TAB_INPUT_FLAG: engine.tabInputFlag = isTrueText(text); break;
        case TAB_SPACES_FLAG: engine.tabSpacesFlag = isTrueText(text); break;
        case TAB_SPACES_COUNT: parsed = parseInt(text, &engine.tabSpacesCount); break;
        }
    }
    if (!parsed)
        printAttributeFailure(*this, name, text);
    return true;
}

const ZAttributeCatalogue* ZTextEdit::ClassCatalogue() const
{
    return &widgetCatalogue();
}

// Looks in the same order as SetAttributeValue, ZObject before the catalogue, so a name is read
// from the place it was written to.
bool ZTextEdit::GetAttributeValue(const std::string& name, std::string& text) const
{
    if (ZObject::GetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    if (entry->index < FIRST_EDITING)
        return getTextAttribute(engine.block, name, text);
    switch (entry->index) {
    case ACTIVE_FOCUS_ON_PRESS_FLAG: text = flagText(engine.activeFocusOnPressFlag); break;
    case BLINK_TIME: text = formatNumber(engine.blinkTime); break;
    // The clamp keeps the lookup within types 0 to 41: a stored -1 reads as the name of type 0,
    // and 50 as that of type 41.
    case BLINK_EASING: text = GetTweenTypeName(std::clamp(engine.blinkEasing, 0, 41)); break;
    case BLINK_AMPLITUDE: text = formatNumber(engine.blinkAmplitude); break;
    case BLINK_OVERSHOOT: text = formatNumber(engine.blinkOvershoot); break;
    case BLINK_PERIOD: text = formatNumber(engine.blinkPeriod); break;
    case BLINK_BEZIER_CURVE: text = engine.blinkBezierCurve; break;
    case CURSOR_COLOR: text = colorText(engine.cursorColor); break;
    case CURSOR_POSITION: text = std::to_string(engine.cursorPosition); break;
    case CURSOR_VISIBLE_FLAG: text = flagText(engine.cursorVisibleFlag); break;
    case ECHO_MODE: text = engine.echoMode == EzTextEdit::password ? "password" : "normal"; break;
    case ENSURE_VISIBLE_AUTO_SCROLL_FLAG: text = flagText(engine.ensureVisibleAutoScrollFlag); break;
    case ENSURE_VISIBLE_MARGINS: text = formatNumber(engine.ensureVisibleMargins); break;
    case ENSURE_VISIBLE_X_OFFSET: text = formatNumber(engine.ensureVisibleXOffset); break;
    case ENSURE_VISIBLE_Y_OFFSET: text = formatNumber(engine.ensureVisibleYOffset); break;
    case ENTER_ACCEPTS_FLAG: text = flagText(engine.enterAcceptsFlag); break;
    // Read from the engine and not from the root, so it tells whether this field is editing even
    // when it has no root.
    case HAS_FOCUS_FLAG: text = flagText(engine.HasFocus()); break;
    case INPUT_MASK: text = engine.inputMask; break;
    case INSERT_MODE_FLAG: text = flagText(engine.insertModeFlag); break;
    case INTERACTIVE_FLAG: text = flagText(engine.interactiveFlag); break;
    case LENGTH: text = std::to_string(engine.length); break;
    case LINE_COUNT: text = std::to_string(engine.lineCount); break;
    case LOSE_FOCUS_ON_ENTER_FLAG: text = flagText(engine.loseFocusOnEnterFlag); break;
    case LOSE_FOCUS_ON_ESCAPE_FLAG: text = flagText(engine.loseFocusOnEscapeFlag); break;
    case MAXIMUM_LENGTH: text = std::to_string(engine.maximumLength); break;
    case MULTILINE_FLAG: text = flagText(engine.multilineFlag); break;
    case PASSWORD_CHARACTER: text = engine.passwordCharacter; break;
    case PASSWORD_MASK_DELAY_TIME: text = formatNumber(engine.passwordMaskDelayTime); break;
    case PLACEHOLDER_TEXT: text = engine.placeholderText; break;
    case PLACEHOLDER_COLOR: text = colorText(engine.placeholderColor); break;
    case READ_ONLY_FLAG: text = flagText(engine.readOnlyFlag); break;
    case TAB_INPUT_FLAG: text = flagText(engine.tabInputFlag); break;
    case TAB_SPACES_FLAG: text = flagText(engine.tabSpacesFlag); break;
    case TAB_SPACES_COUNT: text = std::to_string(engine.tabSpacesCount); break;
    }
    return true;
}

void ZTextEdit::GetModifiedAttributes(ZAttributeSet& set, bool includeAll) const
{
    // ZObject fills the set first, since the steps below only take out or replace what it has put
    // in. Erasing a name that is absent does nothing.
    ZObject::GetModifiedAttributes(set, includeAll);
    // A password stays out of saved documents, and so does all that is measured from it: its
    // mask and the mask's size would tell its length, and none of it could load back without it.
    if (engine.echoMode == EzTextEdit::password)
        for (const char* name : kMeasuredFromTheText)
            set.erase(name);
    // The caret of a field the keyboard focus has gone from: read back, it would take the
    // keyboard focus.
    if (!SavesFocus()) {
        // A caller that wants all attributes still gets this one, as false; otherwise it is left
        // out.
        if (includeAll)
            set["hasFocusFlag"] = flagText(false);
        else
            set.erase("hasFocusFlag");
    }
}

// Brings the engine's callback for one event in line with the handler cache. It has to run after a
// handler is added or removed, and again after a copy.
void ZTextEdit::InstallCallback(int index)
{
    const auto event = EzTextEdit::Event(index);
    // The callback captures this field and the index by value, so it is valid only for as long as
    // this object lives.
    if (handlers.Has(index))
        engine.SetCallback(event, [this, index] { handlers.Run(index, *this); });
    else
        engine.ClearCallback(event);
}

bool ZTextEdit::SetEventHandler(const std::string& name, const std::string& language, const std::string& file,
                                const std::string& function, const std::string& code)
{
    // The lambda lets the cache have the engine's callback rebound for the event whose handler
    // changes.
    return handlers.Install(*this, name, language, file, function, code, [this](int index) { InstallCallback(index); });
}

bool ZTextEdit::RemoveEventHandler(const std::string& name)
{
    return handlers.Remove(*this, name, [this](int index) { InstallCallback(index); });
}

// The font inputs come along with the text, so the copy lays out its letters with the fonts of the
// document they were read from.
void ZTextEdit::Copy(const ZTextEdit& other)
{
    engine.Copy(other.engine);
    geometry = other.geometry;
    fontInputs = other.fontInputs;
    ZObject::Copy(other);
    // The cache is refilled from this object, so it waits until ZObject::Copy has run.
    handlers.RefillExact(*this);
    // All events are bound afresh, with or without a handler. A callback captures its own field,
    // so one taken over from the other field would run that field's handlers.
    for (int i = 0; i < EzTextEdit::EVENT_COUNT; ++i)
        InstallCallback(i);
}

void ZTextEdit::DoSelf(bool runHandlers, double deltaTime)
{
    if (runHandlers)
        RunStartAndDoHandlers(deltaTime);
    // Remembered because the engine may give up the focus during its own step; the comparison
    // below then passes that on to the root.
    const bool hadFocus = engine.HasFocus();
    engine.Update(screenToObject, deltaTime);
    // The layout is not made here. The object asks for an update, and UpdateSelf does the work.
    if (engine.NeedsLayout())
        NotifyUpdate();
    Zoom* zoom = GetZoom();
    if (hadFocus && !engine.HasFocus() && zoom && zoom->GetKeyboardFocus() == this)
        zoom->ClearKeyboardFocus();
    // Passed false because this method runs the start, do and late handlers itself; true would run
    // them a second time.
    ZObject::DoSelf(false, deltaTime);
    if (runHandlers)
        RunLateDoHandler(deltaTime);
}

// The order matters: layout gives the natural size, ZObject turns it into the render size, and
// only then can the geometry be built for the final rectangle.
void ZTextEdit::UpdateSelf(bool runHandlers)
{
    if (runHandlers)
        RunStartAndUpdateHandlers();
    const TextFontInputs& fonts = fontInputs;
    std::string messages;
    limitTextLetters(engine.block, geometry);
    const bool changed =
        engine.Layout(fonts.defaultFont.c_str(), fonts.folder.c_str(), fonts.fallback.c_str(), &messages);
    printTextMessages(*this, messages);
    // Handed over before ZObject::UpdateSelf, so that the size it works out rests on this layout
    // and not on the previous one.
    implicitWidth = engine.naturalWidth;
    implicitHeight = engine.naturalHeight;
    ZObject::UpdateSelf(false);
    // The engine works in the object's own space, so its origin stays at zero and objectToScreen
    // does the placing.
    engine.x = engine.y = 0;
    engine.width = renderWidth;
    engine.height = renderHeight;
    engine.tint = {r, g, b, a};
    engine.BuildGeometry(changed, objectToScreen);
    // Comes after the build, when the geometry to be counted against the document exists.
    holdTextGeometry(*this, engine.block, geometry);
    if (runHandlers)
        RunLateUpdateHandler();
}

void ZTextEdit::DrawSelf()
{
    if (Zoom* zoom = GetZoom()) {
        // The line width is scaled with the view: a width of 2 at scale 1.5 is drawn as 3. Without
        // a view the scale is 1.
        const double scale = zoom->GetView() ? zoom->GetView()->GetScale() : 1;
        engine.Draw(zoom->GetLineBrush(), objectToScreen, zoom->GetLineWidth() * scale);
    }
    ZObject::DrawSelf();
}

void ZTextEdit::RestoreGraphicsSelf()
{
    ZObject::RestoreGraphicsSelf();
    engine.block.OnGraphicsRestored();
    // Updates at once instead of asking for an update, so the geometry is made again before this
    // returns. The update handlers run too.
    UpdateSelf(true);
}

void ZTextEdit::ResizeSelf()
{
    ZObject::ResizeSelf();
    const TextFontInputs& fonts = fontInputs;
    std::string messages;
    // Uses the kept font inputs and not those of the present parent's document, as the layout in
    // UpdateSelf does.
    engine.block.OnResize(fonts.defaultFont.c_str(), fonts.folder.c_str(), fonts.fallback.c_str(), &messages);
    printTextMessages(*this, messages);
}

void ZTextEdit::SetVisualDebugSelf()
{
    ZObject::SetVisualDebugSelf();
    engine.block.OnVisualDebugChanged(objectToScreen);
}

bool ZTextEdit::HandleInputEventSelf(const CP_EVENT& event)
{
    Zoom* zoom = GetZoom();
    // A disabled or rootless field keeps the event from the engine, and only the ZObject handling
    // sees it.
    if (!IsEnabledInHierarchy() || !zoom)
        return ZObject::HandleInputEventSelf(event);
    bool press = false;
    if (event.type == CP_EVENT_BUTTONDOWN && (event.mods & 1)) {
        const double x = zoom->ToDesignX(uint16_t(event.x));
        const double y = zoom->ToDesignY(uint16_t(event.y));
        // The point must lie inside the field and the field must be what the root finds there, so
        // a press on an object covering it does not count. The tree is searched only when the
        // first test holds.
        press = IsPointInside(true, true, x, y) &&
                zoom->Root().FindByPointInside(true, true, STATUS_ACTIVE | STATUS_COLLIDABLE, 0, x, y) == this;
    }
    const bool hadFocus = engine.HasFocus();
    const bool taken = engine.HandleInput(event, screenToObject, press);
    // The engine took the focus while handling this event, so the root learns of it afterwards.
    // The former holder is cleared first, and the engine's focus is set again in case that
    // clearing touched it.
    if (!hadFocus && engine.HasFocus()) {
        zoom->ClearKeyboardFocus();
        zoom->SetKeyboardFocus(this);
        engine.SetFocus(true);
    }
    // ZObject gets only the events that the engine did not take.
    return taken || ZObject::HandleInputEventSelf(event);
}

void ZTextEdit::OnStatusChange(const std::string& name)
{
    ZObject::OnStatusChange(name);
    // A disabled field no longer passes input to its engine, so keeping the focus would leave the
    // keyboard with a field that cannot use it.
    if (strcasecmp(name.c_str(), "OnDisable") == 0 && engine.HasFocus())
        DropFocus();
}
