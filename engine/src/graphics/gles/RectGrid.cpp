/*
 * Splits a reported rectangle over fixed-size cells and keeps, per cell, inclusive pixel boxes for
 * a later refresh to read. Configure stores a layout and drops the old cells, Allocate then builds
 * new ones, and until that has happened AddRect returns at once. MarkScreenRect clips and also
 * reports to the screen before it feeds AddRect. Clear empties the cells but keeps their memory.
 */
#include "RectGrid.h"

#include "core/math/rects.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <cstdint>

namespace {

// Start value for the growing box: min and max with a first part give that part itself, as long as
// coordinates stay within 999999 either way.
constexpr ClipRect kEmptyBox = {999999, 999999, -999999, -999999};

int64_t measure(const ClipRect& r)
{
    return int64_t(r.x2 - r.x1) * (r.y2 - r.y1);
}

// Cells needed to cover the length; a partial cell at the end counts, so an area smaller than
// one cell, or not a multiple of it, still records its last pixels.
int cellsFor(int length, int cell)
{
    if (cell <= 0 || length <= 0)
        return 0;
    // Area 810 with cell 800 gives (810 + 799) / 800 = 2, so pixels 800 to 809 get a cell.
    return int((int64_t(length) + cell - 1) / cell);
}

} // namespace

RectGrid::RectGrid()
    : cells(nullptr), cellWidth(800), cellHeight(600), cellsAcross(1), cellsDown(1), mode(0), rectsPerCell(400),
      cellCount(0)
{
}

RectGrid::~RectGrid()
{
    Free();
    Reset();
}

void RectGrid::Reset()
{
    cells = nullptr;
    cellWidth = cellHeight = 0;
    cellsAcross = cellsDown = 0;
    mode = 0;
    rectsPerCell = 0;
    cellCount = 0;
}

void RectGrid::Configure(int areaWidth, int areaHeight, int cw, int ch, int perCell, int gridMode)
{
    // Free must come first: Reset nulls the pointer that Free needs.
    Free();
    Reset();
    // At least one slot, because Clear and AddRect write rects[0].
    rectsPerCell = perCell < 2 ? 1 : perCell;
    cellWidth = cw;
    cellHeight = ch;
    cellsAcross = cellsFor(areaWidth, cw);
    cellsDown = cellsFor(areaHeight, ch);
    mode = gridMode;
}

void RectGrid::Allocate()
{
    Free();
    const int count = std::max(cellsAcross, 0) * std::max(cellsDown, 0);
    cells = new RectGridCell[size_t(count)]();
    for (int i = 0; i < count; ++i)
        cells[i].rects = new ClipRect[size_t(rectsPerCell)]();
    // Set before Clear, which loops over cellCount.
    cellCount = count;
    Clear();
}

void RectGrid::Clear()
{
    for (int i = 0; i < cellCount; ++i) {
        cells[i].count = 0;
        if (mode == 1)
            cells[i].rects[0] = kEmptyBox;
    }
}

void RectGrid::Free()
{
    if (cells) {
        for (int i = 0; i < cellCount; ++i)
            delete[] cells[i].rects;
        delete[] cells;
    }
    cells = nullptr;
    cellCount = 0;
}

void RectGrid::AddRect(int x, int y, int w, int h)
{
    if (!cells || cellWidth <= 0 || cellHeight <= 0)
        return;
    // Far edges are computed wide: a rectangle reaching past the integer range cannot wrap.
    const int64_t right = int64_t(x) + w;
    const int64_t bottom = int64_t(y) + h;
    const int64_t firstRow = y / cellHeight;
    const int64_t lastRow = std::min<int64_t>(bottom / cellHeight, cellsDown - 1);
    const int64_t firstColumn = x / cellWidth;
    const int64_t lastColumn = std::min<int64_t>(right / cellWidth, cellsAcross - 1);
    for (int r = int(std::max<int64_t>(firstRow, 0)); r <= lastRow; ++r) {
        for (int c = int(std::max<int64_t>(firstColumn, 0)); c <= lastColumn; ++c) {
            RectGridCell& cell = cells[r * cellsAcross + c];
            const int cellLeft = c * cellWidth;
            const int cellTop = r * cellHeight;
            // Empty when the rectangle ends on the cell's first row or column; recorded all the same.
            const ClipRect part = {std::max(x, cellLeft), std::max(y, cellTop),
                                   int(std::min<int64_t>(right, cellLeft + cellWidth) - 1),
                                   int(std::min<int64_t>(bottom, cellTop + cellHeight) - 1)};
            if (mode == 1) {
                ClipRect& box = cell.rects[0];
                box = {std::min(box.x1, part.x1), std::min(box.y1, part.y1), std::max(box.x2, part.x2),
                       std::max(box.y2, part.y2)};
                cell.count = 1;
                continue;
            }
            // A full list gives way to the whole cell, and this is tested before merging. In a
            // partial last cell the box reaches past the area: with area 810 and cell 800 it spans
            // 800 to 1599.
            if (cell.count >= rectsPerCell) {
                cell.count = 1;
                cell.rects[0] = {cellLeft, cellTop, cellLeft + cellWidth - 1, cellTop + cellHeight - 1};
                continue;
            }
            bool merged = false;
            for (int i = 0; i < cell.count && !merged; ++i) {
                ClipRect& e = cell.rects[i];
                if (e.x2 >= part.x1 && e.x1 <= part.x2 && e.y2 >= part.y1 && e.y1 <= part.y2) {
                    const ClipRect u = {std::min(e.x1, part.x1), std::min(e.y1, part.y1), std::max(e.x2, part.x2),
                                        std::max(e.y2, part.y2)};
                    // Merged only if the union measures no more than both apart. Columns 0..9 and
                    // 5..14 over the same rows 0..9 give 14 * 9 = 126 <= 81 + 81. Shifted 5 rows
                    // down as well, 14 * 14 = 196 > 162 and both are kept.
                    if (measure(u) <= measure(e) + measure(part)) {
                        e = u;
                        merged = true;
                    }
                }
            }
            if (!merged)
                cell.rects[cell.count++] = part;
        }
    }
}

void RectGrid::MarkScreenRect(int x, int y, int w, int h, const ClipRect& clip)
{
    int vx, vy, ox, oy, vw, vh;
    if (!clipBlitRect({clip.x1, clip.y1}, {clip.x2, clip.y2}, x, y, w, h, &vx, &vy, &ox, &oy, &vw, &vh) || vw <= 0 ||
        vh <= 0)
        return;
    cp_updateRect(vx, vy, vw, vh);
    AddRect(vx, vy, vw, vh);
}
