/*
 * Shows a bounded log of text lines with an optional scroll bar. Text from Printf and LoadFile is
 * broken to the box width by the font and joins the front of the list, so index 0 is the newest
 * line and bottomLine counts back from it. The scroll calls and the mouse change bottomLine and
 * the thumb, and Draw paints lines upwards from there. Rectangles are kept in design units and
 * turned into screen units when drawn. Init has to run first, since it supplies the font, the
 * capacity and the rectangles.
 */
#include "ScrollTextView.h"

#include "platform/cp_app.h"
#include "text/fonts/AFont.h"

#include "core/math/rects.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/input/cp_inputstate.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Shades of the frame colour for the bevelled parts: edges left, top, right, bottom, then the
// fills of an idle, a hovered and a pressed part.
constexpr double kShadeFactors[7] = {160 / 255.0, 1, 125 / 255.0, 75 / 255.0, 200 / 255.0, 225 / 255.0, 170 / 255.0};
constexpr int kShadeIdle = 4, kShadeHovered = 5, kShadePressed = 6;

int nearest(double v)
{
    return int(std::floor(v + 0.5));
}

int shadeFor(int state)
{
    return state == ScrollTextView::pressed ? kShadePressed : state == ScrollTextView::hovered ? kShadeHovered : kShadeIdle;
}

bool contains(const ScrollTextView::Rect& r, const IntPoint& p)
{
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

} // namespace

void ScrollTextView::Free()
{
    lines.clear();
    Reset();
}

// Forgets the sheet and the font without deleting them.
void ScrollTextView::Reset()
{
    ClearLines();
    sheet = nullptr;
    font = nullptr;
    capacity = 0;
    visible = false;
    outer = textArea = inner = textRect = thumbRect = upButton = downButton = Rect{0, 0, 0, 0};
    marginX = marginY = 0;
    frameColor = backgroundColor = Rgba{0, 0, 0, 0};
    currentCode.clear();
    std::fill(std::begin(shades), std::end(shades), Rgba{0, 0, 0, 0});
    scrollBarWidth = 0;
    thumbOffset = trackLength = trackTop = trackBottom = 0;
    thumbWidth = thumbHeight = 0;
    thumbState = upState = downState = 0;
    bottomLine = linesPerPage = rowHeight = 0;
    hasScrollBar = false;
}

void ScrollTextView::Init(SpriteSheet* designSheet, AFont* textFont, int lineCapacity, char colorCode,
                          bool withScrollBar, int x1, int y1, int x2, int y2)
{
    Free();
    sheet = designSheet;
    font = textFont;
    hasScrollBar = withScrollBar;
    capacity = std::max(0, lineCapacity);
    visible = true;
    currentCode.assign(1, colorCode);
    scrollBarWidth = kScrollBarWidth;

    outer = {x1, y1, x2, y2};
    textArea = {x1, y1, withScrollBar ? x2 - (kScrollBarWidth + 1) : x2, y2};
    inner = {textArea.x1 + 1, textArea.y1 + 1, textArea.x2 - 1, textArea.y2 - 1};
    marginX = marginY = 4;
    textRect = {textArea.x1 + marginX, textArea.y1 + marginY, textArea.x2 - marginX, textArea.y2 - marginY};

    frameColor = {255, 255, 255, 255};
    backgroundColor = {0, 0, 0, 255};
    computeShades();

    const int c = x2 - 17; // the bar's centre
    upButton = {c - 17, y1, c + 17, y1 + 32};
    downButton = {c - 17, y2 - 32, c + 17, y2};
    thumbState = upState = downState = idle;
    thumbWidth = kThumbWidth;
    thumbHeight = kThumbHeight;
    trackTop = y1 + 59;
    trackBottom = y2 - 59;
    // The track stops 59 units short of each end: with y1 = 0 and y2 = 400 it runs from 59 to 341
    // and is 282 long. The view must be at least 118 tall, because std::clamp needs a lower bound
    // not above the upper.
    trackLength = y2 - y1 - 118;
    // Offsets count upwards from trackBottom, so the thumb starts at the top; in the same example
    // it spans 36 to 82, centred on 59.
    thumbOffset = trackLength;
    thumbRect = {c - 11, y2 - thumbOffset - 82, c + 11, y2 - thumbOffset - 36};

    bottomLine = 0;
    // Comes last because the page size is worked out from inner and textRect.
    SetRowHeight(font ? int(font->MaxCharacterHeight(false) * 1.5) : 0);
}

void ScrollTextView::computeShades()
{
    auto scaled = [](uint8_t channel, double f) { return uint8_t(std::clamp(int(channel * f), 0, 255)); };
    for (int k = 0; k < 7; ++k) {
        const double f = kShadeFactors[k];
        shades[k] = {scaled(frameColor.r, f), scaled(frameColor.g, f), scaled(frameColor.b, f), frameColor.a};
    }
    shades[7] = {0, 0, 0, 255};
}

void ScrollTextView::SetFrameColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    frameColor = {r, g, b, a};
    computeShades();
}

void ScrollTextView::SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    backgroundColor = {r, g, b, a};
    computeShades();
}

// A page holds whole rows only: with y1 = 0, y2 = 200 and a height of 20, (199 - 4 + 1) / 20 gives
// 9. A height of 0 or less gives a page of 0 instead of a division by zero.
void ScrollTextView::SetRowHeight(int height)
{
    rowHeight = height;
    linesPerPage = height > 0 ? (inner.y2 - textRect.y1 + 1) / height : 0;
}

// Places the thumb from bottomLine: 0 is the bottom of the track, the oldest page the top. With a
// track of 282, 30 lines and 10 to a page, bottomLine 5 gives 282 / 20 * 5 = 70.5, cut to 70. When
// everything fits on one page the thumb rests at the top.
void ScrollTextView::placeThumb()
{
    const int count = GetCount();
    const int d = count - linesPerPage;
    thumbOffset = d >= 1 ? std::clamp(int(double(trackLength) / d * bottomLine), 0, trackLength) : trackLength;
    placeThumbAt(trackBottom - thumbOffset - kThumbHeight / 2 + 1);
}

void ScrollTextView::placeThumbAt(int top)
{
    const int left = outer.x2 - kScrollBarWidth / 2 - kThumbWidth / 2;
    thumbRect = {left, top, left + kThumbWidth - 1, top + kThumbHeight - 2};
}

void ScrollTextView::AddLine(const char* text, int length)
{
    addLine(text, length, addedBytes);
    addedBytes += std::max(0, length);
}

// Stores one line, dropping the oldest when the list is full. bottomLine stays as it is, so a view
// scrolled back moves on by one line each time.
void ScrollTextView::addLine(const char* text, int length, int64_t place)
{
    std::string line = "^";
    line += currentCode;
    for (int i = 0; text && i < length && text[i] && int(line.size()) < kLineBytes; ++i)
        line += text[i];
    if (capacity <= 0)
        return;
    if (GetCount() >= capacity)
        lines.pop_back();
    lines.push_front({line, place});
    // The next line goes on in the colour this one ended in, its code written as the whole
    // character the font reads.
    if (font) {
        if (std::string code = font->LastColorEscape(line.c_str()); !code.empty())
            currentCode = std::move(code);
    }
    placeThumb();
}

// Cuts the text into lines as the font fits them, until it reports nothing used. With addedBytes
// at 100, lines that use 30 and 25 bytes get the places 100 and 130; the total moves on only after
// the loop.
void ScrollTextView::addWrapped(const char* text, int length)
{
    if (!font)
        return;
    const bool colorCodes = font->GetColorCodes();
    font->SetColorCodes(true);
    const double width = textRect.x2 - textRect.x1;
    int at = 0;
    for (;;) {
        const int used = font->FitLine(text + at, length - at, width);
        if (used <= 0)
            break;
        addLine(font->GetFitLine(), used, addedBytes + at);
        at += used;
    }
    addedBytes += std::max(0, length);
    font->SetColorCodes(colorCodes);
}

void ScrollTextView::Printf(const char* format, ...)
{
    char buffer[kFormatBytes + 1];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (written < 0)
        return;
    // vsnprintf returns the length the whole text would have had, so it is limited to what the
    // buffer holds. The final NUL is passed on as well: "abc" moves the places on by 4.
    const int length = std::min(written, kFormatBytes);
    addWrapped(buffer, length + 1);
}

// Reads the file before touching the lines, so a failed load leaves them as they were. An empty
// file counts as a failure.
bool ScrollTextView::LoadFile(const char* path)
{
    FILE* file = path ? cp_openRegularFile(cp_path(path).c_str(), SIZE_MAX) : nullptr;
    if (!file)
        return false;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    const size_t bytes = size_t(std::min<long>(size, INT_MAX));
    std::vector<char> text(bytes + 1, 0);
    const bool whole = std::fread(text.data(), 1, bytes, file) == bytes;
    std::fclose(file);
    if (!whole)
        return false;
    const int64_t feeds = 1 + std::count(text.begin(), text.end() - 1, '\n');
    // Wants room for twice the file's lines. With 50 lines held and 100 in the file, a capacity of
    // 200 is below 250, so the held lines are dropped and it grows to 50 + 1000 = 1050; grown is
    // worked out before ClearLines empties the list.
    if (capacity < GetCount() + 2 * feeds) {
        const int64_t grown = GetCount() + 10 * feeds;
        ClearLines();
        capacity = int(std::min<int64_t>(grown, INT_MAX));
    }
    addWrapped(text.data(), int(bytes));
    return true;
}

// The bottomLine that shows the oldest page: 30 lines at 10 to a page give 20, and fewer lines
// than a page give 0.
int ScrollTextView::startBottomLine() const
{
    return std::max(0, linesPerPage > 0 ? GetCount() - linesPerPage : GetCount() - 1);
}

void ScrollTextView::ScrollToStart()
{
    bottomLine = startBottomLine();
    placeThumb();
}

// Finds the oldest line on show. With 30 lines, 10 to a page and bottomLine 5, fromStart is 15 and
// top is 14, nine rows above index 5.
int64_t ScrollTextView::GetTopPlace() const
{
    const int fromStart = std::max(0, startBottomLine() - bottomLine);
    const int top = GetCount() - 1 - fromStart;
    return top >= 0 ? lines[size_t(top)].place : 0;
}

void ScrollTextView::ScrollToPlace(int64_t place)
{
    // The newest line that begins at or before the place holds it.
    int fromStart = 0;
    for (int index = GetCount() - 1; index >= 0 && lines[size_t(index)].place <= place; --index)
        fromStart = GetCount() - 1 - index;
    const int start = startBottomLine();
    bottomLine = std::clamp(start - fromStart, 0, start);
    placeThumb();
}

// A button acts on release, and only if the mouse is still inside; leaving it while pressed
// cancels the step. Indices rise with age, so the up button passes +1.
int ScrollTextView::updateButton(int state, bool inside, bool down, int step)
{
    if (!inside)
        return idle;
    if (down)
        return pressed;
    if (state == pressed) {
        const int target = bottomLine + step;
        if (target >= 0 && target <= GetCount() - linesPerPage) {
            bottomLine = target;
            placeThumb();
        }
    }
    return hovered;
}

void ScrollTextView::Update(int, double)
{
    cp_assertGameThread("ScrollTextView::Update");
    if (!visible || !hasScrollBar)
        return;
    CP_INPUT_POS raw{0, 0};
    cp_inputGetMousePos(&raw);
    IntPoint p{raw.x, raw.y};
    if (sheet)
        p = sheet->ToDesignPoint(p);
    const bool down = cp_inputGetMouseButton();
    // While the thumb is held the buttons are left alone, and the drag goes on even when the mouse
    // leaves the thumb.
    if (thumbState != pressed) {
        upState = updateButton(upState, contains(upButton, p), down, +1);
        downState = updateButton(downState, contains(downButton, p), down, -1);
        thumbState = !contains(thumbRect, p) ? idle : down ? pressed : hovered;
        return;
    }
    if (!down) {
        thumbState = contains(thumbRect, p) ? hovered : idle;
        return;
    }
    const int count = GetCount();
    const int y = std::clamp(p.y, trackTop, trackBottom);
    const int offset = trackBottom - y;
    // The track is shared out in equal steps, one per position: with a track of 282 and 20 lines
    // beyond the page there are 21 steps of about 13.4, so offset 70 gives 5. The very top maps
    // straight to the oldest page.
    if (linesPerPage >= count)
        bottomLine = 0;
    else if (offset == trackLength)
        bottomLine = count - linesPerPage;
    else
        bottomLine = std::max(0, int(std::min(double(count - linesPerPage),
                                              offset / (double(trackLength) / (count - linesPerPage + 1)))));
    // The thumb stays where the mouse put it; placeThumb would make it jump between line
    // positions.
    thumbOffset = offset;
    placeThumbAt(y + 1 - kThumbHeight / 2);
}

double ScrollTextView::toScreenX(double v) const
{
    return sheet ? sheet->ToScreenX(v) : v;
}

double ScrollTextView::toScreenY(double v) const
{
    return sheet ? sheet->ToScreenY(v) : v;
}

ScrollTextView::Rect ScrollTextView::toScreen(const Rect& r) const
{
    return {nearest(toScreenX(r.x1)), nearest(toScreenY(r.y1)), nearest(toScreenX(r.x2)), nearest(toScreenY(r.y2))};
}

void ScrollTextView::fill(int x1, int y1, int x2, int y2, const Rgba& c) const
{
    cp_3d_fillRect(x1, y1, x2, y2, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

void ScrollTextView::Draw()
{
    cp_assertGameThread("ScrollTextView::Draw");
    if (!visible)
        return;
    if (frameColor.a != 0 || backgroundColor.a != 0) {
        if (backgroundColor.a != 0) {
            const Rect r = toScreen(outer);
            fill(r.x1, r.y1, r.x2, r.y2, backgroundColor);
        }
        if (frameColor.a != 0) {
            const Rect r = toScreen(textArea);
            fill(r.x1, r.y1, r.x2, r.y1, frameColor);
            fill(r.x1, r.y2, r.x2, r.y2, frameColor);
            fill(r.x1, r.y1, r.x1, r.y2, frameColor);
            fill(r.x2, r.y1, r.x2, r.y2, frameColor);
        }
    }
    drawLines();
    if (hasScrollBar)
        drawScrollBar();
}

void ScrollTextView::drawLines()
{
    if (!font)
        return;
    font->ResetDrawState();
    font->SetColorCodes(true);
    font->SetVirtualCoordinates(0);
    const Rect clip = toScreen(inner);
    font->SetClipping(true);
    font->SetClipRect(clip.x1, clip.y1, clip.x2, clip.y2);
    const int count = GetCount();
    const int x = nearest(toScreenX(textRect.x1));
    const int step = nearest(sheet ? sheet->ScaleY(rowHeight) : rowHeight);
    int index = 0;
    int y = 0;
    // If everything fits, the oldest line sits at the top of the text. The oldest page is anchored
    // there too, with one newer line started below it. Elsewhere rows are set from the bottom
    // edge, and the next newer line, if there is one, goes a step lower for the clip to cut.
    if (linesPerPage >= count) {
        y = nearest(toScreenY(textRect.y1 + double(rowHeight) * (count - 1)));
    } else if (count - bottomLine == linesPerPage) {
        index = bottomLine - 1;
        y = nearest(toScreenY(textRect.y1 + double(rowHeight) * linesPerPage));
    } else {
        index = bottomLine;
        y = nearest(toScreenY(textRect.y2) - font->MaxCharacterHeight(false));
        if (bottomLine >= 1) {
            index = bottomLine - 1;
            y += step;
        }
    }
    // One step above the clip, so that a row partly visible at the top is still drawn.
    const int top = clip.y1 - step;
    for (index = std::max(0, index); y > top && index < count; ++index) {
        font->SelectColorCode(font->ColorCodeOf(currentCode.c_str()));
        font->SetJustification(0);
        font->Draw(x, y, lines[size_t(index)].text.c_str());
        y -= step;
    }
    font->ResetDrawState();
}

void ScrollTextView::drawBevelledBox(const Rect& r, int shade) const
{
    const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
    fill(x1 + 2, y1 + 2, x2 - 2, y2 - 2, shades[shade]);
    fill(x1, y1 + 1, x1, y2, shades[0]);
    fill(x1 + 1, y1 + 2, x1 + 1, y2 - 1, shades[0]);
    fill(x1, y1, x2 - 1, y1, shades[1]);
    fill(x1 + 1, y1 + 1, x2 - 2, y1 + 1, shades[1]);
    fill(x2, y1, x2, y2 - 1, shades[2]);
    fill(x2 - 1, y1 + 1, x2 - 1, y2 - 2, shades[2]);
    fill(x1 + 1, y2, x2, y2, shades[3]);
    fill(x1 + 2, y2 - 1, x2 - 1, y2 - 1, shades[3]);
}

void ScrollTextView::drawArrow(const Rect& button, bool upward) const
{
    const Rect r = toScreen(button);
    const double cx = (r.x1 + r.x2) / 2.0, cy = (r.y1 + r.y2) / 2.0;
    // Half the button's shorter side: at 34 by 32, s is 16, and the arrow is 16 high and 16 wide
    // around the centre.
    const double s = std::min(r.x2 - r.x1, r.y2 - r.y1) / 2.0;
    const double apex = upward ? cy - s / 2 : cy + s / 2;
    const double base = upward ? apex + s : apex - s;
    const double positions[6] = {cx, apex, cx + s / 2, base, cx - s / 2, base};
    const double texCoords[6] = {};
    cp_3d_drawTriangles(-1, texCoords, positions, 3, 0, 0, 0, 1);
}

// A frame alpha of 0 hides the bar, but Update still answers the mouse.
void ScrollTextView::drawScrollBar()
{
    if (frameColor.a == 0)
        return;
    drawBevelledBox(toScreen(upButton), shadeFor(upState));
    drawArrow(upButton, true);
    drawBevelledBox(toScreen(downButton), shadeFor(downState));
    drawArrow(downButton, false);
    const Rect track = toScreen({outer.x2 - kScrollBarWidth + 1, upButton.y2 + 2, outer.x2, downButton.y1 - 2});
    fill(track.x1, track.y1, track.x1, track.y2, frameColor);
    fill(track.x2, track.y1, track.x2, track.y2, frameColor);
    fill(track.x1, track.y1, track.x2, track.y1, frameColor);
    fill(track.x1, track.y2, track.x2, track.y2, frameColor);
    drawBevelledBox(toScreen(thumbRect), shadeFor(thumbState));
}
