// A panel of many lines of coloured text with an optional vertical scroll bar (up button, down
// button and a thumb to drag). Lines are added one at a time, formatted, or from a text file,
// wrapped to the panel's width; each line starts in the colour the previous one ended in. When
// the panel is full the oldest line goes. Rectangles are in the design space of a sprite
// sheet; drawing goes through the GPU. Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class AFont;
class SpriteSheet;

class ScrollTextView {
public:
    enum PartState : int { idle = 1, hovered = 2, pressed = 3 };
    struct Rect {
        int x1, y1, x2, y2;
    };
    struct Rgba {
        uint8_t r, g, b, a;
    };
    static constexpr int kScrollBarWidth = 35;
    static constexpr int kThumbWidth = 23;
    static constexpr int kThumbHeight = 48;
    // Longest formatted text, and longest single line, in bytes.
    static constexpr int kFormatBytes = 2047;
    static constexpr int kLineBytes = 1023;

    ScrollTextView() { Reset(); }
    ScrollTextView(const ScrollTextView&) = delete;
    ScrollTextView& operator=(const ScrollTextView&) = delete;

    // Drops every line, then Reset.
    void Free();
    // Every member zero or empty, colours transparent black.
    void Reset();
    void Init(SpriteSheet* sheet, AFont* font, int capacity, char colorCode, bool hasScrollBar, int x1, int y1, int x2,
              int y2);
    void SetFrameColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // Design units between lines; the lines per page follow from it.
    void SetRowHeight(int height);
    void SetVisible(bool on) { visible = on; }
    // Drops every line; the bottom line keeps its value.
    void ClearLines()
    {
        lines.clear();
        addedBytes = 0;
    }
    // Adds one line of at most `length` bytes of the text, in the current colour.
    void AddLine(const char* text, int length);
    // Formats (printf rules) and adds the result wrapped to the panel's width.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Adds a whole text file, wrapped; false, adding nothing, for a missing, unreadable or
    // empty file.
    bool LoadFile(const char* path);
    // Shows the oldest lines.
    void ScrollToStart();
    // Where the first line shown begins in the text added since the lines were last dropped, in
    // bytes. The same text wrapped to another width has other lines but the same places.
    int64_t GetTopPlace() const;
    // Shows first the line that holds that place of the text, or the line nearest to it that a
    // full page can start with.
    void ScrollToPlace(int64_t place);
    // The scroll bar's input, once per frame.
    void Update(int pointerIndex, double seconds);
    void Draw();

    int GetCount() const { return int(lines.size()); }
    int GetCapacity() const { return capacity; }
    // Line 0 is the newest.
    const std::string& GetLine(int index) const { return lines[size_t(index)].text; }
    int GetBottomLine() const { return bottomLine; }
    int GetLinesPerPage() const { return linesPerPage; }
    int GetRowHeight() const { return rowHeight; }
    int GetThumbOffset() const { return thumbOffset; }
    int GetTrackLength() const { return trackLength; }
    Rect GetThumbRect() const { return thumbRect; }
    Rect GetUpButton() const { return upButton; }
    Rect GetDownButton() const { return downButton; }
    Rect GetTextRect() const { return textRect; }
    int GetThumbState() const { return thumbState; }
    int GetUpState() const { return upState; }
    int GetDownState() const { return downState; }

private:
    void computeShades();
    void placeThumb();
    void placeThumbAt(int top);
    // Wraps the text to the width of the text rectangle with colour codes on and adds each line.
    void addWrapped(const char* text, int length);
    void addLine(const char* text, int length, int64_t place);
    // The bottom line that shows the oldest lines first.
    int startBottomLine() const;
    // The press state of a button after this frame's pointer, scrolling by `step` lines when a
    // press is released over it.
    int updateButton(int state, bool inside, bool down, int step);
    Rect toScreen(const Rect& r) const;
    double toScreenX(double v) const;
    double toScreenY(double v) const;
    void drawLines();
    void drawScrollBar();
    void drawBevelledBox(const Rect& r, int shade) const;
    void drawArrow(const Rect& button, bool upward) const;
    void fill(int x1, int y1, int x2, int y2, const Rgba& c) const;

    struct Line {
        std::string text;
        int64_t place; // where it begins in the text added
    };
    std::deque<Line> lines; // front: the newest
    int64_t addedBytes = 0;
    SpriteSheet* sheet = nullptr;
    AFont* font = nullptr;
    int capacity = 0;
    bool visible = false;
    Rect outer{}, textArea{}, inner{};
    int marginX = 0, marginY = 0;
    Rect textRect{};
    Rgba frameColor{}, backgroundColor{};
    std::string currentCode; // the code character the next line starts with, whole
    Rgba shades[8]{};
    int scrollBarWidth = 0;
    int thumbOffset = 0;
    int trackLength = 0, trackTop = 0, trackBottom = 0;
    int thumbWidth = 0, thumbHeight = 0;
    Rect thumbRect{};
    int thumbState = 0, upState = 0, downState = 0;
    Rect upButton{}, downButton{};
    int bottomLine = 0;
    int linesPerPage = 0;
    int rowHeight = 0;
    bool hasScrollBar = false;
};
