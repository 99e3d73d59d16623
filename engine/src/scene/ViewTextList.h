// A strip of rows (a picker or carousel) scrolled by dragging with the view scroller: it snaps
// to the row at its centre, can wrap around, ticks when the centred row changes, selects a row
// that is tapped, and draws its rows as centred text or through a callback, with an optional
// background, border, edge fades and a highlight of the centre row. The owner calls Update and
// Draw every frame; coordinates are design units of the sheet.
//
// The strip is a margin, count rows of the row size, and the margin again; the margin lets the
// first and the last row reach the centre of the rectangle, which shows the row being picked.
#pragma once

#include "ViewScroller.h"
#include "graphics/raster/ClipRect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AFont;
class Image;
class SpriteSheet;

class ViewTextList {
public:
    // Colours as bytes r, g, b, a.
    struct Rgba {
        uint8_t r, g, b, a;
    };
    using RowCallback = std::function<void(int row, int x, int y)>;
    using RowCallbackWithData = std::function<void(int row, int x, int y, void* data)>;

    static constexpr double kTapTime = 0.5;       // a longer press is not a tap
    static constexpr int kTapTravel = 16;          // nor one that moved this far
    static constexpr double kTapSelectTime = 0.33; // the move to a tapped row

    // Forgets the rows and every setting.
    void Init(int x1, int y1, int x2, int y2, int vertical, int wrap, SpriteSheet* sheet, double rowSize);
    // Rebuilds the strip for n rows and selects row 0.
    void SetCount(int n);
    // A new screen shape: the strip takes the rectangle and row size and keeps its rows, its
    // settings and the row it rests on or is heading for, where it now rests at once.
    void SetRect(int x1, int y1, int x2, int y2, double newRowSize);
    int GetCount() const { return count; }
    // A row beyond the count extends the list (which selects row 0 again).
    void SetRowText(int row, const char* text);
    // Null outside the rows and for an empty row.
    const char* GetRowText(int row) const;
    // Moves to the row, at once or over the duration; a wrapping list takes the shorter way
    // round. With notify the row counts as already ticked.
    void Select(int row, bool notify, double duration);
    void SnapToCurrent();
    int CurrentRow() const;
    int GetSelected() const { return selected; }

    void Update(double dt);
    void Draw();

    bool IsScrolling() const;
    bool CanScrollBack() const;
    bool CanScrollForward() const;
    void SetActive(int value);
    void SetLocked(bool on);
    void SetTickSound(int soundId);
    void SetTickEnabled(bool on) { tickEnabled = on; }
    void SetTapSelect(bool on) { tapSelect = on; }
    // The centre row (or the highlight) was tapped since the last call.
    bool TakeTapped();
    // Rows without a callback draw their text centred in this font (none: no text).
    void SetFont(AFont* newFont) { font = newFont; }
    void SetRowCallback(RowCallback callback) { rowCallback = std::move(callback); }
    void SetRowCallbackWithData(RowCallbackWithData callback, void* data);
    void SetBackground(Rgba background, Rgba border);
    void SetEdgeFades(Rgba color, int size);
    void SetHighlightBand(Rgba frame, Rgba fill, int size);
    void SetHighlightRect(Rgba frame, Rgba fill, int x1, int y1, int x2, int y2);
    void SetBackgroundImage(Image* image, int x, int y);
    void SetOverlayImage(Image* image, int x, int y);

    const ViewScroller& GetScroller() const { return scroller; }
    double GetDirection() const { return direction; }

private:
    double rectExtent() const { return vertical ? rectHeight : rectWidth; }
    double acrossExtent() const { return vertical ? rectWidth : rectHeight; }
    double contentExtent() const { return vertical ? contentHeight : contentWidth; }
    double along() const { return vertical ? scroller.GetScrollY() : scroller.GetScrollX(); }
    double rowCentre(double row) const { return margin + rowSize / 2 + rowSize * row; }
    double wrapPeriod() const { return contentExtent() - 1 - 2 * margin; }
    // A position along the axis brought into the strip of a wrapping list.
    double intoStrip(double p) const;
    int rowAt(double p) const;
    void buildStrip();
    void tickCheck();
    void updateTap(double dt, int px, int py);
    void wrapAround();
    void settle();
    void drawRows();
    void drawEdgeFades() const;
    void drawHighlight() const;
    ClipRect screenRect(const ClipRect& r) const;

    ViewScroller scroller;
    int32_t count = 0;
    int32_t vertical = 0;
    double rowSize = 0;
    int32_t wrap = 0;
    double settleDuration = 0;
    SpriteSheet* sheet = nullptr;
    ClipRect rect = {0, 0, 0, 0};
    double rectWidth = 0, rectHeight = 0;
    double contentWidth = 0, contentHeight = 0;
    double margin = 0;
    int32_t selected = 0;
    // The row an animated move ends on; -1 while a finger or a fling moves the strip.
    int32_t moveTarget = -1;
    int32_t active = 0;
    bool locked = false;
    double direction = 0;
    int32_t tickSound = -1;
    int32_t lastTickedRow = -1;
    bool tickEnabled = false;
    AFont* font = nullptr;
    std::vector<std::string> rowTexts;
    RowCallback rowCallback;
    RowCallbackWithData rowCallbackWithData;
    void* rowCallbackData = nullptr;
    bool hasBackground = false;
    Rgba backgroundColor = {0, 0, 0, 0}, borderColor = {0, 0, 0, 0};
    bool hasEdgeFades = false;
    Rgba fadeColor = {0, 0, 0, 0};
    int32_t fadeSize = 0;
    bool hasHighlight = false;
    Rgba highlightFrame = {0, 0, 0, 0}, highlightFill = {0, 0, 0, 0};
    bool highlightRectMode = false;
    int32_t highlightSize = 0;
    ClipRect highlightRect = {0, 0, 0, 0};
    Image* backgroundImage = nullptr;
    int32_t backgroundImageX = 0, backgroundImageY = 0;
    Image* overlayImage = nullptr;
    int32_t overlayImageX = 0, overlayImageY = 0;
    bool tapSelect = false;
    // A press that may be a tap began inside the list; it has been held for tapTime seconds.
    bool tapPressed = false;
    double tapTime = 0;
    bool tapSuppressed = false;
    int32_t tapStartX = 0, tapStartY = 0;
    bool tapped = false;
    bool settling = false;
    bool snap = false;
};
