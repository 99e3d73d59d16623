/*
 * Runs a snapping, optionally wrapping strip of rows on top of a scroller, which holds the
 * position while this code decides which row that position means. Init comes first, then the rows,
 * since the strip's margin and length follow from rectangle, row size and count. Update moves the
 * scroller, reads wheel and press, then handles tap, wrap, settle and tick in that order, so the
 * last two work on a position already brought back into the strip. Select is the shared way to
 * place or animate a row at the centre. Draw maps strip positions to the screen and repeats a
 * wrapping strip across its seam.
 */
#include "ViewTextList.h"

#include "designPointer.h"

#include "core/math/trigTables.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/input/cp_inputstate.h"
#include "platform/audio/cp_sound.h"
#include "text/fonts/AFont.h"

#include <algorithm>
#include <cmath>

namespace {

double channel(uint8_t byte)
{
    return byte / 255.0;
}

// A one-pixel outline of a screen rectangle, corners inclusive.
void frameRect(const ClipRect& r, const ViewTextList::Rgba& c)
{
    const double red = channel(c.r), green = channel(c.g), blue = channel(c.b), alpha = channel(c.a);
    // The two corners share a coordinate on each side, which with inclusive corners leaves a line
    // one pixel thick.
    cp_3d_fillRect(r.x1, r.y1, r.x2, r.y1, red, green, blue, alpha);
    cp_3d_fillRect(r.x2, r.y1, r.x2, r.y2, red, green, blue, alpha);
    cp_3d_fillRect(r.x1, r.y2, r.x2, r.y2, red, green, blue, alpha);
    cp_3d_fillRect(r.x1, r.y1, r.x1, r.y2, red, green, blue, alpha);
}

void fillRect(const ClipRect& r, const ViewTextList::Rgba& c)
{
    cp_3d_fillRect(r.x1, r.y1, r.x2, r.y2, channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

} // namespace

// The object is replaced by a fresh one first, so callbacks, font, images, colours and tap
// selection have to be set again after each Init.
void ViewTextList::Init(int x1, int y1, int x2, int y2, int newVertical, int newWrap, SpriteSheet* newSheet,
                        double newRowSize)
{
    *this = ViewTextList{};
    rect = {x1, y1, x2, y2};
    rectWidth = double(x2) - x1;
    rectHeight = double(y2) - y1;
    vertical = newVertical;
    wrap = newWrap;
    sheet = newSheet;
    rowSize = newRowSize;
    settleDuration = 0.5;
    tickSound = -1;
    active = 1;
    snap = true;
    // A press already down when the list appears is ignored until updateTap sees the button up.
    tapSuppressed = true;
}

void ViewTextList::buildStrip()
{
    // Half the rectangle less half a row puts the centre of row 0 at half the extent. With an
    // extent of 300, rows of 60 and 10 rows, the margin is 120, row 0 is centred at 150 and the
    // strip is 600 + 240 = 840 long.
    margin = rectExtent() / 2 - rowSize / 2;
    // With no rows the sum falls short of the rectangle by one row size, so the rectangle's own
    // extent is the lower limit.
    const double alongExtent = std::max(rectExtent(), rowSize * count + 2 * margin);
    contentWidth = vertical ? rectWidth : alongExtent;
    contentHeight = vertical ? alongExtent : rectHeight;
    scroller.Init(int(contentWidth), int(contentHeight), rect.x1, rect.y1, rect.x2, rect.y2, sheet);
    scroller.SetDrag(true, 10000, 5000);
    // A wrapping list scrolls freely along its axis; Update wraps it.
    if (wrap)
        scroller.SetAxes(vertical != 0, vertical == 0);
}

void ViewTextList::SetCount(int n)
{
    // A negative count becomes 0. The strip is built before Select, which needs the new margin to
    // find the centre of row 0. Texts of rows that remain are kept by the resize, and added rows
    // start empty.
    count = std::max(n, 0);
    buildStrip();
    Select(0, true, 0);
    rowTexts.resize(size_t(count));
    tickCheck();
}

void ViewTextList::SetRect(int x1, int y1, int x2, int y2, double newRowSize)
{
    // A strip moving to a row (a pick, a tap, the snap after a fling) is placed there; one at
    // rest or under the finger keeps the row at its centre.
    const int row = std::clamp(scroller.IsMoving() && moveTarget >= 0 ? moveTarget : CurrentRow(), 0,
                               std::max(count - 1, 0));
    // The row was worked out above from the old geometry; from here on the same scroll position
    // would mean another row.
    rect = {x1, y1, x2, y2};
    rectWidth = double(x2) - x1;
    rectHeight = double(y2) - y1;
    rowSize = newRowSize;
    buildStrip();
    // buildStrip initialises the scroller again, so the lock is handed to it once more.
    scroller.SetLocked(locked);
    Select(row, true, 0);
    // A band is derived from the rectangle and has to follow it; a highlight given as its own
    // rectangle stays where the owner put it.
    if (hasHighlight && !highlightRectMode)
        SetHighlightBand(highlightFrame, highlightFill, highlightSize);
}

void ViewTextList::SetRowText(int row, const char* text)
{
    if (row < 0)
        return;
    // The list grows to just hold this row: row 7 in a list of 5 makes the count 8, with rows 5
    // and 6 empty.
    if (row >= count)
        SetCount(row + 1);
    rowTexts[size_t(row)] = text ? text : "";
}

const char* ViewTextList::GetRowText(int row) const
{
    if (row < 0 || row >= count || rowTexts[size_t(row)].empty())
        return nullptr;
    // The pointer belongs to the stored string and is valid only until that row's text or the
    // count changes.
    return rowTexts[size_t(row)].c_str();
}

// Brings a position into the range from the first row's start up to, but not including, the last
// row's end. For 10 rows of 60 with margin 120 the range is 120 to 720 and the period 599, so 750
// becomes 151, in row 0. A position already in range comes back unchanged, which wrapAround relies
// on.
double ViewTextList::intoStrip(double p) const
{
    const double period = wrapPeriod();
    const double low = margin;
    const double high = margin + rowSize * count;
    // Without a positive period the loops below would never end, and an infinite position would
    // never come into range.
    if (!(period > 0) || !std::isfinite(p))
        return p;
    // Whole periods at once, then the last steps one by one as a loop of single steps would.
    if (p < low)
        p += std::max(std::floor((low - p) / period) - 1, 0.0) * period;
    while (p < low)
        p += period;
    if (p >= high)
        p -= std::max(std::floor((p - high) / period) - 1, 0.0) * period;
    while (p >= high)
        p -= period;
    return p;
}

int ViewTextList::rowAt(double p) const
{
    if (count <= 0 || !(rowSize > 0))
        return 0;
    if (wrap)
        p = intoStrip(p);
    // With margin 120 and rows of 60, position 290 gives 170 / 60 = 2.83 and so row 2. Positions
    // in the margins are clamped to the first or last row, and the clamp comes before the cast so
    // that a huge value cannot overflow the int.
    const double row = std::trunc((p - margin) / rowSize);
    if (!std::isfinite(row))
        return 0;
    return int(std::clamp(row, 0.0, double(count - 1)));
}

int ViewTextList::CurrentRow() const
{
    return rowAt(along());
}

// The row is not clamped here, so callers pass one inside the list. The start of an animated move
// is taken from selected, not from the scroll position, when the shorter way round is chosen.
void ViewTextList::Select(int row, bool notify, double duration)
{
    const int previous = selected;
    selected = row;
    scroller.Stop();
    const double across = acrossExtent() / 2;
    if (duration == 0) {
        const double centre = rowCentre(row);
        scroller.SetPosition(vertical ? across : centre, vertical ? centre : across);
        scroller.SetZoom(1);
    } else {
        moveTarget = row;
        const int d = row - previous;
        const int ahead = std::abs(row - previous - count); // the way back across the wrap
        const int behind = std::abs(d + count);             // the way forward across it
        // From row 9 to row 0 of 10, d is -9, ahead is 19 and behind is 1, so the target is
        // virtual row 10, one past the end. From 0 to 9, ahead is 1 and the target is virtual row
        // -1. Such a target lies outside the strip, hence the unlimited animation; wrapAround
        // brings the position back.
        if (wrap && (ahead < std::abs(d) || behind < std::abs(d))) {
            const int virtualRow = ahead < behind ? previous - ahead : previous + behind;
            const double centre = rowCentre(virtualRow);
            scroller.AnimateToUnlimited(ViewAnimator::kSineInOut, duration, vertical ? across : centre,
                                        vertical ? centre : across, 1);
        } else {
            const double centre = rowCentre(row);
            scroller.AnimateTo(ViewAnimator::kSineInOut, duration, vertical ? across : centre,
                               vertical ? centre : across, 1);
        }
    }
    // CurrentRow never returns -1, so without notify the tickCheck below ticks at once if a sound
    // is set and enabled. A row placed at once with notify is already the last ticked one and
    // stays silent.
    lastTickedRow = notify ? row : -1;
    tickCheck();
}

void ViewTextList::SnapToCurrent()
{
    Select(CurrentRow(), true, 0);
    scroller.Stop();
}

void ViewTextList::tickCheck()
{
    if (tickSound < 0)
        return;
    const int row = CurrentRow();
    if (row == lastTickedRow)
        return;
    if (tickEnabled)
        cp_playWave(tickSound, -101);
    // The row is remembered even while ticks are disabled, so enabling them later does not sound
    // for a change that is already past.
    lastTickedRow = row;
}

void ViewTextList::Update(double dt)
{
    if (!active)
        return;
    scroller.Update(dt);
    const IntPoint pointer = getDesignPointer(sheet);
    const int px = pointer.x, py = pointer.y;
    if (px >= rect.x1 && px <= rect.x2 && py >= rect.y1 && py <= rect.y2) {
        // The selection follows the centred row only while the pointer is inside the rectangle,
        // and the wheel steps from that row.
        selected = CurrentRow();
        // A locked list holds still under the wheel as under a drag.
        const int32_t wheel = locked ? 0 : cp_inputGetMouseWheel();
        // One step per update however far the wheel turned, and it stops at the first and last row
        // even in a wrapping list.
        if (wheel > 0 && selected > 0) {
            Select(selected - 1, true, 0);
            scroller.Stop();
        } else if (wheel < 0 && selected + 1 < count) {
            Select(selected + 1, true, 0);
            scroller.Stop();
        }
        if (cp_inputGetMouseButton() && tapSelect && !tapSuppressed) {
            // Only the first update of a press records its start, from which updateTap measures
            // the travel.
            if (!tapPressed) {
                tapPressed = true;
                tapStartX = px;
                tapStartY = py;
            }
            if (cp_inputGetMouseButtonHeld())
                tapTime += dt;
        }
    }
    updateTap(dt, px, py);
    // Wrapping precedes settling: settle aims at a row centre inside the strip, and from a
    // position beyond the end it would run back over the whole list.
    wrapAround();
    settle();
    tickCheck();
}

// Judges a press when the button comes up. A short, still press either moves to the row under the
// pointer or, on the centre row or highlight, sets the flag that TakeTapped reads and clears.
void ViewTextList::updateTap(double, int px, int py)
{
    if (!tapSelect) {
        tapTime = 0;
        tapPressed = tapped = false;
        return;
    }
    if (cp_inputGetMouseButton()) {
        // Travel is recorded by using up the allowed time, so a press that moved 16 units after
        // 0.1 seconds is no longer a tap even if the pointer returns to its start.
        if (distanceInt(tapStartX, tapStartY, px, py) >= kTapTravel)
            tapTime = kTapTime;
        return;
    }
    if (tapPressed && tapTime < kTapTime) {
        const int row = rowAt(vertical ? scroller.DesignToContentY(py) : scroller.DesignToContentX(px));
        bool selectRow;
        if (hasHighlight) {
            // With a highlight, its rectangle decides and not the row: a press anywhere outside it
            // selects, even if the row found there is the current one. One extra unit above and
            // below counts as inside.
            const bool inside = px >= highlightRect.x1 && px <= highlightRect.x2 && py >= highlightRect.y1 - 1 &&
                                py <= highlightRect.y2 + 1;
            selectRow = !inside;
        } else {
            selectRow = row != CurrentRow();
        }
        if (selectRow)
            Select(std::clamp(row, 0, std::max(count - 1, 0)), true, kTapSelectTime);
        else
            tapped = true;
    }
    tapTime = 0;
    tapPressed = tapSuppressed = false;
}

// Leaves the position alone while a finger holds the strip; drawRows covers the seam meanwhile,
// and the first update after release brings it back.
void ViewTextList::wrapAround()
{
    if (!wrap || scroller.IsHeld() || count <= 0)
        return;
    const double p = along();
    const double wrapped = intoStrip(p);
    if (wrapped == p)
        return;
    if (vertical)
        scroller.SetScrollY(wrapped);
    else
        scroller.SetScrollX(wrapped);
}

// While the strip moves, this only tracks the target and fling direction; once it rests, it starts
// the move to the nearest row's centre.
void ViewTextList::settle()
{
    if (scroller.IsMoving()) {
        if (scroller.IsHeld())
            moveTarget = -1;
        if (!(scroller.GetFlingSpeed() > 0)) {
            direction = 0;
        } else {
            moveTarget = -1;
            const double angle = wrapDegrees(scroller.GetFlingAngle());
            // On a vertical list a fling angle of 45 degrees gives -1, towards row 0, and 200
            // degrees gives 1. On a horizontal list the half around 0 degrees is the one that
            // leads back.
            const bool back = vertical ? angle >= 0 && angle <= 180 : angle <= 90 || angle >= 270;
            direction = back ? -1 : 1;
        }
        return;
    }
    if (!snap) {
        settling = false;
        return;
    }
    const double centre = rowCentre(CurrentRow());
    const double across = acrossExtent() / 2;
    const double x = vertical ? across : centre;
    const double y = vertical ? centre : across;
    // The comparison is exact, so the strip counts as settled only when it rests on the very
    // values passed to the animation; any difference starts another move.
    if (scroller.GetScrollX() == x && scroller.GetScrollY() == y) {
        settling = false;
        return;
    }
    scroller.AnimateTo(ViewAnimator::kSineIn, settleDuration, x, y, 1);
    moveTarget = CurrentRow();
    settling = true;
}

bool ViewTextList::IsScrolling() const
{
    // The snap to a row centre is not reported as scrolling.
    return !settling && scroller.IsMoving();
}

bool ViewTextList::CanScrollBack() const
{
    // True once the near edge of the rectangle has passed the start of row 0. With extent 300,
    // margin 120 and rows of 60 the limit is 150 + 120 = 270, where that edge is at 270 - 150 =
    // 120. CanScrollForward mirrors this at the last row's end.
    return wrap || along() > rowCentre(0) + margin;
}

bool ViewTextList::CanScrollForward() const
{
    return wrap || along() <= rowCentre(count - 1) - margin;
}

void ViewTextList::SetActive(int value)
{
    // A press that is down while the list is switched on began on something else, so it must end
    // before taps count; SetLocked does the same on unlocking.
    if (value == 1 && active == 0)
        tapSuppressed = true;
    active = value;
}

void ViewTextList::SetLocked(bool on)
{
    if (locked && !on)
        tapSuppressed = true;
    locked = on;
    scroller.SetLocked(on);
}

void ViewTextList::SetTickSound(int soundId)
{
    tickSound = soundId;
    tickEnabled = true;
}

bool ViewTextList::TakeTapped()
{
    const bool result = tapped;
    tapped = false;
    return result;
}

void ViewTextList::SetRowCallbackWithData(RowCallbackWithData callback, void* data)
{
    rowCallbackWithData = std::move(callback);
    rowCallbackData = data;
}

void ViewTextList::SetBackground(Rgba background, Rgba border)
{
    hasBackground = true;
    backgroundColor = background;
    borderColor = border;
}

void ViewTextList::SetEdgeFades(Rgba color, int size)
{
    hasEdgeFades = true;
    fadeColor = color;
    fadeSize = size;
}

void ViewTextList::SetHighlightBand(Rgba frame, Rgba fill, int size)
{
    hasHighlight = true;
    highlightFrame = frame;
    highlightFill = fill;
    highlightRectMode = false;
    highlightSize = size;
    if (vertical) {
        const double c = (rect.y2 - rect.y1 + 1) / 2 + rect.y1;
        // This rectangle, in design units, serves the tap test; drawHighlight works the band out
        // again in screen pixels. For a list from 100 to 400 and size 60 the centre is 250 and the
        // band runs from 220 to 280.
        highlightRect = {rect.x1, int(c - size / 2.0), rect.x2, int(c + size / 2.0)};
    } else {
        const double c = (rect.x2 - rect.x1 + 1) / 2 + rect.x1;
        highlightRect = {int(c - size / 2.0), rect.y1, int(c + size / 2.0), rect.y2};
    }
}

void ViewTextList::SetHighlightRect(Rgba frame, Rgba fill, int x1, int y1, int x2, int y2)
{
    hasHighlight = true;
    highlightFrame = frame;
    highlightFill = fill;
    highlightRectMode = true;
    highlightRect = {x1, y1, x2, y2};
}

void ViewTextList::SetBackgroundImage(Image* image, int x, int y)
{
    backgroundImage = image;
    backgroundImageX = x;
    backgroundImageY = y;
}

void ViewTextList::SetOverlayImage(Image* image, int x, int y)
{
    overlayImage = image;
    overlayImageX = x;
    overlayImageY = y;
}

ClipRect ViewTextList::screenRect(const ClipRect& r) const
{
    if (!sheet)
        return r;
    // Adding 0.5 before the cast rounds positive coordinates to the nearest pixel.
    return {int(sheet->ToScreenX(r.x1) + 0.5), int(sheet->ToScreenY(r.y1) + 0.5), int(sheet->ToScreenX(r.x2) + 0.5),
            int(sheet->ToScreenY(r.y2) + 0.5)};
}

void ViewTextList::Draw()
{
    if (!active)
        return;
    cp_3d_setBlendMode(1);
    if (backgroundImage)
        backgroundImage->Draw(backgroundImageX, backgroundImageY, 0, 1, 1, 1, 1, 1, 1);
    scroller.SetClip(true);
    if (hasBackground)
        fillRect(screenRect(rect), backgroundColor);
    if (font) {
        font->ResetDrawState();
        font->SetJustification(2);
        font->SetColorCodes(true);
    }
    drawRows();
    // Row callbacks may have changed the blend mode, so it is set again for the fades and what
    // follows.
    cp_3d_setBlendMode(1);
    if (hasEdgeFades)
        drawEdgeFades();
    // The border lies one pixel outside the rectangle and the clip would cut it off; highlight and
    // overlay are drawn unclipped too.
    scroller.SetClip(false);
    if (hasHighlight)
        drawHighlight();
    if (overlayImage)
        overlayImage->Draw(overlayImageX, overlayImageY, 0, 1, 1, 1, 1, 1, 1);
    if (hasBackground) {
        const ClipRect s = screenRect(rect);
        frameRect({s.x1 - 1, s.y1 - 1, s.x2 + 1, s.y2 + 1}, borderColor);
    }
}

void ViewTextList::drawRows()
{
    const bool transform = sheet && sheet->IsTransformEnabled();
    const double period = contentExtent() - 2 * margin;
    int firstCopy = 0, lastCopy = 0;
    if (wrap && period > 0) {
        // Copies of the strip on both sides of the seam fill the rectangle.
        const double h = along() / period;
        const double l = rectExtent() / period / 2;
        // With a period of 600 and an extent of 300, position 150 gives h = 0.25 and l = 0.25, so
        // copies -1 to 0 are drawn. Copy -1 puts row 9 at 690 - 600 = 90, right before row 0 at
        // 150.
        firstCopy = int(std::trunc(h - 2 * l - 0.99));
        lastCopy = int(std::trunc(h));
    }
    const ClipRect s = screenRect(rect);
    const double halfWidth = (s.x2 - s.x1) / 2.0;
    const double halfHeight = (s.y2 - s.y1) / 2.0;
    const double across = std::trunc(acrossExtent() / 2);
    for (int j = firstCopy; j <= lastCopy; ++j) {
        for (int i = 0; i < count; ++i) {
            const double centre = std::trunc(period * j) + std::trunc(rowCentre(i));
            const double cx = vertical ? across : centre;
            const double cy = vertical ? centre : across;
            const double sx = scroller.ContentToScreenXF(cx);
            const double sy = scroller.ContentToScreenYF(cy);
            // A row is skipped only when its centre is more than half the rectangle outside, so a
            // row as large as the rectangle still shows its visible part.
            if (sx < s.x1 - halfWidth || sx > s.x2 + halfWidth || sy < s.y1 - halfHeight || sy > s.y2 + halfHeight)
                continue;
            const int x = int(scroller.ContentToDesignX(cx));
            const int y = int(scroller.ContentToDesignY(cy));
            if (rowCallback)
                rowCallback(i, x, y);
            else if (rowCallbackWithData)
                rowCallbackWithData(i, x, y, rowCallbackData);
            else if (font && !rowTexts[size_t(i)].empty())
                font->Draw(x, int(y - font->MaxCharacterHeight(false) / 2), rowTexts[size_t(i)].c_str());
            // A callback may switch the sheet's transform, so its state is restored before the
            // next row is placed.
            if (sheet)
                sheet->SetTransformEnabled(transform);
        }
    }
}

void ViewTextList::drawEdgeFades() const
{
    const ClipRect s = screenRect(rect);
    const double r = channel(fadeColor.r), g = channel(fadeColor.g), b = channel(fadeColor.b);
    const double a = channel(fadeColor.a);
    if (vertical) {
        const int size = int((sheet ? sheet->ScaleY(fadeSize) : fadeSize) + 0.5);
        // Both ends of the gradient have the same colour and differ only in alpha, full at the
        // list's edge and 0 towards the middle.
        cp_3d_fillRectGradient(s.x1, s.y1, s.x2, s.y1 + size, r, g, b, a, r, g, b, a, r, g, b, 0, r, g, b, 0);
        cp_3d_fillRectGradient(s.x1, s.y2 - size, s.x2, s.y2, r, g, b, 0, r, g, b, 0, r, g, b, a, r, g, b, a);
    } else {
        const int size = int((sheet ? sheet->ScaleX(fadeSize) : fadeSize) + 0.5);
        cp_3d_fillRectGradient(s.x1, s.y1, s.x1 + size, s.y2, r, g, b, a, r, g, b, 0, r, g, b, a, r, g, b, 0);
        cp_3d_fillRectGradient(s.x2 - size, s.y1, s.x2, s.y2, r, g, b, 0, r, g, b, a, r, g, b, 0, r, g, b, a);
    }
}

void ViewTextList::drawHighlight() const
{
    if (highlightRectMode) {
        const ClipRect s = screenRect(highlightRect);
        fillRect(s, highlightFill);
        // As many one-pixel frames as one design unit covers.
        const int lines = std::max(1, int(sheet ? sheet->ScaleX(1) : 1));
        // Each frame lies one pixel further in, so a scale of 2.6 gives two nested lines and a
        // scale below 1 still gives one.
        for (int k = 0; k < lines; ++k)
            frameRect({s.x1 + k, s.y1 + k, s.x2 - k, s.y2 - k}, highlightFrame);
        return;
    }
    const ClipRect s = screenRect(rect);
    ClipRect band;
    if (vertical) {
        const double size = sheet ? sheet->ScaleY(highlightSize) : highlightSize;
        const double middle = (s.y1 + s.y2) / 2.0;
        band = {s.x1, int(middle - size / 2), s.x2, int(middle + size / 2)};
    } else {
        const double size = sheet ? sheet->ScaleX(highlightSize) : highlightSize;
        const double middle = (s.x1 + s.x2) / 2.0;
        band = {int(middle - size / 2), s.y1, int(middle + size / 2), s.y2};
    }
    fillRect(band, highlightFill);
    frameRect(band, highlightFrame);
}
