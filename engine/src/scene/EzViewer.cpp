// The viewer's settings, lifecycle, content geometry, bounds, links and drawing. Its input and
// motion are in EzViewerMotion.cpp.
#include "EzViewer.h"
#include "viewClamp.h"

#include "EzScrollBar.h"

#include <algorithm>
#include <cmath>

namespace {

// The three behaviours that let content rest beyond its bounds for a while and then bring it back.
// OutOfBounds ignores axes with any other behaviour unless it is asked for all axes.
bool rebounds(int behavior)
{
    return behavior == EzViewer::DRAGOVERBOUNDS || behavior == EzViewer::OVERSHOOTBOUNDS ||
           behavior == EzViewer::DRAGANDSHOOTOVERBOUNDS;
}

} // namespace

EzViewer::EzViewer()
{
    EzViewer::Reset();
}

EzViewer::~EzViewer()
{
    // The qualified call makes plain that no override runs here, as a derived part is already
    // destroyed. Clearing unlinks the bars, so neither is left with a back link to a dead viewer.
    EzViewer::Clear();
}

void EzViewer::Reset()
{
    // The bars are told, so none keeps naming a viewer that may go away.
    UnlinkVerticalScrollBar();
    UnlinkHorizontalScrollBar();
    // Assigns only the base part, touch tracking included. The bar links, the tweens and the
    // receivers are members of EzViewer itself, so each needs its own step here, as would a new
    // member added there.
    static_cast<EzViewerFields&>(*this) = EzViewerFields{};
    for (Tween* t : {&tweenContentX, &tweenContentY, &tweenContentScaleX, &tweenContentScaleY})
        t->Clear();
    OnClick = nullptr;
    OnClickContent = nullptr;
    OnDoubleClick = nullptr;
    OnDoubleClickContent = nullptr;
    OnDragBegin = OnDragMove = OnDragEnd = nullptr;
    OnMovementBegin = OnMovementMove = OnMovementEnd = nullptr;
    OnEnter = OnExit = nullptr;
    OnPositionChange = nullptr;
    OnPressAndHold = nullptr;
    OnPress = OnPressContent = OnRelease = OnReleaseContent = nullptr;
    OnWheel = nullptr;
}

// Reset is called virtually, so outside construction and destruction an override in a derived
// class runs too.
void EzViewer::Clear()
{
    ReleaseTweens();
    Reset();
}

// Copies settings and geometry one by one, so a new setting in EzViewerFields needs its own line
// here. Drag, flick, press and hover state stay reset. Links and receivers are not taken over, and
// those this viewer had are dropped by Reset.
void EzViewer::CopyFrom(const EzViewer& other)
{
    // Copying a viewer onto itself must stop here, or Reset would drop its links, tweens and
    // receivers.
    if (&other == this)
        return;
    const EzViewerFields settings = other;
    Reset();
    x = settings.x;
    y = settings.y;
    width = settings.width;
    height = settings.height;
    contentOriginX = settings.contentOriginX;
    contentOriginY = settings.contentOriginY;
    contentX = settings.contentX;
    contentY = settings.contentY;
    contentWidth = settings.contentWidth;
    contentHeight = settings.contentHeight;
    contentScaleX = settings.contentScaleX;
    contentScaleY = settings.contentScaleY;
    scaleMinimum = settings.scaleMinimum;
    scaleMaximum = settings.scaleMaximum;
    leftMargin = settings.leftMargin;
    topMargin = settings.topMargin;
    rightMargin = settings.rightMargin;
    bottomMargin = settings.bottomMargin;
    horizontalBoundsBehavior = settings.horizontalBoundsBehavior;
    verticalBoundsBehavior = settings.verticalBoundsBehavior;
    acceptedButtons = settings.acceptedButtons;
    dragThreshold = settings.dragThreshold;
    dragHistorySamplesPerSecond = settings.dragHistorySamplesPerSecond;
    flickableDirection = settings.flickableDirection;
    flickDeceleration = settings.flickDeceleration;
    flickOutOfBoundsDeceleration = settings.flickOutOfBoundsDeceleration;
    flickMaximumVelocity = settings.flickMaximumVelocity;
    hoverEnabledFlag = settings.hoverEnabledFlag;
    interactiveFlag = settings.interactiveFlag;
    movementEventsPerSecond = settings.movementEventsPerSecond;
    reboundTime = settings.reboundTime;
    reboundEasing = settings.reboundEasing;
    reboundAmplitude = settings.reboundAmplitude;
    reboundOvershoot = settings.reboundOvershoot;
    reboundPeriod = settings.reboundPeriod;
    reboundBezierCurve = settings.reboundBezierCurve;
    mouseInputDragFlag = settings.mouseInputDragFlag;
    mouseWheelInputScaleFlag = settings.mouseWheelInputScaleFlag;
    mouseWheelInputScaleStep = settings.mouseWheelInputScaleStep;
    mouseWheelInputDragFlag = settings.mouseWheelInputDragFlag;
    mouseWheelInputDragStep = settings.mouseWheelInputDragStep;
    touchInputDragFlag = settings.touchInputDragFlag;
    touchInputScaleFlag = settings.touchInputScaleFlag;
    touchInputScaleFingersDistancePerStep = settings.touchInputScaleFingersDistancePerStep;
    touchInputScaleSteppedScaleFlag = settings.touchInputScaleSteppedScaleFlag;
    touchInputScaleSteppedScaleAmount = settings.touchInputScaleSteppedScaleAmount;
    scrollBarColor = settings.scrollBarColor;
    scrollBarThickness = settings.scrollBarThickness;
    scrollBarSideMargin = settings.scrollBarSideMargin;
    scrollBarEndsMargin = settings.scrollBarEndsMargin;
    showHorizontalScrollBarFlag = settings.showHorizontalScrollBarFlag;
    showVerticalScrollBarFlag = settings.showVerticalScrollBarFlag;
    hideScrollBarWhenNotMovingFlag = settings.hideScrollBarWhenNotMovingFlag;
}

void EzViewer::Init(bool withDefaults, double newX, double newY, double newWidth, double newHeight,
                    double newContentX, double newContentY, double newContentWidth, double newContentHeight,
                    double newContentScaleX, double newContentScaleY)
{
    // Clearing first means that links, receivers and tweens set before Init are lost, so the owner
    // installs them afterwards.
    Clear();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    contentX = newContentX;
    contentY = newContentY;
    contentWidth = newContentWidth;
    contentHeight = newContentHeight;
    contentScaleX = newContentScaleX;
    contentScaleY = newContentScaleY;
    // Without defaults the settings keep their reset values, such as 0 for both scale limits and
    // no accepted buttons, and the owner has to write those it needs. Margins and content origin
    // are 0 either way.
    if (!withDefaults)
        return;
    scaleMinimum = 0.25;
    scaleMaximum = 10;
    horizontalBoundsBehavior = verticalBoundsBehavior = DRAGANDSHOOTOVERBOUNDS;
    acceptedButtons = LEFTBUTTON;
    dragThreshold = 10;
    dragHistorySamplesPerSecond = 30;
    flickableDirection = AUTOFLICKDIRECTION;
    flickDeceleration = 1000;
    flickOutOfBoundsDeceleration = 30000;
    flickMaximumVelocity = 10000;
    hoverEnabledFlag = false;
    interactiveFlag = true;
    movementEventsPerSecond = 60;
    reboundTime = 0.25;
    reboundEasing = TWEEN_INOUTQUAD;
    reboundAmplitude = reboundOvershoot = reboundPeriod = TWEEN_DEFAULT_PARAMETER;
    reboundBezierCurve.clear();
    mouseInputDragFlag = true;
    mouseWheelInputScaleFlag = true;
    mouseWheelInputScaleStep = 0.25;
    mouseWheelInputDragFlag = false;
    mouseWheelInputDragStep = 10;
    touchInputDragFlag = true;
    touchInputScaleFlag = true;
    touchInputScaleFingersDistancePerStep = 1;
    touchInputScaleSteppedScaleFlag = false;
    touchInputScaleSteppedScaleAmount = 0.25;
    scrollBarColor.Parse("#FFFFFF40");
    scrollBarThickness = 10;
    scrollBarSideMargin = 10;
    scrollBarEndsMargin = 20;
}

// One axis: the scrollable extent in viewer units, the scroll range and where the bounds put
// a position. Content that fits is pinned to its start.
EzViewer::Axis EzViewer::Axis::Of(double origin, double nearMargin, double size, double farMargin, double scale,
                                  double view, double position)
{
    Axis a;
    // Example: origin 0, no margins, size 1000, scale 2 and view 400 give an extent of 2000, min 0
    // and max 1000 - 200 = 800. A position of 900 then has clampTarget 800.
    a.scaledExtent = scale * (nearMargin + size + farMargin);
    a.min = origin - nearMargin;
    // The view covers view / scale content units, so at max the far margin just touches the far
    // edge of the view.
    a.max = origin + size + farMargin - view / scale;
    const bool fits = a.scaledExtent < view;
    a.clampTarget = fits ? a.min : clampTo(position, a.min, a.max);
    // Content that fits gets end equal to min, an empty scroll range that PositionOf checks for.
    a.end = fits ? a.min : std::min(a.max, std::max(a.min, origin + 2 * (size + farMargin)));
    return a;
}

double EzViewer::Axis::PositionOf(double content) const
{
    // An empty range would divide by zero, so it reports 0. With min 0 and end 800, content 200
    // gives 0.25, and content dragged to -50 still gives 0.
    return end == min ? 0 : clampTo((content - min) / (end - min), 0, 1);
}

EzViewer::Axis EzViewer::axisX() const
{
    // Built afresh from the fields on each call, so a changed scale, size or margin counts at once
    // and there is no cached value to refresh.
    return Axis::Of(contentOriginX, leftMargin, contentWidth, rightMargin, contentScaleX, width, contentX);
}

EzViewer::Axis EzViewer::axisY() const
{
    return Axis::Of(contentOriginY, topMargin, contentHeight, bottomMargin, contentScaleY, height, contentY);
}

double EzViewer::CalculateXPositionFromContentX(double cx) const
{
    return axisX().PositionOf(cx);
}

double EzViewer::CalculateYPositionFromContentY(double cy) const
{
    return axisY().PositionOf(cy);
}

double EzViewer::CalculateContentXFromXPosition(double p) const
{
    // The position is not clamped: a value outside 0..1 gives a content coordinate outside the
    // scroll range.
    return axisX().ContentAt(p);
}

double EzViewer::CalculateContentYFromYPosition(double p) const
{
    return axisY().ContentAt(p);
}

double EzViewer::GetContentScaleXStretchToWidth() const
{
    // The scale at which content and margins together fill the width exactly: 400 / (900 + 50 +
    // 50) = 0.4. The scale limits are not applied.
    return width / (contentWidth + leftMargin + rightMargin);
}

double EzViewer::GetContentScaleYStretchToHeight() const
{
    return height / (contentHeight + topMargin + bottomMargin);
}

double EzViewer::GetContentScaleToFit() const
{
    // The smaller scale shows the whole content. A 400 by 300 view on 1000 by 500 content without
    // margins has 0.4 and 0.6: fit takes 0.4, crop takes 0.6 and lets the width run over.
    return std::min(GetContentScaleXStretchToWidth(), GetContentScaleYStretchToHeight());
}

double EzViewer::GetContentScaleToCrop() const
{
    return std::max(GetContentScaleXStretchToWidth(), GetContentScaleYStretchToHeight());
}

// Changes the scales alone. contentX and contentY stay, so the content point at the top-left
// corner is kept, not the one at the centre.
void EzViewer::clampScales()
{
    contentScaleX = clampTo(contentScaleX, scaleMinimum, scaleMaximum);
    contentScaleY = clampTo(contentScaleY, scaleMinimum, scaleMaximum);
}

void EzViewer::scaleAboutCentre(double newScaleX, double newScaleY)
{
    // Limited before the shift is worked out, so the shift matches the scale that is really
    // applied.
    newScaleX = clampTo(newScaleX, scaleMinimum, scaleMaximum);
    newScaleY = clampTo(newScaleY, scaleMinimum, scaleMaximum);
    if (!std::isfinite(newScaleX) || !std::isfinite(newScaleY))
        return;
    // Keeps the content coordinate at the centre, contentX + width / 2 / scale, unchanged. With
    // width 400, contentX 0 and scale 1 to 2, the shift is 200 - 100 = 100, and the centre stays
    // at 200. The old scales are read here, so they must be overwritten only afterwards and must
    // not be 0.
    contentX += width * 0.5 / contentScaleX - width * 0.5 / newScaleX;
    contentY += height * 0.5 / contentScaleY - height * 0.5 / newScaleY;
    contentScaleX = newScaleX;
    contentScaleY = newScaleY;
    // Near an edge the bounds may move the content again, and then the centre is not kept.
    ApplyBoundsBehavior();
}

void EzViewer::CenterScale(double dsx, double dsy)
{
    if (!std::isfinite(dsx) || !std::isfinite(dsy))
        return;
    // The arguments are added to the scales, not multiplied: 0.25 takes a scale of 1 to 1.25.
    scaleAboutCentre(contentScaleX + dsx, contentScaleY + dsy);
}

void EzViewer::TweenContent(int easing, const std::string& curve, double targetX, double targetY, double duration,
                            double amplitude, double overshoot, double period)
{
    // Checked before either tween starts, so a bad target on one axis cannot leave the other
    // moving alone. Targets are not limited to the bounds.
    if (!std::isfinite(targetX) || !std::isfinite(targetY) || !std::isfinite(duration))
        return;
    // The tween gets the address of this viewer's own member, so the viewer must stay where it is
    // while the tween runs.
    tweenContentX.Start(&contentX, targetX, duration, TWEEN_TYPE(easing), false, false, amplitude, overshoot, period,
                        curve);
    tweenContentY.Start(&contentY, targetY, duration, TWEEN_TYPE(easing), false, false, amplitude, overshoot, period,
                        curve);
}

bool EzViewer::OutOfBounds(bool allAxes) const
{
    // Content that fits has min as its clamp target, so any other position counts as outside, even
    // if all of it is visible.
    const bool outX = (allAxes || rebounds(horizontalBoundsBehavior)) && axisX().clampTarget != contentX;
    const bool outY = (allAxes || rebounds(verticalBoundsBehavior)) && axisY().clampTarget != contentY;
    return outX || outY;
}

void EzViewer::ReturnToBounds(bool allAxes, bool animate)
{
    // This test only decides whether to act. Once one counted axis is outside, both axes go to
    // their targets, including one whose behaviour was not counted.
    if (!OutOfBounds(allAxes))
        return;
    const double targetX = axisX().clampTarget;
    const double targetY = axisY().clampTarget;
    if (animate) {
        TweenContent(reboundEasing, reboundBezierCurve, targetX, targetY, reboundTime, reboundAmplitude,
                     reboundOvershoot, reboundPeriod);
    } else {
        contentX = targetX;
        contentY = targetY;
    }
}

namespace {

// One axis of ApplyBoundsBehavior: what happens to a position at the bounds.
double boundedPosition(int behavior, double position, double scaledExtent, double viewExtent, double scale,
                       double min, double max, double clampTarget, bool dragging, bool flicking)
{
    switch (behavior) {
    case EzViewer::STOPATBOUNDS:
        return clampTarget;
    // A drag may pass the bounds but a flick stops at them. With neither under way the position is
    // left alone, so that StartReboundIfNeeded can animate the return instead of a jump.
    case EzViewer::DRAGOVERBOUNDS:
        return flicking ? clampTarget : position;
    case EzViewer::OVERSHOOTBOUNDS:
        return dragging ? clampTarget : position;
    // Example with min 0, max 800 and period 800: position 850 becomes 0 + 50 = 50, and -30
    // becomes 800 - 30 = 770, as fmod keeps the sign of its first argument. Overshooting by
    // several periods also lands in range.
    case EzViewer::WRAPAROUNDBOUNDS: {
        if (scaledExtent < viewExtent)
            return min;
        const double period = (scaledExtent - viewExtent) / scale;
        // Content that just fills the view has a period near 0, and fmod by 0 would give NaN.
        if (std::fabs(period) < 1e-4)
            return min;
        if (position < min)
            return max + std::fmod(position - min, period);
        if (position > max)
            return min + std::fmod(position - max, period);
        return position;
    }
    // NOBOUNDS and DRAGANDSHOOTOVERBOUNDS pass through unchanged; the latter is brought back only
    // by the rebound tween.
    default:
        return position;
    }
}

} // namespace

void EzViewer::ApplyBoundsBehavior()
{
    // Clamping or wrapping during a content tween would fight the animation, for instance by
    // snapping a rebound that starts outside the bounds to its end.
    if (tweeningContentFlag)
        return;
    const Axis ax = axisX();
    contentX = boundedPosition(horizontalBoundsBehavior, contentX, ax.scaledExtent, width, contentScaleX, ax.min,
                               ax.max, ax.clampTarget, draggingFlag, flickingFlag);
    const Axis ay = axisY();
    contentY = boundedPosition(verticalBoundsBehavior, contentY, ay.scaledExtent, height, contentScaleY, ay.min,
                               ay.max, ay.clampTarget, draggingFlag, flickingFlag);
}

void EzViewer::StartReboundIfNeeded()
{
    if (tweeningContentFlag)
        return;
    // Each behaviour waits only for the motion it lets past the bounds. The other kind is already
    // held at the bounds by boundedPosition.
    auto reboundsNow = [this](int behavior) {
        switch (behavior) {
        case DRAGOVERBOUNDS:
            return !draggingFlag;
        case OVERSHOOTBOUNDS:
            return !flickingFlag;
        case DRAGANDSHOOTOVERBOUNDS:
            return !draggingFlag && !flickingFlag;
        default:
            return false;
        }
    };
    const TWEEN_TYPE easing = TWEEN_TYPE(reboundEasing);
    // Unlike ReturnToBounds, each axis is judged and started alone, so an axis without a rebound
    // keeps its position.
    if (reboundsNow(horizontalBoundsBehavior)) {
        const double target = axisX().clampTarget;
        if (target != contentX)
            tweenContentX.Start(&contentX, target, reboundTime, easing, false, false, reboundAmplitude,
                                reboundOvershoot, reboundPeriod, reboundBezierCurve);
    }
    if (reboundsNow(verticalBoundsBehavior)) {
        const double target = axisY().clampTarget;
        if (target != contentY)
            tweenContentY.Start(&contentY, target, reboundTime, easing, false, false, reboundAmplitude,
                                reboundOvershoot, reboundPeriod, reboundBezierCurve);
    }
}

// A bar is linked to one viewer per orientation: linking it elsewhere first unlinks it from
// the viewer that held it, so no viewer keeps a bar whose back link names another.
void EzViewer::LinkVerticalScrollBar(EzScrollBar* bar)
{
    // Runs for a null bar too, so linking null just unlinks. Linking the same bar again also
    // works: its back link is cleared here and set anew below.
    UnlinkVerticalScrollBar();
    if (!bar)
        return;
    // The former holder clears both its own pointer and the bar's back link, so this has to come
    // before the new links are written.
    if (bar->verticalViewer)
        bar->verticalViewer->UnlinkVerticalScrollBar();
    verticalScrollBar = bar;
    bar->verticalViewer = this;
}

// Uses a separate back link from the vertical one, so one bar's two orientations are linked
// independently.
void EzViewer::LinkHorizontalScrollBar(EzScrollBar* bar)
{
    UnlinkHorizontalScrollBar();
    if (!bar)
        return;
    if (bar->horizontalViewer)
        bar->horizontalViewer->UnlinkHorizontalScrollBar();
    horizontalScrollBar = bar;
    bar->horizontalViewer = this;
}

void EzViewer::UnlinkVerticalScrollBar()
{
    EzScrollBar* bar = verticalScrollBar;
    verticalScrollBar = nullptr;
    // The back link is cleared only if it still names this viewer, so a link that the bar has to
    // another viewer survives. With no bar linked, nothing happens.
    if (bar && bar->verticalViewer == this)
        bar->verticalViewer = nullptr;
}

void EzViewer::UnlinkHorizontalScrollBar()
{
    EzScrollBar* bar = horizontalScrollBar;
    horizontalScrollBar = nullptr;
    if (bar && bar->horizontalViewer == this)
        bar->horizontalViewer = nullptr;
}
