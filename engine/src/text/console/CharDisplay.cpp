/*
 * Keeps a grid of character cells and draws it with a font's letter images. Cells and their screen
 * rectangles lie in two parallel row-major arrays: Setup sizes both and calls Layout to fill the
 * rectangles, printing and scrolling change only the cells, and Draw reads the two side by side.
 * Cells hold colour indices rather than colours, so SetColor also recolours text already printed.
 * Without a font that has a sprite sheet there is no layout and nothing is drawn, though text is
 * still stored.
 */
#include "CharDisplay.h"

#include "text/fonts/AFont.h"

#include "core/math/rects.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Colours 0..19 of every grid: black, white, eight hues, then ten greys.
constexpr uint8_t kDefaultColors[20][3] = {
    {0, 0, 0},      {255, 255, 255}, {250, 0, 0},     {250, 140, 0},   {250, 250, 0},
    {100, 250, 0},  {0, 250, 250},   {50, 50, 250},   {140, 60, 250},  {250, 0, 250},
    {20, 20, 20},   {41, 41, 41},    {62, 62, 62},    {84, 84, 84},    {106, 106, 106},
    {128, 128, 128}, {147, 147, 147}, {170, 170, 170}, {211, 211, 211}, {234, 234, 234},
};

// One code point of printed text. A lead byte takes as many continuation bytes as it announces
// (their low six bits, unchecked); any other byte is a code point of its own value. A sequence
// cut off by the end of the text is read as its lead byte alone.
uint32_t decodeLenient(const unsigned char*& p)
{
    const unsigned char lead = *p++;
    int more;
    uint32_t value;
    if (lead < 0x80)
        return lead;
    // The lead's high bits give the length: C3 announces one more byte, so C3 A9 becomes (3 << 6)
    // | 29 hex, which is E9.
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        value = lead & 0x07;
    } else {
        return lead;
    }
    // Looks ahead before consuming anything, so p never steps over the terminator.
    for (int i = 0; i < more; ++i)
        if (p[i] == 0)
            return lead;
    for (int i = 0; i < more; ++i)
        value = (value << 6) | (*p++ & 0x3F);
    return value;
}

// The inclusive range a region scroll works on: from..to when 0 <= from <= to, clamped into
// the grid, else the whole size.
void scrollRange(int from, int to, int size, int* first, int* last)
{
    // Callers pass -1 for the whole size. With size 80, 5..200 becomes 5..79 and 90..95 becomes
    // 79..79. The clamp needs a size of at least 1, which is why the scrolls return early on an
    // empty grid.
    if (from >= 0 && from <= to) {
        *first = std::clamp(from, 0, size - 1);
        *last = std::clamp(to, *first, size - 1);
    } else {
        *first = 0;
        *last = size - 1;
    }
}

} // namespace

// During construction a virtual call stops at this class, so a derived class has to clear its own
// fields.
CharDisplay::CharDisplay()
{
    Clear();
}

CharDisplay::~CharDisplay()
{
    releaseArrays();
    CharDisplay::Clear();
}

void CharDisplay::Clear()
{
    std::memset(colors, 0, sizeof colors);
    font = fallbackFont = nullptr;
    x = y = columns = rows = cellWidth = cellHeight = 0;
    scale = fallbackScale = 0;
    design = false;
    formatBuffer[0] = 0;
    alpha = 1.0;
    sheet = nullptr;
    cellRects.clear();
    cells.clear();
    colorCodes = wrap = false;
}

void CharDisplay::releaseArrays()
{
    std::vector<CharCellRect>().swap(cellRects);
    std::vector<CharCell>().swap(cells);
}

void CharDisplay::Free()
{
    releaseArrays();
}

void CharDisplay::Setup(int newX, int newY, int newColumns, int newRows, int newCellWidth, int newCellHeight,
                        AFont* newFont, double newScale, bool newDesign)
{
    columns = std::max(newColumns, 0);
    rows = std::max(newRows, 0);
    cellWidth = newCellWidth;
    cellHeight = newCellHeight;
    font = newFont;
    scale = newScale;
    sheet = nullptr;
    design = newDesign;
    if (font) {
        sheet = font->GetSpriteSheet();
        // A design grid takes in the sheet's scale only if the sheet is ready by now, and the
        // font's own scale comes on top: 2 asked, 1.5 from the sheet and 1 from the font make 3.
        if (sheet && design && font->IsSpriteSheetReady())
            scale *= sheet->GetScaleX();
        scale *= font->GetScale();
    }
    releaseArrays();
    const size_t count = size_t(columns) * size_t(rows);
    cellRects.assign(count, CharCellRect{});
    cells.assign(count, CharCell{});
    Layout(newX, newY);
    colorCodes = false;
    wrap = false;
    alpha = 1.0;
    for (int i = 0; i < 20; ++i)
        SetColor(i, kDefaultColors[i][0], kDefaultColors[i][1], kDefaultColors[i][2]);
}

void CharDisplay::Layout(int newX, int newY)
{
    // Returns before x and y are stored, so a grid without a sheet keeps its old position.
    if (!sheet)
        return;
    x = newX;
    y = newY;
    int width = cellWidth, height = cellHeight, left = x, top = y;
    if (design) {
        // Cut to whole pixels before the multiplication, so all cells are equally wide: if 10
        // scales to 12.5, cells are 12 wide and column 4 starts 48 pixels in, not 50.
        width = int(sheet->ScaleX(cellWidth));
        height = int(sheet->ScaleY(cellHeight));
        left = int(sheet->ToScreenX(x));
        top = int(sheet->ToScreenY(y));
    }
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            CharCellRect& r = cellRects[size_t(row) * size_t(columns) + size_t(col)];
            r.row = row;
            r.column = col;
            r.x1 = left + col * width;
            r.y1 = top + row * height;
            r.x2 = r.x1 + width - 1;
            r.y2 = r.y1 + height - 1;
        }
}

// Unlike the main font's, this scale is used as given, with no sheet or font scale multiplied in.
// Setup leaves both fields alone.
void CharDisplay::SetFallbackFont(AFont* newFont, double newScale)
{
    fallbackFont = newFont;
    fallbackScale = newScale;
}

void CharDisplay::SetColor(int index, int r, int g, int b)
{
    if (index < 0 || index > 255)
        return;
    colors[index][0] = r / 255.0;
    colors[index][1] = g / 255.0;
    colors[index][2] = b / 255.0;
}

void CharDisplay::Update(double)
{
}

void CharDisplay::formatInto(const char* format, va_list args)
{
    // Longer output is cut at the buffer's end.
    std::vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
}

void CharDisplay::Printf(int col, int row, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formatInto(format, args);
    va_end(args);
    // Virtual, so on a console this also tells the listeners and moves the cursor. The text lives
    // in the shared formatBuffer and lasts only until the next Printf.
    Print(col, row, formatBuffer);
}

void CharDisplay::Print(int col, int row, const char* text)
{
    // A local copy, so the effect of a colour code ends with this call.
    int color = 1;
    PrintText(col, row, color, false, 0, text);
}

void CharDisplay::newLine(int& col, int& row)
{
    col = 0;
    ++row;
    if (row >= rows) {
        ScrollUp(1, true, -1, -1, -1, -1);
        row = rows - 1;
    }
}

// col, row and color come back as the text left them, which is how CharConsole keeps its cursor.
// Cells outside the grid are skipped but still counted: text begun at column -2 shows from its
// third character.
void CharDisplay::PrintText(int& col, int& row, int& color, bool background, int backgroundColor, const char* text)
{
    if (!text)
        return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const uint32_t c = decodeLenient(p);
        if (colorCodes && c == '^') {
            if (!*p)
                break;
            // ^5 selects colour 5 and ^c colour 12. Another character is swallowed without effect,
            // so ^^ prints nothing.
            const uint32_t code = decodeLenient(p);
            if (code >= '0' && code <= '9')
                color = int(code - '0');
            else if (code >= 'a' && code <= 'z')
                color = 10 + int(code - 'a');
            continue;
        }
        if (c == '\n') {
            newLine(col, row);
            continue;
        }
        // Checked before a cell is written, not after, so 80 characters in 80 columns leave col at
        // 80, and a newline that follows moves down one row instead of two.
        if (wrap && col >= columns)
            newLine(col, row);
        if (inside(col, row)) {
            CharCell& cell = cellAt(col, row);
            cell.codePoint = c;
            cell.color = uint8_t(color);
            // Without a background the cell keeps the one it already had.
            if (background) {
                cell.hasBackground = 1;
                cell.background = uint8_t(backgroundColor);
            }
        }
        ++col;
    }
}

void CharDisplay::ClearLine(int row)
{
    if (row < 0 || row >= rows)
        return;
    std::fill_n(&cellAt(0, row), columns, CharCell{});
}

void CharDisplay::ClearAll()
{
    std::fill(cells.begin(), cells.end(), CharCell{});
}

void CharDisplay::SetCellChar(int col, int row, uint32_t codePoint)
{
    if (inside(col, row))
        cellAt(col, row).codePoint = codePoint;
}

void CharDisplay::SetCellColor(int col, int row, int color)
{
    if (inside(col, row))
        cellAt(col, row).color = uint8_t(color);
}

uint32_t CharDisplay::GetCellChar(int col, int row) const
{
    return inside(col, row) ? cells[size_t(row) * size_t(columns) + size_t(col)].codePoint : 0;
}

int CharDisplay::GetCellColor(int col, int row) const
{
    return inside(col, row) ? cells[size_t(row) * size_t(columns) + size_t(col)].color : 0;
}

const CharCell* CharDisplay::GetCell(int col, int row) const
{
    return inside(col, row) ? &cells[size_t(row) * size_t(columns) + size_t(col)] : nullptr;
}

CharCellRect CharDisplay::GetCellRect(int col, int row) const
{
    if (!inside(col, row))
        return {row, col, -1, -1, -1, -1};
    return cellRects[size_t(row) * size_t(columns) + size_t(col)];
}

void CharDisplay::GetBounds(int* x1, int* y1, int* x2, int* y2) const
{
    // On an empty grid both lookups fall outside and all four values are -1.
    const CharCellRect first = GetCellRect(0, 0);
    const CharCellRect last = GetCellRect(columns - 1, rows - 1);
    *x1 = first.x1;
    *y1 = first.y1;
    *x2 = last.x2;
    *y2 = last.y2;
}

int CharDisplay::ColumnAt(int screenX) const
{
    if (!sheet)
        return -1;
    // The same whole-pixel width as in Layout, so the answer agrees with the drawn cells: width 12
    // and left 10 put pixel 35 in column 2. The result is not limited to the grid and can be
    // columns or more.
    const int width = design ? int(sheet->ScaleX(cellWidth)) : cellWidth;
    const int left = design ? int(sheet->ToScreenX(x)) : x;
    return width != 0 ? (screenX - left) / width : -1;
}

int CharDisplay::RowAt(int screenY) const
{
    if (!sheet)
        return -1;
    const int height = design ? int(sheet->ScaleY(cellHeight)) : cellHeight;
    const int top = design ? int(sheet->ToScreenY(y)) : y;
    return height != 0 ? (screenY - top) / height : -1;
}

void CharDisplay::ScrollUp(int count, bool clear, int x1, int y1, int x2, int y2)
{
    if (columns <= 0 || rows <= 0)
        return;
    int top, bottom, left, right;
    scrollRange(y1, y2, rows, &top, &bottom);
    scrollRange(x1, x2, columns, &left, &right);
    const int width = right - left + 1;
    for (int n = 0; n < count; ++n) {
        // Top row first, so each row is copied up before it is overwritten. With clear false the
        // bottom row keeps its cells and stands there twice, which CharConsole uses to split a
        // line.
        for (int row = top; row < bottom; ++row)
            std::copy_n(&cellAt(left, row + 1), width, &cellAt(left, row));
        if (clear)
            std::fill_n(&cellAt(left, bottom), width, CharCell{});
    }
}

void CharDisplay::ScrollDown(int count, bool clear, int x1, int y1, int x2, int y2)
{
    if (columns <= 0 || rows <= 0)
        return;
    int top, bottom, left, right;
    scrollRange(y1, y2, rows, &top, &bottom);
    scrollRange(x1, x2, columns, &left, &right);
    const int width = right - left + 1;
    for (int n = 0; n < count; ++n) {
        // Bottom row first, the mirror of ScrollUp: the other order would fill the region with the
        // top row.
        for (int row = bottom; row > top; --row)
            std::copy_n(&cellAt(left, row - 1), width, &cellAt(left, row));
        if (clear)
            std::fill_n(&cellAt(left, top), width, CharCell{});
    }
}

void CharDisplay::ScrollLeft(int count, bool clear, int x1, int y1, int x2, int y2)
{
    if (columns <= 0 || rows <= 0)
        return;
    int top, bottom, left, right;
    scrollRange(y1, y2, rows, &top, &bottom);
    scrollRange(x1, x2, columns, &left, &right);
    for (int n = 0; n < count; ++n)
        for (int row = top; row <= bottom; ++row) {
            CharCell* line = &cellAt(0, row);
            std::copy(line + left + 1, line + right + 1, line + left);
            if (clear)
                line[right] = CharCell{};
        }
}

void CharDisplay::ScrollRight(int count, bool clear, int x1, int y1, int x2, int y2)
{
    if (columns <= 0 || rows <= 0)
        return;
    int top, bottom, left, right;
    scrollRange(y1, y2, rows, &top, &bottom);
    scrollRange(x1, x2, columns, &left, &right);
    for (int n = 0; n < count; ++n)
        for (int row = top; row <= bottom; ++row) {
            CharCell* line = &cellAt(0, row);
            // The ranges overlap with the target further on, so the copy has to run from the end.
            std::copy_backward(line + left, line + right, line + right + 1);
            if (clear)
                line[left] = CharCell{};
        }
}

void CharDisplay::CopyCells(CharDisplay& destination, int dx, int dy, int sx, int sy, int width, int height) const
{
    // Cuts the source to this grid first. With sx -2 and width 5, columns 0 to 2 remain, and
    // column 0 goes to dx.
    const int startX = std::max(sx, 0);
    const int startY = std::max(sy, 0);
    const int endX = std::min(sx + width - 1, columns - 1);
    const int endY = std::min(sy + height - 1, rows - 1);
    if (!inside(startX, startY) || endX < startX || endY < startY)
        return;
    int outX, outY, offX, offY, visibleWidth, visibleHeight;
    if (!clipBlitRect({0, 0}, {destination.columns - 1, destination.rows - 1}, dx, dy, endX - startX + 1,
                      endY - startY + 1, &outX, &outY, &offX, &offY, &visibleWidth, &visibleHeight))
        return;
    for (int row = 0; row < visibleHeight; ++row) {
        const CharCell* from = &cells[size_t(startY + offY + row) * size_t(columns) + size_t(startX + offX)];
        // Colour indices are copied, not colours, so the text takes on the destination's palette.
        std::copy_n(from, visibleWidth, &destination.cellAt(outX, outY + row));
    }
}

void CharDisplay::Draw()
{
    if (!font || !sheet)
        return;
    drawCells();
}

void CharDisplay::drawCells()
{
    cp_3d_setBlendMode(1);
    cp_3d_setTextureFilter(scale == std::floor(scale) ? 1 : 2);
    const bool transform = sheet->IsTransformEnabled();
    // The cell rectangles are already in screen pixels, so the sheet's own transform stays off
    // while drawing and is put back at the end.
    sheet->SetTransformEnabled(false);
    cp_3d_setBlendMode(1);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            const CharCell& cell = cellAt(col, row);
            const CharCellRect& r = cellRects[size_t(row) * size_t(columns) + size_t(col)];
            if (cell.hasBackground) {
                const double* bg = colors[cell.background];
                cp_3d_fillRect(r.x1, r.y1, r.x2, r.y2, bg[0], bg[1], bg[2], alpha);
            }
            AFont* letterFont = font;
            double letterScale = scale;
            Image* image = font->GetLetterImage(int(cell.codePoint));
            if (!image && fallbackFont && cell.codePoint != 0) {
                letterFont = fallbackFont;
                letterScale = fallbackScale;
                image = fallbackFont->GetLetterImage(int(cell.codePoint));
            }
            if (!image)
                continue;
            // Offset of the image's centre from the cell corner: 8 wide with xOffset 1 gives 5,
            // and at scale 2 the centre lies 10 pixels in.
            double ox = image->width * 0.5 + image->xOffset;
            double oy = image->height * 0.5 + image->yOffset;
            if (design && !letterFont->IsSpriteSheetReady()) {
                // If the main font's sheet was not ready, Setup left the design scale out of
                // scale, so the offsets get it here.
                ox = sheet->ScaleX(ox);
                oy = sheet->ScaleY(oy);
            }
            const double* fg = colors[cell.color];
            image->Draw(r.x1 + letterScale * ox, r.y1 + letterScale * oy, 0, letterScale, letterScale, fg[0], fg[1],
                        fg[2], alpha);
        }
    sheet->SetTransformEnabled(transform);
}
