// The viewer's attributes: every setting and piece of running state of its view-kit viewer as
// text, the four forwarding switches and the two scroll-bar ids.
#include "ZViewer.h"

#include "zoom/model/Zoom.h"
#include "widgetAttributes.h"
#include "zoom/model/zmlText.h"

#include "core/Tween.h"
#include "core/tokens.h"

#include <iterator>
#include <strings.h>

namespace {

using ViewerFields = EzViewerFields;

// One attribute: its kind and the field it lives in. Printed-only ones read but never store.
struct ViewerAttribute {
    // The kind picks the branch in both SetAttributeValue and GetAttributeValue, so a new kind
    // needs a case in each. FLAG works through the bool pointer, REAL through the double pointer,
    // and MASK, BOUNDS and BUTTONS through the int pointer. The remaining kinds reach their
    // storage by field or attribute name instead.
    enum Kind { FLAG, REAL, MASK, BOUNDS, DIRECTION, BUTTONS, EASING, TWEEN, TRIPLE, TEXT, COLOR, FORWARD, ID };

    // The key a script uses, which can differ from the field's own name: "flickVelocity" lives in
    // flickingVelocity.
    const char* name;
    // Neither the setter nor the getter reads this text. Reading an attribute formats the live
    // value in the viewer, so changing a default here does not change what a viewer starts with.
    const char* defaultText;
    Kind kind;
    // At most one of the three member pointers is set in a row, and it must suit the kind, since
    // using a null member pointer is undefined behaviour. They point into EzViewerFields and are
    // applied to the widget's viewer, so one static table serves every ZViewer.
    bool ViewerFields::*flag = nullptr;
    double ViewerFields::*real = nullptr;
    int ViewerFields::*integer = nullptr;
    // When true, the setter accepts the name and drops the text, while the getter still reports
    // the live field.
    bool printedOnly = false;
};

// The four row builders fill the struct by position, so reordering the members of ViewerAttribute
// means changing these braces as well. Their names are also what keeps the table readable, with
// the kind and the right pointer slot chosen together.
ViewerAttribute flag(const char* name, const char* def, bool ViewerFields::*field, bool printedOnly = false)
{
    return {name, def, ViewerAttribute::FLAG, field, nullptr, nullptr, printedOnly};
}
ViewerAttribute real(const char* name, const char* def, double ViewerFields::*field, bool printedOnly = false)
{
    return {name, def, ViewerAttribute::REAL, nullptr, field, nullptr, printedOnly};
}
// Several kinds share int storage, so the caller names the kind. The last member is left out of
// the braces and keeps its default, false, so rows built here can be written.
ViewerAttribute integer(const char* name, const char* def, ViewerAttribute::Kind kind, int ViewerFields::*field)
{
    return {name, def, kind, nullptr, nullptr, field};
}
// For kinds without a member pointer: all three pointers stay null, and the switches in the setter
// and getter must find the storage themselves.
ViewerAttribute other(const char* name, const char* def, ViewerAttribute::Kind kind)
{
    return {name, def, kind};
}

// The catalogue is built from these rows and hands back an index into them, so a row's position is
// its identity. To add an attribute of a pointer-based kind, one row is enough; TWEEN, TRIPLE,
// FORWARD and ID rows also need their name told apart in the code below, because there the last
// choice takes whatever name is left.
const ViewerAttribute kViewerAttributes[] = {
    real("contentOriginX", "0", &ViewerFields::contentOriginX),
    real("contentOriginY", "0", &ViewerFields::contentOriginY),
    real("contentX", "0", &ViewerFields::contentX),
    real("contentY", "0", &ViewerFields::contentY),
    real("contentWidth", "0", &ViewerFields::contentWidth),
    real("contentHeight", "0", &ViewerFields::contentHeight),
    real("contentScaleX", "1", &ViewerFields::contentScaleX),
    real("contentScaleY", "1", &ViewerFields::contentScaleY),
    flag("tweeningContentFlag", "FALSE", &ViewerFields::tweeningContentFlag),
    other("tweenContentX", "", ViewerAttribute::TWEEN),
    other("tweenContentY", "", ViewerAttribute::TWEEN),
    other("tweenContentScaleX", "", ViewerAttribute::TWEEN),
    other("tweenContentScaleY", "", ViewerAttribute::TWEEN),
    real("scaleMinimum", "0.25", &ViewerFields::scaleMinimum),
    real("scaleMaximum", "10", &ViewerFields::scaleMaximum),
    real("leftMargin", "0", &ViewerFields::leftMargin),
    real("topMargin", "0", &ViewerFields::topMargin),
    real("rightMargin", "0", &ViewerFields::rightMargin),
    real("bottomMargin", "0", &ViewerFields::bottomMargin),
    integer("horizontalBoundsBehavior", "DRAGANDSHOOTOVERBOUNDS", ViewerAttribute::BOUNDS,
            &ViewerFields::horizontalBoundsBehavior),
    integer("verticalBoundsBehavior", "DRAGANDSHOOTOVERBOUNDS", ViewerAttribute::BOUNDS,
            &ViewerFields::verticalBoundsBehavior),
    integer("acceptedButtons", "LEFTBUTTON", ViewerAttribute::BUTTONS, &ViewerFields::acceptedButtons),
    flag("atXBeginningFlag", "FALSE", &ViewerFields::atXBeginningFlag),
    flag("atXEndFlag", "FALSE", &ViewerFields::atXEndFlag),
    flag("atYBeginningFlag", "FALSE", &ViewerFields::atYBeginningFlag),
    flag("atYEndFlag", "FALSE", &ViewerFields::atYEndFlag),
    flag("containsMouseFlag", "FALSE", &ViewerFields::containsMouseFlag),
    flag("containsPressFlag", "FALSE", &ViewerFields::containsPressFlag),
    flag("doubleClickTestingFlag", "FALSE", &ViewerFields::doubleClickTestingFlag),
    integer("doubleClickTestingButtonMask", "0", ViewerAttribute::MASK, &ViewerFields::doubleClickTestingButtonMask),
    real("doubleClickTestingTimeAccumulator", "0", &ViewerFields::doubleClickTestingTimeAccumulator),
    flag("draggingFlag", "FALSE", &ViewerFields::draggingFlag),
    flag("draggingHorizontallyFlag", "FALSE", &ViewerFields::draggingHorizontallyFlag),
    flag("draggingVerticallyFlag", "FALSE", &ViewerFields::draggingVerticallyFlag),
    real("dragThreshold", "10", &ViewerFields::dragThreshold),
    flag("dragThresholdTestingFlag", "FALSE", &ViewerFields::dragThresholdTestingFlag),
    real("dragThresholdTestingX", "0", &ViewerFields::dragThresholdTestingX),
    real("dragThresholdTestingY", "0", &ViewerFields::dragThresholdTestingY),
    real("dragHistorySamplesPerSecond", "30", &ViewerFields::dragHistorySamplesPerSecond),
    real("dragHistoryAccumulator", "0", &ViewerFields::dragHistoryAccumulator),
    other("dragHistoryAnglesList", "", ViewerAttribute::TRIPLE),
    other("dragHistorySpeedsList", "", ViewerAttribute::TRIPLE),
    real("dragLastX", "0", &ViewerFields::dragLastX),
    real("dragLastY", "0", &ViewerFields::dragLastY),
    real("dragAngle", "0", &ViewerFields::dragAngle),
    real("dragVelocity", "0", &ViewerFields::dragVelocity),
    flag("enteredFlag", "FALSE", &ViewerFields::enteredFlag),
    integer("flickableDirection", "AUTOFLICKDIRECTION", ViewerAttribute::DIRECTION, &ViewerFields::flickableDirection),
    real("flickDeceleration", "1000", &ViewerFields::flickDeceleration),
    real("flickOutOfBoundsDeceleration", "30000", &ViewerFields::flickOutOfBoundsDeceleration),
    real("flickMaximumVelocity", "10000", &ViewerFields::flickMaximumVelocity),
    flag("flickingFlag", "FALSE", &ViewerFields::flickingFlag),
    real("flickingAngle", "0", &ViewerFields::flickingAngle),
    real("flickVelocity", "0", &ViewerFields::flickingVelocity),
    flag("flickingHorizontallyFlag", "FALSE", &ViewerFields::flickingHorizontallyFlag),
    flag("flickingVerticallyFlag", "FALSE", &ViewerFields::flickingVerticallyFlag),
    real("flickingHorizontalVelocity", "0", &ViewerFields::flickingHorizontalVelocity),
    real("flickingVerticalVelocity", "0", &ViewerFields::flickingVerticalVelocity),
    flag("hoverEnabledFlag", "FALSE", &ViewerFields::hoverEnabledFlag),
    flag("interactiveFlag", "TRUE", &ViewerFields::interactiveFlag),
    real("mouseX", "0", &ViewerFields::mouseX),
    real("mouseY", "0", &ViewerFields::mouseY),
    flag("movingFlag", "FALSE", &ViewerFields::movingFlag),
    flag("movingHorizontallyFlag", "FALSE", &ViewerFields::movingHorizontallyFlag),
    flag("movingVerticallyFlag", "FALSE", &ViewerFields::movingVerticallyFlag),
    real("movingAngle", "0", &ViewerFields::movingAngle),
    real("movingVelocity", "0", &ViewerFields::movingVelocity),
    flag("movingPreviousFlag", "FALSE", &ViewerFields::movingPreviousFlag),
    real("movementEventsPerSecond", "60", &ViewerFields::movementEventsPerSecond),
    real("movementEventsAccumulator", "0", &ViewerFields::movementEventsAccumulator),
    real("movingHorizontalVelocity", "0", &ViewerFields::movingHorizontalVelocity),
    real("movingVerticalVelocity", "0", &ViewerFields::movingVerticalVelocity),
    real("movingLastX", "0", &ViewerFields::movingLastX),
    real("movingLastY", "0", &ViewerFields::movingLastY),
    integer("pressedButtons", "", ViewerAttribute::BUTTONS, &ViewerFields::pressedButtons),
    flag("pressedFlag", "FALSE", &ViewerFields::pressedFlag),
    flag("pressAndHoldTestingFlag", "FALSE", &ViewerFields::pressAndHoldTestingFlag),
    real("pressAndHoldTestingTimeAccumulator", "0", &ViewerFields::pressAndHoldTestingTimeAccumulator),
    flag("pressedContentFlag", "FALSE", &ViewerFields::pressedContentFlag, true),
    flag("pressedContentTestingFlag", "FALSE", &ViewerFields::pressedContentTestingFlag, true),
    real("pressedContentTestingTimeAccumulator", "0", &ViewerFields::pressedContentTestingTimeAccumulator, true),
    real("reboundTime", "0.25", &ViewerFields::reboundTime),
    integer("reboundEasing", "INOUTQUAD", ViewerAttribute::EASING, &ViewerFields::reboundEasing),
    real("reboundAmplitude", "-999999", &ViewerFields::reboundAmplitude),
    real("reboundOvershoot", "-999999", &ViewerFields::reboundOvershoot),
    real("reboundPeriod", "-999999", &ViewerFields::reboundPeriod),
    other("reboundBezierCurve", "", ViewerAttribute::TEXT),
    flag("suppressNextClickFlag", "FALSE", &ViewerFields::suppressNextClickFlag),
    integer("suppressNextClickButtonMask", "0", ViewerAttribute::MASK, &ViewerFields::suppressNextClickButtonMask),
    real("visibleAreaXPosition", "0", &ViewerFields::visibleAreaXPosition),
    real("visibleAreaWidthRatio", "0", &ViewerFields::visibleAreaWidthRatio),
    real("visibleAreaYPosition", "0", &ViewerFields::visibleAreaYPosition),
    real("visibleAreaHeightRatio", "0", &ViewerFields::visibleAreaHeightRatio),
    real("lastVisibleAreaXPosition", "0", &ViewerFields::lastVisibleAreaXPosition),
    real("lastVisibleAreaWidthRatio", "0", &ViewerFields::lastVisibleAreaWidthRatio),
    real("lastVisibleAreaYPosition", "0", &ViewerFields::lastVisibleAreaYPosition),
    real("lastVisibleAreaHeightRatio", "0", &ViewerFields::lastVisibleAreaHeightRatio),
    real("lastLinkedVerticalScrollBarPosition", "0", &ViewerFields::lastLinkedVerticalScrollBarPosition),
    real("lastLinkedHorizontalScrollBarPosition", "0", &ViewerFields::lastLinkedHorizontalScrollBarPosition),
    flag("mouseInputDragFlag", "TRUE", &ViewerFields::mouseInputDragFlag),
    flag("mouseWheelInputScaleFlag", "TRUE", &ViewerFields::mouseWheelInputScaleFlag),
    real("mouseWheelInputScaleStep", "0.25", &ViewerFields::mouseWheelInputScaleStep),
    flag("mouseWheelInputDragFlag", "FALSE", &ViewerFields::mouseWheelInputDragFlag),
    real("mouseWheelInputDragStep", "10", &ViewerFields::mouseWheelInputDragStep),
    flag("touchInputDragFlag", "TRUE", &ViewerFields::touchInputDragFlag),
    flag("touchInputScaleFlag", "TRUE", &ViewerFields::touchInputScaleFlag),
    real("touchInputScaleFingersDistancePerStep", "1", &ViewerFields::touchInputScaleFingersDistancePerStep),
    flag("touchInputScaleSteppedScaleFlag", "FALSE", &ViewerFields::touchInputScaleSteppedScaleFlag),
    real("touchInputScaleSteppedScaleAmount", "0.25", &ViewerFields::touchInputScaleSteppedScaleAmount),
    other("scrollBarColor", "#FFFFFF40", ViewerAttribute::COLOR),
    real("scrollBarThickness", "10", &ViewerFields::scrollBarThickness),
    real("scrollBarSideMargin", "10", &ViewerFields::scrollBarSideMargin),
    real("scrollBarEndsMargin", "20", &ViewerFields::scrollBarEndsMargin),
    flag("showHorizontalScrollBarFlag", "FALSE", &ViewerFields::showHorizontalScrollBarFlag),
    flag("showVerticalScrollBarFlag", "FALSE", &ViewerFields::showVerticalScrollBarFlag),
    flag("hideScrollBarWhenNotMovingFlag", "FALSE", &ViewerFields::hideScrollBarWhenNotMovingFlag),
    other("forwardOnClickContentEventsFlag", "FALSE", ViewerAttribute::FORWARD),
    other("forwardOnDoubleClickContentEventsFlag", "FALSE", ViewerAttribute::FORWARD),
    other("forwardOnPressContentEventsFlag", "FALSE", ViewerAttribute::FORWARD),
    other("forwardOnReleaseContentEventsFlag", "FALSE", ViewerAttribute::FORWARD),
    other("verticalScrollBarId", "", ViewerAttribute::ID),
    other("horizontalScrollBarId", "", ViewerAttribute::ID),
};
// Adding or removing a row stops the build until this count is changed too, which catches a row
// lost or doubled by accident.
static_assert(std::size(kViewerAttributes) == 122);

// A name's position is the number stored in the viewer, so the order has to match the bounds
// values of EzViewer.
const char* const kBoundsNames[] = {"NOBOUNDS",        "WRAPAROUNDBOUNDS", "STOPATBOUNDS",
                                    "DRAGOVERBOUNDS",  "OVERSHOOTBOUNDS",  "DRAGANDSHOOTOVERBOUNDS"};
// Indexed by the viewer's direction value, like the bounds names above, so the order matters here
// as well.
const char* const kDirectionNames[] = {"AUTOFLICKDIRECTION", "AUTOFLICKIFNEEDED", "HORIZONTALFLICK", "VERTICALFLICK",
                                       "HORIZONTALANDVERTICALFLICK"};

// Only the first five names are searched. The sixth, DRAGANDSHOOTOVERBOUNDS, is the fallback
// itself, so its own name and an unknown text both end up as that value.
int boundsFromName(const std::string& text)
{
    return enumFromName(text, kBoundsNames, 5, EzViewer::DRAGANDSHOOTOVERBOUNDS);
}

// An unknown text becomes AUTOFLICKDIRECTION and is not reported as a failure, since no parse
// result comes back from here.
int directionFromName(const std::string& text)
{
    // The plural spelling is accepted in any letter case as a second name for the last direction.
    // It reads back in the singular, because the getter prints from kDirectionNames.
    if (strcasecmp(text.c_str(), "HORIZONTALANDVERTICALFLICKS") == 0)
        return EzViewer::HORIZONTALANDVERTICALFLICK;
    return enumFromName(text, kDirectionNames, 5, EzViewer::AUTOFLICKDIRECTION);
}

// An unsigned 32-bit number; a leading "-" wraps it modulo 2 to the 32nd, as "-1" is all bits.
bool parseMask(const std::string& text, int* mask)
{
    // The sign is taken off here because the digits are read as unsigned. For "-1" the value read
    // is 1, and 0u - 1 gives 4294967295, all 32 bits set.
    const bool negative = !text.empty() && text[0] == '-';
    uint32_t value = 0;
    // The last test refuses a sign after the minus, as in "-+5", which would otherwise reach
    // parseUnsigned as "+5". On failure the function returns before touching *mask, so the old
    // mask stays.
    if (!parseUnsigned(negative ? text.substr(1) : text, &value) || (negative && text.size() > 1 && text[1] == '+'))
        return false;
    *mask = int(negative ? 0u - value : value);
    return true;
}

// Up to three numbers separated by white space (comments allowed); every entry not read is 0.
// False when a token did not read.
bool parseTriple(const std::string& text, double (&triple)[3])
{
    // Zeroed before reading, so a short text such as "1 2" gives 1, 2, 0 and an empty text gives
    // three zeros, both counted as read.
    triple[0] = triple[1] = triple[2] = 0;
    bool parsed = true;
    char token[255];
    const char* p = text.c_str();
    // The loop ends after three entries, so a fourth number is ignored without a failure.
    for (double& entry : triple) {
        // The size of the buffer is passed along so that a long token cannot run past its 255
        // characters.
        p = getNextToken(p, token, -1, nullptr, int(sizeof token));
        if (!token[0])
            break;
        // A bad token marks the whole text as failed but does not stop the reading: "5 x 7" still
        // stores 5 and 7 around a 0, and returns false.
        if (!parseNumber(token, &entry))
            parsed = false;
    }
    return parsed;
}

// Writes all three entries, zeros included, with blanks between them, which is the form
// parseTriple reads.
std::string tripleText(const double (&triple)[3])
{
    return formatNumber(triple[0]) + " " + formatNumber(triple[1]) + " " + formatNumber(triple[2]);
}

// Returns the tween and, through target, the address of the number it drives; the comma expression
// sets target before the tween is returned. Any name other than the first three yields the
// vertical scale, so call it only for rows of kind TWEEN.
Tween& tweenOf(EzViewer& viewer, const std::string& name, double*& target)
{
    if (name == "tweenContentX")
        return target = &viewer.contentX, viewer.tweenContentX;
    if (name == "tweenContentY")
        return target = &viewer.contentY, viewer.tweenContentY;
    if (name == "tweenContentScaleX")
        return target = &viewer.contentScaleX, viewer.tweenContentScaleX;
    return target = &viewer.contentScaleY, viewer.tweenContentScaleY;
}

// Maps a switch's attribute name to the content event it controls, the index SetForwarding and
// IsForwarding expect. Names that match none of the first three count as the release switch, so
// only FORWARD rows may come here.
int forwardHandler(const std::string& name)
{
    if (name == "forwardOnClickContentEventsFlag")
        return ZViewer::ON_CLICK_CONTENT;
    if (name == "forwardOnDoubleClickContentEventsFlag")
        return ZViewer::ON_DOUBLE_CLICK_CONTENT;
    if (name == "forwardOnPressContentEventsFlag")
        return ZViewer::ON_PRESS_CONTENT;
    return ZViewer::ON_RELEASE_CONTENT;
}

} // namespace

// The catalogue is built on the first call and shared by all viewers from then on. The reference
// stays good until the program shuts down, so ClassCatalogue can hand out its address.
const ZAttributeCatalogue& ZViewer::widgetCatalogue()
{
    static const ZAttributeCatalogue catalogue = catalogueOfRows("VIEWER", kViewerAttributes);
    return catalogue;
}

// Returns whether the name is known, not whether the text was good: a known attribute with
// unreadable text is reported and still gives true.
bool ZViewer::SetAttributeValue(const std::string& name, const std::string& text)
{
    // The base class goes first, so a name it accepts never reaches the viewer's table. The getter
    // asks in the same order, which keeps reading and writing on the same attribute.
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* descriptor = widgetCatalogue().Find(name);
    if (!descriptor)
        return false;
    using enum ViewerAttribute::Kind;
    // The descriptor's index is used as the row number directly, so the catalogue has to keep the
    // table's order.
    const ViewerAttribute& entry = kViewerAttributes[descriptor->index];
    // Leaves before any parsing, so even a malformed text for these rows produces no message.
    if (entry.printedOnly)
        return true;
    bool parsed = true;
    switch (entry.kind) {
    case FLAG: viewer.*entry.flag = isTrueText(text); break;
    case REAL: parsed = parseNumber(text, &(viewer.*entry.real)); break;
    case MASK: parsed = parseMask(text, &(viewer.*entry.integer)); break;
    case BOUNDS: viewer.*entry.integer = boundsFromName(text); break;
    // Writes the field by name, not through the row's pointer, as EASING does below; a second row
    // of either kind would need its own handling.
    case DIRECTION: viewer.flickableDirection = directionFromName(text); break;
    case BUTTONS: viewer.*entry.integer = int(parseButtonList(text)); break;
    case EASING: viewer.reboundEasing = GetTweenTypeFromName(text.c_str()); break;
    case TWEEN: {
        // Receives the address of the content number inside this widget's viewer, which the tween
        // is then bound to.
        double* target = nullptr;
        Tween& tween = tweenOf(viewer, name, target);
        // A text that does not read leaves the tween cleared and bound to its number.
        if (!tween.Deserialize(target, text)) {
            tween.Deserialize(target, "");
            parsed = false;
        }
        break;
    }
    // Parsed straight into the viewer's array, which parseTriple clears first, so a text that
    // fails still replaces the old samples.
    case TRIPLE:
        parsed = parseTriple(text, name == "dragHistoryAnglesList" ? viewer.dragHistoryAnglesList
                                                                   : viewer.dragHistorySpeedsList);
        break;
    case TEXT: viewer.reboundBezierCurve = text; break;
    // Parsed into a local first, so a text that is not a color leaves the current one in place.
    case COLOR: {
        Color color;
        if (color.Parse(text))
            viewer.scrollBarColor = color;
        break;
    }
    // Goes through SetForwarding instead of setting a flag, because the switch also has to bind or
    // clear the callback of its content event.
    case FORWARD: SetForwarding(forwardHandler(name), isTrueText(text)); break;
    case ID:
        if (name == "verticalScrollBarId")
            LinkVerticalScrollBar(text);
        else
            LinkHorizontalScrollBar(text);
        break;
    }
    // One report for all kinds that can fail: REAL, MASK, TWEEN and TRIPLE. The others leave
    // parsed true.
    if (!parsed)
        printAttributeFailure(*this, name, text);
    return true;
}

const ZAttributeCatalogue* ZViewer::ClassCatalogue() const
{
    return &widgetCatalogue();
}

bool ZViewer::GetAttributeValue(const std::string& name, std::string& text) const
{
    if (ZObject::GetAttributeValue(name, text))
        return true;
    // Same lookup as in the setter, but printedOnly is not consulted, so those rows read like the
    // rest.
    const ZAttributeDescriptor* descriptor = widgetCatalogue().Find(name);
    if (!descriptor)
        return false;
    using enum ViewerAttribute::Kind;
    const ViewerAttribute& entry = kViewerAttributes[descriptor->index];
    switch (entry.kind) {
    case FLAG: text = flagText(viewer.*entry.flag); break;
    case REAL: text = formatNumber(viewer.*entry.real); break;
    // The cast makes the mask print unsigned: one set from "-1" reads back as "4294967295", which
    // parseMask accepts too.
    case MASK: text = std::to_string(uint32_t(viewer.*entry.integer)); break;
    // All six names are needed here, unlike in boundsFromName, since printing has no fallback
    // value to supply the last one.
    case BOUNDS: text = enumName(viewer.*entry.integer, kBoundsNames, 6); break;
    case DIRECTION: text = enumName(viewer.flickableDirection, kDirectionNames, 5); break;
    case BUTTONS: text = buttonListText(uint32_t(viewer.*entry.integer)); break;
    case EASING:
        // Keeps the lookup within types 0 to 41; a stored value outside that range, such as -1 or
        // 42, prints the name of type 0.
        text = GetTweenTypeName(viewer.reboundEasing >= 0 && viewer.reboundEasing < 42 ? viewer.reboundEasing : 0);
        break;
    case TWEEN: {
        double* target = nullptr;
        // The cast is needed because tweenOf serves the setter too and takes a viewer it can
        // change. Here the tween is only serialized and target goes unused.
        text = tweenOf(const_cast<EzViewer&>(viewer), name, target).Serialize();
        break;
    }
    case TRIPLE:
        text = tripleText(name == "dragHistoryAnglesList" ? viewer.dragHistoryAnglesList
                                                          : viewer.dragHistorySpeedsList);
        break;
    case TEXT: text = viewer.reboundBezierCurve; break;
    case COLOR: text = colorText(viewer.scrollBarColor); break;
    case FORWARD: text = flagText(IsForwarding(forwardHandler(name))); break;
    case ID: text = name == "verticalScrollBarId" ? verticalScrollBarId : horizontalScrollBarId; break;
    }
    return true;
}

