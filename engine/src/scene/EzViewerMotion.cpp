// The viewer in time: pointer and touch events become presses, clicks, double clicks, drags,
// wheel and pinch zooms, and the per-frame update turns drags into flicks, runs the content
// tweens, reports movement and keeps the visible area and the linked bars current.
#include "EzScrollBar.h"
#include "EzViewer.h"
#include "viewClamp.h"

#include "core/math/trigTables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDoubleClickTime = 0.5;
constexpr double kPressAndHoldTime = 0.8;
constexpr double kPressContentTime = 0.05;
// A rate so high that one update would run more samples or ticks than this (a script's
// setting) drops the surplus instead of stalling the frame.
constexpr int kMaxStepsPerUpdate = 1000;

// Angles that went through sine, cosine and arctangent rarely come back exact, so an axis is
// matched within a small tolerance in degrees.
bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-4;
}

// The period of a rate in events per second; 0 for a rate that never fires.
double periodOf(double perSecond)
{
    // A rate of 20 gives 0.05. Zero gives infinity, and a negative or NaN rate fails the test
    // below, so these come out as 0, which takePeriods treats as no events.
    const double period = (1000 / perSecond) / 1000;
    return period > 0 && std::isfinite(period) ? period : 0;
}

// How many whole periods the accumulator holds, taking them out; at most kMaxStepsPerUpdate,
// the rest of a runaway count is dropped.
int takePeriods(double& accumulator, double period)
{
    // Subtracting a zero period would loop without end. This test also catches NaN.
    if (!(period > 0))
        return 0;
    int steps = 0;
    // The remainder stays for the next update, which keeps the average rate right at uneven frame
    // times: 0.12 with a period of 0.05 gives 2 steps and leaves 0.02.
    while (accumulator >= period) {
        accumulator -= period;
        if (++steps == kMaxStepsPerUpdate) {
            // Keeps just the fraction of a period, so the backlog does not carry over into the
            // next update.
            accumulator = std::fmod(accumulator, period);
            break;
        }
    }
    return steps;
}

} // namespace

// A direction counts for both axes unless it lies along one of them: 45 degrees sets both flags, 0
// just the horizontal and 90 just the vertical. Zero velocity clears both, whatever the angle.
void EzViewer::applyDirectionRule(double angle, double velocity, bool& horizontal, bool& vertical) const
{
    horizontal = velocity != 0 && !near(angle, 90) && !near(angle, 270);
    vertical = velocity != 0 && !near(angle, 0) && !near(angle, 180) && !near(angle, 360);
}

// Resets the drag without telling anyone; endDrag is the variant that reports. The last position
// becomes the current pointer, so the next speed sample starts from here.
void EzViewer::clearDragState()
{
    dragThresholdTestingFlag = false;
    dragThresholdTestingX = dragThresholdTestingY = 0;
    draggingFlag = false;
    dragHistoryAccumulator = 0;
    std::fill(std::begin(dragHistoryAnglesList), std::end(dragHistoryAnglesList), 0.0);
    std::fill(std::begin(dragHistorySpeedsList), std::end(dragHistorySpeedsList), 0.0);
    dragLastX = mouseX;
    dragLastY = mouseY;
    draggingHorizontallyFlag = draggingVerticallyFlag = false;
    dragAngle = dragVelocity = 0;
}

// The callback runs before the state is cleared, so it can still read the drag's angle and
// velocity. Without a drag in progress this just resets the threshold test and the history, which
// is why callers need not check first.
void EzViewer::endDrag()
{
    if (draggingFlag && OnDragEnd)
        OnDragEnd();
    clearDragState();
}

// A content press that turned into a drag or movement is released without a button.
void EzViewer::releaseContentPress()
{
    if (OnReleaseContent)
        OnReleaseContent(0, mouseX, mouseY);
    pressedContentFlag = false;
}

// Unlike CancelMovement, this leaves a drag or pinch alone, so it can run while a button is held
// or two fingers are zooming.
void EzViewer::stopFlickAndTweens()
{
    CancelFlick();
    if (tweeningContentFlag) {
        tweeningContentFlag = false;
        for (Tween* t : {&tweenContentX, &tweenContentY, &tweenContentScaleX, &tweenContentScaleY})
            t->Stop();
    }
}

// Runs at the start of both HandleInputEvent and Update, because one NaN in a position or scale
// would spread through the later arithmetic. The position falls back to the leading edge of the
// margin, or to 0 if that is not finite either.
void EzViewer::sanitize()
{
    // Values a script or a degenerate transform made non-finite are put back on their feet.
    if (!std::isfinite(contentScaleX))
        contentScaleX = 1;
    if (!std::isfinite(contentScaleY))
        contentScaleY = 1;
    if (!std::isfinite(contentX)) {
        contentX = contentOriginX - leftMargin;
        if (!std::isfinite(contentX))
            contentX = 0;
    }
    if (!std::isfinite(contentY)) {
        contentY = contentOriginY - topMargin;
        if (!std::isfinite(contentY))
            contentY = 0;
    }
    if (!std::isfinite(flickingVelocity) || !std::isfinite(flickingAngle))
        CancelFlick();
    if (!std::isfinite(dragVelocity) || !std::isfinite(dragAngle))
        dragVelocity = dragAngle = 0;
}

// Returns false when the viewer is not interactive or the event is not a pointer event, and true
// otherwise, even if the pointer is outside. The order matters: press and release callbacks come
// before the drag logic, so a release still sees draggingFlag set and does not count as a click.
bool EzViewer::HandleInputEvent(const CP_EVENT& event, const Matrix4* transform, bool topmost, bool free)
{
    const double prevX = float(mouseX);
    const double prevY = float(mouseY);
    if (!interactiveFlag)
        return false;
    sanitize();

    const EzTouchTracking::Result touch = TrackTouch(event, transform);
    if (touch.displaced)
        endDrag();
    // A pinch takes the fingers away from the press logic. With the held buttons forgotten,
    // lifting a finger later matches no press and produces no release or click.
    if (touchScalingFlag) {
        endDrag();
        pressedButtons = 0;
    }

    const EzPointerEvent e = readEzPointerEvent(event, transform, touch.primary);
    if (e.kind == EzPointerEvent::Other)
        return false;
    mouseX = e.x;
    mouseY = e.y;
    const int pressed = e.Pressed();
    const int released = e.Released();
    const bool inside = mouseX >= x && mouseX <= x + width && mouseY >= y && mouseY <= y + height;

    // Zooming and scrolling are independent settings, and both may apply to one event. Movement is
    // cancelled first, or a running flick or tween would go on changing what the wheel just set. A
    // scale of 1 with a step of 0.1 and one notch of wheelY becomes 1.1.
    if (e.kind == EzPointerEvent::Wheel && inside) {
        if (mouseWheelInputScaleFlag) {
            CancelMovement();
            scaleAboutCentre(contentScaleX + mouseWheelInputScaleStep * e.wheelY,
                             contentScaleY + mouseWheelInputScaleStep * e.wheelY);
        }
        if (mouseWheelInputDragFlag) {
            CancelMovement();
            contentX -= mouseWheelInputDragStep * e.wheelX;
            contentY -= mouseWheelInputDragStep * e.wheelY;
            ApplyBoundsBehavior();
        }
        if (OnWheel)
            OnWheel(e.wheelX, e.wheelY);
        clampScales();
    }

    // With hover disabled this is true just for press and release events that land inside.
    containsMouseFlag = false;
    if (hoverEnabledFlag || pressed || released) {
        containsMouseFlag = inside;
        if (hoverEnabledFlag) {
            if (!enteredFlag && inside && topmost) {
                enteredFlag = true;
                if (OnEnter)
                    OnEnter();
            } else if (enteredFlag && !draggingFlag && (!inside || !topmost)) {
                // Leaving is held back during a drag, so a pointer that strays outside keeps its
                // entered state until an event arrives after the drag is over.
                enteredFlag = false;
                if (OnExit)
                    OnExit();
            }
        } else if (enteredFlag) {
            // Hover was switched off while the pointer was inside; the pending exit is delivered
            // with the next press or release.
            enteredFlag = false;
            if (OnExit)
                OnExit();
        }
    }

    // A button already held is not pressed again, and a press must start inside the viewer and on
    // top. Later moves and the release are matched through pressedButtons and may happen outside.
    if (pressed && !(pressed & pressedButtons) && (pressed & acceptedButtons) && free && containsMouseFlag &&
        topmost) {
        pressedButtons |= pressed;
        if (OnPress)
            OnPress(pressed, mouseX, mouseY);
        // A double click is reported on the second press, if it uses the button of the click that
        // armed the test and Update has not let the test expire.
        if (doubleClickTestingFlag && doubleClickTestingButtonMask == pressed) {
            bool consumed = false;
            if (OnDoubleClick)
                consumed = OnDoubleClick(pressed, mouseX, mouseY);
            if (OnDoubleClickContent)
                consumed = OnDoubleClickContent(pressed, mouseX, mouseY);
            doubleClickTestingFlag = false;
            doubleClickTestingButtonMask = 0;
            doubleClickTestingTimeAccumulator = 0;
            // The release that follows would otherwise count as a click and arm another double
            // click. If not consumed, it does, and a quick third press can be a double click
            // again.
            if (consumed) {
                suppressNextClickFlag = true;
                suppressNextClickButtonMask = pressed;
            }
        }
        // Both tests start here, but Update does the timing: OnPressContent after 0.05 and
        // OnPressAndHold after 0.8, if nothing disarms them first.
        pressAndHoldTestingFlag = true;
        pressAndHoldTestingTimeAccumulator = 0;
        pressedContentTestingFlag = true;
        pressedContentTestingTimeAccumulator = 0;
    }

    if (released) {
        if (released & pressedButtons) {
            if (OnRelease)
                OnRelease(released, mouseX, mouseY);
            if (pressedContentFlag) {
                if (OnReleaseContent)
                    OnReleaseContent(released, mouseX, mouseY);
                pressedContentFlag = false;
            }
            const bool suppressed = suppressNextClickFlag && suppressNextClickButtonMask == released;
            if (!draggingFlag && containsMouseFlag && topmost && !suppressed) {
                bool consumed = false;
                if (OnClick)
                    consumed = OnClick(released, mouseX, mouseY);
                if (OnClickContent)
                    OnClickContent(released, mouseX, mouseY);
                // An OnClick that returns true keeps this click from becoming the first half of a
                // double click.
                if (!consumed) {
                    doubleClickTestingFlag = true;
                    doubleClickTestingButtonMask = released;
                    doubleClickTestingTimeAccumulator = 0;
                }
            }
        }
        // Outside the block above on purpose: the suppression must end with this release even if
        // the press was forgotten meanwhile, or it would swallow a later click.
        if (suppressNextClickFlag && suppressNextClickButtonMask == released) {
            suppressNextClickFlag = false;
            suppressNextClickButtonMask = 0;
        }
        pressedButtons &= ~released;
    }

    pressedFlag = false;
    containsPressFlag = false;
    if (pressedButtons) {
        pressedFlag = true;
        containsPressFlag = containsMouseFlag;
        // Repeated for any event with a button held, so touching flicking content catches it.
        stopFlickAndTweens();
        if (!touchScalingFlag && touchInputDragFlag && !draggingFlag) {
            if (!dragThresholdTestingFlag) {
                dragThresholdTestingFlag = true;
                dragThresholdTestingX = mouseX;
                dragThresholdTestingY = mouseY;
            }
            // The first event of a press records the start point, so its distance is 0. With a
            // threshold of 10, a press at (100, 100) becomes a drag at (106, 108).
            if (distanceF(dragThresholdTestingX, dragThresholdTestingY, mouseX, mouseY) >= dragThreshold) {
                // Must come before the flag is set, since it clears it. It also moves the sampling
                // point to the pointer, so the travel below the threshold does not count towards
                // the drag's speed.
                clearDragState();
                draggingFlag = true;
                if (OnDragBegin)
                    OnDragBegin();
            }
        }
        if (!touchScalingFlag && !touchInputDragFlag && draggingFlag)
            endDrag();
        // The move that crosses the threshold is applied; the travel below it is not.
        if (draggingFlag && (e.dx != 0 || e.dy != 0)) {
            // Pointer travel is divided by the scale so the content stays under the finger: 10
            // units at scale 2 move it by 5 content units. The sign is negative because contentX
            // is what shows at the viewer's left edge.
            contentX -= e.dx / contentScaleX;
            contentY -= e.dy / contentScaleY;
            ApplyBoundsBehavior();
            if (OnDragMove)
                OnDragMove();
        }
    } else {
        pressAndHoldTestingFlag = false;
        pressAndHoldTestingTimeAccumulator = 0;
        pressedContentFlag = false;
        pressedContentTestingFlag = false;
        pressedContentTestingTimeAccumulator = 0;
    }

    if (!pressedFlag) {
        dragThresholdTestingFlag = false;
        dragThresholdTestingX = dragThresholdTestingY = 0;
        if (draggingFlag) {
            // The holding button was just released: the drag goes on as a flick.
            StartReboundIfNeeded();
            // Flick ends the drag itself through CancelMovement, which fires OnDragEnd and zeroes
            // dragAngle and dragVelocity. They are passed by value, so the flick still gets the
            // speed of the drag.
            Flick(dragAngle, dragVelocity, contentScaleX, contentScaleY);
            clearDragState();
        }
    }

    // During a drag OnDragMove reports the motion instead. Otherwise the pointer must be held or
    // hovering, and must have moved.
    if (!(pressedFlag && draggingFlag) && (pressedFlag || enteredFlag) && (mouseX != prevX || mouseY != prevY) &&
        OnPositionChange)
        OnPositionChange(mouseX, mouseY, mouseX - prevX, mouseY - prevY);

    // A drag that starts within the short delay means the content is never told of the press; one
    // that starts later takes the press back below.
    if (pressedContentTestingFlag && draggingFlag) {
        pressedContentTestingFlag = false;
        pressedContentTestingTimeAccumulator = 0;
    }
    if (pressedContentFlag && draggingFlag)
        releaseContentPress();
    return true;
}

// Sends an artificial event down the normal path, so hover and press state are worked out again
// for the given transform and flags.
void EzViewer::RefreshPointer(const Matrix4* transform, bool topmost, bool free)
{
    HandleInputEvent(makeEzPointerRefreshEvent(), transform, topmost, free);
}

// The angle is in degrees and gives the direction of the finger; the content coordinates run the
// other way. Speed is converted to content units, so 600 at scale 2 becomes 300, and unequal
// scales also bend the direction. Whatever was moving is cancelled even if no flick follows.
void EzViewer::Flick(double angle, double speed, double scaleX, double scaleY)
{
    CancelMovement();
    if (speed == 0)
        return;
    if (!std::isfinite(angle) || !std::isfinite(speed) || !std::isfinite(scaleX) || !std::isfinite(scaleY))
        return;
    const double vx = std::cos(angle * DEG2RAD) * speed / scaleX;
    const double vy = std::sin(angle * DEG2RAD) * speed / scaleY;
    double a = angleBetweenPointsF(0, 0, vx, vy);
    double v = distanceF(0, 0, vx, vy);

    enum { Free, Horizontal, Vertical, None } direction = Free;
    const bool fitsX = width == contentWidth * scaleX;
    const bool fitsY = height == contentHeight * scaleY;
    const bool exceedsX = width < contentWidth * scaleX;
    const bool exceedsY = height < contentHeight * scaleY;
    // AUTOFLICKIFNEEDED frees an axis when the scaled content is larger than the viewer, while the
    // default frees it when the sizes differ at all, so smaller content can be flicked too. Width
    // 300 with content 200 at scale 2 exceeds, since 400 > 300.
    switch (flickableDirection) {
    case AUTOFLICKIFNEEDED:
        direction = exceedsX ? (exceedsY ? Free : Horizontal) : (exceedsY ? Vertical : None);
        break;
    case HORIZONTALFLICK:
        direction = Horizontal;
        break;
    case VERTICALFLICK:
        direction = Vertical;
        break;
    case HORIZONTALANDVERTICALFLICK:
        direction = Free;
        break;
    default:
        direction = !fitsX ? (!fitsY ? Free : Horizontal) : (!fitsY ? Vertical : None);
        break;
    }
    // On a locked axis just the projection of the velocity survives. At 100 and 120 degrees, the
    // horizontal part is -50, which becomes 50 at 180 degrees.
    if (direction == Horizontal) {
        const double c = v * std::cos(a * DEG2RAD);
        a = c < 0 ? 180 : 0;
        v = std::fabs(c);
    } else if (direction == Vertical) {
        const double s = v * std::sin(a * DEG2RAD);
        a = s < 0 ? 270 : 90;
        v = std::fabs(s);
    } else if (direction == None) {
        a = 0;
        v = 0;
    }
    // A scale of zero passes the checks above but makes the velocity infinite or NaN here.
    if (!std::isfinite(v) || !std::isfinite(a))
        return;

    // Set even when the velocity is 0: the next updateFlick then ends the flick and gives the
    // rebound its chance.
    flickingFlag = true;
    flickingAngle = a;
    flickingVelocity = std::min(std::max(v, 0.0), flickMaximumVelocity);
    applyDirectionRule(flickingAngle, flickingVelocity, flickingHorizontallyFlag, flickingVerticallyFlag);
    flickingHorizontalVelocity = -std::cos(flickingAngle * DEG2RAD) * flickingVelocity;
    flickingVerticalVelocity = -std::sin(flickingAngle * DEG2RAD) * flickingVelocity;
}

void EzViewer::CancelFlick()
{
    flickingFlag = false;
    flickingAngle = flickingVelocity = 0;
    flickingHorizontallyFlag = flickingVerticallyFlag = false;
    flickingHorizontalVelocity = flickingVerticalVelocity = 0;
}

// Fires OnDragEnd if a drag was running. Held buttons stay held, so the pointer can start a new
// drag by crossing the threshold again.
void EzViewer::CancelDrag()
{
    endDrag();
}

void EzViewer::CancelTween()
{
    if (!tweeningContentFlag)
        return;
    tweeningContentFlag = false;
    for (Tween* t : {&tweenContentX, &tweenContentY, &tweenContentScaleX, &tweenContentScaleY})
        t->Stop();
}

// If both fingers are still down in the viewer, updatePinch may start a new pinch from their
// current distance.
void EzViewer::CancelTouchScaling()
{
    touchScalingFlag = false;
    touchScalingLastDistance = touchScalingAccumulator = 0;
}

// movingFlag is not touched here; updateMovement clears it in the next Update and sends
// OnMovementEnd then.
void EzViewer::CancelMovement()
{
    CancelFlick();
    CancelDrag();
    CancelTween();
    CancelTouchScaling();
}

// The order carries data: drag samples, flick and tweens settle the position, updateMovement
// reports it, and updateVisibleArea turns it into the values the bars receive last. A position
// changed by the pinch or by a bar reaches the visible area in the next update.
void EzViewer::Update(double dt)
{
    // A NaN added to a timer would stay there and keep the timer from ever firing.
    if (!std::isfinite(dt))
        dt = 0;
    sanitize();
    StartReboundIfNeeded();
    ApplyBoundsBehavior();

    if (doubleClickTestingFlag) {
        doubleClickTestingTimeAccumulator += dt;
        if (doubleClickTestingTimeAccumulator > kDoubleClickTime) {
            doubleClickTestingFlag = false;
            doubleClickTestingButtonMask = 0;
            doubleClickTestingTimeAccumulator = 0;
        }
    }
    if (pressAndHoldTestingFlag) {
        pressAndHoldTestingTimeAccumulator += dt;
        if (pressAndHoldTestingTimeAccumulator >= kPressAndHoldTime) {
            if (OnPressAndHold)
                OnPressAndHold();
            pressAndHoldTestingFlag = false;
            pressAndHoldTestingTimeAccumulator = 0;
        }
    }
    if (pressedContentTestingFlag) {
        // movingFlag still holds the previous update's result. A press that catches flicking
        // content therefore stops it without also pressing what lies under the finger.
        if (movingFlag) {
            pressedContentTestingFlag = false;
            pressedContentTestingTimeAccumulator = 0;
        } else {
            pressedContentTestingTimeAccumulator += dt;
            if (pressedContentTestingTimeAccumulator >= kPressContentTime) {
                if (OnPressContent)
                    OnPressContent(0, mouseX, mouseY);
                pressedContentFlag = true;
                pressedContentTestingFlag = false;
                pressedContentTestingTimeAccumulator = 0;
            }
        }
    }
    if (pressedContentFlag && movingFlag)
        releaseContentPress();
    clampScales();

    updateDragHistory(dt);
    updateFlick(dt);

    // Taken after the flick has moved the content, so the difference measures the tweens alone.
    const double previousX = contentX;
    const double previousY = contentY;
    for (Tween* t : {&tweenContentX, &tweenContentY, &tweenContentScaleX, &tweenContentScaleY})
        t->Update(dt);
    tweeningContentFlag = tweenContentX.IsMoving() || tweenContentY.IsMoving() || tweenContentScaleX.IsMoving() ||
                          tweenContentScaleY.IsMoving();
    updateMovement(dt, previousX, previousY);
    updateVisibleArea();
    updatePinch();
    exchangeWithScrollBars();
}

// Samples the pointer at a fixed rate rather than per event, and averages the last three speeds.
// With a period of 0.02, a move of 10 reads as 500; with 400 and 300 before it, the velocity is
// 400. A finger that rests for three samples brings it to 0, and its release then starts no flick.
void EzViewer::updateDragHistory(double dt)
{
    if (!draggingFlag) {
        std::fill(std::begin(dragHistoryAnglesList), std::end(dragHistoryAnglesList), 0.0);
        std::fill(std::begin(dragHistorySpeedsList), std::end(dragHistorySpeedsList), 0.0);
        dragLastX = mouseX;
        dragLastY = mouseY;
        draggingHorizontallyFlag = draggingVerticallyFlag = false;
        dragAngle = dragVelocity = 0;
        return;
    }
    const double period = periodOf(dragHistorySamplesPerSecond);
    dragHistoryAccumulator += dt;
    for (int samples = takePeriods(dragHistoryAccumulator, period); samples > 0; --samples) {
        for (int i = 2; i > 0; --i) {
            dragHistoryAnglesList[i] = dragHistoryAnglesList[i - 1];
            dragHistorySpeedsList[i] = dragHistorySpeedsList[i - 1];
        }
        // When several samples fall due in one update, the first takes the whole travel and the
        // others read 0, because the last position has caught up with the pointer. The period
        // cannot be 0 here, since takePeriods would have returned no samples.
        dragHistoryAnglesList[0] = angleBetweenPointsF(dragLastX, dragLastY, mouseX, mouseY);
        dragHistorySpeedsList[0] = distanceF(dragLastX, dragLastY, mouseX, mouseY) / period;
        dragVelocity = (dragHistorySpeedsList[0] + dragHistorySpeedsList[1] + dragHistorySpeedsList[2]) / 3;
        // The newest sample that moved gives the direction.
        double chosen = 0;
        // Runs from oldest to newest, so the newest one overwrites the rest. Samples with no
        // travel are skipped because their angle has no meaning.
        for (int i = 2; i >= 0; --i)
            if (dragHistorySpeedsList[i] != 0)
                chosen = dragHistoryAnglesList[i];
        dragAngle = wrapDegrees(chosen);
        dragLastX = mouseX;
        dragLastY = mouseY;
    }
    applyDirectionRule(dragAngle, dragVelocity, draggingHorizontallyFlag, draggingVerticallyFlag);
}

void EzViewer::updateFlick(double dt)
{
    if (!flickingFlag) {
        flickingHorizontallyFlag = flickingVerticallyFlag = false;
        flickingAngle = flickingVelocity = 0;
        flickingHorizontalVelocity = flickingVerticalVelocity = 0;
        return;
    }
    // Capped again because the maximum may have been lowered since the flick began.
    double v = std::min(flickingVelocity, flickMaximumVelocity);
    auto outside = [](int behavior, double position, double target) {
        return (behavior == DRAGOVERBOUNDS || behavior == OVERSHOOTBOUNDS || behavior == DRAGANDSHOOTOVERBOUNDS) &&
               position != target;
    };
    // Beyond the bounds, under a behaviour that permits it, a separate deceleration applies.
    const bool out = outside(horizontalBoundsBehavior, contentX, axisX().clampTarget) ||
                     outside(verticalBoundsBehavior, contentY, axisY().clampTarget);
    const double deceleration = out ? flickOutOfBoundsDeceleration : flickDeceleration;
    // Braking is linear and comes before the move: 1000 with a deceleration of 2000 over 0.1 drops
    // to 800, and the content travels 80.
    v = std::max(v - deceleration * dt, 0.0);
    flickingVelocity = v;
    const double c = std::cos(flickingAngle * DEG2RAD);
    const double s = std::sin(flickingAngle * DEG2RAD);
    contentX -= c * v * dt;
    contentY -= s * v * dt;
    ApplyBoundsBehavior();
    applyDirectionRule(flickingAngle, v, flickingHorizontallyFlag, flickingVerticallyFlag);
    flickingHorizontalVelocity = v * c;
    flickingVerticalVelocity = v * s;
    if (!(v > 0)) {
        flickingFlag = false;
        StartReboundIfNeeded();
    }
}

// One source describes the movement at a time: a drag before a flick, a flick before a tween.
// Begin and end are found by comparing with the previous update's flag.
void EzViewer::updateMovement(double dt, double previousX, double previousY)
{
    if (draggingFlag) {
        movingFlag = true;
        movingAngle = dragAngle;
        movingVelocity = dragVelocity;
    } else if (flickingFlag) {
        movingFlag = true;
        movingAngle = flickingAngle;
        movingVelocity = flickingVelocity;
    } else if (tweeningContentFlag) {
        movingFlag = true;
        // The direction a finger would have moved to move the content so.
        movingAngle = wrapDegrees(angleBetweenPointsF(contentX, contentY, previousX, previousY));
        movingVelocity = dt > 0 ? distanceF(previousX, previousY, contentX, contentY) / dt : 0;
    } else {
        movingFlag = movingHorizontallyFlag = movingVerticallyFlag = false;
        movingAngle = movingVelocity = 0;
        movementEventsAccumulator = 0;
        movingHorizontalVelocity = movingVerticalVelocity = 0;
        movingLastX = movingLastY = 0;
    }
    if (movingFlag) {
        if (!movingPreviousFlag) {
            movementEventsAccumulator = 0;
            movingLastX = mouseX;
            movingLastY = mouseY;
            if (OnMovementBegin)
                OnMovementBegin();
        }
        applyDirectionRule(movingAngle, movingVelocity, movingHorizontallyFlag, movingVerticallyFlag);
        movingHorizontalVelocity = movingVelocity * std::cos(movingAngle * DEG2RAD);
        movingVerticalVelocity = movingVelocity * std::sin(movingAngle * DEG2RAD);
        movementEventsAccumulator += dt;
        // Ticks come at their own rate, not once per frame. A drag held still, with no velocity
        // left, sends none.
        for (int ticks = takePeriods(movementEventsAccumulator, periodOf(movementEventsPerSecond)); ticks > 0;
             --ticks)
            if ((mouseX != movingLastX || mouseY != movingLastY || movingVelocity != 0) && OnMovementMove)
                OnMovementMove();
    } else if (movingPreviousFlag) {
        movementEventsAccumulator = 0;
        if (OnMovementEnd)
            OnMovementEnd();
    }
    // Must follow both branches above, which compare against the old value.
    movingPreviousFlag = movingFlag;
    movingLastX = mouseX;
    movingLastY = mouseY;
}

void EzViewer::updateVisibleArea()
{
    const Axis ax = axisX();
    const Axis ay = axisY();
    // The tests are inclusive and hold beyond the bounds too, so content pulled past its start
    // still counts as at the beginning.
    atXBeginningFlag = contentX <= ax.min;
    atXEndFlag = contentX >= ax.end;
    atYBeginningFlag = contentY <= ay.min;
    atYEndFlag = contentY >= ay.end;
    // The share of the scaled extent that is visible: a height of 200 over 800 gives 0.25. Content
    // smaller than the viewer is held at 1, a bar that fills its track.
    visibleAreaHeightRatio = clampTo(height / ay.scaledExtent, 0, 1);
    visibleAreaWidthRatio = clampTo(width / ax.scaledExtent, 0, 1);
    visibleAreaXPosition = CalculateXPositionFromContentX(contentX);
    visibleAreaYPosition = CalculateYPositionFromContentY(contentY);
}

void EzViewer::updatePinch()
{
    if (!touchInputScaleFlag || draggingFlag) {
        touchScalingFlag = false;
        touchScalingLastDistance = touchScalingAccumulator = 0;
        return;
    }
    auto insideViewer = [this](double px, double py) {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    };
    // Both fingers must be inside to begin, but this is not tested again, so they may spread past
    // the edges during the pinch.
    if (!touchScalingFlag) {
        touchScalingId1 = touchScalingId2 = 0;
        touchScalingLastDistance = touchScalingAccumulator = 0;
        if (!(touch1ActiveFlag && touch2ActiveFlag && insideViewer(touch1X, touch1Y) &&
              insideViewer(touch2X, touch2Y)))
            return;
        touchScalingFlag = true;
        touchScalingId1 = touch1Id;
        touchScalingId2 = touch2Id;
        touchScalingLastDistance = distanceF(touch1X, touch1Y, touch2X, touch2Y);
        touchScalingAccumulator = 0;
    }
    // The pinch belongs to two particular touches. A lifted finger, or another taking its place,
    // ends it, as the distance would jump.
    if (!(touch1ActiveFlag && touch2ActiveFlag && touch1Id == touchScalingId1 && touch2Id == touchScalingId2)) {
        touchScalingFlag = false;
        touchScalingId1 = touchScalingId2 = 0;
        touchScalingLastDistance = touchScalingAccumulator = 0;
        endDrag();
        stopFlickAndTweens();
        return;
    }
    endDrag();
    stopFlickAndTweens();
    const double distance = distanceF(touch1X, touch1Y, touch2X, touch2Y);
    // Positive when the fingers close in. With a step of 10, going from 200 to 175 adds 25, which
    // makes two zoom-out steps and leaves 5 for later.
    touchScalingAccumulator += touchScalingLastDistance - distance;
    const double step = touchInputScaleFingersDistancePerStep;
    auto zoom = [this, step](bool in) {
        double sx, sy;
        // Stepped mode adds a fixed amount to the scale; otherwise the finger distance per step is
        // also the percentage, so a step of 10 multiplies by 1.1 or 0.9.
        if (touchInputScaleSteppedScaleFlag) {
            const double amount = in ? touchInputScaleSteppedScaleAmount : -touchInputScaleSteppedScaleAmount;
            sx = contentScaleX + amount;
            sy = contentScaleY + amount;
        } else {
            const double factor = in ? 1 + step / 100 : 1 - step / 100;
            sx = contentScaleX * factor;
            sy = contentScaleY * factor;
        }
        scaleAboutCentre(sx, sy);
        clampScales();
    };
    // Fingers moving together zoom out, apart zoom in.
    int steps = 0;
    // A step of zero would leave the accumulator unchanged in the loops below.
    if (step > 0 && std::isfinite(step)) {
        while (touchScalingAccumulator >= step && steps++ < kMaxStepsPerUpdate) {
            touchScalingAccumulator -= step;
            zoom(false);
        }
        while (touchScalingAccumulator <= -step && steps++ < kMaxStepsPerUpdate) {
            touchScalingAccumulator += step;
            zoom(true);
        }
    }
    touchScalingLastDistance = distance;
}

namespace {

// Hands one axis's visible-area values to its bar, unless the user moved the bar since the
// last exchange: that position is read below, not overwritten here.
void pushToBar(EzScrollBar* bar, bool movedByUser, double position, double ratio, double& lastPosition,
               double& lastRatio, double& lastLinked)
{
    // The last values are updated even without a bar or when the push is withheld, so a change is
    // offered once. Recording lastLinked with the push keeps the viewer's own write from looking
    // like the user's. The size is pushed regardless, since the user moves just the position.
    if (position != lastPosition) {
        if (bar && !movedByUser) {
            bar->position = position;
            lastLinked = position;
        }
        lastPosition = position;
    }
    if (ratio != lastRatio) {
        if (bar)
            bar->size = ratio;
        lastRatio = ratio;
    }
}

// The bar sends no notice; a position other than the last one exchanged means something else moved
// it.
bool movedByUser(const EzScrollBar* bar, double lastLinked)
{
    return bar && bar->position != lastLinked;
}

} // namespace

// If the user drags a bar from 0.5 to 0.7, nothing is pushed to its position; the content moves to
// match 0.7 and 0.7 becomes the linked value. If a flick moves the content instead, the bar still
// equals its linked value and receives the new position.
void EzViewer::exchangeWithScrollBars()
{
    const bool horizontalMoved = movedByUser(horizontalScrollBar, lastLinkedHorizontalScrollBarPosition);
    const bool verticalMoved = movedByUser(verticalScrollBar, lastLinkedVerticalScrollBarPosition);
    pushToBar(horizontalScrollBar, horizontalMoved, visibleAreaXPosition, visibleAreaWidthRatio,
              lastVisibleAreaXPosition, lastVisibleAreaWidthRatio, lastLinkedHorizontalScrollBarPosition);
    pushToBar(verticalScrollBar, verticalMoved, visibleAreaYPosition, visibleAreaHeightRatio, lastVisibleAreaYPosition,
              lastVisibleAreaHeightRatio, lastLinkedVerticalScrollBarPosition);
    if (movedByUser(verticalScrollBar, lastLinkedVerticalScrollBarPosition)) {
        // A flick, tween or drag left running would carry the content away from where the bar put
        // it.
        CancelMovement();
        contentY = CalculateContentYFromYPosition(verticalScrollBar->position);
        lastLinkedVerticalScrollBarPosition = verticalScrollBar->position;
    }
    if (movedByUser(horizontalScrollBar, lastLinkedHorizontalScrollBarPosition)) {
        CancelMovement();
        contentX = CalculateContentXFromXPosition(horizontalScrollBar->position);
        lastLinkedHorizontalScrollBarPosition = horizontalScrollBar->position;
    }
}
