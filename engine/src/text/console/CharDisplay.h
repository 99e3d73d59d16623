// A fixed grid of character cells drawn with a font: every cell holds one code point, a
// foreground colour index and an optional background colour index into the display's table of
// 256 colours. The grid sits at a position with a cell size (design coordinates of the font's
// sprite sheet when the design flag is set, else screen pixels) and is drawn letter by letter
// through that sheet with its transform switched off.
//
// Text is placed by PrintText: UTF-8 read leniently (a byte that starts no sequence is its own
// code point), '\n' starts the next row and scrolls the grid at the bottom, '^' colour codes
// when they are on, and wrapping at the right edge when it is on. Game thread only.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

class AFont;
class SpriteSheet;

// One cell, copied whole when the grid scrolls. An all-zero cell is blank.
struct CharCell {
    uint32_t codePoint;
    uint8_t color;
    uint8_t hasBackground;
    uint8_t background;
    uint8_t pad;
};
static_assert(sizeof(CharCell) == 8);

// A cell's screen rectangle, corners inclusive.
struct CharCellRect {
    int32_t row, column;
    int32_t x1, y1, x2, y2;
};

class CharDisplay {
public:
    static constexpr int kFormatBufferSize = 1024;

    CharDisplay();
    virtual ~CharDisplay();
    CharDisplay(const CharDisplay&) = delete;
    CharDisplay& operator=(const CharDisplay&) = delete;

    // Every member to its empty value; alpha 1.
    virtual void Clear();
    // Releases the two cell arrays.
    virtual void Free();
    // Configures and allocates a blank grid, lays it out and writes colours 0..19.
    virtual void Setup(int x, int y, int columns, int rows, int cellWidth, int cellHeight, AFont* font,
                       double scale, bool design);
    virtual void Update(double seconds);
    virtual void Draw();
    // Formats (cut to the 1023-byte buffer) and prints at (col, row).
    void Printf(int col, int row, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // From (col, row) in colour 1 without a background; the position is not kept.
    virtual void Print(int col, int row, const char* text);
    // Blanks one row, which must lie in the grid.
    virtual void ClearLine(int row);

    // Recomputes every cell rectangle for a new origin; nothing without a sprite sheet.
    void Layout(int x, int y);
    void SetFallbackFont(AFont* font, double scale);
    void SetColor(int index, int r, int g, int b);
    void SetAlpha(double value) { alpha = value; }
    double GetAlpha() const { return alpha; }
    void SetColorCodes(bool on) { colorCodes = on; }
    void SetWrap(bool on) { wrap = on; }

    // The placement engine: column, row and colour are the caller's and move with the text.
    void PrintText(int& col, int& row, int& color, bool background, int backgroundColor, const char* text);
    void ClearAll();
    void SetCellChar(int col, int row, uint32_t codePoint);
    void SetCellColor(int col, int row, int color);
    uint32_t GetCellChar(int col, int row) const;
    int GetCellColor(int col, int row) const;
    const CharCell* GetCell(int col, int row) const;
    // (-1, -1)-(-1, -1) outside the grid.
    CharCellRect GetCellRect(int col, int row) const;
    // Top-left of cell (0, 0) and bottom-right of the last cell, screen pixels.
    void GetBounds(int* x1, int* y1, int* x2, int* y2) const;
    // The cell column or row under a screen coordinate (not clamped); -1 without a sheet.
    int ColumnAt(int x) const;
    int RowAt(int y) const;

    // Move a region of cells (count times); all four corners -1 means the whole grid.
    void ScrollUp(int count, bool clear, int x1, int y1, int x2, int y2);
    void ScrollDown(int count, bool clear, int x1, int y1, int x2, int y2);
    void ScrollLeft(int count, bool clear, int x1, int y1, int x2, int y2);
    void ScrollRight(int count, bool clear, int x1, int y1, int x2, int y2);
    // Copies a block of cells into another display, clipped to both grids.
    virtual void CopyCells(CharDisplay& destination, int dx, int dy, int sx, int sy, int width, int height) const;

    int GetColumns() const { return columns; }
    int GetRows() const { return rows; }
    AFont* GetFont() const { return font; }
    AFont* GetFallbackFont() const { return fallbackFont; }

protected:
    CharCell& cellAt(int col, int row) { return cells[size_t(row) * size_t(columns) + size_t(col)]; }
    bool inside(int col, int row) const { return col >= 0 && col < columns && row >= 0 && row < rows; }
    // '\n': column 0 of the next row, scrolling the whole grid up at the bottom.
    void newLine(int& col, int& row);
    void releaseArrays();
    void drawCells();
    void formatInto(const char* format, va_list args);

    double colors[256][3] = {};
    AFont* font = nullptr;
    AFont* fallbackFont = nullptr;
    int x = 0, y = 0;
    int columns = 0, rows = 0;
    int cellWidth = 0, cellHeight = 0;
    double scale = 0;
    double fallbackScale = 0;
    bool design = false;
    char formatBuffer[kFormatBufferSize] = {};
    double alpha = 1.0;
    SpriteSheet* sheet = nullptr;
    std::vector<CharCellRect> cellRects;
    std::vector<CharCell> cells;
    bool colorCodes = false;
    bool wrap = false;
};
