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

using F = EzViewerFields;

enum Kind { FLAG, REAL, MASK, BOUNDS, DIRECTION, BUTTONS, EASING, TWEEN, TRIPLE, TEXT, COLOR, FORWARD, ID };

// One attribute: its kind and the field it lives in. Printed-only ones read but never store.
struct Entry {
    const char* name;
    const char* defaultText;
    Kind kind;
    bool F::*flag = nullptr;
    double F::*real = nullptr;
    int F::*integer = nullptr;
    bool printedOnly = false;
};

Entry flag(const char* name, const char* def, bool F::*field, bool printedOnly = false)
{
    return {name, def, FLAG, field, nullptr, nullptr, printedOnly};
}
Entry real(const char* name, const char* def, double F::*field, bool printedOnly = false)
{
    return {name, def, REAL, nullptr, field, nullptr, printedOnly};
}
Entry integer(const char* name, const char* def, Kind kind, int F::*field)
{
    return {name, def, kind, nullptr, nullptr, field};
}
Entry other(const char* name, const char* def, Kind kind)
{
    return {name, def, kind};
}

const Entry kEntries[] = {
    real("contentOriginX", "0", &F::contentOriginX),
    real("contentOriginY", "0", &F::contentOriginY),
    real("contentX", "0", &F::contentX),
    real("contentY", "0", &F::contentY),
    real("contentWidth", "0", &F::contentWidth),
    real("contentHeight", "0", &F::contentHeight),
    real("contentScaleX", "1", &F::contentScaleX),
    real("contentScaleY", "1", &F::contentScaleY),
    flag("tweeningContentFlag", "FALSE", &F::tweeningContentFlag),
    other("tweenContentX", "", TWEEN),
    other("tweenContentY", "", TWEEN),
    other("tweenContentScaleX", "", TWEEN),
    other("tweenContentScaleY", "", TWEEN),
    real("scaleMinimum", "0.25", &F::scaleMinimum),
    real("scaleMaximum", "10", &F::scaleMaximum),
    real("leftMargin", "0", &F::leftMargin),
    real("topMargin", "0", &F::topMargin),
    real("rightMargin", "0", &F::rightMargin),
    real("bottomMargin", "0", &F::bottomMargin),
    integer("horizontalBoundsBehavior", "DRAGANDSHOOTOVERBOUNDS", BOUNDS, &F::horizontalBoundsBehavior),
    integer("verticalBoundsBehavior", "DRAGANDSHOOTOVERBOUNDS", BOUNDS, &F::verticalBoundsBehavior),
    integer("acceptedButtons", "LEFTBUTTON", BUTTONS, &F::acceptedButtons),
    flag("atXBeginningFlag", "FALSE", &F::atXBeginningFlag),
    flag("atXEndFlag", "FALSE", &F::atXEndFlag),
    flag("atYBeginningFlag", "FALSE", &F::atYBeginningFlag),
    flag("atYEndFlag", "FALSE", &F::atYEndFlag),
    flag("containsMouseFlag", "FALSE", &F::containsMouseFlag),
    flag("containsPressFlag", "FALSE", &F::containsPressFlag),
    flag("doubleClickTestingFlag", "FALSE", &F::doubleClickTestingFlag),
    integer("doubleClickTestingButtonMask", "0", MASK, &F::doubleClickTestingButtonMask),
    real("doubleClickTestingTimeAccumulator", "0", &F::doubleClickTestingTimeAccumulator),
    flag("draggingFlag", "FALSE", &F::draggingFlag),
    flag("draggingHorizontallyFlag", "FALSE", &F::draggingHorizontallyFlag),
    flag("draggingVerticallyFlag", "FALSE", &F::draggingVerticallyFlag),
    real("dragThreshold", "10", &F::dragThreshold),
    flag("dragThresholdTestingFlag", "FALSE", &F::dragThresholdTestingFlag),
    real("dragThresholdTestingX", "0", &F::dragThresholdTestingX),
    real("dragThresholdTestingY", "0", &F::dragThresholdTestingY),
    real("dragHistorySamplesPerSecond", "30", &F::dragHistorySamplesPerSecond),
    real("dragHistoryAccumulator", "0", &F::dragHistoryAccumulator),
    other("dragHistoryAnglesList", "", TRIPLE),
    other("dragHistorySpeedsList", "", TRIPLE),
    real("dragLastX", "0", &F::dragLastX),
    real("dragLastY", "0", &F::dragLastY),
    real("dragAngle", "0", &F::dragAngle),
    real("dragVelocity", "0", &F::dragVelocity),
    flag("enteredFlag", "FALSE", &F::enteredFlag),
    integer("flickableDirection", "AUTOFLICKDIRECTION", DIRECTION, &F::flickableDirection),
    real("flickDeceleration", "1000", &F::flickDeceleration),
    real("flickOutOfBoundsDeceleration", "30000", &F::flickOutOfBoundsDeceleration),
    real("flickMaximumVelocity", "10000", &F::flickMaximumVelocity),
    flag("flickingFlag", "FALSE", &F::flickingFlag),
    real("flickingAngle", "0", &F::flickingAngle),
    real("flickVelocity", "0", &F::flickingVelocity),
    flag("flickingHorizontallyFlag", "FALSE", &F::flickingHorizontallyFlag),
    flag("flickingVerticallyFlag", "FALSE", &F::flickingVerticallyFlag),
    real("flickingHorizontalVelocity", "0", &F::flickingHorizontalVelocity),
    real("flickingVerticalVelocity", "0", &F::flickingVerticalVelocity),
    flag("hoverEnabledFlag", "FALSE", &F::hoverEnabledFlag),
    flag("interactiveFlag", "TRUE", &F::interactiveFlag),
    real("mouseX", "0", &F::mouseX),
    real("mouseY", "0", &F::mouseY),
    flag("movingFlag", "FALSE", &F::movingFlag),
    flag("movingHorizontallyFlag", "FALSE", &F::movingHorizontallyFlag),
    flag("movingVerticallyFlag", "FALSE", &F::movingVerticallyFlag),
    real("movingAngle", "0", &F::movingAngle),
    real("movingVelocity", "0", &F::movingVelocity),
    flag("movingPreviousFlag", "FALSE", &F::movingPreviousFlag),
    real("movementEventsPerSecond", "60", &F::movementEventsPerSecond),
    real("movementEventsAccumulator", "0", &F::movementEventsAccumulator),
    real("movingHorizontalVelocity", "0", &F::movingHorizontalVelocity),
    real("movingVerticalVelocity", "0", &F::movingVerticalVelocity),
    real("movingLastX", "0", &F::movingLastX),
    real("movingLastY", "0", &F::movingLastY),
    integer("pressedButtons", "", BUTTONS, &F::pressedButtons),
    flag("pressedFlag", "FALSE", &F::pressedFlag),
    flag("pressAndHoldTestingFlag", "FALSE", &F::pressAndHoldTestingFlag),
    real("pressAndHoldTestingTimeAccumulator", "0", &F::pressAndHoldTestingTimeAccumulator),
    flag("pressedContentFlag", "FALSE", &F::pressedContentFlag, true),
    flag("pressedContentTestingFlag", "FALSE", &F::pressedContentTestingFlag, true),
    real("pressedContentTestingTimeAccumulator", "0", &F::pressedContentTestingTimeAccumulator, true),
    real("reboundTime", "0.25", &F::reboundTime),
    integer("reboundEasing", "INOUTQUAD", EASING, &F::reboundEasing),
    real("reboundAmplitude", "-999999", &F::reboundAmplitude),
    real("reboundOvershoot", "-999999", &F::reboundOvershoot),
    real("reboundPeriod", "-999999", &F::reboundPeriod),
    other("reboundBezierCurve", "", TEXT),
    flag("suppressNextClickFlag", "FALSE", &F::suppressNextClickFlag),
    integer("suppressNextClickButtonMask", "0", MASK, &F::suppressNextClickButtonMask),
    real("visibleAreaXPosition", "0", &F::visibleAreaXPosition),
    real("visibleAreaWidthRatio", "0", &F::visibleAreaWidthRatio),
    real("visibleAreaYPosition", "0", &F::visibleAreaYPosition),
    real("visibleAreaHeightRatio", "0", &F::visibleAreaHeightRatio),
    real("lastVisibleAreaXPosition", "0", &F::lastVisibleAreaXPosition),
    real("lastVisibleAreaWidthRatio", "0", &F::lastVisibleAreaWidthRatio),
    real("lastVisibleAreaYPosition", "0", &F::lastVisibleAreaYPosition),
    real("lastVisibleAreaHeightRatio", "0", &F::lastVisibleAreaHeightRatio),
    real("lastLinkedVerticalScrollBarPosition", "0", &F::lastLinkedVerticalScrollBarPosition),
    real("lastLinkedHorizontalScrollBarPosition", "0", &F::lastLinkedHorizontalScrollBarPosition),
    flag("mouseInputDragFlag", "TRUE", &F::mouseInputDragFlag),
    flag("mouseWheelInputScaleFlag", "TRUE", &F::mouseWheelInputScaleFlag),
    real("mouseWheelInputScaleStep", "0.25", &F::mouseWheelInputScaleStep),
    flag("mouseWheelInputDragFlag", "FALSE", &F::mouseWheelInputDragFlag),
    real("mouseWheelInputDragStep", "10", &F::mouseWheelInputDragStep),
    flag("touchInputDragFlag", "TRUE", &F::touchInputDragFlag),
    flag("touchInputScaleFlag", "TRUE", &F::touchInputScaleFlag),
    real("touchInputScaleFingersDistancePerStep", "1", &F::touchInputScaleFingersDistancePerStep),
    flag("touchInputScaleSteppedScaleFlag", "FALSE", &F::touchInputScaleSteppedScaleFlag),
    real("touchInputScaleSteppedScaleAmount", "0.25", &F::touchInputScaleSteppedScaleAmount),
    other("scrollBarColor", "#FFFFFF40", COLOR),
    real("scrollBarThickness", "10", &F::scrollBarThickness),
    real("scrollBarSideMargin", "10", &F::scrollBarSideMargin),
    real("scrollBarEndsMargin", "20", &F::scrollBarEndsMargin),
    flag("showHorizontalScrollBarFlag", "FALSE", &F::showHorizontalScrollBarFlag),
    flag("showVerticalScrollBarFlag", "FALSE", &F::showVerticalScrollBarFlag),
    flag("hideScrollBarWhenNotMovingFlag", "FALSE", &F::hideScrollBarWhenNotMovingFlag),
    other("forwardOnClickContentEventsFlag", "FALSE", FORWARD),
    other("forwardOnDoubleClickContentEventsFlag", "FALSE", FORWARD),
    other("forwardOnPressContentEventsFlag", "FALSE", FORWARD),
    other("forwardOnReleaseContentEventsFlag", "FALSE", FORWARD),
    other("verticalScrollBarId", "", ID),
    other("horizontalScrollBarId", "", ID),
};
static_assert(std::size(kEntries) == 122);

const char* const kBoundsNames[] = {"NOBOUNDS",        "WRAPAROUNDBOUNDS", "STOPATBOUNDS",
                                    "DRAGOVERBOUNDS",  "OVERSHOOTBOUNDS",  "DRAGANDSHOOTOVERBOUNDS"};
const char* const kDirectionNames[] = {"AUTOFLICKDIRECTION", "AUTOFLICKIFNEEDED", "HORIZONTALFLICK", "VERTICALFLICK",
                                       "HORIZONTALANDVERTICALFLICK"};

ZAttributeCatalogue buildCatalogue()
{
    std::vector<ZAttributeDescriptor> descriptors;
    for (size_t i = 0; i < std::size(kEntries); ++i)
        descriptors.push_back({kEntries[i].name, int(i), kEntries[i].defaultText});
    return ZAttributeCatalogue(descriptors);
}

int boundsFromName(const std::string& text)
{
    return enumFromName(text, kBoundsNames, 5, EzViewer::DRAGANDSHOOTOVERBOUNDS);
}

int directionFromName(const std::string& text)
{
    if (strcasecmp(text.c_str(), "HORIZONTALANDVERTICALFLICKS") == 0)
        return EzViewer::HORIZONTALANDVERTICALFLICK;
    return enumFromName(text, kDirectionNames, 5, EzViewer::AUTOFLICKDIRECTION);
}

// An unsigned 32-bit number; a leading "-" wraps it modulo 2 to the 32nd, as "-1" is all bits.
bool parseMask(const std::string& text, int* mask)
{
    const bool negative = !text.empty() && text[0] == '-';
    uint32_t value = 0;
    if (!parseUnsigned(negative ? text.substr(1) : text, &value) || (negative && text.size() > 1 && text[1] == '+'))
        return false;
    *mask = int(negative ? 0u - value : value);
    return true;
}

// Up to three numbers separated by white space (comments allowed); every entry not read is 0.
// False when a token did not read.
bool parseTriple(const std::string& text, double (&triple)[3])
{
    triple[0] = triple[1] = triple[2] = 0;
    bool parsed = true;
    char token[255];
    const char* p = text.c_str();
    for (double& entry : triple) {
        p = getNextToken(p, token, -1, nullptr, int(sizeof token));
        if (!token[0])
            break;
        if (!parseNumber(token, &entry))
            parsed = false;
    }
    return parsed;
}

std::string tripleText(const double (&triple)[3])
{
    return formatNumber(triple[0]) + " " + formatNumber(triple[1]) + " " + formatNumber(triple[2]);
}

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

const ZAttributeCatalogue& ZViewer::widgetCatalogue()
{
    static const ZAttributeCatalogue catalogue = buildCatalogue();
    return catalogue;
}

bool ZViewer::SetAttributeValue(const std::string& name, const std::string& text)
{
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* descriptor = widgetCatalogue().Find(name);
    if (!descriptor)
        return false;
    const Entry& entry = kEntries[descriptor->index];
    if (entry.printedOnly)
        return true;
    bool parsed = true;
    switch (entry.kind) {
    case FLAG: viewer.*entry.flag = isTrueText(text); break;
    case REAL: parsed = parseNumber(text, &(viewer.*entry.real)); break;
    case MASK: parsed = parseMask(text, &(viewer.*entry.integer)); break;
    case BOUNDS: viewer.*entry.integer = boundsFromName(text); break;
    case DIRECTION: viewer.flickableDirection = directionFromName(text); break;
    case BUTTONS: viewer.*entry.integer = int(parseButtonList(text)); break;
    case EASING: viewer.reboundEasing = GetTweenTypeFromName(text.c_str()); break;
    case TWEEN: {
        double* target = nullptr;
        Tween& tween = tweenOf(viewer, name, target);
        // A text that does not read leaves the tween cleared and bound to its number.
        if (!tween.Deserialize(target, text)) {
            tween.Deserialize(target, "");
            parsed = false;
        }
        break;
    }
    case TRIPLE:
        parsed = parseTriple(text, name == "dragHistoryAnglesList" ? viewer.dragHistoryAnglesList
                                                                   : viewer.dragHistorySpeedsList);
        break;
    case TEXT: viewer.reboundBezierCurve = text; break;
    case COLOR: {
        Color color;
        if (color.Parse(text))
            viewer.scrollBarColor = color;
        break;
    }
    case FORWARD: SetForwarding(forwardHandler(name), isTrueText(text)); break;
    case ID:
        if (name == "verticalScrollBarId")
            LinkVerticalScrollBar(text);
        else
            LinkHorizontalScrollBar(text);
        break;
    }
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
    const ZAttributeDescriptor* descriptor = widgetCatalogue().Find(name);
    if (!descriptor)
        return false;
    const Entry& entry = kEntries[descriptor->index];
    switch (entry.kind) {
    case FLAG: text = flagText(viewer.*entry.flag); break;
    case REAL: text = formatNumber(viewer.*entry.real); break;
    case MASK: text = std::to_string(uint32_t(viewer.*entry.integer)); break;
    case BOUNDS: text = enumName(viewer.*entry.integer, kBoundsNames, 6); break;
    case DIRECTION: text = enumName(viewer.flickableDirection, kDirectionNames, 5); break;
    case BUTTONS: text = buttonListText(uint32_t(viewer.*entry.integer)); break;
    case EASING:
        text = GetTweenTypeName(viewer.reboundEasing >= 0 && viewer.reboundEasing < 42 ? viewer.reboundEasing : 0);
        break;
    case TWEEN: {
        double* target = nullptr;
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

