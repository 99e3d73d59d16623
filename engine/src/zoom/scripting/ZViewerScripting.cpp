/*
 * Exposes ZViewer to Lua, with a table for the properties and a chain of lambdas for the methods.
 * A row of kProperties holds a script name, an access kind and, for plain numbers and flags, a
 * pointer to the field; bindProperty turns the row into accessors on the class.
 * registerZViewerScripting adds the methods first and then walks the table once. Optional script
 * arguments get their defaults in the lambdas, so the viewer's own methods receive complete
 * argument lists. Plain fields are accessed on o.viewer, while the other kinds are reached by
 * name.
 */
#include "zoom/widgets/ZViewer.h"
#include "zoom/widgets/widgetAttributes.h"
#include "widgetProperties.h"
#include "widgetScripting.h"
#include "zobjectScripting.h"

#include "core/Tween.h"

#include <optional>

namespace {

using ViewerFields = EzViewerFields;
using std::optional;

// Resolves the easing name to a tween type and reorders the rest for TweenContent, which takes the
// type and curve first and then the target, the duration and the easing parameters. Six doubles
// stand side by side in that call, so the compiler cannot catch a swapped pair.
void tweenTo(ZViewer& o, double x, double y, double duration, const std::string& easing, double amplitude,
             double overshoot, double period, const std::string& curve)
{
    o.viewer.TweenContent(GetTweenTypeFromName(easing.c_str()), curve, x, y, duration, amplitude, overshoot, period);
}

// Widget fields scripts read and write as they are, and those they only read; one row each,
// in the order the class lists its properties.
enum Access { FIELD, READ_ONLY, TEXT, READ_ONLY_TEXT, FORWARD, SCROLL_BAR_ID };

// One row of the table. For FIELD and READ_ONLY exactly one of real and flag is set, and that
// decides whether the property is a number or a boolean; for the other kinds both stay null and
// the name alone is used. The functions number, flag and other build rows that follow this rule.
struct Property {
    // The accessors of FORWARD rows keep this pointer, so it must stay valid as long as they can
    // be called; the table uses string literals.
    const char* name;
    Access access;
    // Applied later as o.viewer.*field, so the type of viewer must be EzViewerFields or derive
    // from it.
    double ViewerFields::*real = nullptr;
    bool ViewerFields::*flag = nullptr;
};

// Access defaults to writable, so a field that scripts may only read has to say READ_ONLY in its
// row.
Property number(const char* name, double ViewerFields::*field, Access access = FIELD)
{
    return {name, access, field};
}
// The nullptr fills the slot of real. bindProperty tests real first, so a row with both pointers
// set would be bound as a number.
Property flag(const char* name, bool ViewerFields::*field, Access access = FIELD)
{
    return {name, access, nullptr, field};
}
// Leaves both member pointers null, so access must not be FIELD or READ_ONLY: bindProperty would
// then bind the null flag pointer, and a script's first read would go through it.
Property other(const char* name, Access access)
{
    return {name, access};
}

// A new property needs a row here and a new count in the assertion below. Writable rows store the
// script's value straight into the field: assigning contentScaleX, for example, does not compare
// it with scaleMinimum or scaleMaximum at that point.
const Property kProperties[] = {
    number("contentOriginX", &ViewerFields::contentOriginX),
    number("contentOriginY", &ViewerFields::contentOriginY),
    number("contentX", &ViewerFields::contentX),
    number("contentY", &ViewerFields::contentY),
    number("contentWidth", &ViewerFields::contentWidth),
    number("contentHeight", &ViewerFields::contentHeight),
    number("contentScaleX", &ViewerFields::contentScaleX),
    number("contentScaleY", &ViewerFields::contentScaleY),
    flag("tweeningContentFlag", &ViewerFields::tweeningContentFlag, READ_ONLY),
    number("scaleMinimum", &ViewerFields::scaleMinimum),
    number("scaleMaximum", &ViewerFields::scaleMaximum),
    number("leftMargin", &ViewerFields::leftMargin),
    number("topMargin", &ViewerFields::topMargin),
    number("rightMargin", &ViewerFields::rightMargin),
    number("bottomMargin", &ViewerFields::bottomMargin),
    other("horizontalBoundsBehavior", TEXT),
    other("verticalBoundsBehavior", TEXT),
    other("acceptedButtons", TEXT),
    flag("atXBeginningFlag", &ViewerFields::atXBeginningFlag, READ_ONLY),
    flag("atXEndFlag", &ViewerFields::atXEndFlag, READ_ONLY),
    flag("atYBeginningFlag", &ViewerFields::atYBeginningFlag, READ_ONLY),
    flag("atYEndFlag", &ViewerFields::atYEndFlag, READ_ONLY),
    flag("containsMouseFlag", &ViewerFields::containsMouseFlag, READ_ONLY),
    flag("containsPressFlag", &ViewerFields::containsPressFlag, READ_ONLY),
    flag("draggingFlag", &ViewerFields::draggingFlag, READ_ONLY),
    flag("draggingHorizontallyFlag", &ViewerFields::draggingHorizontallyFlag, READ_ONLY),
    flag("draggingVerticallyFlag", &ViewerFields::draggingVerticallyFlag, READ_ONLY),
    number("dragThreshold", &ViewerFields::dragThreshold),
    number("dragHistorySamplesPerSecond", &ViewerFields::dragHistorySamplesPerSecond),
    number("dragAngle", &ViewerFields::dragAngle, READ_ONLY),
    number("dragVelocity", &ViewerFields::dragVelocity, READ_ONLY),
    other("flickableDirection", TEXT),
    number("flickDeceleration", &ViewerFields::flickDeceleration),
    number("flickOutOfBoundsDeceleration", &ViewerFields::flickOutOfBoundsDeceleration),
    number("flickMaximumVelocity", &ViewerFields::flickMaximumVelocity),
    flag("flickingFlag", &ViewerFields::flickingFlag, READ_ONLY),
    number("flickingAngle", &ViewerFields::flickingAngle, READ_ONLY),
    number("flickingVelocity", &ViewerFields::flickingVelocity, READ_ONLY),
    flag("flickingHorizontallyFlag", &ViewerFields::flickingHorizontallyFlag, READ_ONLY),
    flag("flickingVerticallyFlag", &ViewerFields::flickingVerticallyFlag, READ_ONLY),
    number("flickingHorizontalVelocity", &ViewerFields::flickingHorizontalVelocity, READ_ONLY),
    number("flickingVerticalVelocity", &ViewerFields::flickingVerticalVelocity, READ_ONLY),
    flag("hoverEnabledFlag", &ViewerFields::hoverEnabledFlag),
    flag("interactiveFlag", &ViewerFields::interactiveFlag),
    number("mouseX", &ViewerFields::mouseX, READ_ONLY),
    number("mouseY", &ViewerFields::mouseY, READ_ONLY),
    flag("movingFlag", &ViewerFields::movingFlag, READ_ONLY),
    flag("movingHorizontallyFlag", &ViewerFields::movingHorizontallyFlag, READ_ONLY),
    flag("movingVerticallyFlag", &ViewerFields::movingVerticallyFlag, READ_ONLY),
    number("movingAngle", &ViewerFields::movingAngle, READ_ONLY),
    number("movingVelocity", &ViewerFields::movingVelocity, READ_ONLY),
    number("movementEventsPerSecond", &ViewerFields::movementEventsPerSecond),
    number("movingHorizontalVelocity", &ViewerFields::movingHorizontalVelocity, READ_ONLY),
    number("movingVerticalVelocity", &ViewerFields::movingVerticalVelocity, READ_ONLY),
    other("pressedButtons", READ_ONLY_TEXT),
    flag("pressedFlag", &ViewerFields::pressedFlag, READ_ONLY),
    flag("pressedContentFlag", &ViewerFields::pressedContentFlag, READ_ONLY),
    number("reboundTime", &ViewerFields::reboundTime),
    other("reboundEasing", TEXT),
    number("reboundAmplitude", &ViewerFields::reboundAmplitude),
    number("reboundOvershoot", &ViewerFields::reboundOvershoot),
    number("reboundPeriod", &ViewerFields::reboundPeriod),
    other("reboundBezierCurve", TEXT),
    number("visibleAreaXPosition", &ViewerFields::visibleAreaXPosition, READ_ONLY),
    number("visibleAreaWidthRatio", &ViewerFields::visibleAreaWidthRatio, READ_ONLY),
    number("visibleAreaYPosition", &ViewerFields::visibleAreaYPosition, READ_ONLY),
    number("visibleAreaHeightRatio", &ViewerFields::visibleAreaHeightRatio, READ_ONLY),
    number("lastVisibleAreaXPosition", &ViewerFields::lastVisibleAreaXPosition, READ_ONLY),
    number("lastVisibleAreaWidthRatio", &ViewerFields::lastVisibleAreaWidthRatio, READ_ONLY),
    number("lastVisibleAreaYPosition", &ViewerFields::lastVisibleAreaYPosition, READ_ONLY),
    number("lastVisibleAreaHeightRatio", &ViewerFields::lastVisibleAreaHeightRatio, READ_ONLY),
    number("lastLinkedVerticalScrollBarPosition", &ViewerFields::lastLinkedVerticalScrollBarPosition, READ_ONLY),
    number("lastLinkedHorizontalScrollBarPosition", &ViewerFields::lastLinkedHorizontalScrollBarPosition, READ_ONLY),
    flag("mouseInputDragFlag", &ViewerFields::mouseInputDragFlag),
    flag("mouseWheelInputScaleFlag", &ViewerFields::mouseWheelInputScaleFlag),
    number("mouseWheelInputScaleStep", &ViewerFields::mouseWheelInputScaleStep),
    flag("mouseWheelInputDragFlag", &ViewerFields::mouseWheelInputDragFlag),
    number("mouseWheelInputDragStep", &ViewerFields::mouseWheelInputDragStep),
    flag("touchInputDragFlag", &ViewerFields::touchInputDragFlag),
    flag("touchInputScaleFlag", &ViewerFields::touchInputScaleFlag),
    number("touchInputScaleFingersDistancePerStep", &ViewerFields::touchInputScaleFingersDistancePerStep),
    flag("touchInputScaleSteppedScaleFlag", &ViewerFields::touchInputScaleSteppedScaleFlag),
    number("touchInputScaleSteppedScaleAmount", &ViewerFields::touchInputScaleSteppedScaleAmount),
    other("scrollBarColor", TEXT),
    number("scrollBarThickness", &ViewerFields::scrollBarThickness),
    number("scrollBarSideMargin", &ViewerFields::scrollBarSideMargin),
    number("scrollBarEndsMargin", &ViewerFields::scrollBarEndsMargin),
    flag("showHorizontalScrollBarFlag", &ViewerFields::showHorizontalScrollBarFlag),
    flag("showVerticalScrollBarFlag", &ViewerFields::showVerticalScrollBarFlag),
    flag("hideScrollBarWhenNotMovingFlag", &ViewerFields::hideScrollBarWhenNotMovingFlag),
    other("forwardOnClickContentEventsFlag", FORWARD),
    other("forwardOnDoubleClickContentEventsFlag", FORWARD),
    other("forwardOnPressContentEventsFlag", FORWARD),
    other("forwardOnReleaseContentEventsFlag", FORWARD),
    other("verticalScrollBarId", SCROLL_BAR_ID),
    other("horizontalScrollBarId", SCROLL_BAR_ID),
};
// Stops the build when a row is added or dropped without the count being changed as well.
static_assert(std::size(kProperties) == 96);

// Picks the accessors by access kind and then, for plain fields, by which member pointer is set.
// The property's Lua type follows from that choice: double for real, bool for flag.
void bindProperty(kvlua::Class<ZViewer>& cls, const Property& p)
{
    const char* name = p.name;
    // With no default case, a compiler that warns about unhandled enum values can point out a kind
    // added to Access but not here.
    switch (p.access) {
    case FIELD:
    case READ_ONLY:
        // mouseX, for instance, has real set and READ_ONLY, so it gets a getter for a double and
        // no setter; hoverEnabledFlag has real null and FIELD, so it takes the else branch and
        // gets a boolean getter and setter.
        if (p.real) {
            // Copied into a local so that the lambdas, which run after this call has returned,
            // capture the member pointer by value and do not refer to p.
            auto field = p.real;
            if (p.access == FIELD)
                cls.property(name, [field](ZViewer& o) { return o.viewer.*field; },
                             [field](ZViewer& o, double value) { o.viewer.*field = value; });
            else
                cls.readonly(name, [field](ZViewer& o) { return o.viewer.*field; });
        } else {
            // A null real is taken to mean that flag is set; nothing here checks it again.
            auto field = p.flag;
            if (p.access == FIELD)
                cls.property(name, [field](ZViewer& o) { return o.viewer.*field; },
                             [field](ZViewer& o, bool on) { o.viewer.*field = on; });
            else
                cls.readonly(name, [field](ZViewer& o) { return o.viewer.*field; });
        }
        break;
    case TEXT: textProperty(cls, name); break;
    case READ_ONLY_TEXT: readonlyTextProperty(cls, name); break;
    case FORWARD:
        // These flags are held as attribute text, so a read interprets the text and a write turns
        // the boolean into text. isTrueText therefore has to recognise what flagText gives for
        // true, or a flag switched on would read back as off.
        cls.property(name, [name](ZViewer& o) { return isTrueText(o.GetAttribute(name)); },
                     [name](ZViewer& o, bool on) { o.SetAttribute(name, flagText(on)); });
        break;
    // Bound the same way as TEXT; the link methods registered below pass these same property names
    // to keepScriptText.
    case SCROLL_BAR_ID: textProperty(cls, name); break;
    }
}

} // namespace

void registerZViewerScripting(lua_State* L)
{
    kvlua::Class<ZViewer> cls(L, "ZViewer");
    // The chain has two targets: fitting to children, linking scroll bars and the button queries
    // are calls on the widget, while movement, scaling and position conversions go to o.viewer.
    cls.base<ZObject>()
        .countsHeldBytes<&ZViewer::ScriptHeldBytes, &ZViewer::ReleaseScriptHeld>()
        .method("FitContentToChildren", [](ZViewer& o) { o.FitContentToChildren(); })
        .method("FitContentXToChildren", [](ZViewer& o) { o.FitContentXToChildren(); })
        .method("FitContentYToChildren", [](ZViewer& o) { o.FitContentYToChildren(); })
        .method("FitContentWidthToChildren", [](ZViewer& o) { o.FitContentWidthToChildren(); })
        .method("FitContentHeightToChildren", [](ZViewer& o) { o.FitContentHeightToChildren(); })
        .method("Flick",
                [](ZViewer& o, double angle, double velocity, optional<double> xDivisor, optional<double> yDivisor) {
                    // A divisor left out counts as 1, so Flick(90, 500) reaches the viewer as 90,
                    // 500, 1, 1.
                    o.viewer.Flick(angle, velocity, xDivisor.value_or(1), yDivisor.value_or(1));
                })
        .method("OutOfBounds", [](ZViewer& o, optional<bool> allAxes) { return o.viewer.OutOfBounds(allAxes.value_or(false)); })
        .method("ReturnToBounds",
                [](ZViewer& o, optional<bool> allAxes, optional<bool> animated) {
                    // Both default to false. They are positional, so a script that wants animated
                    // has to fill the place of allAxes too.
                    o.viewer.ReturnToBounds(allAxes.value_or(false), animated.value_or(false));
                })
        // The third and fourth numbers are taken and have no effect.
        .method("TweenContentTo",
                [](ZViewer& o, double x, double y, double, double, double duration, optional<std::string> easing,
                   optional<double> amplitude, optional<double> overshoot, optional<double> period,
                   optional<std::string> curve) {
                    // The duration is the fifth number, after the two that are ignored:
                    // TweenContentTo(100, 50, 0, 0, 2) passes on x 100, y 50 and duration 2, with
                    // LINEAR easing and 1 for amplitude, overshoot and period.
                    tweenTo(o, x, y, duration, easing.value_or("LINEAR"), amplitude.value_or(1),
                            overshoot.value_or(1), period.value_or(1), curve.value_or(""));
                })
        .method("CenterScale", [](ZViewer& o, double dx, double dy) { o.viewer.CenterScale(dx, dy); })
        .method("CancelFlick", [](ZViewer& o) { o.viewer.CancelFlick(); })
        .method("CancelDrag", [](ZViewer& o) { o.viewer.CancelDrag(); })
        .method("CancelTween", [](ZViewer& o) { o.viewer.CancelTween(); })
        .method("CancelTouchScaling", [](ZViewer& o) { o.viewer.CancelTouchScaling(); })
        .method("CancelMovement", [](ZViewer& o) { o.viewer.CancelMovement(); })
        .method("GetContentScaleXStretchToWidth", [](ZViewer& o) { return o.viewer.GetContentScaleXStretchToWidth(); })
        .method("GetContentScaleYStretchToHeight",
                [](ZViewer& o) { return o.viewer.GetContentScaleYStretchToHeight(); })
        .method("GetContentScaleToFit", [](ZViewer& o) { return o.viewer.GetContentScaleToFit(); })
        .method("GetContentScaleToCrop", [](ZViewer& o) { return o.viewer.GetContentScaleToCrop(); })
        .method("CalculateXPositionFromContentX",
                [](ZViewer& o, double x) { return o.viewer.CalculateXPositionFromContentX(x); })
        .method("CalculateYPositionFromContentY",
                [](ZViewer& o, double y) { return o.viewer.CalculateYPositionFromContentY(y); })
        .method("CalculateContentXFromXPosition",
                [](ZViewer& o, double p) { return o.viewer.CalculateContentXFromXPosition(p); })
        .method("CalculateContentYFromYPosition",
                [](ZViewer& o, double p) { return o.viewer.CalculateContentYFromYPosition(p); })
        .method("LinkVerticalScrollBar",
                [](ZViewer& o, const std::string& id) {
                    // The id's size is reported under the property name the table uses for it, and
                    // before the link is made, so an error thrown here leaves the existing link
                    // alone.
                    keepScriptText(o, "verticalScrollBarId", id.size());
                    o.LinkVerticalScrollBar(id);
                })
        .method("UnlinkVerticalScrollBar", [](ZViewer& o) { o.UnlinkVerticalScrollBar(); })
        .method("LinkHorizontalScrollBar",
                [](ZViewer& o, const std::string& id) {
                    // Same order as for the vertical bar, but under the horizontal property's
                    // name, so that the two ids are told apart.
                    keepScriptText(o, "horizontalScrollBarId", id.size());
                    o.LinkHorizontalScrollBar(id);
                })
        .method("UnlinkHorizontalScrollBar", [](ZViewer& o) { o.UnlinkHorizontalScrollBar(); })
        .method("GetAcceptedButton", [](ZViewer& o, const std::string& name) { return o.GetAcceptedButton(name); })
        .method("SetAcceptedButton",
                [](ZViewer& o, const std::string& name, bool on) { o.SetAcceptedButton(name, on); })
        .method("GetPressedButton", [](ZViewer& o, const std::string& name) { return o.GetPressedButton(name); });

    // Rows are bound in table order, each under its own name, after the methods are in place.
    for (const Property& p : kProperties)
        bindProperty(cls, p);
}
