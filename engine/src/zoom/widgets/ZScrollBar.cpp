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

using F = EzScrollBarFields;

enum Kind { FLAG, REAL, INTEGER, BUTTONS, TWEEN, ORIENTATION, POLICY, SNAP_MODE, EASING, TEXT, COLOR };

// One attribute: its kind and the bar's field (the flag of a colour says whether it is given).
struct Entry {
    const char* name;
    const char* defaultText;
    Kind kind;
    bool F::*flag = nullptr;
    double F::*real = nullptr;
    int F::*integer = nullptr;
    Color F::*color = nullptr;
};

Entry flag(const char* name, const char* def, bool F::*field) { return {name, def, FLAG, field}; }
Entry real(const char* name, const char* def, double F::*field) { return {name, def, REAL, nullptr, field}; }
Entry integer(const char* name, const char* def, Kind kind, int F::*field)
{
    return {name, def, kind, nullptr, nullptr, field};
}
Entry color(const char* name, const char* def, bool F::*given, Color F::*field)
{
    return {name, def, COLOR, given, nullptr, nullptr, field};
}

const Entry kEntries[] = {
    flag("interactiveFlag", "TRUE", &F::interactiveFlag),
    real("position", "0", &F::position),
    real("lastPosition", "0", &F::lastPosition),
    real("size", "0", &F::size),
    real("stepSize", "0.1", &F::stepSize),
    real("minimumBarLength", "50", &F::minimumBarLength),
    real("scrollArrowLength", "50", &F::scrollArrowLength),
    real("mouseX", "0", &F::mouseX),
    real("mouseY", "0", &F::mouseY),
    integer("acceptedButtons", "LEFTBUTTON", BUTTONS, &F::acceptedButtons),
    flag("tweeningPositionFlag", "FALSE", &F::tweeningPositionFlag),
    {"tweenPosition", "", TWEEN},
    flag("containsMouseFlag", "FALSE", &F::containsMouseFlag),
    flag("draggingFlag", "FALSE", &F::draggingFlag),
    real("dragThreshold", "1", &F::dragThreshold),
    flag("dragThresholdTestingFlag", "FALSE", &F::dragThresholdTestingFlag),
    real("dragThresholdTestingX", "0", &F::dragThresholdTestingX),
    real("dragThresholdTestingY", "0", &F::dragThresholdTestingY),
    real("dragPosition", "0", &F::dragPosition),
    flag("movingFlag", "FALSE", &F::movingFlag),
    flag("movingPreviousFlag", "FALSE", &F::movingPreviousFlag),
    real("movingEventsPerSecond", "60", &F::movingEventsPerSecond),
    real("movingEventsAccumulator", "0", &F::movingEventsAccumulator),
    real("movingLastPosition", "0", &F::movingLastPosition),
    integer("pressedButtons", "", BUTTONS, &F::pressedButtons),
    flag("pressedFlag", "FALSE", &F::pressedFlag),
    flag("mouseWheelInputStepFlag", "TRUE", &F::mouseWheelInputStepFlag),
    integer("orientation", "vertical", ORIENTATION, &F::orientation),
    integer("policy", "alwaysOn", POLICY, &F::policy),
    integer("snapMode", "noSnap", SNAP_MODE, &F::snapMode),
    real("snapTime", "0.15", &F::snapTime),
    integer("snapEasing", "INOUTQUAD", EASING, &F::snapEasing),
    real("snapAmplitude", "-999999", &F::snapAmplitude),
    real("snapOvershoot", "-999999", &F::snapOvershoot),
    real("snapPeriod", "-999999", &F::snapPeriod),
    {"snapBezierCurve", "", TEXT},
    flag("scrollArrowsFlag", "TRUE", &F::scrollArrowsFlag),
    flag("pageControlFlag", "TRUE", &F::pageControlFlag),
    flag("showBackgroundFlag", "TRUE", &F::showBackgroundFlag),
    flag("showBarFlag", "TRUE", &F::showBarFlag),
    flag("showScrollArrowsFlag", "TRUE", &F::showScrollArrowsFlag),
    color("backgroundColor", "rgba(255,255,255,64)", &F::backgroundColorFlag, &F::backgroundColor),
    color("backgroundBorderColor", "rgba(255,255,255,255)", &F::backgroundBorderColorFlag,
          &F::backgroundBorderColor),
    real("backgroundRadius", "10", &F::backgroundRadius),
    integer("backgroundCornerSteps", "10", INTEGER, &F::backgroundCornerSteps),
    real("backgroundBorderWidth", "1", &F::backgroundBorderWidth),
    color("barColor", "rgba(255,255,255,128)", &F::barColorFlag, &F::barColor),
    color("barBorderColor", "rgba(255,255,255,255)", &F::barBorderColorFlag, &F::barBorderColor),
    real("barMargin", "10", &F::barMargin),
    real("barRadius", "10", &F::barRadius),
    integer("barCornerSteps", "10", INTEGER, &F::barCornerSteps),
    real("barBorderWidth", "1", &F::barBorderWidth),
    color("barGripBorderColor", "rgba(255,255,255,255)", &F::barGripBorderColorFlag, &F::barGripBorderColor),
    real("barGripBorderWidth", "1", &F::barGripBorderWidth),
    color("scrollArrowsButtonColor", "rgba(255,255,255,128)", &F::scrollArrowsButtonColorFlag,
          &F::scrollArrowsButtonColor),
    color("scrollArrowsButtonBorderColor", "rgba(255,255,255,255)", &F::scrollArrowsButtonBorderColorFlag,
          &F::scrollArrowsButtonBorderColor),
    real("scrollArrowsButtonMargin", "5", &F::scrollArrowsButtonMargin),
    real("scrollArrowsButtonRadius", "10", &F::scrollArrowsButtonRadius),
    integer("scrollArrowsButtonCornerSteps", "10", INTEGER, &F::scrollArrowsButtonCornerSteps),
    real("scrollArrowsButtonBorderWidth", "1", &F::scrollArrowsButtonBorderWidth),
    color("scrollArrowsIconColor", "rgba(255,255,255,255)", &F::scrollArrowsIconColorFlag,
          &F::scrollArrowsIconColor),
    color("scrollArrowsIconBorderColor", "rgba(255,255,255,255)", &F::scrollArrowsIconBorderColorFlag,
          &F::scrollArrowsIconBorderColor),
    real("scrollArrowsIconBorderWidth", "1", &F::scrollArrowsIconBorderWidth),
};

const char* const kOrientations[] = {"vertical", "horizontal"};
const char* const kPolicies[] = {"asNeeded", "alwaysOff", "alwaysOn"};
const char* const kSnapModes[] = {"noSnap", "snapAlways", "snapOnRelease"};

const char* const kHandlerNames[] = {"OnBarPositionChange", "OnDragBegin",     "OnDragMove",    "OnDragEnd",
                                     "OnMovementBegin",     "OnMovementMove",  "OnMovementEnd", "OnDecrease",
                                     "OnIncrease",          "OnPageControl",   "OnWheel"};
static_assert(std::size(kHandlerNames) == ZScrollBar::HANDLER_COUNT);

ZAttributeCatalogue buildCatalogue()
{
    std::vector<ZAttributeDescriptor> descriptors;
    for (size_t i = 0; i < std::size(kEntries); ++i)
        descriptors.push_back({kEntries[i].name, int(i), kEntries[i].defaultText});
    return ZAttributeCatalogue(descriptors);
}

} // namespace

const ZAttributeCatalogue& ZScrollBar::widgetCatalogue()
{
    static const ZAttributeCatalogue catalogue = buildCatalogue();
    return catalogue;
}

ZScrollBar::ZScrollBar() : handlers(kHandlerNames, HANDLER_COUNT)
{
    ZScrollBar::Reset(true);
}

ZScrollBar::~ZScrollBar()
{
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
    bar.Init(false, 0, 0, 0, 0);
    handlers.ClearAll();
    if (GetTag().empty())
        SetTag("SCROLLBAR");
    applyDefaultAttributes(*this, widgetCatalogue());
    return ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth);
}

bool ZScrollBar::SetAttributeValue(const std::string& name, const std::string& text)
{
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* descriptor = widgetCatalogue().Find(name);
    if (!descriptor)
        return false;
    const Entry& entry = kEntries[descriptor->index];
    bool parsed = true;
    switch (entry.kind) {
    case FLAG: bar.*entry.flag = isTrueText(text); break;
    case REAL: parsed = parseNumber(text, &(bar.*entry.real)); break;
    case INTEGER: parsed = parseInt(text, &(bar.*entry.integer)); break;
    case BUTTONS: bar.*entry.integer = int(parseButtonList(text)); break;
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
    const Entry& entry = kEntries[descriptor->index];
    switch (entry.kind) {
    case FLAG: text = flagText(bar.*entry.flag); break;
    case REAL: text = formatNumber(bar.*entry.real); break;
    case INTEGER: text = std::to_string(bar.*entry.integer); break;
    case BUTTONS: text = buttonListText(uint32_t(bar.*entry.integer)); break;
    case TWEEN: text = bar.tweenPosition.Serialize(); break;
    case ORIENTATION: text = enumName(bar.orientation, kOrientations, 2); break;
    case POLICY: text = enumName(bar.policy, kPolicies, 3); break;
    case SNAP_MODE: text = enumName(bar.snapMode, kSnapModes, 3); break;
    case EASING: text = GetTweenTypeName(bar.snapEasing >= 0 && bar.snapEasing < 42 ? bar.snapEasing : 0); break;
    case TEXT: text = bar.snapBezierCurve; break;
    case COLOR: text = optionalColorText(bar.*entry.flag, bar.*entry.color); break;
    }
    return true;
}

void ZScrollBar::InstallCallback(int index)
{
    const bool on = handlers.Has(index);
    auto run = [this, index] { handlers.Run(index, *this); };
    switch (Handler(index)) {
    case ON_BAR_POSITION_CHANGE:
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
    case HANDLER_COUNT: break;
    }
}

bool ZScrollBar::SetEventHandler(const std::string& name, const std::string& language, const std::string& file,
                                 const std::string& function, const std::string& code)
{
    return handlers.Install(*this, name, language, file, function, code, [this](int index) { InstallCallback(index); });
}

bool ZScrollBar::RemoveEventHandler(const std::string& name)
{
    return handlers.Remove(*this, name, [this](int index) { InstallCallback(index); });
}

void ZScrollBar::Copy(const ZScrollBar& other)
{
    bar.CopyFrom(other.bar);
    ZObject::Copy(other);
    handlers.RefillExact(*this);
    for (int i = 0; i < HANDLER_COUNT; ++i)
        InstallCallback(i);
}

bool ZScrollBar::InputAllowed()
{
    Zoom* zoom = GetZoom();
    return !zoom || !zoom->IsGrabbing() || zoom->GetGrab() == this;
}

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
    ZObject::UpdateSelf(false);
    bar.x = bar.y = 0;
    bar.width = renderWidth;
    bar.height = renderHeight;
    bar.RefreshPointer(&screenToObject, false, InputAllowed());
    if (runHandlers)
        RunLateUpdateHandler();
}

void ZScrollBar::DoSelf(bool runHandlers, double deltaTime)
{
    if (runHandlers)
        RunDoHandler(deltaTime);
    bar.Update(deltaTime);
    FollowPress();
    if (bar.GeometryChanged())
        NotifyUpdate();
    ZObject::DoSelf(false, deltaTime);
    if (runHandlers)
        RunLateDoHandler(deltaTime);
}

void ZScrollBar::DrawSelf()
{
    ZObject::DrawSelf();
    Zoom* zoom = GetZoom();
    if (!zoom)
        return;
    const double scale = zoom->GetView() ? zoom->GetView()->GetScale() : 1;
    bar.Draw(zoom->GetLineBrush(), &objectToScreen, r, g, b, a, zoom->GetLineWidth() * scale);
}

void ZScrollBar::DrawVisualDebug(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const
{
    ZObject::DrawVisualDebug(font, brush, flags, lineWidth);
    if (flags & VDEBUG_SCROLLBAR)
        bar.DrawVisualDebug(font, brush, &objectToScreen, true, 1, 1, 1, 0.25, lineWidth);
}

bool ZScrollBar::HandleInputEventSelf(const CP_EVENT& event)
{
    Zoom* zoom = GetZoom();
    bool over = false;
    switch (event.type) {
    case CP_EVENT_POINTERMOVE:
    case CP_EVENT_BUTTONDOWN:
    case CP_EVENT_BUTTONUP:
    case CP_EVENT_TOUCHDOWN:
    case CP_EVENT_TOUCHMOVE:
    case CP_EVENT_TOUCHUP:
        if (zoom) {
            const double x = std::trunc(zoom->ToDesignX(uint16_t(event.x)));
            const double y = std::trunc(zoom->ToDesignY(uint16_t(event.y)));
            over = IsPointInside(true, true, x, y) &&
                   zoom->Root().FindByPointInside(true, true, STATUS_ACTIVE | STATUS_COLLIDABLE, 0, x, y) == this;
        }
        break;
    default: break;
    }
    const bool taken = bar.HandleInputEvent(event, &screenToObject, over, InputAllowed());
    FollowPress();
    return taken || ZObject::HandleInputEventSelf(event);
}

void ZScrollBar::OnStatusChange(const std::string& name)
{
    ZObject::OnStatusChange(name);
    if (strcasecmp(name.c_str(), "OnDeactivate") != 0)
        return;
    bar.pressedButtons = 0;
    if (bar.pressedFlag && GetZoom())
        GetZoom()->ReleaseGrab();
    bar.CancelMovement();
}
