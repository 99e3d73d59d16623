/*
 * Turns pointer, wheel and script input into one scroll position and tells receivers about
 * changes. HandleInputEvent applies presses, steps, page jumps and drags to position at once;
 * Update takes the elapsed time, advances the tween, sends the movement notices and reports the
 * net change since the previous Update. The geometry methods work out track, thumb and buttons
 * from the current fields on each call, so hit tests follow position directly, while the drawn
 * shapes are cached and catch up in RefreshPointer. Init comes first, because it drops links,
 * receivers and settings.
 */
#include "EzScrollBar.h"

#include "EzViewer.h"
#include "viewClamp.h"
#include "core/math/Matrix4.h"
#include "core/math/trigTables.h"

#include <algorithm>
#include <cmath>

namespace {

// A rate so high that one update would tick more often than this (a script's setting) drops
// the surplus instead of stalling the frame.
constexpr int kMaxTicksPerUpdate = 1000;

// An inset that does not fit twice into an extent shrinks to just under half of it.
double fittedInset(double inset, double extent)
{
    // An inset of 10 in an extent of 15 becomes 6.5, which leaves 2 units between both insets; an
    // inset of 5 fits and stays 5.
    return 2 * inset > extent ? std::max(extent * 0.5 - 1, 1.0) : inset;
}

} // namespace

EzScrollBar::EzScrollBar()
{
    EzScrollBar::Reset();
}

EzScrollBar::~EzScrollBar()
{
    // Clear calls Reset virtually, but during destruction that resolves to this class's Reset, so
    // a derived class has to release its own members in its own destructor.
    EzScrollBar::Clear();
}

void EzScrollBar::unlinkViewers()
{
    if (verticalViewer)
        verticalViewer->UnlinkVerticalScrollBar();
    if (horizontalViewer)
        horizontalViewer->UnlinkHorizontalScrollBar();
    // Both back links are emptied here, whatever the viewers' unlink methods do to this bar.
    verticalViewer = horizontalViewer = nullptr;
}

void EzScrollBar::clearReceivers()
{
    OnBarPositionChange = nullptr;
    OnDragBegin = OnDragMove = OnDragEnd = nullptr;
    OnMovementBegin = OnMovementMove = OnMovementEnd = nullptr;
    OnDecrease = OnIncrease = OnPageControl = nullptr;
    OnWheel = nullptr;
}

void EzScrollBar::Reset()
{
    // The viewers are told, so none keeps a bar that may go away.
    unlinkViewers();
    // Assigning through the base reference replaces only the plain fields, touch tracking
    // included. The tween, receivers, shapes and cache belong to the derived class and are cleared
    // separately.
    static_cast<EzScrollBarFields&>(*this) = EzScrollBarFields{};
    tweenPosition.Clear();
    clearReceivers();
    for (ArraySet4* shape : {&backgroundShape, &barShape, &decreaseButtonShape, &increaseButtonShape})
        shape->Forget();
    geometryCache = GeometryCache{};
}

void EzScrollBar::Clear()
{
    // The release comes ahead of Reset, which clears this same tween and forgets these same
    // shapes.
    tweenPosition.Release();
    for (ArraySet4* shape : {&backgroundShape, &barShape, &decreaseButtonShape, &increaseButtonShape})
        shape->Free();
    Reset();
}

void EzScrollBar::CopyFrom(const EzScrollBar& other)
{
    // The Reset below would empty the source as well if a bar were copied onto itself.
    if (&other == this)
        return;
    const EzScrollBarFields settings = other;
    // Reset zeroes lastPosition, so it is carried over by hand. The next Update then sees the
    // jump: a bar last at 0.2 that takes over 0.7 has a delta of 0.5.
    const double keptLastPosition = lastPosition;
    Reset();
    static_cast<EzScrollBarFields&>(*this) = settings;
    // Pointer, press, drag, movement, tween and touch state start afresh.
    lastPosition = keptLastPosition;
    mouseX = mouseY = 0;
    tweeningPositionFlag = false;
    containsMouseFlag = false;
    draggingFlag = false;
    dragThresholdTestingFlag = false;
    dragThresholdTestingX = dragThresholdTestingY = 0;
    dragPosition = 0;
    movingFlag = movingPreviousFlag = false;
    movingEventsAccumulator = movingLastPosition = 0;
    pressedButtons = 0;
    pressedFlag = false;
    static_cast<EzTouchTracking&>(*this) = EzTouchTracking{};
    backgroundShape.Assign(other.backgroundShape);
    barShape.Assign(other.barShape);
    decreaseButtonShape.Assign(other.decreaseButtonShape);
    increaseButtonShape.Assign(other.increaseButtonShape);
}

// Starts from a cleared bar, so viewers and receivers have to be attached after this call. Without
// defaults the bar is not interactive, and HandleInputEvent turns events down until
// interactiveFlag is set.
void EzScrollBar::Init(bool withDefaults, double newX, double newY, double newWidth, double newHeight)
{
    Clear();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    if (withDefaults) {
        interactiveFlag = true;
        stepSize = 0.1;
        minimumBarLength = 50;
        scrollArrowLength = 50;
        acceptedButtons = LEFTBUTTON;
        dragThreshold = 1;
        movingEventsPerSecond = 60;
        mouseWheelInputStepFlag = true;
        orientation = vertical;
        policy = alwaysOn;
        snapMode = noSnap;
        snapTime = 0.15;
        snapEasing = TWEEN_INOUTQUAD;
        snapAmplitude = snapOvershoot = snapPeriod = TWEEN_DEFAULT_PARAMETER;
        scrollArrowsFlag = pageControlFlag = showBackgroundFlag = showBarFlag = showScrollArrowsFlag = true;
        backgroundColorFlag = backgroundBorderColorFlag = barColorFlag = barBorderColorFlag = true;
        barGripBorderColorFlag = scrollArrowsButtonColorFlag = scrollArrowsButtonBorderColorFlag = true;
        scrollArrowsIconColorFlag = scrollArrowsIconBorderColorFlag = true;
        backgroundColor.Parse("rgba(255,255,255,64)");
        backgroundBorderColor.Parse("rgba(255,255,255,255)");
        barColor.Parse("rgba(255,255,255,128)");
        barBorderColor.Parse("rgba(255,255,255,255)");
        barGripBorderColor.Parse("rgba(255,255,255,255)");
        scrollArrowsButtonColor.Parse("rgba(255,255,255,128)");
        scrollArrowsButtonBorderColor.Parse("rgba(255,255,255,255)");
        scrollArrowsIconColor.Parse("rgba(255,255,255,255)");
        scrollArrowsIconBorderColor.Parse("rgba(255,255,255,255)");
        backgroundRadius = 10;
        backgroundCornerSteps = 10;
        backgroundBorderWidth = 1;
        barMargin = 10;
        barRadius = 10;
        barCornerSteps = 10;
        barBorderWidth = 1;
        barGripBorderWidth = 1;
        scrollArrowsButtonMargin = 5;
        scrollArrowsButtonRadius = 10;
        scrollArrowsButtonCornerSteps = 10;
        scrollArrowsButtonBorderWidth = 1;
        scrollArrowsIconBorderWidth = 1;
    }
    // Forced, so that the shapes get built even where a part is hidden or the new values equal
    // those of the empty cache. Taking the cache afterwards marks them as up to date.
    buildShapes(true);
    geometryCache = currentGeometry();
}

// ---- geometry ----

double EzScrollBar::ArrowLength() const
{
    // scrollArrowsFlag gives the buttons their room and their clicks; showScrollArrowsFlag only
    // governs drawing.
    if (!scrollArrowsFlag)
        return 0;
    const double length = orientation == horizontal ? width : height;
    // Capped at half the bar, so the buttons at most meet in the middle: a bar 60 long with arrows
    // of 50 gets 30 for each and a track of 0.
    return std::min(scrollArrowLength, length / 2);
}

EzScrollBar::Area EzScrollBar::Track() const
{
    const double a = ArrowLength();
    if (orientation == horizontal)
        return {x + a, y, width - 2 * a, height};
    return {x, y + a, width, height - 2 * a};
}

double EzScrollBar::thumbFraction(double trackLength) const
{
    // The larger of size and the minimum share wins, up to the whole track: size 0.1 with a
    // minimum of 50 on a track of 200 gives 0.25. The floor of 1e-6 keeps a zero or negative size
    // from reaching the result.
    return std::min(std::max(size, std::max(minimumBarLength / trackLength, 1e-6)), 1.0);
}

EzScrollBar::Area EzScrollBar::Thumb() const
{
    const Area track = Track();
    const bool across = orientation == horizontal;
    const double length = across ? track.width : track.height;
    const double f = thumbFraction(length);
    // SetPosition and tweens do not clamp, so position may lie outside 0..1; only the place of the
    // thumb is limited.
    const double p = clampTo(position, 0, 1);
    // Position spans the free travel, so at 1 the thumb ends flush with the track. A track of 300
    // and a fraction of 0.25 make a thumb of 75, and position 0.5 starts it at 0.5 * 225 = 112.5,
    // before margins.
    const double start = (across ? track.x : track.y) + p * (length - f * length);
    Area thumb = across ? Area{start, track.y, f * length, track.height} : Area{track.x, start, track.width, f * length};
    const double insetX = fittedInset(barMargin, thumb.width);
    const double insetY = fittedInset(barMargin, thumb.height);
    return {thumb.x + insetX, thumb.y + insetY, thumb.width - 2 * insetX, thumb.height - 2 * insetY};
}

EzScrollBar::Area EzScrollBar::DecreaseButton(bool inset) const
{
    const double a = ArrowLength();
    Area button = orientation == horizontal ? Area{x, y, a, height} : Area{x, y, width, a};
    if (!inset)
        return button;
    // Every side but the one facing the track.
    const double mx = fittedInset(scrollArrowsButtonMargin, button.width);
    const double my = fittedInset(scrollArrowsButtonMargin, button.height);
    if (orientation == horizontal)
        return {button.x + mx, button.y + my, button.width - mx, button.height - 2 * my};
    return {button.x + mx, button.y + my, button.width - 2 * mx, button.height - my};
}

EzScrollBar::Area EzScrollBar::IncreaseButton(bool inset) const
{
    const double a = ArrowLength();
    Area button = orientation == horizontal ? Area{x + width - a, y, a, height} : Area{x, y + height - a, width, a};
    if (!inset)
        return button;
    const double mx = fittedInset(scrollArrowsButtonMargin, button.width);
    const double my = fittedInset(scrollArrowsButtonMargin, button.height);
    // The near edge stays on the track: the origin is not shifted along the bar, and only the far
    // end gives up a margin.
    if (orientation == horizontal)
        return {button.x, button.y + my, button.width - mx, button.height - 2 * my};
    return {button.x + mx, button.y, button.width - 2 * mx, button.height - my};
}

EzScrollBar::GeometryCache EzScrollBar::currentGeometry() const
{
    // A field that comes to influence a shape has to be added to this snapshot, to GeometryCache
    // and to the tests in buildShapes, or a change to it leaves the old shape on screen.
    GeometryCache g;
    g.width = width;
    g.height = height;
    g.position = position;
    g.size = size;
    g.minimumBarLength = minimumBarLength;
    g.scrollArrowLength = scrollArrowLength;
    g.orientation = orientation;
    g.scrollArrowsFlag = scrollArrowsFlag;
    g.pageControlFlag = pageControlFlag;
    g.showBackgroundFlag = showBackgroundFlag;
    g.showBarFlag = showBarFlag;
    g.showScrollArrowsFlag = showScrollArrowsFlag;
    g.backgroundRadius = backgroundRadius;
    g.backgroundCornerSteps = backgroundCornerSteps;
    g.barMargin = barMargin;
    g.barRadius = barRadius;
    g.barCornerSteps = barCornerSteps;
    g.scrollArrowsButtonMargin = scrollArrowsButtonMargin;
    g.scrollArrowsButtonRadius = scrollArrowsButtonRadius;
    g.scrollArrowsButtonCornerSteps = scrollArrowsButtonCornerSteps;
    return g;
}

bool EzScrollBar::GeometryChanged() const
{
    return !(currentGeometry() == geometryCache);
}

// ---- position ----

double EzScrollBar::snapped(double v) const
{
    // Rounds to the nearest multiple of stepSize, halves upwards: 0.26 with a step of 0.1 gives
    // floor(3.1) = 3 steps, so 0.3. A zero step yields 0 instead of a division by zero.
    return stepSize == 0 ? 0 : stepSize * std::floor(v / stepSize + 0.5);
}

// Under snapAlways v is rounded at once, whatever immediate says. Under snapOnRelease immediate
// takes v as it is; otherwise a tween carries the bar from where it stands to the step nearest v.
void EzScrollBar::SnapPosition(bool immediate, double v)
{
    switch (snapMode) {
    case snapAlways:
        position = snapped(v);
        break;
    case snapOnRelease:
        if (immediate) {
            position = v;
        } else {
            const double target = snapped(v);
            if (target != position)
                tweenPosition.Start(&position, target, snapTime, TWEEN_TYPE(snapEasing), false, false, snapAmplitude,
                                    snapOvershoot, snapPeriod, snapBezierCurve);
        }
        break;
    default:
        position = v;
        break;
    }
}

void EzScrollBar::completeFlaggedTween()
{
    // The flag tells how the tween stood at the last Update, so one started since then may be left
    // running here.
    if (tweeningPositionFlag) {
        tweenPosition.Complete();
        tweeningPositionFlag = false;
    }
}

void EzScrollBar::SetPosition(double p)
{
    if (!std::isfinite(p))
        return;
    // Cancelling the drag and completing the tween can both write position, so p is stored after
    // them.
    CancelDrag();
    completeFlaggedTween();
    position = p;
    // The snap that the drag cancel may have started must not carry the bar off again.
    tweenPosition.Stop();
}

void EzScrollBar::Decrease()
{
    // Stops at 0 before any snapping: 0.05 less a step of 0.1 is 0. The notice goes out even if
    // the bar was already at the end. A drag or tween under way is not ended here; the wheel
    // branch does that before it calls.
    position = std::max(position - stepSize, 0.0);
    if (snapMode == snapAlways)
        position = snapped(position);
    if (OnDecrease)
        OnDecrease();
}

void EzScrollBar::Increase()
{
    position = std::min(position + stepSize, 1.0);
    if (snapMode == snapAlways)
        position = snapped(position);
    if (OnIncrease)
        OnIncrease();
}

void EzScrollBar::TweenPosition(int easing, const std::string& curve, double target, double duration,
                                double amplitude, double overshoot, double period)
{
    if (!std::isfinite(target) || !std::isfinite(duration))
        return;
    // Only sets the tween up, with the address of position as its target. tweeningPositionFlag
    // follows in the next Update, and the movement notices begin there.
    tweenPosition.Start(&position, target, duration, TWEEN_TYPE(easing), false, false, amplitude, overshoot, period,
                        curve);
}

void EzScrollBar::clearDragState()
{
    dragThresholdTestingFlag = false;
    dragThresholdTestingX = dragThresholdTestingY = 0;
    draggingFlag = false;
    dragPosition = 0;
}

void EzScrollBar::CancelDrag()
{
    // The receiver runs while draggingFlag is still set; the state is cleared after it returns.
    if (draggingFlag && OnDragEnd)
        OnDragEnd();
    clearDragState();
    // Happens without a drag too, so any call may realign the bar under snapAlways or start a
    // tween under snapOnRelease.
    SnapPosition(false, position);
}

void EzScrollBar::CancelTween()
{
    if (!tweeningPositionFlag)
        return;
    tweeningPositionFlag = false;
    tweenPosition.Complete();
}

void EzScrollBar::CancelMovement()
{
    CancelDrag();
    CancelTween();
}

bool EzScrollBar::IsVisibleBasedOnPolicy() const
{
    switch (policy) {
    case asNeeded:
        return size < 1;
    case alwaysOff:
        return false;
    default:
        return true;
    }
}

bool EzScrollBar::IsActive() const
{
    return !(policy == alwaysOff || (policy == asNeeded && size >= 1));
}

void EzScrollBar::sanitize()
{
    if (!std::isfinite(position))
        position = 0;
    if (!std::isfinite(size))
        size = 0;
    if (!std::isfinite(stepSize))
        stepSize = 0;
    // Has to follow the check of position, from which the replacement is taken.
    if (!std::isfinite(dragPosition))
        dragPosition = position;
}

// ---- time and input ----

void EzScrollBar::Update(double dt)
{
    if (!std::isfinite(dt))
        dt = 0;
    sanitize();
    // HandleInputEvent returns early for an inactive bar and would not see the release, so a drag
    // or tween cut off by the policy or a new size is ended here.
    if (!IsActive()) {
        CancelDrag();
        completeFlaggedTween();
    }
    if (size >= 1 || size < 0)
        position = 0;
    tweenPosition.Update(dt);
    // Read after the advance, so that a tween finishing in this step counts as over in
    // updateMovement.
    tweeningPositionFlag = tweenPosition.IsMoving();
    updateMovement(dt);
    // Everything since the last Update goes out as one notice: a bar that went from 0.2 to 0.5
    // sends 0.5 and 0.3.
    if (position != lastPosition && OnBarPositionChange)
        OnBarPositionChange(position, position - lastPosition);
    // Taken after the receiver has run, so a position set by the receiver itself raises no further
    // notice in the next Update.
    lastPosition = position;
}

void EzScrollBar::updateMovement(double dt)
{
    movingFlag = draggingFlag || tweeningPositionFlag;
    if (movingFlag) {
        if (!movingPreviousFlag) {
            movingEventsAccumulator = 0;
            movingLastPosition = position;
            if (OnMovementBegin)
                OnMovementBegin();
        }
        // A rate of 0 makes the period infinite and a negative rate makes it negative. Both fail
        // the test below, so the begin and end notices are sent but no moves.
        const double period = (1000 / movingEventsPerSecond) / 1000;
        movingEventsAccumulator += dt;
        if (period > 0 && std::isfinite(period)) {
            int ticks = 0;
            // Leftover time carries over: at 50 events a second, a period of 0.02, an update of
            // 0.05 runs two ticks and keeps 0.01.
            while (movingEventsAccumulator >= period) {
                movingEventsAccumulator -= period;
                if (movingLastPosition != position && OnMovementMove)
                    OnMovementMove();
                if (++ticks == kMaxTicksPerUpdate) {
                    // Drops the whole ticks still due and keeps the fraction of a period. At a
                    // million events a second, 0.016 seconds make about 16000 ticks, of which 1000
                    // run.
                    movingEventsAccumulator = std::fmod(movingEventsAccumulator, period);
                    break;
                }
            }
        }
    } else {
        movingEventsAccumulator = 0;
        movingLastPosition = 0;
        if (movingPreviousFlag && OnMovementEnd)
            OnMovementEnd();
    }
    movingPreviousFlag = movingFlag;
    movingLastPosition = position;
}

// Returns true for a pointer event it has processed, even one outside the bar, so the result is
// not a hit test.
bool EzScrollBar::HandleInputEvent(const CP_EVENT& event, const Matrix4* transform, bool topmost, bool free)
{
    if (!interactiveFlag || !IsActive())
        return false;
    sanitize();
    // Touch tracking runs first because readEzPointerEvent needs its result.
    const EzTouchTracking::Result touch = TrackTouch(event, transform);
    if (touch.displaced)
        CancelDrag();
    const EzPointerEvent e = readEzPointerEvent(event, transform, touch.primary);
    if (e.kind == EzPointerEvent::Other)
        return false;
    mouseX = e.x;
    mouseY = e.y;
    const int pressed = e.Pressed();
    const int released = e.Released();
    const Area bar = {x, y, width, height};
    const bool inside = bar.Contains(mouseX, mouseY);

    if (e.kind == EzPointerEvent::Wheel && inside) {
        if (mouseWheelInputStepFlag) {
            // Drag and tween end first, since the next drag move or tween advance would otherwise
            // overwrite the step.
            CancelDrag();
            completeFlaggedTween();
            if (e.wheelY < 0)
                Decrease();
            else
                Increase();
        }
        if (OnWheel)
            OnWheel(e.wheelX, e.wheelY);
    }

    containsMouseFlag = false;
    if (pressed || released)
        containsMouseFlag = inside;

    // Only a press that begins on the bar enters pressedButtons, so a button pressed elsewhere and
    // moved over the thumb drags nothing.
    if (pressed && !(pressed & pressedButtons) && (pressed & acceptedButtons) && free && inside && topmost) {
        pressedButtons |= pressed;
        pressedFlag = true;
    }

    if (released) {
        // A release acts as a click only if its press was accepted and did not turn into a drag.
        // This is judged before pressedButtons loses the bit.
        if ((released & pressedButtons) && !draggingFlag && inside && topmost) {
            if (scrollArrowsFlag) {
                if (DecreaseButton(false).Contains(mouseX, mouseY))
                    Decrease();
                if (IncreaseButton(false).Contains(mouseX, mouseY))
                    Increase();
            }
            const Area thumb = Thumb();
            if (pageControlFlag && Track().Contains(mouseX, mouseY) && !thumb.Contains(mouseX, mouseY)) {
                // Position spans only the part of the content out of view, so one page is the
                // visible share over the rest: size 0.25 gives 0.25 / 0.75, a third of the range.
                const double page = size / (1 - size);
                const bool beyond = orientation == horizontal ? mouseX > thumb.x : mouseY > thumb.y;
                position = beyond ? std::min(position + page, 1.0) : std::max(position - page, 0.0);
                if (snapMode == snapAlways)
                    position = snapped(position);
                if (OnPageControl)
                    OnPageControl();
            }
        }
        pressedButtons &= ~released;
        pressedFlag = pressedButtons != 0;
    }

    if (pressedButtons) {
        // A held button takes the bar over; a tween left running would pull against the drag.
        completeFlaggedTween();
        if (!draggingFlag && Thumb().Contains(mouseX, mouseY)) {
            // The threshold is measured from where the held pointer first came onto the thumb.
            if (!dragThresholdTestingFlag) {
                dragThresholdTestingFlag = true;
                dragThresholdTestingX = mouseX;
                dragThresholdTestingY = mouseY;
            }
            if (distanceF(dragThresholdTestingX, dragThresholdTestingY, mouseX, mouseY) >= dragThreshold) {
                dragThresholdTestingFlag = false;
                dragThresholdTestingX = dragThresholdTestingY = 0;
                draggingFlag = true;
                // Starts level with the bar, so distance used up by the threshold in earlier
                // events is not made up for.
                dragPosition = position;
                if (OnDragBegin)
                    OnDragBegin();
            }
        }
        if (draggingFlag && (e.dx != 0 || e.dy != 0)) {
            const Area track = Track();
            const bool across = orientation == horizontal;
            const double trackLength = across ? track.width : track.height;
            const double travel = trackLength - thumbFraction(trackLength) * trackLength;
            // A thumb that fills its track has no travel, and the division below must not run.
            if (travel > 0) {
                // Pointer distance turns into position over the free travel: 45 units of 225 add
                // 0.2. dragPosition stays unclamped and unsnapped, so small moves add up to a
                // step, and a pointer that overshot to 1.2 has to come back by 0.2 before the bar
                // leaves its end.
                dragPosition += (across ? e.dx : e.dy) / travel;
                position = clampTo(dragPosition, 0, 1);
                if (snapMode == snapAlways)
                    position = snapped(position);
                if (OnDragMove)
                    OnDragMove();
            }
        }
    } else {
        dragThresholdTestingFlag = false;
        dragThresholdTestingX = dragThresholdTestingY = 0;
        // Reached in the same event as the release that emptied pressedButtons. Unlike CancelDrag,
        // this snaps only after a real drag, so a plain click starts no snap tween.
        if (draggingFlag) {
            if (OnDragEnd)
                OnDragEnd();
            clearDragState();
            SnapPosition(false, position);
        }
    }
    return true;
}

void EzScrollBar::RefreshPointer(const Matrix4* transform, bool topmost, bool free)
{
    // The event may still move the bar, so it goes first. buildShapes then compares with the old
    // cache, which is why the new one is taken last. An event turned down by an inactive bar does
    // not stop the rebuild.
    HandleInputEvent(makeEzPointerRefreshEvent(), transform, topmost, free);
    buildShapes(false);
    geometryCache = currentGeometry();
}
