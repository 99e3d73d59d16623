/*
 * Connects a general scroll bar, `bar`, to the scripted object model. One table maps attribute
 * names to the bar's fields, and script handlers are installed as the bar's callbacks. UpdateSelf
 * gives the bar its size and pointer transform, DoSelf its time, HandleInputEventSelf its events,
 * and DrawSelf paints it. FollowPress runs after time steps and events, and makes the root's
 * pointer grab match the bar's pressed state; InputAllowed keeps the bar from acting while another
 * object holds that grab.
 */
#include "ZScrollBar.h"

#include "zoom/model/Zoom.h"
#include "widgetAttributes.h"
#include "zoom/model/zmlText.h"

#include "core/Tween.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_assert.h"

#include <cmath>
#include <iterator>
#include <strings.h>

namespace {

using BarFields = EzScrollBarFields;

// One attribute: its kind and the bar's field (the flag of a colour says whether it is given).
struct BarAttribute {
    // The kind selects the case in SetAttributeValue and GetAttributeValue, and with it which of
    // the pointers below is followed. TWEEN and TEXT rows have no pointer, because their cases
    // name the one field they serve.
    enum Kind { FLAG, REAL, INTEGER, BUTTONS, TWEEN, ORIENTATION, POLICY, SNAP_MODE, EASING, TEXT, COLOR };

    const char* name;
    const char* defaultText;
    Kind kind;
    // The helpers below fill these pointers by position, so their order here must match the
    // nullptr placeholders there. A row that lacks the pointer its kind follows would dereference
    // a null member pointer.
    bool BarFields::*flag = nullptr;
    double BarFields::*real = nullptr;
    int BarFields::*integer = nullptr;
    Color BarFields::*color = nullptr;
};

BarAttribute flag(const char* name, const char* def, bool BarFields::*field)
{
    return {name, def, BarAttribute::FLAG, field};
}
BarAttribute real(const char* name, const char* def, double BarFields::*field)
{
    return {name, def, BarAttribute::REAL, nullptr, field};
}
// Takes the kind as an argument because button masks, named choices and easings are all stored as
// plain integers and differ only in how their text is read and printed.
BarAttribute integer(const char* name, const char* def, BarAttribute::Kind kind, int BarFields::*field)
{
    return {name, def, kind, nullptr, nullptr, field};
}
// Uses two pointers: the flag records whether a colour is given at all, the other holds its value.
BarAttribute color(const char* name, const char* def, bool BarFields::*given, Color BarFields::*field)
{
    return {name, def, BarAttribute::COLOR, given, nullptr, nullptr, field};
}

// The catalogue is made from these rows, and a descriptor's index is used to subscript this same
// array, so a new attribute needs only a row here unless it brings a new kind. The second column
// is the text applied by Init before the given attributes.
const BarAttribute kBarAttributes[] = {
    flag("interactiveFlag", "TRUE", &BarFields::interactiveFlag),
    real("position", "0", &BarFields::position),
    real("lastPosition", "0", &BarFields::lastPosition),
    real("size", "0", &BarFields::size),
    real("stepSize", "0.1", &BarFields::stepSize),
    real("minimumBarLength", "50", &BarFields::minimumBarLength),
    real("scrollArrowLength", "50", &BarFields::scrollArrowLength),
    real("mouseX", "0", &BarFields::mouseX),
    real("mouseY", "0", &BarFields::mouseY),
    integer("acceptedButtons", "LEFTBUTTON", BarAttribute::BUTTONS, &BarFields::acceptedButtons),
    flag("tweeningPositionFlag", "FALSE", &BarFields::tweeningPositionFlag),
    {"tweenPosition", "", BarAttribute::TWEEN},
    flag("containsMouseFlag", "FALSE", &BarFields::containsMouseFlag),
    flag("draggingFlag", "FALSE", &BarFields::draggingFlag),
    real("dragThreshold", "1", &BarFields::dragThreshold),
    flag("dragThresholdTestingFlag", "FALSE", &BarFields::dragThresholdTestingFlag),
    real("dragThresholdTestingX", "0", &BarFields::dragThresholdTestingX),
    real("dragThresholdTestingY", "0", &BarFields::dragThresholdTestingY),
    real("dragPosition", "0", &BarFields::dragPosition),
    flag("movingFlag", "FALSE", &BarFields::movingFlag),
    flag("movingPreviousFlag", "FALSE", &BarFields::movingPreviousFlag),
    real("movingEventsPerSecond", "60", &BarFields::movingEventsPerSecond),
    real("movingEventsAccumulator", "0", &BarFields::movingEventsAccumulator),
    real("movingLastPosition", "0", &BarFields::movingLastPosition),
    integer("pressedButtons", "", BarAttribute::BUTTONS, &BarFields::pressedButtons),
    flag("pressedFlag", "FALSE", &BarFields::pressedFlag),
    flag("mouseWheelInputStepFlag", "TRUE", &BarFields::mouseWheelInputStepFlag),
    integer("orientation", "vertical", BarAttribute::ORIENTATION, &BarFields::orientation),
    integer("policy", "alwaysOn", BarAttribute::POLICY, &BarFields::policy),
    integer("snapMode", "noSnap", BarAttribute::SNAP_MODE, &BarFields::snapMode),
    real("snapTime", "0.15", &BarFields::snapTime),
    integer("snapEasing", "INOUTQUAD", BarAttribute::EASING, &BarFields::snapEasing),
    real("snapAmplitude", "-999999", &BarFields::snapAmplitude),
    real("snapOvershoot", "-999999", &BarFields::snapOvershoot),
    real("snapPeriod", "-999999", &BarFields::snapPeriod),
    {"snapBezierCurve", "", BarAttribute::TEXT},
    flag("scrollArrowsFlag", "TRUE", &BarFields::scrollArrowsFlag),
    flag("pageControlFlag", "TRUE", &BarFields::pageControlFlag),
    flag("showBackgroundFlag", "TRUE", &BarFields::showBackgroundFlag),
    flag("showBarFlag", "TRUE", &BarFields::showBarFlag),
    flag("showScrollArrowsFlag", "TRUE", &BarFields::showScrollArrowsFlag),
    color("backgroundColor", "rgba(255,255,255,64)", &BarFields::backgroundColorFlag, &BarFields::backgroundColor),
    color("backgroundBorderColor", "rgba(255,255,255,255)", &BarFields::backgroundBorderColorFlag,
          &BarFields::backgroundBorderColor),
    real("backgroundRadius", "10", &BarFields::backgroundRadius),
    integer("backgroundCornerSteps", "10", BarAttribute::INTEGER, &BarFields::backgroundCornerSteps),
    real("backgroundBorderWidth", "1", &BarFields::backgroundBorderWidth),
    color("barColor", "rgba(255,255,255,128)", &BarFields::barColorFlag, &BarFields::barColor),
    color("barBorderColor", "rgba(255,255,255,255)", &BarFields::barBorderColorFlag, &BarFields::barBorderColor),
    real("barMargin", "10", &BarFields::barMargin),
    real("barRadius", "10", &BarFields::barRadius),
    integer("barCornerSteps", "10", BarAttribute::INTEGER, &BarFields::barCornerSteps),
    real("barBorderWidth", "1", &BarFields::barBorderWidth),
    color("barGripBorderColor", "rgba(255,255,255,255)", &BarFields::barGripBorderColorFlag,
          &BarFields::barGripBorderColor),
    real("barGripBorderWidth", "1", &BarFields::barGripBorderWidth),
    color("scrollArrowsButtonColor", "rgba(255,255,255,128)", &BarFields::scrollArrowsButtonColorFlag,
          &BarFields::scrollArrowsButtonColor),
    color("scrollArrowsButtonBorderColor", "rgba(255,255,255,255)", &BarFields::scrollArrowsButtonBorderColorFlag,
          &BarFields::scrollArrowsButtonBorderColor),
    real("scrollArrowsButtonMargin", "5", &BarFields::scrollArrowsButtonMargin),
    real("scrollArrowsButtonRadius", "10", &BarFields::scrollArrowsButtonRadius),
    integer("scrollArrowsButtonCornerSteps", "10", BarAttribute::INTEGER, &BarFields::scrollArrowsButtonCornerSteps),
    real("scrollArrowsButtonBorderWidth", "1", &BarFields::scrollArrowsButtonBorderWidth),
    color("scrollArrowsIconColor", "rgba(255,255,255,255)", &BarFields::scrollArrowsIconColorFlag,
          &BarFields::scrollArrowsIconColor),
    color("scrollArrowsIconBorderColor", "rgba(255,255,255,255)", &BarFields::scrollArrowsIconBorderColorFlag,
          &BarFields::scrollArrowsIconBorderColor),
    real("scrollArrowsIconBorderWidth", "1", &BarFields::scrollArrowsIconBorderWidth),
};

// A name's place in its list is the number stored in the bar: "horizontal" is 1 and "alwaysOn" is
// 2. The parse and print cases pass the lengths 2 and 3 as literals, so adding a name means
// changing both of them.
const char* const kOrientations[] = {"vertical", "horizontal"};
const char* const kPolicies[] = {"asNeeded", "alwaysOff", "alwaysOn"};
const char* const kSnapModes[] = {"noSnap", "snapAlways", "snapOnRelease"};

// The names must stand in the order of the Handler enum, because the index of a name is what
// InstallCallback casts to Handler.
const char* const kScrollBarHandlerNames[] = {"OnBarPositionChange", "OnDragBegin",    "OnDragMove",    "OnDragEnd",
                                              "OnMovementBegin",     "OnMovementMove", "OnMovementEnd", "OnDecrease",
                                              "OnIncrease",          "OnPageControl",  "OnWheel"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(std::size(kScrollBarHandlerNames) == ZScrollBar::HANDLER_COUNT);

} // namespace

const ZAttributeCatalogue& ZScrollBar::widgetCatalogue()
{
    // Built once, at the first call, and shared by all scroll bars afterwards.
    static const ZAttributeCatalogue catalogue = catalogueOfRows("SCROLLBAR", kBarAttributes);
    return catalogue;
}

ZScrollBar::ZScrollBar() : handlers(kScrollBarHandlerNames, HANDLER_COUNT)
{
    ZScrollBar::Reset(true);
}

ZScrollBar::~ZScrollBar()
{
    // The grab refers to this object, so it is given up before the object goes away. The test must
    // come before bar.Clear, while the pressed state is still there to read.
    if (bar.pressedFlag && GetZoom())
        GetZoom()->ReleaseGrab();
    bar.Clear();
    ZScrollBar::Reset(true);
}

void ZScrollBar::Reset(bool ownPartOnly)
{
    bar.Reset();
    handlers.ClearAll();
    if (!ownPartOnly)
        ZObject::Reset(false);
}

void ZScrollBar::Clear(bool ownPartOnly)
{
    // As in the destructor, the pressed state is read before the bar is cleared; a grab left
    // behind would make InputAllowed refuse the pointer to other scroll bars.
    if (bar.pressedFlag && GetZoom())
        GetZoom()->ReleaseGrab();
    bar.Clear();
    ZScrollBar::Reset(true);
    if (!ownPartOnly)
        ZObject::Clear(false);
}

bool ZScrollBar::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                      const boost::property_tree::ptree* attributes, int newDepth)
{
    // The box starts empty; UpdateSelf fills in the real width and height from the render size.
    bar.Init(false, 0, 0, 0, 0);
    handlers.ClearAll();
    if (GetTag().empty())
        SetTag("SCROLLBAR");
    // Applied before ZObject::Init, which is handed the object's given attributes, so those have
    // the last word over the defaults.
    applyDefaultAttributes(*this, widgetCatalogue());
    return ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth);
}

bool ZScrollBar::SetAttributeValue(const std::string& name, const std::string& text)
{
    // The base is asked first, so a name known to both is the base's and does not reach the bar's
    // table.
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* descriptor = widgetCatalogue().Find(name);
    if (!descriptor)
        return false;
    using enum BarAttribute::Kind;
    // For "position" the descriptor's index is 1, the second row. Its kind is REAL and its pointer
    // leads to bar.position, so the text "0.25" is parsed straight into that field.
    const BarAttribute& entry = kBarAttributes[descriptor->index];
    bool parsed = true;
    switch (entry.kind) {
    case FLAG: bar.*entry.flag = isTrueText(text); break;
    case REAL: parsed = parseNumber(text, &(bar.*entry.real)); break;
    case INTEGER: parsed = parseInt(text, &(bar.*entry.integer)); break;
    // The button mask is kept in a signed field and cast back to unsigned when printed, which
    // preserves its bits.
    case BUTTONS: bar.*entry.integer = int(parseButtonList(text)); break;
    // Deserialize is handed the address of this bar's own position, the value the tween is to work
    // on.
    case TWEEN:
        // A text that does not read leaves an empty tween of the position, as a fresh bar has.
        if (!bar.tweenPosition.Deserialize(&bar.position, text)) {
            bar.tweenPosition.Deserialize(&bar.position, "");
            parsed = false;
        }
        break;
    case ORIENTATION: bar.orientation = enumFromName(text, kOrientations, 2, 0); break;
    case POLICY: bar.policy = enumFromName(text, kPolicies, 3, 0); break;
    case SNAP_MODE: bar.snapMode = enumFromName(text, kSnapModes, 3, 0); break;
    case EASING: bar.snapEasing = GetTweenTypeFromName(text.c_str()); break;
    case TEXT: bar.snapBezierCurve = text; break;
    case COLOR: setOptionalColor(text, bar.*entry.flag, bar.*entry.color); break;
    }
    if (!parsed)
        printAttributeFailure(*this, name, text);
    // True even after a failed parse: the name was recognised, and the failure has been printed.
    return true;
}

const ZAttributeCatalogue* ZScrollBar::ClassCatalogue() const
{
    return &widgetCatalogue();
}

bool ZScrollBar::GetAttributeValue(const std::string& name, std::string& text) const
{
    if (ZObject::GetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* descriptor = widgetCatalogue().Find(name);
    if (!descriptor)
        return false;
    using enum BarAttribute::Kind;
    const BarAttribute& entry = kBarAttributes[descriptor->index];
    switch (entry.kind) {
    case FLAG: text = flagText(bar.*entry.flag); break;
    case REAL: text = formatNumber(bar.*entry.real); break;
    case INTEGER: text = std::to_string(bar.*entry.integer); break;
    case BUTTONS: text = buttonListText(uint32_t(bar.*entry.integer)); break;
    case TWEEN: text = bar.tweenPosition.Serialize(); break;
    case ORIENTATION: text = enumName(bar.orientation, kOrientations, 2); break;
    case POLICY: text = enumName(bar.policy, kPolicies, 3); break;
    case SNAP_MODE: text = enumName(bar.snapMode, kSnapModes, 3); break;
    // A stored easing outside 0 to 41 is printed as type 0, so -1 or 42 is not passed on to the
    // name lookup.
    case EASING: text = GetTweenTypeName(bar.snapEasing >= 0 && bar.snapEasing < 42 ? bar.snapEasing : 0); break;
    case TEXT: text = bar.snapBezierCurve; break;
    case COLOR: text = optionalColorText(bar.*entry.flag, bar.*entry.color); break;
    }
    return true;
}

// Brings one of the bar's callbacks into line with the handler cache: set if the cache has a
// handler for the index, cleared if not. It reads the cache, so it must run after the cache has
// changed. Running it again for the same index is harmless, as the callback is simply set or
// cleared once more.
void ZScrollBar::InstallCallback(int index)
{
    const bool on = handlers.Has(index);
    // Serves the events without arguments. The index is captured by value because the callback
    // outlives this call; `this` ties the callback to this one object.
    auto run = [this, index] { handlers.Run(index, *this); };
    switch (Handler(index)) {
    case ON_BAR_POSITION_CHANGE:
        // Needs its own lambda because the script receives the new position and the change as
        // named arguments.
        if (on)
            bar.SetOnBarPositionChange([this](double position, double delta) {
                handlers.Run(ON_BAR_POSITION_CHANGE, *this, {{"position", position}, {"positionDelta", delta}});
            });
        else
            bar.ClearOnBarPositionChange();
        break;
    case ON_DRAG_BEGIN: on ? bar.SetOnDragBegin(run) : bar.ClearOnDragBegin(); break;
    case ON_DRAG_MOVE: on ? bar.SetOnDragMove(run) : bar.ClearOnDragMove(); break;
    case ON_DRAG_END: on ? bar.SetOnDragEnd(run) : bar.ClearOnDragEnd(); break;
    case ON_MOVEMENT_BEGIN: on ? bar.SetOnMovementBegin(run) : bar.ClearOnMovementBegin(); break;
    case ON_MOVEMENT_MOVE: on ? bar.SetOnMovementMove(run) : bar.ClearOnMovementMove(); break;
    case ON_MOVEMENT_END: on ? bar.SetOnMovementEnd(run) : bar.ClearOnMovementEnd(); break;
    case ON_DECREASE: on ? bar.SetOnDecrease(run) : bar.ClearOnDecrease(); break;
    case ON_INCREASE: on ? bar.SetOnIncrease(run) : bar.ClearOnIncrease(); break;
    case ON_PAGE_CONTROL: on ? bar.SetOnPageControl(run) : bar.ClearOnPageControl(); break;
    case ON_WHEEL:
        if (on)
            bar.SetOnWheel([this](double xDelta, double yDelta) {
                handlers.Run(ON_WHEEL, *this, {{"xDelta", xDelta}, {"yDelta", yDelta}});
            });
        else
            bar.ClearOnWheel();
        break;
    // Not an event; listed so that the switch covers the whole enum and the compiler can point out
    // a handler added without a case.
    case HANDLER_COUNT: break;
    }
}

bool ZScrollBar::SetEventHandler(const std::string& name, const std::string& language, const std::string& file,
                                 const std::string& function, const std::string& code)
{
    // The cache calls back with the index of the handler concerned, so only that one callback is
    // set up again.
    return handlers.Install(*this, name, language, file, function, code, [this](int index) { InstallCallback(index); });
}

bool ZScrollBar::RemoveEventHandler(const std::string& name)
{
    // Uses the same callback as installing: once the cache no longer has the handler,
    // InstallCallback clears it in the bar.
    return handlers.Remove(*this, name, [this](int index) { InstallCallback(index); });
}

void ZScrollBar::Copy(const ZScrollBar& other)
{
    bar.CopyFrom(other.bar);
    ZObject::Copy(other);
    // The order matters: the base part is copied first, then the cache is refilled for this
    // object, and only then can InstallCallback ask it which handlers exist.
    handlers.RefillExact(*this);
    // Every callback is set or cleared again because each captures a `this`; one made by `other`
    // would run the handlers of `other`, even after it was destroyed.
    for (int i = 0; i < HANDLER_COUNT; ++i)
        InstallCallback(i);
}

// True when nobody holds the grab or this bar does. While a pressed mouse area holds it, for
// example, the bar is told to ignore the pointer until the area lets go. Without a Zoom there is
// no grab to respect.
bool ZScrollBar::InputAllowed()
{
    Zoom* zoom = GetZoom();
    return !zoom || !zoom->IsGrabbing() || zoom->GetGrab() == this;
}

// Takes the grab when the bar is pressed and nobody has it, and gives it back when the press is
// over and the bar is the holder. A grab held by another object is left alone in both cases. Once
// grab and press agree, further calls change nothing, so it can run after each event and each time
// step.
void ZScrollBar::FollowPress()
{
    Zoom* zoom = GetZoom();
    if (!zoom)
        return;
    // A bar its policy puts out of use takes no more input, so no release would end its press.
    const bool pressed = bar.pressedFlag && bar.IsActive();
    if (pressed && !zoom->IsGrabbing())
        zoom->SetGrab(0, this);
    else if (!pressed && zoom->GetGrab() == this)
        zoom->ReleaseGrab();
}

void ZScrollBar::UpdateSelf(bool runHandlers)
{
    if (runHandlers)
        RunStartAndUpdateHandlers();
    // The base update comes before the lines below, which use its render size and its
    // screen-to-object matrix. It gets false since the handlers are run here, around the whole
    // update.
    ZObject::UpdateSelf(false);
    bar.x = bar.y = 0;
    bar.width = renderWidth;
    bar.height = renderHeight;
    // The pointer is looked at again without an event, because the bar may have moved or changed
    // size beneath a pointer that stood still.
    bar.RefreshPointer(&screenToObject, false, InputAllowed());
    if (runHandlers)
        RunLateUpdateHandler();
}

void ZScrollBar::DoSelf(bool runHandlers, double deltaTime)
{
    if (runHandlers)
        RunDoHandler(deltaTime);
    // Runs after the script's handler, so that a position or policy set there already counts in
    // this step.
    bar.Update(deltaTime);
    // Needed here as well as after events: a script or the bar's policy can end a press without
    // any input arriving.
    FollowPress();
    if (bar.GeometryChanged())
        NotifyUpdate();
    ZObject::DoSelf(false, deltaTime);
    if (runHandlers)
        RunLateDoHandler(deltaTime);
}

void ZScrollBar::DrawSelf()
{
    // The base draws first, so the bar lies over it.
    ZObject::DrawSelf();
    Zoom* zoom = GetZoom();
    if (!zoom)
        return;
    // The line width is multiplied by the view's scale, or by 1 without a view: a width of 2 at
    // scale 1.5 gives 3.
    const double scale = zoom->GetView() ? zoom->GetView()->GetScale() : 1;
    bar.Draw(zoom->GetLineBrush(), &objectToScreen, r, g, b, a, zoom->GetLineWidth() * scale);
}

void ZScrollBar::DrawVisualDebug(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const
{
    ZObject::DrawVisualDebug(font, brush, flags, lineWidth);
    // The base's debug drawing is not tied to this flag; the bar's own is added only when the flag
    // is set.
    if (flags & VDEBUG_SCROLLBAR)
        bar.DrawVisualDebug(font, brush, &objectToScreen, true, 1, 1, 1, 0.25, lineWidth);
}

bool ZScrollBar::HandleInputEventSelf(const CP_EVENT& event)
{
    Zoom* zoom = GetZoom();
    // Stays false for events outside the list below, the wheel among them, and also without a
    // Zoom; the bar still receives such events.
    bool over = false;
    switch (event.type) {
    case CP_EVENT_POINTERMOVE:
    case CP_EVENT_BUTTONDOWN:
    case CP_EVENT_BUTTONUP:
    case CP_EVENT_TOUCHDOWN:
    case CP_EVENT_TOUCHMOVE:
    case CP_EVENT_TOUCHUP:
        if (zoom) {
            // Only the low 16 bits of the event's coordinate are used. The result is in design
            // units with the fraction cut off, so 120.7 becomes 120.
            const double x = std::trunc(zoom->ToDesignX(uint16_t(event.x)));
            const double y = std::trunc(zoom->ToDesignY(uint16_t(event.y)));
            // The pointer counts as over the bar only if the root's search at that point finds
            // this very object, so something lying on top hides the bar. The bar's own test comes
            // first and spares the search through the tree when the point is elsewhere.
            over = IsPointInside(true, true, x, y) &&
                   zoom->Root().FindByPointInside(true, true, STATUS_ACTIVE | STATUS_COLLIDABLE, 0, x, y) == this;
        }
        break;
    default: break;
    }
    const bool taken = bar.HandleInputEvent(event, &screenToObject, over, InputAllowed());
    // Called at once, so a press takes the grab during its own event and the final release frees
    // it without waiting for the next DoSelf.
    FollowPress();
    // An event the bar has taken does not reach the base handler.
    return taken || ZObject::HandleInputEventSelf(event);
}

void ZScrollBar::OnStatusChange(const std::string& name)
{
    ZObject::OnStatusChange(name);
    // The comparison ignores case. Status changes other than deactivation need nothing more from
    // the bar.
    if (strcasecmp(name.c_str(), "OnDeactivate") != 0)
        return;
    bar.pressedButtons = 0;
    // An inactive bar may not see the button come up, so the press is ended here; otherwise the
    // grab would stay with it and block other widgets. The pressed state is read before
    // CancelMovement gets to change the bar.
    if (bar.pressedFlag && GetZoom())
        GetZoom()->ReleaseGrab();
    bar.CancelMovement();
}
