// The engine side of a scrollable, zoomable viewport onto a content rectangle, owned by value
// by the scripted viewer widget. The widget forwards its pointer events, its per-frame update
// and drawing, and its script calls, and installs receivers that the viewer runs when something
// happens (clicks, drags, movement, hover, wheel). Receivers run synchronously and may call
// back into the viewer; later steps of the same call then see the changed state.
//
// The viewer rectangle is in the owning widget's coordinates. contentX/contentY is the content
// coordinate at the viewer's top-left corner; one content unit covers contentScaleX/Y viewer
// units. Angles are degrees (0 along +x, 90 along +y, down), velocities viewer units per
// second. Settings are plain members that the owner writes; the update refuses non-finite
// positions, scales and velocities.
#pragma once

#include "EzPointerInput.h"
#include "core/Color.h"
#include "core/Tween.h"
#include "platform/input/cp_event.h"

#include <functional>
#include <string>

class AFont;
class EzScrollBar;
class Image;
class Matrix4;

// The plain settings and state of a viewer, with the values of a reset viewer.
struct EzViewerFields : EzTouchTracking {
    enum BoundsBehavior : int {
        NOBOUNDS = 0,
        WRAPAROUNDBOUNDS = 1,
        STOPATBOUNDS = 2,
        DRAGOVERBOUNDS = 3,
        OVERSHOOTBOUNDS = 4,
        DRAGANDSHOOTOVERBOUNDS = 5,
    };
    enum FlickableDirection : int {
        AUTOFLICKDIRECTION = 0,
        AUTOFLICKIFNEEDED = 1,
        HORIZONTALFLICK = 2,
        VERTICALFLICK = 3,
        HORIZONTALANDVERTICALFLICK = 4,
    };
    static constexpr int LEFTBUTTON = 1;

    double x = 0, y = 0, width = 0, height = 0;
    double contentOriginX = 0, contentOriginY = 0;
    double contentX = 0, contentY = 0;
    double contentWidth = 0, contentHeight = 0;
    double contentScaleX = 0, contentScaleY = 0;
    bool tweeningContentFlag = false;
    double scaleMinimum = 0, scaleMaximum = 0;
    double leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    int horizontalBoundsBehavior = STOPATBOUNDS, verticalBoundsBehavior = STOPATBOUNDS;
    int acceptedButtons = 0;
    bool atXBeginningFlag = false, atXEndFlag = false, atYBeginningFlag = false, atYEndFlag = false;
    bool containsMouseFlag = false, containsPressFlag = false;
    bool doubleClickTestingFlag = false;
    int doubleClickTestingButtonMask = 0;
    double doubleClickTestingTimeAccumulator = 0;
    bool draggingFlag = false, draggingHorizontallyFlag = false, draggingVerticallyFlag = false;
    double dragThreshold = 0;
    bool dragThresholdTestingFlag = false;
    double dragThresholdTestingX = 0, dragThresholdTestingY = 0;
    double dragHistorySamplesPerSecond = 0;
    double dragHistoryAccumulator = 0;
    double dragHistoryAnglesList[3] = {}, dragHistorySpeedsList[3] = {}; // newest first
    double dragLastX = 0, dragLastY = 0;
    double dragAngle = 0, dragVelocity = 0;
    bool enteredFlag = false;
    int flickableDirection = AUTOFLICKDIRECTION;
    double flickDeceleration = 0, flickOutOfBoundsDeceleration = 0, flickMaximumVelocity = 0;
    bool flickingFlag = false;
    double flickingAngle = 0, flickingVelocity = 0;
    bool flickingHorizontallyFlag = false, flickingVerticallyFlag = false;
    double flickingHorizontalVelocity = 0, flickingVerticalVelocity = 0;
    bool hoverEnabledFlag = false, interactiveFlag = false;
    double mouseX = 0, mouseY = 0;
    bool movingFlag = false, movingHorizontallyFlag = false, movingVerticallyFlag = false;
    double movingAngle = 0, movingVelocity = 0;
    bool movingPreviousFlag = false;
    double movementEventsPerSecond = 0;
    double movementEventsAccumulator = 0;
    double movingHorizontalVelocity = 0, movingVerticalVelocity = 0;
    double movingLastX = 0, movingLastY = 0;
    int pressedButtons = 0;
    bool pressedFlag = false;
    bool pressAndHoldTestingFlag = false;
    double pressAndHoldTestingTimeAccumulator = 0;
    bool pressedContentFlag = false, pressedContentTestingFlag = false;
    double pressedContentTestingTimeAccumulator = 0;
    double reboundTime = 0;
    int reboundEasing = 0;
    double reboundAmplitude = 0, reboundOvershoot = 0, reboundPeriod = 0;
    std::string reboundBezierCurve;
    bool suppressNextClickFlag = false;
    int suppressNextClickButtonMask = 0;
    double visibleAreaXPosition = 0, visibleAreaWidthRatio = 0, visibleAreaYPosition = 0, visibleAreaHeightRatio = 0;
    double lastVisibleAreaXPosition = 0, lastVisibleAreaWidthRatio = 0, lastVisibleAreaYPosition = 0,
           lastVisibleAreaHeightRatio = 0;
    double lastLinkedVerticalScrollBarPosition = 0, lastLinkedHorizontalScrollBarPosition = 0;
    bool mouseInputDragFlag = false;
    bool mouseWheelInputScaleFlag = false;
    double mouseWheelInputScaleStep = 0;
    bool mouseWheelInputDragFlag = false;
    double mouseWheelInputDragStep = 0;
    bool touchInputDragFlag = false;
    bool touchInputScaleFlag = false;
    double touchInputScaleFingersDistancePerStep = 0;
    bool touchInputScaleSteppedScaleFlag = false;
    double touchInputScaleSteppedScaleAmount = 0;
    Color scrollBarColor;
    double scrollBarThickness = 0, scrollBarSideMargin = 0, scrollBarEndsMargin = 0;
    bool showHorizontalScrollBarFlag = false, showVerticalScrollBarFlag = false, hideScrollBarWhenNotMovingFlag = false;

    bool touchScalingFlag = false;
    int touchScalingId1 = 0, touchScalingId2 = 0;
    double touchScalingLastDistance = 0, touchScalingAccumulator = 0;
};

class EzViewer : public EzViewerFields {
public:
    using ButtonHandler = std::function<bool(int button, double x, double y)>;
    using ButtonNotice = std::function<void(int button, double x, double y)>;
    using Notice = std::function<void()>;
    using PositionNotice = std::function<void(double x, double y, double dx, double dy)>;
    using WheelNotice = std::function<void(double xDelta, double yDelta)>;

    EzViewer();
    virtual ~EzViewer();
    EzViewer(const EzViewer&) = delete;
    EzViewer& operator=(const EzViewer&) = delete;

    // Every member to its empty value; the links are dropped and the bars told.
    virtual void Reset();
    // Releases the tweens, unlinks both bars, then Reset.
    virtual void Clear();
    // Copies the settings and the content geometry of another viewer; all state is reset.
    virtual void CopyFrom(const EzViewer& other);

    void Init(bool withDefaults, double x, double y, double width, double height, double contentX, double contentY,
              double contentWidth, double contentHeight, double contentScaleX, double contentScaleY);

    // ---- geometry and scale queries ----
    double CalculateXPositionFromContentX(double cx) const;
    double CalculateYPositionFromContentY(double cy) const;
    double CalculateContentXFromXPosition(double p) const;
    double CalculateContentYFromYPosition(double p) const;
    double GetContentScaleXStretchToWidth() const;
    double GetContentScaleYStretchToHeight() const;
    double GetContentScaleToFit() const;
    double GetContentScaleToCrop() const;

    // ---- content operations ----
    // Scales about the viewer's centre, within the scale limits.
    void CenterScale(double dsx, double dsy);
    void TweenContent(int easing, const std::string& curve, double targetX, double targetY, double duration,
                      double amplitude, double overshoot, double period);
    // Whether an axis lies outside its clamp target; without allAxes only axes whose bounds
    // behaviour rebounds (3, 4, 5) count.
    bool OutOfBounds(bool allAxes = false) const;
    // Puts both axes back on their clamp targets, at once or through the content tweens.
    void ReturnToBounds(bool allAxes = false, bool animate = false);
    void ApplyBoundsBehavior();
    void StartReboundIfNeeded();

    // ---- scroll bars (not owned; each keeps a back link to this viewer) ----
    void LinkVerticalScrollBar(EzScrollBar* bar);
    void LinkHorizontalScrollBar(EzScrollBar* bar);
    void UnlinkVerticalScrollBar();
    void UnlinkHorizontalScrollBar();

    // ---- input and motion ----
    // `transform` maps event coordinates into the widget's (identity when null); `topmost`: the
    // pointer is over the widget with nothing above it; `free`: nobody else holds the grab.
    bool HandleInputEvent(const CP_EVENT& event, const Matrix4* transform, bool topmost, bool free);
    // A pointer move at the platform's pointer position, so hover and position reports follow
    // a viewer that moves under a resting pointer.
    void RefreshPointer(const Matrix4* transform, bool topmost, bool free);
    void Update(double dt);
    void Flick(double angle, double speed, double scaleX = 1, double scaleY = 1);
    void CancelFlick();
    void CancelDrag();
    void CancelTween();
    void CancelTouchScaling();
    void CancelMovement();

    // ---- drawing (through the widget's transform; identity when null) ----
    void DrawScrollBars(const Matrix4* transform, double r, double g, double b, double a) const;
    // The viewer's area, the content rectangle with a grid of gridStep content units, the
    // margins, a cross on the content's origin, the content coordinates at the corners and the
    // centre, and both scroll indicators.
    void DrawVisualDebug(int gridStep, AFont* font, const Image* brush, const Matrix4* transform, bool clip, double r,
                         double g, double b, double a, double lineWidth) const;

    // ---- receivers: a setter stores a copy, a clearer empties the slot ----
    void SetOnClick(ButtonHandler f) { OnClick = std::move(f); }
    void ClearOnClick() { OnClick = nullptr; }
    void SetOnClickContent(ButtonNotice f) { OnClickContent = std::move(f); }
    void ClearOnClickContent() { OnClickContent = nullptr; }
    void SetOnDoubleClick(ButtonHandler f) { OnDoubleClick = std::move(f); }
    void ClearOnDoubleClick() { OnDoubleClick = nullptr; }
    void SetOnDoubleClickContent(ButtonHandler f) { OnDoubleClickContent = std::move(f); }
    void ClearOnDoubleClickContent() { OnDoubleClickContent = nullptr; }
    void SetOnDragBegin(Notice f) { OnDragBegin = std::move(f); }
    void ClearOnDragBegin() { OnDragBegin = nullptr; }
    void SetOnDragMove(Notice f) { OnDragMove = std::move(f); }
    void ClearOnDragMove() { OnDragMove = nullptr; }
    void SetOnDragEnd(Notice f) { OnDragEnd = std::move(f); }
    void ClearOnDragEnd() { OnDragEnd = nullptr; }
    void SetOnMovementBegin(Notice f) { OnMovementBegin = std::move(f); }
    void ClearOnMovementBegin() { OnMovementBegin = nullptr; }
    void SetOnMovementMove(Notice f) { OnMovementMove = std::move(f); }
    void ClearOnMovementMove() { OnMovementMove = nullptr; }
    void SetOnMovementEnd(Notice f) { OnMovementEnd = std::move(f); }
    void ClearOnMovementEnd() { OnMovementEnd = nullptr; }
    void SetOnEnter(Notice f) { OnEnter = std::move(f); }
    void ClearOnEnter() { OnEnter = nullptr; }
    void SetOnExit(Notice f) { OnExit = std::move(f); }
    void ClearOnExit() { OnExit = nullptr; }
    void SetOnPositionChange(PositionNotice f) { OnPositionChange = std::move(f); }
    void ClearOnPositionChange() { OnPositionChange = nullptr; }
    void SetOnPressAndHold(Notice f) { OnPressAndHold = std::move(f); }
    void ClearOnPressAndHold() { OnPressAndHold = nullptr; }
    void SetOnPress(ButtonNotice f) { OnPress = std::move(f); }
    void ClearOnPress() { OnPress = nullptr; }
    void SetOnPressContent(ButtonNotice f) { OnPressContent = std::move(f); }
    void ClearOnPressContent() { OnPressContent = nullptr; }
    void SetOnRelease(ButtonNotice f) { OnRelease = std::move(f); }
    void ClearOnRelease() { OnRelease = nullptr; }
    void SetOnReleaseContent(ButtonNotice f) { OnReleaseContent = std::move(f); }
    void ClearOnReleaseContent() { OnReleaseContent = nullptr; }
    void SetOnWheel(WheelNotice f) { OnWheel = std::move(f); }
    void ClearOnWheel() { OnWheel = nullptr; }

    // The tweens animate contentX, contentY, contentScaleX and contentScaleY.
    Tween tweenContentX, tweenContentY, tweenContentScaleX, tweenContentScaleY;
    // What the tweens keep of their curves.
    size_t TweenBytes() const
    {
        return tweenContentX.HeldBytes() + tweenContentY.HeldBytes() + tweenContentScaleX.HeldBytes() +
               tweenContentScaleY.HeldBytes();
    }
    // Stops the tweens where they are and frees their curves.
    void ReleaseTweens()
    {
        for (Tween* tween : {&tweenContentX, &tweenContentY, &tweenContentScaleX, &tweenContentScaleY})
            tween->Release();
    }
    // Linked bars, not owned; each names this viewer in its back link while linked.
    EzScrollBar* verticalScrollBar = nullptr;
    EzScrollBar* horizontalScrollBar = nullptr;

private:
    struct Axis {
        double scaledExtent; // the scrollable extent in viewer units
        double min;
        double max;
        double clampTarget;
        double end; // the end of the scroll range used by flags, positions and the bars

        static Axis Of(double origin, double nearMargin, double size, double farMargin, double scale, double view,
                       double position);
        // 0..1 along the scroll range, and back.
        double PositionOf(double content) const;
        double ContentAt(double position) const { return min + position * (end - min); }
    };
    Axis axisX() const;
    Axis axisY() const;
    void resetMembers();
    void clampScales();
    void sanitize();
    void scaleAboutCentre(double newScaleX, double newScaleY);
    void endDrag();
    void clearDragState();
    void releaseContentPress();
    void stopFlickAndTweens();
    void applyDirectionRule(double angle, double velocity, bool& horizontal, bool& vertical) const;
    void updateDragHistory(double dt);
    void updateFlick(double dt);
    void updateMovement(double dt, double previousX, double previousY);
    void updateVisibleArea();
    void updatePinch();
    void exchangeWithScrollBars();
    ButtonHandler OnClick;
    ButtonNotice OnClickContent;
    ButtonHandler OnDoubleClick;
    ButtonHandler OnDoubleClickContent;
    Notice OnDragBegin, OnDragMove, OnDragEnd;
    Notice OnMovementBegin, OnMovementMove, OnMovementEnd;
    Notice OnEnter, OnExit;
    PositionNotice OnPositionChange;
    Notice OnPressAndHold;
    ButtonNotice OnPress, OnPressContent, OnRelease, OnReleaseContent;
    WheelNotice OnWheel;

    void drawBar(const Matrix4* transform, bool horizontal, double thickness, double sideMargin, double r, double g,
                 double b, double a) const;
};
