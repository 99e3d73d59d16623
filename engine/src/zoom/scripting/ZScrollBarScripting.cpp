/*
 * Makes a scroll bar available to Lua by forwarding to its inner bar object. Movement goes through
 * the bar's own methods, so scripts and the bar share one way of changing the position. The many
 * plain settings are bound from tables of name and member pointer, one table for each value type,
 * and settings with a text form are bound by name.
 */
#include "zoom/widgets/ZScrollBar.h"
#include "zoom/widgets/widgetAttributes.h"
#include "widgetProperties.h"
#include "widgetScripting.h"

#include "core/Tween.h"

namespace {

// The common end of the TweenPositionTo overloads. It turns the easing name into a tween type and
// passes the remaining values on in the same order; the curve is empty for the overloads that take
// none.
void tweenTo(ZScrollBar& o, const std::string& easing, const std::string& curve, double position, double duration,
             double amplitude, double overshoot, double period)
{
    o.bar.TweenPosition(GetTweenTypeFromName(easing.c_str()), curve, position, duration, amplitude, overshoot,
                        period);
}

} // namespace

void registerZScrollBarScripting(lua_State* L)
{
    kvlua::Class<ZScrollBar> cls(L, "ZScrollBar");
    // The TweenPositionTo overloads differ in their number of arguments, from seven down to two,
    // and the shorter ones fill in what is left out: no curve, 1 for amplitude, overshoot and
    // period, and LINEAR when no easing is named. A call with only 0.5 and 2 therefore becomes a
    // linear tween to position 0.5 with duration 2 and 1, 1, 1 for the rest. A new overload needs
    // a count of its own to stay distinguishable by it.
    cls.base<ZObject>()
        .countsHeldBytes<&ZScrollBar::ScriptHeldBytes, &ZScrollBar::ReleaseScriptHeld>()
        .method("GetPosition", [](ZScrollBar& o) { return o.bar.GetPosition(); })
        .method("SetPosition", [](ZScrollBar& o, double p) { o.bar.SetPosition(p); })
        .method("Decrease", [](ZScrollBar& o) { o.bar.Decrease(); })
        .method("Increase", [](ZScrollBar& o) { o.bar.Increase(); })
        .method("TweenPositionTo",
                [](ZScrollBar& o, const std::string& easing, const std::string& curve, double p, double d, double a,
                   double ov, double pe) { tweenTo(o, easing, curve, p, d, a, ov, pe); })
        .method("TweenPositionTo", [](ZScrollBar& o, const std::string& easing, double p, double d, double a, double ov,
                                      double pe) { tweenTo(o, easing, "", p, d, a, ov, pe); })
        .method("TweenPositionTo", [](ZScrollBar& o, const std::string& easing, double p, double d, double a,
                                      double ov) { tweenTo(o, easing, "", p, d, a, ov, 1); })
        .method("TweenPositionTo", [](ZScrollBar& o, const std::string& easing, double p, double d,
                                      double a) { tweenTo(o, easing, "", p, d, a, 1, 1); })
        .method("TweenPositionTo", [](ZScrollBar& o, const std::string& easing, double p,
                                      double d) { tweenTo(o, easing, "", p, d, 1, 1, 1); })
        .method("TweenPositionTo", [](ZScrollBar& o, double p, double d) { tweenTo(o, "LINEAR", "", p, d, 1, 1, 1); })
        .method("CancelDrag", [](ZScrollBar& o) { o.bar.CancelDrag(); })
        .method("CancelTween", [](ZScrollBar& o) { o.bar.CancelTween(); })
        .method("CancelMovement", [](ZScrollBar& o) { o.bar.CancelMovement(); })
        .method("IsVisibleBasedOnPolicy", [](ZScrollBar& o) { return o.bar.IsVisibleBasedOnPolicy(); })
        .method("GetAcceptedButton",
                [](ZScrollBar& o, const std::string& name) {
                    // The bar keeps its masks as int, so the mask is converted to unsigned before
                    // it is combined with the button's bit.
                    return (uint32_t(o.bar.acceptedButtons) & pointerButtonBit(name)) != 0;
                })
        .method("SetAcceptedButton",
                [](ZScrollBar& o, const std::string& name, bool on) {
                    // Converted the other way here, because the result is stored back into the int
                    // mask. Only the named button changes: mask 3 without bit 2 becomes 1.
                    const auto bit = int(pointerButtonBit(name));
                    o.bar.acceptedButtons = on ? o.bar.acceptedButtons | bit : o.bar.acceptedButtons & ~bit;
                })
        .method("GetPressedButton", [](ZScrollBar& o, const std::string& name) {
            return (uint32_t(o.bar.pressedButtons) & pointerButtonBit(name)) != 0;
        });

    // Assigning the property calls SetPosition, just as the method of that name does, so both
    // forms have the same effect. Storing into the field directly would bypass whatever the bar
    // does on a move.
    cls.property("position", [](ZScrollBar& o) { return o.bar.position; },
                 [](ZScrollBar& o, double p) { o.bar.SetPosition(p); });
    cls.readonly("lastPosition", [](ZScrollBar& o) { return o.bar.lastPosition; });
    using F = EzScrollBarFields;
    // The script name is kept beside the member pointer because the two can differ:
    // movementEventsPerSecond is stored in movingEventsPerSecond.
    struct Number {
        const char* name;
        double F::*field;
    };
    static const Number numbers[] = {
        {"size", &F::size},
        {"stepSize", &F::stepSize},
        {"minimumBarLength", &F::minimumBarLength},
        {"scrollArrowLength", &F::scrollArrowLength},
        {"dragThreshold", &F::dragThreshold},
        {"movementEventsPerSecond", &F::movingEventsPerSecond},
        {"snapTime", &F::snapTime},
        {"snapAmplitude", &F::snapAmplitude},
        {"snapOvershoot", &F::snapOvershoot},
        {"snapPeriod", &F::snapPeriod},
        {"backgroundRadius", &F::backgroundRadius},
        {"backgroundBorderWidth", &F::backgroundBorderWidth},
        {"barMargin", &F::barMargin},
        {"barRadius", &F::barRadius},
        {"barBorderWidth", &F::barBorderWidth},
        {"barGripBorderWidth", &F::barGripBorderWidth},
        {"scrollArrowsButtonMargin", &F::scrollArrowsButtonMargin},
        {"scrollArrowsButtonRadius", &F::scrollArrowsButtonRadius},
        {"scrollArrowsButtonBorderWidth", &F::scrollArrowsButtonBorderWidth},
        {"scrollArrowsIconBorderWidth", &F::scrollArrowsIconBorderWidth},
    };
    // The values are stored as given, with no call into the bar, so position must not be moved
    // into this table: it needs SetPosition. A further plain number needs only a row above.
    for (const Number& n : numbers) {
        auto field = n.field;
        cls.property(n.name, [field](ZScrollBar& o) { return o.bar.*field; },
                     [field](ZScrollBar& o, double value) { o.bar.*field = value; });
    }
    // Kept apart from the doubles because a pointer to an int member has another type and a
    // script's number must be converted before it is stored.
    static const std::pair<const char*, int F::*> integers[] = {
        {"backgroundCornerSteps", &F::backgroundCornerSteps},
        {"barCornerSteps", &F::barCornerSteps},
        {"scrollArrowsButtonCornerSteps", &F::scrollArrowsButtonCornerSteps},
    };
    for (const auto& [name, field] : integers) {
        // Copied into an ordinary variable because a lambda cannot portably capture a structured
        // binding before C++20. The copy also lets the accessors outlive the loop.
        auto member = field;
        cls.property(name, [member](ZScrollBar& o) { return o.bar.*member; },
                     [member](ZScrollBar& o, double value) { o.bar.*member = truncateToInt32(value); });
    }
    // Switches that scripts may both read and set; flags that report what the bar is doing belong
    // in the read-only table below.
    static const std::pair<const char*, bool F::*> flags[] = {
        {"mouseWheelInputStepFlag", &F::mouseWheelInputStepFlag},
        {"scrollArrowsFlag", &F::scrollArrowsFlag},
        {"pageControlFlag", &F::pageControlFlag},
        {"showBackgroundFlag", &F::showBackgroundFlag},
        {"showBarFlag", &F::showBarFlag},
        {"showScrollArrowsFlag", &F::showScrollArrowsFlag},
    };
    for (const auto& [name, field] : flags) {
        auto member = field;
        cls.property(name, [member](ZScrollBar& o) { return o.bar.*member; },
                     [member](ZScrollBar& o, bool on) { o.bar.*member = on; });
    }
    // These report the bar's current state, so they are bound without a setter. A script ends a
    // drag or a tween through CancelDrag, CancelTween or CancelMovement instead of clearing a
    // flag.
    static const std::pair<const char*, bool F::*> readonlyFlags[] = {
        {"tweeningPositionFlag", &F::tweeningPositionFlag}, {"containsMouseFlag", &F::containsMouseFlag},
        {"draggingFlag", &F::draggingFlag},                 {"movingFlag", &F::movingFlag},
        {"pressedFlag", &F::pressedFlag},
    };
    for (const auto& [name, field] : readonlyFlags) {
        auto member = field;
        cls.readonly(name, [member](ZScrollBar& o) { return o.bar.*member; });
    }
    cls.readonly("mouseX", [](ZScrollBar& o) { return o.bar.mouseX; });
    cls.readonly("mouseY", [](ZScrollBar& o) { return o.bar.mouseY; });
    // Colours, named choices and the snap curve are exchanged as texts. acceptedButtons is here as
    // a whole set, next to the methods above that switch one button at a time.
    for (const char* name :
         {"acceptedButtons", "orientation", "policy", "snapMode", "snapEasing", "snapBezierCurve", "backgroundColor",
          "backgroundBorderColor", "barColor", "barBorderColor", "barGripBorderColor", "scrollArrowsButtonColor",
          "scrollArrowsButtonBorderColor", "scrollArrowsIconColor", "scrollArrowsIconBorderColor"})
        textProperty(cls, name);
    // Read-only, in line with GetPressedButton, which has no setter beside it either.
    readonlyTextProperty(cls, "pressedButtons");
}
