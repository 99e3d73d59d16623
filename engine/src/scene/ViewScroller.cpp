/*
 * Keeps a scroll position, a zoom and a temporary drag offset, and derives from them where content
 * lands on the screen. Init must run first, because the zoom starts at 0 and the conversions
 * divide by it. Each Update reads the pointer, lets the wheel, keys, drag and pinch handlers act
 * unless the view is locked, then lets a running animation overwrite position and zoom, and limits
 * the result last. The handlers share resetInteraction, which folds the drag offset into the
 * scroll position and ends the drag, fling, pinch and animation together, so that one kind of
 * movement replaces another without a jump in its state.
 */
#include "ViewScroller.h"

#include "designPointer.h"

#include "core/math/trigTables.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Velocity samples per second, whatever the frame rate.
constexpr double kSampleRate = 30;

int roundHalfUp(double v)
{
    // Halves go up on both sides of zero (2.5 to 3, -2.5 to -2), so adding a whole pixel shifts
    // the result by exactly that pixel.
    return int(std::floor(v + 0.5));
}

} // namespace

// Reads the content size and the sheet, so both must be set before the call. Content of 1000 by
// 500 in a view of 400 by 300 gives fit zooms of 0.4 and 0.6; the smaller, 0.4, shows the whole
// content.
void ViewScroller::computeGeometry(int x1, int y1, int x2, int y2)
{
    rect = {x1, y1, x2, y2};
    rectWidth = double(x2) - x1;
    rectHeight = double(y2) - y1;
    centreX = x1 + rectWidth / 2;
    centreY = y1 + rectHeight / 2;
    // A view or content of no size (nothing on a screen yet) keeps zooms of 1, so that the
    // divisions by the zoom stay numbers.
    const bool sized = rectWidth > 0 && rectHeight > 0 && contentWidth > 0 && contentHeight > 0;
    rectAspect = rectHeight > 0 ? rectWidth / rectHeight : 1;
    // At this zoom the sheet's scale times the zoom is 1, so one content unit covers one screen
    // pixel.
    pixelZoom = sheetScale() > 0 ? 1 / sheetScale() : 1;
    fitWidthZoom = sized ? rectWidth / contentWidth : 1;
    fitHeightZoom = sized ? rectHeight / contentHeight : 1;
    fitZoom = std::min(fitWidthZoom, fitHeightZoom);
}

// Turns every kind of input off and limits both axes, so the owner's SetDrag, SetKeys and similar
// calls belong after it. The largest screen scale and the count of animations keep their values.
void ViewScroller::Init(int newContentWidth, int newContentHeight, int x1, int y1, int x2, int y2,
                        const SpriteSheet* newSheet)
{
    contentWidth = newContentWidth;
    contentHeight = newContentHeight;
    contentAspect = contentHeight > 0 ? contentWidth / contentHeight : 1;
    sheet = newSheet;
    computeGeometry(x1, y1, x2, y2);
    minZoom = fitZoom;
    zoom = fitZoom;
    locked = false;
    dragEnabled = keysEnabled = wheelZoom = pinchZoom = false;
    bottomAlign = false;
    maxSpeed = 10000;
    deceleration = 5000;
    keyRate = 60;
    keyStep = 1;
    keyClock = 0;
    pinchStep = 50;
    limitX = limitY = true;
    scrollX = contentWidth / 2;
    scrollY = contentHeight / 2;
    dragging = false; // the offsets are dropped, not folded, into the new content
    resetInteraction();
}

double ViewScroller::SetRect(int x1, int y1, int x2, int y2)
{
    // The scroll position is left alone until the next Update limits it. A minimum from SetMinZoom
    // is replaced, so it has to be set again after this call.
    computeGeometry(x1, y1, x2, y2);
    minZoom = fitZoom;
    if (zoom < fitZoom)
        zoom = fitZoom;
    return fitZoom;
}

// The offset must be folded in before it is cleared: scroll 500 with offset 40 at zoom 2 becomes
// 480, which is what GetScrollX already returned. An animation stops where its last frame put the
// view.
void ViewScroller::resetInteraction()
{
    if (dragging) {
        scrollX -= dragOffsetX / zoom;
        scrollY -= dragOffsetY / zoom;
    }
    dragging = false;
    pressCount = 0;
    dragStartX = dragStartY = 0;
    dragOffsetX = dragOffsetY = 0;
    flingSpeed = flingAngle = 0;
    lastPointerX = lastPointerY = 0;
    for (int i = 0; i < 3; ++i)
        sampleDx[i] = sampleDy[i] = sampleValid[i] = 0;
    // Starting at 1 makes the next pressed frame with a positive dt take a sample at once.
    sampleClock = 1;
    flinging = false;
    pinching = false;
    pinchLastDistance = pinchAccumulated = 0;
    animating = false;
    animator.Reset();
}

void ViewScroller::Stop()
{
    resetInteraction();
}

void ViewScroller::SetPosition(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    scrollX = x;
    scrollY = y;
    // With the offset gone, the effective position is exactly the one given.
    dragOffsetX = dragOffsetY = 0;
}

void ViewScroller::SetScrollX(double x)
{
    if (!std::isfinite(x))
        return;
    scrollX = x;
    dragOffsetX = 0;
}

void ViewScroller::SetScrollY(double y)
{
    if (!std::isfinite(y))
        return;
    scrollY = y;
    dragOffsetY = 0;
}

// A zoom of 0 or below would have every content point on one screen point, and the divisions
// by the zoom would give no numbers: such zooms are refused.
void ViewScroller::SetZoom(double value)
{
    // Neither the minimum zoom nor the largest screen scale is applied here; ZoomOut and ZoomIn
    // hold to those.
    if (std::isfinite(value) && value > 0)
        zoom = value;
}

void ViewScroller::SetDrag(bool enabled, double maximumSpeed, double newDeceleration)
{
    dragEnabled = enabled;
    if (std::isfinite(maximumSpeed))
        maxSpeed = maximumSpeed;
    if (std::isfinite(newDeceleration))
        deceleration = newDeceleration;
}

void ViewScroller::SetKeys(bool enabled, double rate, double step)
{
    keysEnabled = enabled;
    if (std::isfinite(rate))
        keyRate = rate;
    if (std::isfinite(step))
        keyStep = step;
}

void ViewScroller::SetPinchZoom(bool enabled, int step)
{
    pinchZoom = enabled;
    pinchStep = step;
}

void ViewScroller::SetAxes(bool newLimitX, bool newLimitY)
{
    limitX = newLimitX;
    limitY = newLimitY;
}

void ViewScroller::SetMinZoom(double value)
{
    if (std::isfinite(value))
        minZoom = value;
}

void ViewScroller::SetMaxScreenScale(double value)
{
    if (std::isfinite(value))
        maxScreenScale = value;
}

// Without a sheet the scale is 1 and design units are taken as screen pixels, here and in the two
// conversions below.
double ViewScroller::sheetScale() const
{
    return sheet ? sheet->GetScaleX() : 1.0;
}

double ViewScroller::screenX(double design) const
{
    return sheet ? sheet->ToScreenX(design) : design;
}

double ViewScroller::screenY(double design) const
{
    return sheet ? sheet->ToScreenY(design) : design;
}

// Fills in the coordinates even when it returns false, because a drag goes on after the pointer
// has left the rectangle. Points on the border count as inside.
bool ViewScroller::pointer(int32_t& x, int32_t& y) const
{
    const IntPoint p = getDesignPointer(sheet);
    x = p.x;
    y = p.y;
    return x >= rect.x1 && x <= rect.x2 && y >= rect.y1 && y <= rect.y2;
}

void ViewScroller::Update(double dt)
{
    if (!std::isfinite(dt))
        dt = 0;
    int32_t px = 0, py = 0;
    const bool inside = pointer(px, py);
    if (!locked) {
        if (wheelZoom && inside)
            handleWheel(px, py);
        handleKeys(dt);
        if (dragEnabled)
            handleDrag(dt, px, py);
        if (pinchZoom)
            handlePinch();
    }
    // Runs after the handlers, so input that called resetInteraction this frame has already ended
    // the animation and is not overwritten. Locking stops the input but not the animation. Slots 0
    // and 1 hold the position and slot 3 the zoom.
    if (animating) {
        animator.Update(dt);
        scrollX = animator.GetX();
        scrollY = animator.GetY();
        zoom = animator.GetValue(3);
        if (!animator.IsRunning())
            animating = false;
    }
    limitAxes();
}

void ViewScroller::handleWheel(int32_t px, int32_t py)
{
    const int32_t wheel = cp_inputGetMouseWheel();
    if (wheel == 0)
        return;
    // The point under the pointer becomes the centre, then the zoom steps.
    scrollX = GetScrollX() - (centreX - px) / zoom;
    // At zoom 2, a pointer 100 units below the centre moves the position by 50. The getter
    // includes the drag offset, so it has to be read before the offset is cleared.
    scrollY = GetScrollY() - (centreY - py) / zoom;
    // The offset is now part of the position; left in place, the reset inside the zoom step would
    // subtract it a second time.
    dragOffsetX = dragOffsetY = 0;
    // A step of the pixel zoom changes the screen scale by 1 before snapping.
    if (wheel < 0)
        ZoomOut(pixelZoom);
    else
        ZoomIn(pixelZoom);
}

void ViewScroller::handleKeys(double dt)
{
    // Steps follow time and not frames: rate 60 and a frame of 0.05 s add 3 to the clock. The loop
    // stops at 1 or below and carries the rest over.
    keyClock += keyRate * dt;
    while (keyClock > 1) {
        keyClock -= 1;
        // The clock is drained even with the keys off, so no backlog of steps is played when they
        // are turned on.
        if (!keysEnabled)
            continue;
        if (cp_inputGetKeyDown(CP_KEY_RETURN)) {
            resetInteraction();
            scrollX = contentWidth / 2;
            scrollY = contentHeight / 2;
        }
        if (cp_inputGetKeyDown(CP_KEY_LEFT)) {
            resetInteraction();
            // A larger scroll position slides the content left on the screen, so each arrow names
            // the way the content moves. The reset comes first so that the step starts from the
            // effective position.
            scrollX += keyStep;
        }
        if (cp_inputGetKeyDown(CP_KEY_RIGHT)) {
            resetInteraction();
            scrollX -= keyStep;
        }
        if (cp_inputGetKeyDown(CP_KEY_UP)) {
            resetInteraction();
            scrollY += keyStep;
        }
        if (cp_inputGetKeyDown(CP_KEY_DOWN)) {
            resetInteraction();
            scrollY -= keyStep;
        }
    }
}

void ViewScroller::takeSamples(double dt, int32_t px, int32_t py)
{
    sampleClock += kSampleRate * dt;
    // Returning here leaves the last pointer place alone, so the travel of skipped frames goes
    // into the next sample. At 60 frames per second the clock gains 0.5 a frame and every second
    // frame samples.
    if (!(sampleClock > 1))
        return;
    auto push = [this](int32_t dx, int32_t dy) {
        for (int i = 2; i > 0; --i) {
            sampleDx[i] = sampleDx[i - 1];
            sampleDy[i] = sampleDy[i - 1];
            sampleValid[i] = sampleValid[i - 1];
        }
        sampleDx[0] = dx;
        sampleDy[0] = dy;
        sampleValid[0] = 1;
    };
    // The bound is kept within the range of int32_t for the cast, and a negative speed becomes 0
    // so that the clamps below get their bounds in order.
    const int32_t limit = int32_t(std::clamp(maxSpeed, 0.0, 2147483647.0));
    push(std::clamp(px - lastPointerX, -limit, limit), std::clamp(py - lastPointerY, -limit, limit));
    sampleClock -= 1;
    // A long frame's travel counts once; the rest of its time held still.
    while (sampleClock > 1) {
        // From a clock of 0.5, a frame of 0.1 s brings it to 3.5: one sample with the travel, then
        // two still ones, leaving 0.5.
        push(0, 0);
        sampleClock -= 1;
    }
    lastPointerX = px;
    lastPointerY = py;
}

void ViewScroller::measureFling()
{
    // The newest moving samples: the newest two, or the third when fewer than two moved.
    double length = 0;
    int taken = 0;
    int first = -1;
    for (int i = 0; i < 3; ++i) {
        if (i == 2 && taken >= 2)
            break;
        if (!sampleValid[i] || (sampleDx[i] == 0 && sampleDy[i] == 0))
            continue;
        length += distanceF(0, 0, sampleDx[i], sampleDy[i]);
        if (first < 0)
            first = i;
        ++taken;
    }
    // Half the summed length times the sample rate gives design units per second: samples of 8 and
    // 6 give 14 * 0.5 * 30 = 210. A single moving sample is halved as well. The angle comes from
    // the newest moving sample alone.
    flingSpeed = std::clamp(length * 0.5 * kSampleRate, -maxSpeed, maxSpeed);
    flingAngle = first < 0 ? 0 : wrapDegrees(angleBetweenPointsF(0, 0, sampleDx[first], sampleDy[first]));
}

void ViewScroller::handleDrag(double dt, int32_t px, int32_t py)
{
    // On a touch screen only a single finger drags; a second finger or a running pinch is handled
    // like a release.
    const bool pressed = cp_inputGetMouseButton() && (!cp_hasTouchScreen() || cp_inputGetTouchCount() == 1) &&
                         !pinching;
    if (pressed) {
        takeSamples(dt, px, py);
        if (dragging) {
            if (flinging) {
                // A press stops the fling; the next frame starts a new drag.
                resetInteraction();
                return;
            }
            measureFling();
            // Measured from the start of the drag and not summed up, so a pointer that went past a
            // limit has to come back before the content moves again.
            dragOffsetX = px - dragStartX;
            dragOffsetY = py - dragStartY;
        } else if (pressCount == 0) {
            if (px >= rect.x1 && px <= rect.x2 && py >= rect.y1 && py <= rect.y2) {
                resetInteraction();
                dragging = true;
                dragStartX = px;
                // The start and last places are set after the reset, which zeroes them.
                dragStartY = py;
                lastPointerX = px;
                lastPointerY = py;
            }
            // A press that began outside never drags.
            pressCount = 1;
        } else {
            pressCount = std::min(pressCount + 1, 2);
        }
        return;
    }
    pressCount = 0;
    sampleClock = 1;
    if (!dragging)
        return;
    // The fling moves the offset and leaves the scroll position alone until the speed reaches 0,
    // when the reset folds the offset in. A speed of 1000 at the default deceleration of 5000
    // lasts 0.2 s.
    flingSpeed = std::max(0.0, flingSpeed - deceleration * dt);
    dragOffsetX += std::cos(flingAngle * DEG2RAD) * flingSpeed * dt;
    dragOffsetY += std::sin(flingAngle * DEG2RAD) * flingSpeed * dt;
    flinging = true;
    if (!(flingSpeed > 0))
        resetInteraction();
}

void ViewScroller::handlePinch()
{
    if (!cp_hasTouchScreen() || cp_inputGetTouchCount() < 2) {
        pinching = false;
        pinchLastDistance = pinchAccumulated = 0;
        return;
    }
    CP_INPUT_POS a = {0, 0}, b = {0, 0};
    cp_inputGetTouchPos(0, &a);
    cp_inputGetTouchPos(1, &b);
    const double distance = distanceF(a.x, a.y, b.x, b.y);
    if (!pinching) {
        pinching = true;
        pinchAccumulated = 0;
        pinchLastDistance = distance;
        return;
    }
    // Positive when the fingers close. Going from 200 to 140 adds 60, which passes a step of 50
    // and zooms out once; the reset in ZoomOut drops the remaining 10, and the next frame measures
    // from a new distance.
    pinchAccumulated += pinchLastDistance - distance;
    // A zoom step ends the pinch, so at most one step happens per frame.
    if (pinchStep > 0) {
        while (pinching && pinchAccumulated >= pinchStep) {
            pinchAccumulated -= pinchStep;
            ZoomOut(pixelZoom);
        }
        while (pinching && pinchAccumulated <= -pinchStep) {
            pinchAccumulated += pinchStep;
            ZoomIn(pixelZoom);
        }
    }
    if (pinching)
        pinchLastDistance = distance;
}

// Content of 1000 in a view of 400 at zoom 2 shows 200 units, so the centre may lie from 100 to
// 900. Content that fits is centred whatever the position.
double ViewScroller::LimitX(double position, double atZoom) const
{
    if (atZoom * contentWidth <= rectWidth)
        return contentWidth / 2;
    const double h = rectWidth / 2 / atZoom;
    return std::max(h, std::min(position, contentWidth - h));
}

double ViewScroller::LimitY(double position, double atZoom) const
{
    // Bottom alignment puts the content's end on the view's lower edge: content 100 in a view of
    // 300 at zoom 1 gives -50, and -50 + 150 = 100.
    if (atZoom * contentHeight <= rectHeight)
        return bottomAlign ? contentHeight - rectHeight / 2 / atZoom : contentHeight / 2;
    const double h = rectHeight / 2 / atZoom;
    return std::max(h, std::min(position, contentHeight - h));
}

int ViewScroller::edgeOf(double position, double atZoom, bool vertical) const
{
    const double size = vertical ? contentHeight : contentWidth, view = vertical ? rectHeight : rectWidth;
    // Content that fits has a single allowed place, so it stands on no edge.
    if (atZoom * size <= view)
        return 0;
    const double h = view / 2 / atZoom;
    constexpr double kNear = 1e-9;
    if (std::fabs(position - h) < kNear)
        return -1;
    return std::fabs(position - (size - h)) < kNear ? 1 : 0;
}

double ViewScroller::onEdge(double position, double atZoom, bool vertical, int edge) const
{
    if (edge == 0)
        return position;
    // A position far beyond the content makes the limit functions return their lowest or highest
    // place at that zoom.
    const double far = edge * std::numeric_limits<double>::max();
    return vertical ? LimitY(far, atZoom) : LimitX(far, atZoom);
}

ViewScroller::Edges ViewScroller::EdgesNow() const
{
    Edges edges;
    edges.zoom = zoom;
    for (int axis = 0; axis < 2; ++axis) {
        const bool vertical = axis == 1;
        edges.now[axis] = edgeOf(vertical ? scrollY : scrollX, zoom, vertical);
        if (animating) {
            edges.from[axis] = edgeOf(animator.GetStart(axis), animator.GetStart(3), vertical);
            edges.to[axis] = edgeOf(animator.GetTarget(axis), animator.GetTarget(3), vertical);
        }
    }
    return edges;
}

void ViewScroller::Carry(const Edges& edges, const std::function<double(double)>& newZoom)
{
    // The order is EdgesNow, SetRect, then this. The zoom comes from the saved edges because
    // SetRect may have raised the current one, and it is set first because the edge places depend
    // on it.
    zoom = newZoom(edges.zoom);
    scrollX = onEdge(scrollX, zoom, false, edges.now[0]);
    scrollY = onEdge(scrollY, zoom, true, edges.now[1]);
    if (animating) {
        const double fromZoom = newZoom(animator.GetStart(3)), toZoom = newZoom(animator.GetTarget(3));
        animator.Rebase(3, fromZoom, toZoom);
        for (int axis = 0; axis < 2; ++axis) {
            const bool vertical = axis == 1;
            const double from = onEdge(animator.GetStart(axis), fromZoom, vertical, edges.from[axis]);
            const double to = onEdge(animator.GetTarget(axis), toZoom, vertical, edges.to[axis]);
            // The target is limited again but the start is not, so a flight may still begin
            // outside the limits.
            animator.Rebase(axis, from, vertical ? LimitY(to, toZoom) : LimitX(to, toZoom));
        }
        // Read back only after the three slots are rebased, replacing the values set above for a
        // view at rest.
        scrollX = animator.GetX();
        scrollY = animator.GetY();
        zoom = animator.GetValue(3);
    }
    limitAxes();
}

void ViewScroller::limitAxes()
{
    // A drag or fling cannot pull an edge of the content inside the rectangle.
    if (limitX) {
        // An animation is left alone, since AnimateToUnlimited may lead outside the limits.
        if (!animating)
            scrollX = LimitX(scrollX, zoom);
        if (dragging && zoom * contentWidth > rectWidth) {
            const double h = rectWidth / 2;
            // Content 1000 at scroll 500 and zoom 1 in a view of 400 allows offsets from -300 to
            // 300, which keeps the effective position between 200 and 800.
            dragOffsetX = std::max(h - zoom * (contentWidth - scrollX), std::min(dragOffsetX, zoom * scrollX - h));
        } else {
            dragOffsetX = 0;
        }
    }
    if (limitY) {
        if (!animating)
            scrollY = LimitY(scrollY, zoom);
        if (dragging && zoom * contentHeight > rectHeight) {
            const double h = rectHeight / 2;
            dragOffsetY = std::max(h - zoom * (contentHeight - scrollY), std::min(dragOffsetY, zoom * scrollY - h));
        } else {
            dragOffsetY = 0;
        }
    }
}

void ViewScroller::ZoomIn(double step)
{
    const double s = sheetScale();
    const double old = s * zoom;
    zoom += step;
    double now = s * zoom;
    // Going from a screen scale of 0.6 to 1.6 stops at 1. Above 1 the scale is cut to a whole
    // number, and the 0.01 lets a value such as 2.995 count as 3.
    if (now > 1 && old < 1)
        now = 1;
    if (now > 1 && now != std::floor(now))
        now = std::floor(now + 0.01);
    now = std::min(now, maxScreenScale);
    zoom = now / s;
    resetInteraction();
}

void ViewScroller::ZoomOut(double step)
{
    const double s = sheetScale();
    const double old = s * zoom;
    zoom -= step;
    const double now = s * zoom;
    if (now < 1 && old > 1)
        zoom = 1 / s;
    else if (now > 1)
        zoom = std::trunc(now) / s;
    // The minimum is applied after the snapping and wins over it, so the result need not be a
    // whole screen scale.
    zoom = std::max(zoom, minZoom);
    resetInteraction();
}

void ViewScroller::AnimateTo(int64_t easing, double duration, double x, double y, double targetZoom)
{
    // The zoom is checked before the limits because they divide by it; the duration is checked in
    // the call below.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(targetZoom) || targetZoom <= 0)
        return;
    AnimateToUnlimited(easing, duration, LimitX(x, targetZoom), LimitY(y, targetZoom), targetZoom);
}

void ViewScroller::AnimateToUnlimited(int64_t easing, double duration, double x, double y, double targetZoom)
{
    if (!std::isfinite(duration) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(targetZoom) ||
        targetZoom <= 0)
        return;
    // Must come before the animator is filled, since it resets it, and it makes the flight start
    // from the effective position. A refused call returns earlier and leaves a running animation
    // and the count untouched.
    resetInteraction();
    animating = true;
    ++animationsStarted;
    animator.SetValue(0, scrollX);
    animator.SetValue(1, scrollY);
    animator.SetValue(3, zoom);
    animator.SetTarget(0, easing, x);
    animator.SetTarget(1, easing, y);
    animator.SetTarget(3, easing, targetZoom);
    animator.Start(duration);
}

double ViewScroller::GetScreenScale() const
{
    return sheetScale() * zoom;
}

double ViewScroller::GetZoomBelowFit() const
{
    if (!(fitZoom > 0) || fitZoom <= pixelZoom)
        return 0;
    // With a pixel zoom of 0.5, a fit of 1.25 gives 2 * 0.5 = 1, and a fit of exactly 1 gives 0.5,
    // so the result stays below the fit.
    const double multiple = std::ceil(fitZoom / pixelZoom) - 1;
    return multiple * pixelZoom;
}

double ViewScroller::ContentToScreenXF(double x) const
{
    return screenX(ContentToDesignX(x));
}

double ViewScroller::ContentToScreenYF(double y) const
{
    return screenY(ContentToDesignY(y));
}

int ViewScroller::ContentToScreenX(double x) const
{
    return roundHalfUp(screenX(zoom * x)) + roundHalfUp(screenX(centreX)) - roundHalfUp(screenX(zoom * GetScrollX()));
}

int ViewScroller::ContentToScreenY(double y) const
{
    return roundHalfUp(screenY(zoom * y)) + roundHalfUp(screenY(centreY)) - roundHalfUp(screenY(zoom * GetScrollY()));
}

Matrix4 ViewScroller::GetMatrix() const
{
    Matrix4 m;
    const double scale = GetScreenScale();
    m.Scale(scale, scale, 1);
    // The origin is a whole pixel, the same one ContentToScreenX and ContentToScreenY give for
    // content point 0.
    m.Translate(ContentToScreenX(0), ContentToScreenY(0), 0);
    return m;
}

void ViewScroller::SetClip(bool enabled) const
{
    if (enabled)
        cp_3d_setClipRect(int(screenX(rect.x1) + 0.5), int(screenY(rect.y1) + 0.5), int(screenX(rect.x2) + 0.5),
                          int(screenY(rect.y2) + 0.5));
    // Turning clipping off leaves the last rectangle set; clipping stays on for later drawing
    // until it is turned off.
    cp_3d_enableClipping(enabled);
}
