// The pan-and-zoom camera of the game's views: a content area of its own size (the terrain, a
// list strip) is shown through a view rectangle on the screen, moved by dragging with momentum,
// by the arrow keys, the mouse wheel and pinching, kept inside the content per axis, and moved
// smoothly to a target by an embedded ViewAnimator. The owner drives it once per frame; it
// reads the pointer and the keys from the event-fed input state itself.
//
// Content coordinates run from (0, 0) to the content size. The view rectangle, the pointer and
// the drag offsets are in design units of the sprite sheet; the zoom is design units per
// content unit. The scroll position is the content point at the centre of the view rectangle;
// while a drag or fling runs its offset is added on screen, so the effective position is
// scroll - drag offset / zoom per axis.
#pragma once

#include "ViewAnimator.h"
#include "core/math/Matrix4.h"
#include "graphics/raster/ClipRect.h"

#include <cstdint>
#include <functional>

class SpriteSheet;

class ViewScroller {
public:
    void Init(int contentWidth, int contentHeight, int x1, int y1, int x2, int y2, const SpriteSheet* sheet);
    // Returns the new fit zoom, which also becomes the minimum zoom.
    double SetRect(int x1, int y1, int x2, int y2);
    // Folds the drag offset into the scroll position and ends every interaction and animation.
    void Stop();

    // Non-finite values are refused.
    void SetPosition(double x, double y);
    void SetScrollX(double x);
    void SetScrollY(double y);
    void SetZoom(double value);
    void ZoomToFitWidth() { zoom = fitWidthZoom; }
    void ZoomToPixels() { zoom = pixelZoom; }
    void SetLocked(bool on) { locked = on; }
    void SetDrag(bool enabled, double maximumSpeed, double deceleration);
    void SetKeys(bool enabled, double rate, double step);
    void SetWheelZoom(bool enabled) { wheelZoom = enabled; }
    void SetPinchZoom(bool enabled, int step);
    void SetAxes(bool limitX, bool limitY);
    void SetBottomAlign(bool on) { bottomAlign = on; }
    void SetMinZoom(double value);
    void SetMaxScreenScale(double value);

    void Update(double dt);
    // One step of the screen scale, which snaps to whole numbers above 1 and passes through 1.
    void ZoomIn(double step);
    void ZoomOut(double step);
    // ViewAnimator easing kinds. AnimateTo first limits the target as the limits would place
    // it at the target zoom.
    void AnimateTo(int64_t easing, double duration, double x, double y, double targetZoom);
    void AnimateToUnlimited(int64_t easing, double duration, double x, double y, double targetZoom);
    double LimitX(double position, double atZoom) const;
    double LimitY(double position, double atZoom) const;

    // Which edge of the limits each place of the camera stands on (where it is, and where a
    // flight began and goes), taken before a new view rectangle changes what its zooms mean.
    struct Edges {
        int now[2] = {}, from[2] = {}, to[2] = {};
        double zoom = 0; // the zoom then, before a new rectangle raises it to its fit
    };
    Edges EdgesNow() const;
    // Puts the camera on the new rectangle: newZoom maps every zoom it stands at or flies
    // through, a place on an edge of the limits goes to that edge at its new zoom, and a
    // flight's target is limited again. A flight keeps its easing and the share it has
    // played, so it runs on as one begun on this rectangle from the same places runs.
    void Carry(const Edges& edges, const std::function<double(double)>& newZoom);

    bool IsMoving() const { return animating || dragging; }
    // The share of the running animation already played, 1 when none runs.
    double GetAnimationProgress() const { return animating ? animator.GetProgress() : 1; }
    // Counts the animations started, so that an owner can tell its own from a later one.
    int64_t AnimationsStarted() const { return animationsStarted; }
    bool IsHeld() const { return dragging && !flinging; }
    double GetScrollX() const { return scrollX - dragOffsetX / zoom; }
    double GetScrollY() const { return scrollY - dragOffsetY / zoom; }
    double GetZoom() const { return zoom; }
    double GetFitZoom() const { return fitWidthZoom; }
    double GetPixelZoom() const { return pixelZoom; }
    // The sheet's scale times the zoom.
    double GetScreenScale() const;
    ClipRect GetViewRect() const { return rect; }
    int GetViewCentreX() const { return int(centreX); }
    int GetViewCentreY() const { return int(centreY); }
    int GetContentHeight() const { return int(contentHeight); }
    double GetFlingSpeed() const { return flingSpeed; }
    double GetFlingAngle() const { return flingAngle; }
    // The largest whole multiple of the pixel zoom below the fit zoom; 0 when there is none.
    double GetZoomBelowFit() const;

    // Design offset from the rectangle's left or top edge.
    double ContentToViewX(double x) const { return rectWidth / 2 - zoom * (GetScrollX() - x); }
    double ContentToViewY(double y) const { return rectHeight / 2 - zoom * (GetScrollY() - y); }
    double ContentToDesignX(double x) const { return ContentToViewX(x) + rect.x1; }
    double ContentToDesignY(double y) const { return ContentToViewY(y) + rect.y1; }
    double ContentToScreenXF(double x) const;
    double ContentToScreenYF(double y) const;
    // Each term rounded on its own, so scrolling moves all content by whole pixels.
    int ContentToScreenX(double x) const;
    int ContentToScreenY(double y) const;
    int ContentCentreToScreenX() const { return ContentToScreenX(contentWidth / 2); }
    int ContentCentreToScreenY() const { return ContentToScreenY(contentHeight / 2); }
    double DesignToContentX(double x) const { return GetScrollX() - (centreX - x) / zoom; }
    double DesignToContentY(double y) const { return GetScrollY() - (centreY - y) / zoom; }
    // Maps a content point to its screen pixel.
    Matrix4 GetMatrix() const;
    // Clips drawing to the view rectangle on the screen, or stops clipping.
    void SetClip(bool enabled) const;

private:
    void resetInteraction();
    void computeGeometry(int x1, int y1, int x2, int y2);
    bool pointer(int32_t& x, int32_t& y) const;
    void handleWheel(int32_t px, int32_t py);
    void handleKeys(double dt);
    void handleDrag(double dt, int32_t px, int32_t py);
    void takeSamples(double dt, int32_t px, int32_t py);
    void measureFling();
    void handlePinch();
    void limitAxes();
    // -1 or 1 for a place on the low or high edge of an axis's limits, else 0.
    int edgeOf(double position, double atZoom, bool vertical) const;
    double onEdge(double position, double atZoom, bool vertical, int edge) const;
    double sheetScale() const;
    double screenX(double design) const;
    double screenY(double design) const;

    double contentWidth = 0, contentHeight = 0;
    double contentAspect = 0;
    const SpriteSheet* sheet = nullptr;
    ClipRect rect = {0, 0, 0, 0};
    double rectWidth = 0, rectHeight = 0;
    double centreX = 0, centreY = 0;
    double rectAspect = 0;
    double scrollX = 0, scrollY = 0;
    double zoom = 0;
    double fitZoom = 0;
    double fitWidthZoom = 0, fitHeightZoom = 0;
    double pixelZoom = 0;
    double minZoom = 0;
    // Owners that zoom set their own; this keeps an unset one from zooming to nothing.
    double maxScreenScale = 10;
    bool locked = false;
    bool dragEnabled = false;
    bool keysEnabled = false;
    bool wheelZoom = false;
    bool pinchZoom = false;
    bool dragging = false;
    int32_t pressCount = 0;
    double maxSpeed = 0;
    double deceleration = 0;
    double dragStartX = 0, dragStartY = 0;
    double dragOffsetX = 0, dragOffsetY = 0;
    double flingSpeed = 0;
    double flingAngle = 0;
    int32_t lastPointerX = 0, lastPointerY = 0;
    // Newest first.
    int32_t sampleDx[3] = {}, sampleDy[3] = {};
    int32_t sampleValid[3] = {};
    double sampleClock = 0;
    bool flinging = false;
    double keyRate = 0, keyStep = 0;
    double keyClock = 0;
    bool pinching = false;
    double pinchLastDistance = 0;
    double pinchStep = 0;
    double pinchAccumulated = 0;
    bool animating = false;
    int64_t animationsStarted = 0;
    ViewAnimator animator;
    bool limitX = false, limitY = false;
    bool bottomAlign = false;
};
