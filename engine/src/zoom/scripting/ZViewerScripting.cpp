#include "zoom/widgets/ZViewer.h"
#include "zoom/widgets/widgetAttributes.h"
#include "widgetProperties.h"
#include "widgetScripting.h"

#include "core/Tween.h"

#include <optional>

namespace {

using F = EzViewerFields;
using std::optional;

void tweenTo(ZViewer& o, double x, double y, double duration, const std::string& easing, double amplitude,
             double overshoot, double period, const std::string& curve)
{
    o.viewer.TweenContent(GetTweenTypeFromName(easing.c_str()), curve, x, y, duration, amplitude, overshoot, period);
}

// Widget fields scripts read and write as they are, and those they only read; one row each,
// in the order the class lists its properties.
enum Access { FIELD, READ_ONLY, TEXT, READ_ONLY_TEXT, FORWARD, SCROLL_BAR_ID };

struct Property {
    const char* name;
    Access access;
    double F::*real = nullptr;
    bool F::*flag = nullptr;
};

Property number(const char* name, double F::*field, Access access = FIELD)
{
    return {name, access, field};
}
Property flag(const char* name, bool F::*field, Access access = FIELD)
{
    return {name, access, nullptr, field};
}
Property other(const char* name, Access access)
{
    return {name, access};
}

const Property kProperties[] = {
    number("contentOriginX", &F::contentOriginX),
    number("contentOriginY", &F::contentOriginY),
    number("contentX", &F::contentX),
    number("contentY", &F::contentY),
    number("contentWidth", &F::contentWidth),
    number("contentHeight", &F::contentHeight),
    number("contentScaleX", &F::contentScaleX),
    number("contentScaleY", &F::contentScaleY),
    flag("tweeningContentFlag", &F::tweeningContentFlag, READ_ONLY),
    number("scaleMinimum", &F::scaleMinimum),
    number("scaleMaximum", &F::scaleMaximum),
    number("leftMargin", &F::leftMargin),
    number("topMargin", &F::topMargin),
    number("rightMargin", &F::rightMargin),
    number("bottomMargin", &F::bottomMargin),
    other("horizontalBoundsBehavior", TEXT),
    other("verticalBoundsBehavior", TEXT),
    other("acceptedButtons", TEXT),
    flag("atXBeginningFlag", &F::atXBeginningFlag, READ_ONLY),
    flag("atXEndFlag", &F::atXEndFlag, READ_ONLY),
    flag("atYBeginningFlag", &F::atYBeginningFlag, READ_ONLY),
    flag("atYEndFlag", &F::atYEndFlag, READ_ONLY),
    flag("containsMouseFlag", &F::containsMouseFlag, READ_ONLY),
    flag("containsPressFlag", &F::containsPressFlag, READ_ONLY),
    flag("draggingFlag", &F::draggingFlag, READ_ONLY),
    flag("draggingHorizontallyFlag", &F::draggingHorizontallyFlag, READ_ONLY),
    flag("draggingVerticallyFlag", &F::draggingVerticallyFlag, READ_ONLY),
    number("dragThreshold", &F::dragThreshold),
    number("dragHistorySamplesPerSecond", &F::dragHistorySamplesPerSecond),
    number("dragAngle", &F::dragAngle, READ_ONLY),
    number("dragVelocity", &F::dragVelocity, READ_ONLY),
    other("flickableDirection", TEXT),
    number("flickDeceleration", &F::flickDeceleration),
    number("flickOutOfBoundsDeceleration", &F::flickOutOfBoundsDeceleration),
    number("flickMaximumVelocity", &F::flickMaximumVelocity),
    flag("flickingFlag", &F::flickingFlag, READ_ONLY),
    number("flickingAngle", &F::flickingAngle, READ_ONLY),
    number("flickingVelocity", &F::flickingVelocity, READ_ONLY),
    flag("flickingHorizontallyFlag", &F::flickingHorizontallyFlag, READ_ONLY),
    flag("flickingVerticallyFlag", &F::flickingVerticallyFlag, READ_ONLY),
    number("flickingHorizontalVelocity", &F::flickingHorizontalVelocity, READ_ONLY),
    number("flickingVerticalVelocity", &F::flickingVerticalVelocity, READ_ONLY),
    flag("hoverEnabledFlag", &F::hoverEnabledFlag),
    flag("interactiveFlag", &F::interactiveFlag),
    number("mouseX", &F::mouseX, READ_ONLY),
    number("mouseY", &F::mouseY, READ_ONLY),
    flag("movingFlag", &F::movingFlag, READ_ONLY),
    flag("movingHorizontallyFlag", &F::movingHorizontallyFlag, READ_ONLY),
    flag("movingVerticallyFlag", &F::movingVerticallyFlag, READ_ONLY),
    number("movingAngle", &F::movingAngle, READ_ONLY),
    number("movingVelocity", &F::movingVelocity, READ_ONLY),
    number("movementEventsPerSecond", &F::movementEventsPerSecond),
    number("movingHorizontalVelocity", &F::movingHorizontalVelocity, READ_ONLY),
    number("movingVerticalVelocity", &F::movingVerticalVelocity, READ_ONLY),
    other("pressedButtons", READ_ONLY_TEXT),
    flag("pressedFlag", &F::pressedFlag, READ_ONLY),
    flag("pressedContentFlag", &F::pressedContentFlag, READ_ONLY),
    number("reboundTime", &F::reboundTime),
    other("reboundEasing", TEXT),
    number("reboundAmplitude", &F::reboundAmplitude),
    number("reboundOvershoot", &F::reboundOvershoot),
    number("reboundPeriod", &F::reboundPeriod),
    other("reboundBezierCurve", TEXT),
    number("visibleAreaXPosition", &F::visibleAreaXPosition, READ_ONLY),
    number("visibleAreaWidthRatio", &F::visibleAreaWidthRatio, READ_ONLY),
    number("visibleAreaYPosition", &F::visibleAreaYPosition, READ_ONLY),
    number("visibleAreaHeightRatio", &F::visibleAreaHeightRatio, READ_ONLY),
    number("lastVisibleAreaXPosition", &F::lastVisibleAreaXPosition, READ_ONLY),
    number("lastVisibleAreaWidthRatio", &F::lastVisibleAreaWidthRatio, READ_ONLY),
    number("lastVisibleAreaYPosition", &F::lastVisibleAreaYPosition, READ_ONLY),
    number("lastVisibleAreaHeightRatio", &F::lastVisibleAreaHeightRatio, READ_ONLY),
    number("lastLinkedVerticalScrollBarPosition", &F::lastLinkedVerticalScrollBarPosition, READ_ONLY),
    number("lastLinkedHorizontalScrollBarPosition", &F::lastLinkedHorizontalScrollBarPosition, READ_ONLY),
    flag("mouseInputDragFlag", &F::mouseInputDragFlag),
    flag("mouseWheelInputScaleFlag", &F::mouseWheelInputScaleFlag),
    number("mouseWheelInputScaleStep", &F::mouseWheelInputScaleStep),
    flag("mouseWheelInputDragFlag", &F::mouseWheelInputDragFlag),
    number("mouseWheelInputDragStep", &F::mouseWheelInputDragStep),
    flag("touchInputDragFlag", &F::touchInputDragFlag),
    flag("touchInputScaleFlag", &F::touchInputScaleFlag),
    number("touchInputScaleFingersDistancePerStep", &F::touchInputScaleFingersDistancePerStep),
    flag("touchInputScaleSteppedScaleFlag", &F::touchInputScaleSteppedScaleFlag),
    number("touchInputScaleSteppedScaleAmount", &F::touchInputScaleSteppedScaleAmount),
    other("scrollBarColor", TEXT),
    number("scrollBarThickness", &F::scrollBarThickness),
    number("scrollBarSideMargin", &F::scrollBarSideMargin),
    number("scrollBarEndsMargin", &F::scrollBarEndsMargin),
    flag("showHorizontalScrollBarFlag", &F::showHorizontalScrollBarFlag),
    flag("showVerticalScrollBarFlag", &F::showVerticalScrollBarFlag),
    flag("hideScrollBarWhenNotMovingFlag", &F::hideScrollBarWhenNotMovingFlag),
    other("forwardOnClickContentEventsFlag", FORWARD),
    other("forwardOnDoubleClickContentEventsFlag", FORWARD),
    other("forwardOnPressContentEventsFlag", FORWARD),
    other("forwardOnReleaseContentEventsFlag", FORWARD),
    other("verticalScrollBarId", SCROLL_BAR_ID),
    other("horizontalScrollBarId", SCROLL_BAR_ID),
};
static_assert(std::size(kProperties) == 96);

void bindProperty(kvlua::Class<ZViewer>& cls, const Property& p)
{
    const char* name = p.name;
    switch (p.access) {
    case FIELD:
    case READ_ONLY:
        if (p.real) {
            auto field = p.real;
            if (p.access == FIELD)
                cls.property(name, [field](ZViewer& o) { return o.viewer.*field; },
                             [field](ZViewer& o, double value) { o.viewer.*field = value; });
            else
                cls.readonly(name, [field](ZViewer& o) { return o.viewer.*field; });
        } else {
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
        cls.property(name, [name](ZViewer& o) { return isTrueText(o.GetAttribute(name)); },
                     [name](ZViewer& o, bool on) { o.SetAttribute(name, flagText(on)); });
        break;
    case SCROLL_BAR_ID: textProperty(cls, name); break;
    }
}

} // namespace

void registerZViewerScripting(lua_State* L)
{
    kvlua::Class<ZViewer> cls(L, "ZViewer");
    cls.base<ZObject>()
        .method("FitContentToChildren", [](ZViewer& o) { o.FitContentToChildren(); })
        .method("FitContentXToChildren", [](ZViewer& o) { o.FitContentXToChildren(); })
        .method("FitContentYToChildren", [](ZViewer& o) { o.FitContentYToChildren(); })
        .method("FitContentWidthToChildren", [](ZViewer& o) { o.FitContentWidthToChildren(); })
        .method("FitContentHeightToChildren", [](ZViewer& o) { o.FitContentHeightToChildren(); })
        .method("Flick",
                [](ZViewer& o, double angle, double velocity, optional<double> xDivisor, optional<double> yDivisor) {
                    o.viewer.Flick(angle, velocity, xDivisor.value_or(1), yDivisor.value_or(1));
                })
        .method("OutOfBounds", [](ZViewer& o, optional<bool> allAxes) { return o.viewer.OutOfBounds(allAxes.value_or(false)); })
        .method("ReturnToBounds",
                [](ZViewer& o, optional<bool> allAxes, optional<bool> animated) {
                    o.viewer.ReturnToBounds(allAxes.value_or(false), animated.value_or(false));
                })
        // The third and fourth numbers are taken and have no effect.
        .method("TweenContentTo",
                [](ZViewer& o, double x, double y, double, double, double duration, optional<std::string> easing,
                   optional<double> amplitude, optional<double> overshoot, optional<double> period,
                   optional<std::string> curve) {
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
        .method("LinkVerticalScrollBar", [](ZViewer& o, const std::string& id) { o.LinkVerticalScrollBar(id); })
        .method("UnlinkVerticalScrollBar", [](ZViewer& o) { o.UnlinkVerticalScrollBar(); })
        .method("LinkHorizontalScrollBar", [](ZViewer& o, const std::string& id) { o.LinkHorizontalScrollBar(id); })
        .method("UnlinkHorizontalScrollBar", [](ZViewer& o) { o.UnlinkHorizontalScrollBar(); })
        .method("GetAcceptedButton", [](ZViewer& o, const std::string& name) { return o.GetAcceptedButton(name); })
        .method("SetAcceptedButton",
                [](ZViewer& o, const std::string& name, bool on) { o.SetAcceptedButton(name, on); })
        .method("GetPressedButton", [](ZViewer& o, const std::string& name) { return o.GetPressedButton(name); });

    for (const Property& p : kProperties)
        bindProperty(cls, p);
}
