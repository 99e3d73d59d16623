/*
 * Turns pointer, touch and wheel events into script events for press, release, click, double
 * click, hold, hover and drag. HandleInputEventSelf converts an event to design coordinates and
 * passes it to ProcessPointer, which keeps the state of hover, buttons and drag and runs the
 * handlers. UpdateSelf feeds the same method with the current mouse position and no motion, while
 * DoSelf advances the timers for double click and hold. A pressed area holds the Zoom's grab,
 * which is given back when its last button goes up or when the area is cleared, destroyed or
 * deactivated. The running state is also readable and writable as attributes, so a press or drag
 * in progress can be restored.
 */
#include "ZMouseArea.h"

#include "zoom/model/Zoom.h"
#include "widgetAttributes.h"
#include "zoom/model/zmlText.h"

#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_assert.h"
#include "platform/input/cp_input.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <strings.h>

namespace {

// Handlers are looked up by their Handler number, so these names must stand in the order of that
// enum. The assertion below checks the count, not the order.
const char* const kMouseAreaHandlerNames[] = {"OnClick",        "OnDoubleClick", "OnDragBegin", "OnDragMove",
                                              "OnDragEnd",      "OnEnter",       "OnExit",      "OnPositionChange",
                                              "OnPressAndHold", "OnPress",       "OnRelease",   "OnWheel"};
static_assert(std::size(kMouseAreaHandlerNames) == ZMouseArea::HANDLER_COUNT);

const char* const kAxes[] = {"XANDYAXIS", "XAXIS", "YAXIS"};

// An optional sign and decimal digits within 32 unsigned bits; "-" negates modulo 2^32.
bool parseMask(const std::string& text, uint32_t* value)
{
    // A failed parse leaves the target untouched. Empty text or a lone sign fails, "-1" gives
    // 4294967295, and "4294967296" is refused.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    uint64_t number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + uint64_t(text[i] - '0');
        // Checking after each digit keeps the 64-bit number from overflowing, however long the
        // text is.
        if (number > 0xFFFFFFFFull)
            return false;
    }
    *value = negative ? uint32_t(0u - uint32_t(number)) : uint32_t(number);
    return true;
}

bool setBound(const std::string& text, ZMouseArea::Bound& bound)
{
    // The limit is dropped before parsing, so empty text means "no limit" and counts as success,
    // while unreadable text also leaves no limit but returns false to be reported.
    bound = {};
    if (text.empty())
        return true;
    double number = 0;
    if (!parseNumber(text, &number))
        return false;
    bound = {true, number};
    return true;
}

// An absent limit prints as empty text, which setBound reads back as absent; a limit of 0 prints
// as a number and stays distinct from it.
std::string boundText(const ZMouseArea::Bound& bound)
{
    return bound.flag ? formatNumber(bound.value) : std::string();
}

// Rounds to float precision and widens again, so 0.1 becomes about 0.1000000015.
double single(double value)
{
    return double(float(value));
}

} // namespace

const ZAttributeCatalogue& ZMouseArea::widgetCatalogue()
{
    static const ZAttributeCatalogue catalogue("MOUSEAREA", {
        {"acceptedButtons", ACCEPTED_BUTTONS, "LEFTBUTTON"},
        {"containsMouseFlag", CONTAINS_MOUSE_FLAG, "FALSE"},
        {"containsPressFlag", CONTAINS_PRESS_FLAG, "FALSE"},
        {"doubleClickTestingFlag", DOUBLE_CLICK_TESTING_FLAG, "FALSE"},
        {"doubleClickTestingButtonMask", DOUBLE_CLICK_TESTING_BUTTON_MASK, "0"},
        {"doubleClickTestingTimeAccumulator", DOUBLE_CLICK_TESTING_TIME_ACCUMULATOR, "0"},
        {"dragFlag", DRAG_FLAG, "FALSE"},
        {"dragTargetParentFlag", DRAG_TARGET_PARENT_FLAG, "FALSE"},
        {"dragActiveFlag", DRAG_ACTIVE_FLAG, "FALSE"},
        {"dragAxis", DRAG_AXIS, "XANDYAXIS"},
        {"dragMinimumX", DRAG_MINIMUM_X, ""},
        {"dragMaximumX", DRAG_MAXIMUM_X, ""},
        {"dragMinimumY", DRAG_MINIMUM_Y, ""},
        {"dragMaximumY", DRAG_MAXIMUM_Y, ""},
        {"dragThreshold", DRAG_THRESHOLD, "0"},
        {"dragThresholdTestingFlag", DRAG_THRESHOLD_TESTING_FLAG, "FALSE"},
        {"dragThresholdTestingX", DRAG_THRESHOLD_TESTING_X, "0"},
        {"dragThresholdTestingY", DRAG_THRESHOLD_TESTING_Y, "0"},
        {"hoverEnabledFlag", HOVER_ENABLED_FLAG, "FALSE"},
        {"enteredFlag", ENTERED_FLAG, "FALSE"},
        {"mouseX", MOUSE_X, "0"},
        {"mouseY", MOUSE_Y, "0"},
        {"pressedButtons", PRESSED_BUTTONS, ""},
        {"pressedFlag", PRESSED_FLAG, "FALSE"},
        {"pressAndHoldTestingFlag", PRESS_AND_HOLD_TESTING_FLAG, "FALSE"},
        {"pressAndHoldTestingTimeAccumulator", PRESS_AND_HOLD_TESTING_TIME_ACCUMULATOR, "0"},
        {"suppressNextClickFlag", SUPPRESS_NEXT_CLICK_FLAG, "FALSE"},
        {"suppressNextClickButtonMask", SUPPRESS_NEXT_CLICK_BUTTON_MASK, "0"},
        {"useParentForInputFlag", USE_PARENT_FOR_INPUT_FLAG, "FALSE"},
    });
    return catalogue;
}

ZMouseArea::ZMouseArea() : handlers(kMouseAreaHandlerNames, HANDLER_COUNT)
{
    ZMouseArea::Reset(true);
}

ZMouseArea::~ZMouseArea()
{
    // The Zoom must not keep a grab on an object that is going away. This has to come before
    // Reset, which clears pressedFlag without releasing anything.
    if (pressedFlag && GetZoom())
        GetZoom()->ReleaseGrab();
    ZMouseArea::Reset(true);
}

void ZMouseArea::Reset(bool ownPartOnly)
{
    acceptedButtons = 0;
    containsMouseFlag = containsPressFlag = false;
    doubleClickTestingFlag = false;
    doubleClickTestingButtonMask = 0;
    doubleClickTestingTimeAccumulator = 0;
    dragFlag = dragTargetParentFlag = dragActiveFlag = false;
    dragAxis = XANDYAXIS;
    dragMinimumX = dragMaximumX = dragMinimumY = dragMaximumY = {};
    dragThreshold = 0;
    dragThresholdTestingFlag = false;
    dragThresholdTestingX = dragThresholdTestingY = 0;
    hoverEnabledFlag = enteredFlag = false;
    mouseX = mouseY = 0;
    pressedButtons = 0;
    pressedFlag = false;
    pressAndHoldTestingFlag = false;
    pressAndHoldTestingTimeAccumulator = 0;
    suppressNextClickFlag = false;
    suppressNextClickButtonMask = 0;
    useParentForInputFlag = false;
    touchLatched = false;
    touchId = 0;
    handlers.ClearAll();
    if (!ownPartOnly)
        ZObject::Reset(false);
}

void ZMouseArea::Clear(bool ownPartOnly)
{
    // As in the destructor, the grab is given back while pressedFlag still tells that there is
    // one.
    if (pressedFlag && GetZoom())
        GetZoom()->ReleaseGrab();
    ZMouseArea::Reset(true);
    if (!ownPartOnly)
        ZObject::Clear(false);
}

bool ZMouseArea::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                      const boost::property_tree::ptree* attributes, int newDepth)
{
    handlers.ClearAll();
    if (GetTag().empty())
        SetTag("MOUSEAREA");
    // Defaults come before the document's attributes, which the base handles in its Init, so a
    // given value wins.
    applyDefaultAttributes(*this, widgetCatalogue());
    return ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth);
}

bool ZMouseArea::SetAttributeValue(const std::string& name, const std::string& text)
{
    // Names known to the base are settled there. For the rest, the result tells whether the name
    // exists; text that can't be parsed is reported below and still returns true.
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    bool parsed = true;
    switch (entry->index) {
    case ACCEPTED_BUTTONS: acceptedButtons = parseButtonList(text); break;
    case CONTAINS_MOUSE_FLAG: containsMouseFlag = isTrueText(text); break;
    case CONTAINS_PRESS_FLAG: containsPressFlag = isTrueText(text); break;
    case DOUBLE_CLICK_TESTING_FLAG: doubleClickTestingFlag = isTrueText(text); break;
    case DOUBLE_CLICK_TESTING_BUTTON_MASK: parsed = parseMask(text, &doubleClickTestingButtonMask); break;
    case DOUBLE_CLICK_TESTING_TIME_ACCUMULATOR: parsed = parseNumber(text, &doubleClickTestingTimeAccumulator); break;
    case DRAG_FLAG: dragFlag = isTrueText(text); break;
    case DRAG_TARGET_PARENT_FLAG: dragTargetParentFlag = isTrueText(text); break;
    case DRAG_ACTIVE_FLAG: dragActiveFlag = isTrueText(text); break;
    case DRAG_AXIS: dragAxis = enumFromName(text, kAxes, 3, XANDYAXIS); break;
    case DRAG_MINIMUM_X: parsed = setBound(text, dragMinimumX); break;
    case DRAG_MAXIMUM_X: parsed = setBound(text, dragMaximumX); break;
    case DRAG_MINIMUM_Y: parsed = setBound(text, dragMinimumY); break;
    case DRAG_MAXIMUM_Y: parsed = setBound(text, dragMaximumY); break;
    case DRAG_THRESHOLD: parsed = parseNumber(text, &dragThreshold); break;
    case DRAG_THRESHOLD_TESTING_FLAG: dragThresholdTestingFlag = isTrueText(text); break;
    case DRAG_THRESHOLD_TESTING_X: parsed = parseNumber(text, &dragThresholdTestingX); break;
    case DRAG_THRESHOLD_TESTING_Y: parsed = parseNumber(text, &dragThresholdTestingY); break;
    case HOVER_ENABLED_FLAG: hoverEnabledFlag = isTrueText(text); break;
    case ENTERED_FLAG: enteredFlag = isTrueText(text); break;
    case MOUSE_X: parsed = parseNumber(text, &mouseX); break;
    case MOUSE_Y: parsed = parseNumber(text, &mouseY); break;
    case PRESSED_BUTTONS: pressedButtons = parseButtonList(text); break;
    case PRESSED_FLAG:
        pressedFlag = isTrueText(text);
        // A restored press holds the grab again.
        if (pressedFlag && GetZoom())
            GetZoom()->SetGrab(0, this);
        break;
    case PRESS_AND_HOLD_TESTING_FLAG: pressAndHoldTestingFlag = isTrueText(text); break;
    case PRESS_AND_HOLD_TESTING_TIME_ACCUMULATOR:
        parsed = parseNumber(text, &pressAndHoldTestingTimeAccumulator);
        break;
    case SUPPRESS_NEXT_CLICK_FLAG: suppressNextClickFlag = isTrueText(text); break;
    case SUPPRESS_NEXT_CLICK_BUTTON_MASK: parsed = parseMask(text, &suppressNextClickButtonMask); break;
    case USE_PARENT_FOR_INPUT_FLAG: useParentForInputFlag = isTrueText(text); break;
    }
    if (!parsed)
        printAttributeFailure(*this, name, text);
    return true;
}

const ZAttributeCatalogue* ZMouseArea::ClassCatalogue() const
{
    return &widgetCatalogue();
}

bool ZMouseArea::GetAttributeValue(const std::string& name, std::string& text) const
{
    if (ZObject::GetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    switch (entry->index) {
    case ACCEPTED_BUTTONS: text = buttonListText(acceptedButtons); break;
    case CONTAINS_MOUSE_FLAG: text = flagText(containsMouseFlag); break;
    case CONTAINS_PRESS_FLAG: text = flagText(containsPressFlag); break;
    case DOUBLE_CLICK_TESTING_FLAG: text = flagText(doubleClickTestingFlag); break;
    case DOUBLE_CLICK_TESTING_BUTTON_MASK: text = std::to_string(doubleClickTestingButtonMask); break;
    case DOUBLE_CLICK_TESTING_TIME_ACCUMULATOR: text = formatNumber(doubleClickTestingTimeAccumulator); break;
    case DRAG_FLAG: text = flagText(dragFlag); break;
    case DRAG_TARGET_PARENT_FLAG: text = flagText(dragTargetParentFlag); break;
    case DRAG_ACTIVE_FLAG: text = flagText(dragActiveFlag); break;
    case DRAG_AXIS: text = enumName(dragAxis, kAxes, 3); break;
    case DRAG_MINIMUM_X: text = boundText(dragMinimumX); break;
    case DRAG_MAXIMUM_X: text = boundText(dragMaximumX); break;
    case DRAG_MINIMUM_Y: text = boundText(dragMinimumY); break;
    case DRAG_MAXIMUM_Y: text = boundText(dragMaximumY); break;
    case DRAG_THRESHOLD: text = formatNumber(dragThreshold); break;
    case DRAG_THRESHOLD_TESTING_FLAG: text = flagText(dragThresholdTestingFlag); break;
    case DRAG_THRESHOLD_TESTING_X: text = formatNumber(dragThresholdTestingX); break;
    case DRAG_THRESHOLD_TESTING_Y: text = formatNumber(dragThresholdTestingY); break;
    case HOVER_ENABLED_FLAG: text = flagText(hoverEnabledFlag); break;
    case ENTERED_FLAG: text = flagText(enteredFlag); break;
    case MOUSE_X: text = formatNumber(mouseX); break;
    case MOUSE_Y: text = formatNumber(mouseY); break;
    case PRESSED_BUTTONS: text = buttonListText(pressedButtons); break;
    case PRESSED_FLAG: text = flagText(pressedFlag); break;
    case PRESS_AND_HOLD_TESTING_FLAG: text = flagText(pressAndHoldTestingFlag); break;
    case PRESS_AND_HOLD_TESTING_TIME_ACCUMULATOR: text = formatNumber(pressAndHoldTestingTimeAccumulator); break;
    case SUPPRESS_NEXT_CLICK_FLAG: text = flagText(suppressNextClickFlag); break;
    case SUPPRESS_NEXT_CLICK_BUTTON_MASK: text = std::to_string(suppressNextClickButtonMask); break;
    case USE_PARENT_FOR_INPUT_FLAG: text = flagText(useParentForInputFlag); break;
    }
    return true;
}

bool ZMouseArea::SetEventHandler(const std::string& name, const std::string& language, const std::string& file,
                                 const std::string& function, const std::string& code)
{
    return handlers.Install(*this, name, language, file, function, code);
}

bool ZMouseArea::RemoveEventHandler(const std::string& name)
{
    return handlers.Remove(*this, name);
}

void ZMouseArea::Copy(const ZMouseArea& other)
{
    // The settings are read before Reset, so copying an area onto itself doesn't lose them. Only
    // settings are carried over: hover, pressed buttons, timers and drag progress start afresh in
    // the copy.
    const uint32_t accepted = other.acceptedButtons;
    const bool drag = other.dragFlag, dragParent = other.dragTargetParentFlag, hover = other.hoverEnabledFlag,
               useParent = other.useParentForInputFlag;
    const int32_t axis = other.dragAxis;
    const Bound bounds[] = {other.dragMinimumX, other.dragMaximumX, other.dragMinimumY, other.dragMaximumY};
    const double threshold = other.dragThreshold;
    ZMouseArea::Reset(true);
    acceptedButtons = accepted;
    dragFlag = drag;
    dragTargetParentFlag = dragParent;
    dragAxis = axis;
    dragMinimumX = bounds[0];
    dragMaximumX = bounds[1];
    dragMinimumY = bounds[2];
    dragMaximumY = bounds[3];
    dragThreshold = threshold;
    hoverEnabledFlag = hover;
    useParentForInputFlag = useParent;
    ZObject::Copy(other);
    handlers.RefillExact(*this);
}

const char* ZMouseArea::GetButtonName(uint32_t mask)
{
    return pointerButtonName(mask);
}

// Returns the handler's answer, which matters for two events: an answered OnClick starts no wait
// for a double click, and an answered OnDoubleClick suppresses the click that would follow.
bool ZMouseArea::Run(Handler handler, const Kwargs& kwargs)
{
    return handlers.Run(handler, *this, kwargs);
}

// The position is the pointer in the area's own coordinates, as last stored by ProcessPointer,
// which is why that method sets mouseX and mouseY before it runs any handler.
Kwargs ZMouseArea::ButtonArguments(uint32_t button) const
{
    return {{"button", std::string(GetButtonName(button))}, {"x", mouseX}, {"y", mouseY}};
}

// The object whose shape is tested against the pointer. An area set to use its parent falls back
// to itself when it has none.
ZObject& ZMouseArea::InputTarget()
{
    return useParentForInputFlag && GetParent() ? *GetParent() : *this;
}

// Searches the whole tree from the root for the active, collidable object under the point and
// compares it with the input target, so an area covered by another object gets no press, click or
// wheel. Without a Zoom the answer is false.
bool ZMouseArea::IsTopmostAt(double x, double y)
{
    Zoom* zoom = GetZoom();
    if (!zoom)
        return false;
    ZObject& target = InputTarget();
    // Searching for the parent, the area (a child of it) must not stand in the way.
    const ColliderType own = colliderType;
    if (&target != this)
        colliderType = ColliderType::None;
    ZObject* hit = zoom->Root().FindByPointInside(true, true, STATUS_ACTIVE | STATUS_COLLIDABLE, 0, x, y);
    // The collider type must be restored before any return, or the area would stay out of later
    // searches.
    colliderType = own;
    return hit == &target;
}

void ZMouseArea::Exit()
{
    // The flag is cleared first, so a handler that reads enteredFlag already finds the pointer
    // outside.
    enteredFlag = false;
    Run(ON_EXIT);
}

void ZMouseArea::EndDrag()
{
    // OnDragEnd runs while dragActiveFlag is still set, and only if a drag had really begun.
    // Otherwise this just drops a threshold test in progress, so calling it repeatedly does no
    // harm.
    if (dragActiveFlag)
        Run(ON_DRAG_END);
    dragThresholdTestingFlag = false;
    dragActiveFlag = false;
    dragThresholdTestingX = dragThresholdTestingY = 0;
}

// Handles one pointer step in design coordinates: dx and dy are the motion, down and up are button
// masks, with both zero for a plain move. The order is hover, buttons, grab, drag, then position
// change, and each stage relies on the flags left by the one before.
void ZMouseArea::ProcessPointer(double x, double y, double dx, double dy, uint32_t down, uint32_t up)
{
    const double previousX = mouseX, previousY = mouseY;
    x = single(x);
    y = single(y);
    Point2d local = {x, y};
    MapFromWorld(&local);
    mouseX = local.x;
    mouseY = local.y;

    ZObject& target = InputTarget();
    containsMouseFlag = false;
    // Without hover, the hit test is made only for a button event; a plain move then leaves
    // containsMouseFlag false.
    if (hoverEnabledFlag || down || up) {
        containsMouseFlag = target.IsPointInside(true, true, x, y);
        if (!hoverEnabledFlag) {
            if (enteredFlag)
                Exit();
        } else if (!enteredFlag) {
            if (containsMouseFlag && IsTopmostAt(x, y)) {
                enteredFlag = true;
                Run(ON_ENTER);
            }
        } else if (!dragActiveFlag && (!containsMouseFlag || !IsTopmostAt(x, y))) {
            Exit();
        }
    }

    Zoom* zoom = GetZoom();
    if (down) {
        ZObject* grab = zoom ? zoom->GetGrab() : nullptr;
        // A press counts only if the button isn't already held here, is accepted, no other object
        // has the grab, and the pointer is on the topmost target.
        if (!(down & pressedButtons) && (down & acceptedButtons) && (!grab || grab == this) && containsMouseFlag &&
            IsTopmostAt(x, y)) {
            pressedButtons |= down;
            if (zoom)
                zoom->SetGrab(0, this);
            Run(ON_PRESS, ButtonArguments(down));
            // The wait was started by an earlier click with the same button, so the double click
            // is reported on the second press, not on its release. If the handler answers, the
            // release of that press must not give another OnClick.
            if (doubleClickTestingFlag && doubleClickTestingButtonMask == down) {
                const bool answered = Run(ON_DOUBLE_CLICK, ButtonArguments(down));
                doubleClickTestingFlag = false;
                doubleClickTestingButtonMask = 0;
                doubleClickTestingTimeAccumulator = 0;
                if (answered) {
                    suppressNextClickFlag = true;
                    suppressNextClickButtonMask = down;
                }
            }
            pressAndHoldTestingFlag = true;
            pressAndHoldTestingTimeAccumulator = 0;
        }
    } else if (up) {
        if (up & pressedButtons) {
            Run(ON_RELEASE, ButtonArguments(up));
            const bool suppressed = suppressNextClickFlag && suppressNextClickButtonMask == up;
            // OnClick comes last in the condition, so it runs only if the other tests pass. An
            // unanswered click starts the wait for a second press: press, release with OnClick,
            // press with OnDoubleClick. The drag test works because the drag is ended further
            // down, so a release that finishes a drag is no click.
            if (!dragActiveFlag && containsMouseFlag && !suppressed && IsTopmostAt(x, y) &&
                !Run(ON_CLICK, ButtonArguments(up))) {
                doubleClickTestingFlag = true;
                doubleClickTestingButtonMask = up;
                doubleClickTestingTimeAccumulator = 0;
            }
        }
        // Stands outside the test for held buttons, so the suppression ends with the matching
        // release even if the area no longer counts that button as pressed.
        if (suppressNextClickFlag && suppressNextClickButtonMask == up) {
            suppressNextClickFlag = false;
            suppressNextClickButtonMask = 0;
        }
        // Other buttons stay held: with a mask of 5, releasing 1 leaves 4 and the area remains
        // pressed.
        pressedButtons &= ~up;
    }

    // pressedFlag still has its value from the previous step here, so the grab is released once,
    // on the step that lets go of the last button. Moving this below the next line would keep the
    // grab forever.
    if (pressedFlag && pressedButtons == 0 && zoom)
        zoom->ReleaseGrab();
    pressedFlag = containsPressFlag = false;
    if (pressedButtons != 0) {
        pressedFlag = true;
        containsPressFlag = containsMouseFlag;
        if (dragFlag && !dragActiveFlag) {
            double distance = 0;
            // The first step with a button held only records the start point, with distance 0. A
            // threshold of 0 therefore begins the drag on the press itself, and its release gives
            // no OnClick. With a threshold of 5, a pointer that has moved by (3, 4) is at distance
            // 5 and begins the drag.
            if (!dragThresholdTestingFlag) {
                dragThresholdTestingFlag = true;
                dragThresholdTestingX = x;
                dragThresholdTestingY = y;
            } else {
                distance = std::hypot(x - dragThresholdTestingX, y - dragThresholdTestingY);
            }
            if (distance >= dragThreshold) {
                dragThresholdTestingFlag = false;
                dragThresholdTestingX = dragThresholdTestingY = 0;
                dragActiveFlag = true;
                Run(ON_DRAG_BEGIN);
            }
        }
        // The step that begins the drag also moves the object, but only by its own motion; the
        // distance covered while testing the threshold isn't made up.
        if (dragFlag && dragActiveFlag && (dx != 0 || dy != 0))
            MoveDragged(dx, dy);
    } else {
        pressAndHoldTestingFlag = false;
        pressAndHoldTestingTimeAccumulator = 0;
    }

    // During a drag OnDragMove takes the place of OnPositionChange. Otherwise position changes are
    // reported while a button is held or the pointer is inside with hover on.
    if (pressedFlag && dragActiveFlag)
        return;
    if (!pressedFlag) {
        EndDrag();
        if (!enteredFlag)
            return;
    }
    // The relative values are measured from the position before this step: going from x 10 to 14
    // gives an xrel of 4.
    const double lastX = single(previousX), lastY = single(previousY);
    if ((mouseX != lastX || mouseY != lastY) && handlers.Has(ON_POSITION_CHANGE))
        Run(ON_POSITION_CHANGE, {{"x", mouseX}, {"y", mouseY}, {"xrel", mouseX - lastX}, {"yrel", mouseY - lastY}});
}

void ZMouseArea::MoveDragged(double dx, double dy)
{
    // The object to move needs a parent, since its position is given in the parent's coordinates;
    // without one nothing moves and OnDragMove doesn't run.
    ZObject* dragged = dragTargetParentFlag ? GetParent() : this;
    if (!dragged || !dragged->GetParent())
        return;
    // A motion is a difference, not a point, so the mapped origin is subtracted to cancel the
    // parent's offset. For a parent at (100, 50) with scale 2, a motion of (10, 0) maps to (-45,
    // -25) and the origin to (-50, -25), which leaves (5, 0).
    Point2d motion = {single(dx), single(dy)};
    Point2d origin = {0, 0};
    dragged->GetParent()->MapFromWorld(&motion);
    dragged->GetParent()->MapFromWorld(&origin);
    const double localX = motion.x - origin.x, localY = motion.y - origin.y;
    // Adds the motion and then applies the limits, the maximum last, so it wins if the two
    // contradict each other. Overshoot isn't remembered: at a maximum of 100, a motion of 30
    // leaves 100, and a following -10 gives 90 at once.
    auto move = [](double& value, bool& given, double delta, const Bound& minimum, const Bound& maximum) {
        value += delta;
        given = true;
        if (minimum.flag && value < minimum.value)
            value = minimum.value;
        if (maximum.flag && value > maximum.value)
            value = maximum.value;
    };
    if (dragAxis == XANDYAXIS || dragAxis == XAXIS)
        move(dragged->explicitX, dragged->explicitXFlag, localX, dragMinimumX, dragMaximumX);
    if (dragAxis == XANDYAXIS || dragAxis == YAXIS)
        move(dragged->explicitY, dragged->explicitYFlag, localY, dragMinimumY, dragMaximumY);
    // The handler runs after the position is stored and limited, so a script sees the final place
    // and may still change it.
    dragged->NotifyUpdate();
    Run(ON_DRAG_MOVE);
}

bool ZMouseArea::HandleInputEventSelf(const CP_EVENT& event)
{
    Zoom* zoom = GetZoom();
    if (zoom) {
        const SpriteSheet* view = zoom->GetView();
        // The coordinates are taken as unsigned 16-bit values, so -1 would be read as 65535.
        const double x = zoom->ToDesignX(uint16_t(event.x));
        const double y = zoom->ToDesignY(uint16_t(event.y));
        const double dx = view ? view->UnscaleX(event.dx) : event.dx;
        const double dy = view ? view->UnscaleY(event.dy) : event.dy;
        const auto button = uint32_t(event.mods);
        switch (event.type) {
        case CP_EVENT_TOUCHDOWN:
            // One finger is followed at a time. A new touch takes over from the old one, whose
            // drag is ended first; later moves and the release of the old finger no longer match
            // touchId and are ignored.
            if (touchLatched)
                EndDrag();
            touchLatched = true;
            touchId = event.code;
            ProcessPointer(x, y, 0, 0, button, 0);
            break;
        case CP_EVENT_TOUCHMOVE:
            if (touchLatched && event.code == touchId)
                ProcessPointer(x, y, dx, dy, 0, 0);
            break;
        case CP_EVENT_TOUCHUP:
            if (touchLatched && event.code == touchId) {
                // The latch is dropped before the release is processed, so the area is free for a
                // new touch while the handlers run.
                touchLatched = false;
                ProcessPointer(x, y, 0, 0, 0, button);
            }
            break;
        case CP_EVENT_POINTERMOVE: ProcessPointer(x, y, dx, dy, 0, 0); break;
        case CP_EVENT_BUTTONDOWN: ProcessPointer(x, y, 0, 0, button, 0); break;
        case CP_EVENT_BUTTONUP: ProcessPointer(x, y, 0, 0, 0, button); break;
        case CP_EVENT_WHEEL:
            if (handlers.Has(ON_WHEEL) && IsTopmostAt(x, y)) {
                const auto bits = uint32_t(event.mods);
                // Both wheel deltas are packed in one value as signed 16-bit halves, x low and y
                // high: 0xFFFF0000 gives an xDelta of 0 and a yDelta of -1.
                Run(ON_WHEEL, {{"xDelta", double(int16_t(uint16_t(bits & 0xFFFF)))},
                               {"yDelta", double(int16_t(uint16_t(bits >> 16)))}});
            }
            break;
        default: break;
        }
    }
    // The base sees the event in every case, whether or not this area acted on it.
    return ZObject::HandleInputEventSelf(event);
}

void ZMouseArea::DoSelf(bool runHandlers, double deltaTime)
{
    if (runHandlers)
        RunStartAndDoHandlers(deltaTime);
    // An unanswered click waits for its second press only until the time runs out; after that, a
    // press counts as the first of a new pair.
    if (doubleClickTestingFlag) {
        doubleClickTestingTimeAccumulator += deltaTime;
        if (doubleClickTestingTimeAccumulator > kDoubleClickTime) {
            doubleClickTestingFlag = false;
            doubleClickTestingButtonMask = 0;
            doubleClickTestingTimeAccumulator = 0;
        }
    }
    if (pressAndHoldTestingFlag) {
        pressAndHoldTestingTimeAccumulator += deltaTime;
        if (pressAndHoldTestingTimeAccumulator > kPressAndHoldTime) {
            // Clearing the flag makes the event come at most once for a press; the next accepted
            // press starts the time again. Moving the pointer doesn't restart it, but letting go
            // of the last button cancels it in ProcessPointer.
            Run(ON_PRESS_AND_HOLD);
            pressAndHoldTestingFlag = false;
            pressAndHoldTestingTimeAccumulator = 0;
        }
    }
    ZObject::DoSelf(false, deltaTime);
    if (runHandlers)
        RunLateDoHandler(deltaTime);
}

void ZMouseArea::DrawVisualDebug(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const
{
    ZObject::DrawVisualDebug(font, brush, flags, lineWidth);
    if (!(flags & VDEBUG_MOUSEAREA))
        return;
    // Steel blue, its alpha drawn anew each frame so the area shows apart from what lies under it.
    const double alpha = 0.66 + double(std::rand() % 330) / 1000;
    // Makes the same choice as InputTarget, which can't be called from a const method, so the two
    // must be kept in step.
    const ZObject& target = useParentForInputFlag && GetParent() ? *GetParent() : static_cast<const ZObject&>(*this);
    target.DrawColliderOverlay(brush, lineWidth, true, 70 / 256.0, 130 / 256.0, 180 / 256.0, alpha);
}

void ZMouseArea::UpdateSelf(bool runHandlers)
{
    if (runHandlers)
        RunStartAndUpdateHandlers();
    // Hover and position follow changes of the tree under a still pointer.
    if (Zoom* zoom = GetZoom()) {
        int px = 0, py = 0;
        cp_getMousePos(&px, &py);
        // With zero motion an active drag isn't moved here, and with no button masks nothing is
        // pressed or released.
        ProcessPointer(zoom->ToDesignX(px), zoom->ToDesignY(py), 0, 0, 0, 0);
    }
    ZObject::UpdateSelf(false);
    if (runHandlers)
        RunLateUpdateHandler();
}

void ZMouseArea::OnStatusChange(const std::string& name)
{
    ZObject::OnStatusChange(name);
    // The name is compared without regard to case, and any status other than deactivation needs
    // nothing more.
    if (strcasecmp(name.c_str(), "OnDeactivate") != 0)
        return;
    // With no buttons recorded, a release that arrives after the deactivation gives neither
    // OnRelease nor OnClick.
    pressedButtons = 0;
    if (pressedFlag && GetZoom())
        GetZoom()->ReleaseGrab();
    EndDrag();
}
