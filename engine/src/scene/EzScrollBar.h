// The engine side of a scroll bar, owned by value by the scripted scroll-bar widget: a value
// `position` in 0..1 shown as a thumb along a track, with optional arrow buttons at both ends,
// page steps by clicks on the track, thumb dragging, wheel steps, snapping to a step size (at
// once or through a tween) and event receivers. A viewer linked to the bar writes its position
// and size every update and follows the position when the user moves it; the bar keeps a back
// link to each viewer linked to it, and either side unlinks both when it goes away.
#pragma once

#include "EzPointerInput.h"
#include "core/containers/ArraySet4.h"
#include "core/Color.h"
#include "core/Tween.h"
#include "platform/input/cp_event.h"

#include <functional>
#include <string>

class AFont;
class EzViewer;
class Image;
class Matrix4;

// The plain settings and state of a bar, with the values of a reset bar.
struct EzScrollBarFields : EzTouchTracking {
    enum Orientation : int { vertical = 0, horizontal = 1 };
    enum Policy : int { asNeeded = 0, alwaysOff = 1, alwaysOn = 2 };
    enum SnapMode : int { noSnap = 0, snapAlways = 1, snapOnRelease = 2 };
    static constexpr int LEFTBUTTON = 1;

    double x = 0, y = 0, width = 0, height = 0;
    bool interactiveFlag = false;
    double position = 0;
    double lastPosition = 0;
    double size = 0;
    double stepSize = 0;
    double minimumBarLength = 0;
    double scrollArrowLength = 0;
    double mouseX = 0, mouseY = 0;
    int acceptedButtons = 0;
    bool tweeningPositionFlag = false;
    bool containsMouseFlag = false;
    bool draggingFlag = false;
    double dragThreshold = 0;
    bool dragThresholdTestingFlag = false;
    double dragThresholdTestingX = 0, dragThresholdTestingY = 0;
    double dragPosition = 0;
    bool movingFlag = false, movingPreviousFlag = false;
    double movingEventsPerSecond = 0;
    double movingEventsAccumulator = 0, movingLastPosition = 0;
    int pressedButtons = 0;
    bool pressedFlag = false;
    bool mouseWheelInputStepFlag = false;
    int orientation = vertical;
    int policy = asNeeded;
    int snapMode = noSnap;
    double snapTime = 0;
    int snapEasing = 0;
    double snapAmplitude = 0, snapOvershoot = 0, snapPeriod = 0;
    std::string snapBezierCurve;
    bool scrollArrowsFlag = false, pageControlFlag = false, showBackgroundFlag = false, showBarFlag = false,
         showScrollArrowsFlag = false;
    bool backgroundColorFlag = false;
    Color backgroundColor;
    bool backgroundBorderColorFlag = false;
    Color backgroundBorderColor;
    double backgroundRadius = 0;
    int backgroundCornerSteps = 0;
    double backgroundBorderWidth = 0;
    bool barColorFlag = false;
    Color barColor;
    bool barBorderColorFlag = false;
    Color barBorderColor;
    double barMargin = 0, barRadius = 0;
    int barCornerSteps = 0;
    double barBorderWidth = 0;
    bool barGripBorderColorFlag = false;
    Color barGripBorderColor;
    double barGripBorderWidth = 0;
    bool scrollArrowsButtonColorFlag = false;
    Color scrollArrowsButtonColor;
    bool scrollArrowsButtonBorderColorFlag = false;
    Color scrollArrowsButtonBorderColor;
    double scrollArrowsButtonMargin = 0, scrollArrowsButtonRadius = 0;
    int scrollArrowsButtonCornerSteps = 0;
    double scrollArrowsButtonBorderWidth = 0;
    bool scrollArrowsIconColorFlag = false;
    Color scrollArrowsIconColor;
    bool scrollArrowsIconBorderColorFlag = false;
    Color scrollArrowsIconBorderColor;
    double scrollArrowsIconBorderWidth = 0;
};

class EzScrollBar : public EzScrollBarFields {
public:
    // Steps per corner past which a rounded corner looks no rounder: 32 keep it within a pixel
    // of the arc up to a radius of 3000 pixels. Bounding them bounds what one bar builds and
    // draws.
    static constexpr int kMaxCornerSteps = 32;

    using PositionNotice = std::function<void(double position, double positionDelta)>;
    using Notice = std::function<void()>;
    using WheelNotice = std::function<void(double xDelta, double yDelta)>;

    // A rectangle of the bar's geometry: position and size.
    struct Area {
        double x, y, width, height;
        bool Contains(double px, double py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
    };

    EzScrollBar();
    virtual ~EzScrollBar();
    EzScrollBar(const EzScrollBar&) = delete;
    EzScrollBar& operator=(const EzScrollBar&) = delete;

    // Every member to its empty value; linked viewers are unlinked.
    virtual void Reset();
    // Releases the tween, unlinks the viewers, then Reset.
    virtual void Clear();
    // Copies the settings of another bar; pointer, press, drag, movement and tween state are
    // reset, the receivers emptied and the links dropped. lastPosition keeps its value.
    virtual void CopyFrom(const EzScrollBar& other);

    void Init(bool withDefaults, double x, double y, double width, double height);

    double GetPosition() const { return position; }
    // Ends a drag, completes a tween and stands at the position given, unsnapped.
    void SetPosition(double p);
    void Decrease();
    void Increase();
    void TweenPosition(int easing, const std::string& curve, double target, double duration, double amplitude,
                       double overshoot, double period);
    void CancelDrag();
    void CancelTween();
    void CancelMovement();
    bool IsVisibleBasedOnPolicy() const;
    // The bar is inactive when switched off by its policy, or as needed with nothing to scroll.
    bool IsActive() const;
    void SnapPosition(bool immediate, double v);

    void Update(double dt);
    // As for EzViewer: `topmost` and `free` tell whether the pointer may press the bar.
    bool HandleInputEvent(const CP_EVENT& event, const Matrix4* transform, bool topmost, bool free);
    void RefreshPointer(const Matrix4* transform, bool topmost, bool free);
    // Whether a value the drawn shapes depend on changed since the last RefreshPointer.
    bool GeometryChanged() const;
    // Through the widget's transform (identity when null), every colour multiplied by
    // (r, g, b, a), outlines lineScale times their widths.
    void Draw(const Image* brush, const Matrix4* transform, double r, double g, double b, double a,
              double lineScale) const;
    // The outlines of the bar, thumb and buttons, the grip, the arrows and the position.
    void DrawVisualDebug(AFont* font, const Image* brush, const Matrix4* transform, bool clip, double r, double g,
                         double b, double a, double lineWidth) const;

    // ---- geometry in the widget's coordinates ----
    double ArrowLength() const;
    Area Track() const;
    Area Thumb() const;
    Area DecreaseButton(bool inset) const;
    Area IncreaseButton(bool inset) const;

    // ---- receivers ----
    void SetOnBarPositionChange(PositionNotice f) { OnBarPositionChange = std::move(f); }
    void ClearOnBarPositionChange() { OnBarPositionChange = nullptr; }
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
    void SetOnDecrease(Notice f) { OnDecrease = std::move(f); }
    void ClearOnDecrease() { OnDecrease = nullptr; }
    void SetOnIncrease(Notice f) { OnIncrease = std::move(f); }
    void ClearOnIncrease() { OnIncrease = nullptr; }
    void SetOnPageControl(Notice f) { OnPageControl = std::move(f); }
    void ClearOnPageControl() { OnPageControl = nullptr; }
    void SetOnWheel(WheelNotice f) { OnWheel = std::move(f); }
    void ClearOnWheel() { OnWheel = nullptr; }

    Tween tweenPosition;
    // Rounded rectangles as segments and triangles, in the widget's coordinates.
    ArraySet4 backgroundShape, barShape, decreaseButtonShape, increaseButtonShape;
    // Viewers linked to this bar as their vertical or horizontal bar; not owned.
    EzViewer* verticalViewer = nullptr;
    EzViewer* horizontalViewer = nullptr;

private:
    // The values the drawn shapes were last built from.
    struct GeometryCache {
        double width = 0, height = 0, position = 0, size = 0, minimumBarLength = 0, scrollArrowLength = 0;
        int orientation = 0;
        bool scrollArrowsFlag = false, pageControlFlag = false, showBackgroundFlag = false, showBarFlag = false,
             showScrollArrowsFlag = false;
        double backgroundRadius = 0;
        int backgroundCornerSteps = 0;
        double barMargin = 0, barRadius = 0;
        int barCornerSteps = 0;
        double scrollArrowsButtonMargin = 0, scrollArrowsButtonRadius = 0;
        int scrollArrowsButtonCornerSteps = 0;
        bool operator==(const GeometryCache&) const = default;
    };

    // The thumb's share of the track, never below its minimum length.
    double thumbFraction(double trackLength) const;
    GeometryCache currentGeometry() const;
    // Rebuilds the shapes whose inputs changed since the cache was taken (all with force).
    void buildShapes(bool force);
    void drawGrip(const Image* brush, const Matrix4* transform, double thickness, double r, double g, double b,
                  double a) const;
    void drawArrows(const Image* brush, const Matrix4* transform, bool fill, bool outline, const Color& fillColor,
                    const Color& outlineColor, double thickness, double r, double g, double b, double a) const;
    void unlinkViewers();
    void clearReceivers();
    double snapped(double v) const;
    void completeFlaggedTween();
    void sanitize();
    void clearDragState();
    void updateMovement(double dt);

    PositionNotice OnBarPositionChange;
    Notice OnDragBegin, OnDragMove, OnDragEnd;
    Notice OnMovementBegin, OnMovementMove, OnMovementEnd;
    Notice OnDecrease, OnIncrease, OnPageControl;
    WheelNotice OnWheel;
    GeometryCache geometryCache;
};
