/*
 * Gathers changed screen rectangles in a grid of cells, each with its own short list of parts or,
 * in mode 1, one bounding box. Configure sets the shape, Allocate makes the cells, and only then
 * does AddRect record anything; MarkScreenRect clips a rectangle first, passes it to cp_updateRect
 * and then records it. Clear empties the cells for reuse without giving up their memory.
 * Rectangles hold inclusive corners, while the adding methods take a position and a size.
 */
#include "RectGrid.h"

#include "core/rects.h"
#include "platform/cp_screen.h"

#include <algorithm>

namespace {

// Inverted, so that min and max against the first part yield exactly that part.
constexpr RectGridRect kEmptyBox = {999999, 999999, -999999, -999999};

int measure(const RectGridRect& r)
{
    return (r.x2 - r.x1) * (r.y2 - r.y1);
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

// Forgets the cells without deleting them, so Free has to run first, as the destructor and
// Configure do.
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
    Free();
    Reset();
    // At least one slot, because mode 1 and the full-cell case both write rects[0].
    rectsPerCell = perCell < 2 ? 1 : perCell;
    cellWidth = cw;
    cellHeight = ch;
    cellsAcross = cw > 0 ? areaWidth / cw : 0;
    cellsDown = ch > 0 ? areaHeight / ch : 0;
    mode = gridMode;
}

void RectGrid::Allocate()
{
    Free();
    const int count = std::max(cellsAcross, 0) * std::max(cellsDown, 0);
    cells = new RectGridCell[size_t(count)]();
    for (int i = 0; i < count; ++i)
        cells[i].rects = new RectGridRect[size_t(rectsPerCell)]();
    // Set before Clear, which loops up to cellCount.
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
    const int firstRow = y / cellHeight;
    const int lastRow = std::min((y + h) / cellHeight, cellsDown - 1);
    const int firstColumn = x / cellWidth;
    const int lastColumn = std::min((x + w) / cellWidth, cellsAcross - 1);
    for (int r = std::max(firstRow, 0); r <= lastRow; ++r) {
        for (int c = std::max(firstColumn, 0); c <= lastColumn; ++c) {
            RectGridCell& cell = cells[r * cellsAcross + c];
            const int cellLeft = c * cellWidth;
            const int cellTop = r * cellHeight;
            // Empty when the rectangle ends on the cell's first row or column; recorded all the same.
            const RectGridRect part = {std::max(x, cellLeft), std::max(y, cellTop),
                                       std::min(x + w, cellLeft + cellWidth) - 1,
                                       std::min(y + h, cellTop + cellHeight) - 1};
            if (mode == 1) {
                RectGridRect& box = cell.rects[0];
                box = {std::min(box.x1, part.x1), std::min(box.y1, part.y1), std::max(box.x2, part.x2),
                       std::max(box.y2, part.y2)};
                cell.count = 1;
                continue;
            }
            // A full list collapses to one rectangle over the whole cell: detail is lost, but no
            // changed pixel is.
            if (cell.count >= rectsPerCell) {
                cell.count = 1;
                cell.rects[0] = {cellLeft, cellTop, cellLeft + cellWidth - 1, cellTop + cellHeight - 1};
                continue;
            }
            bool merged = false;
            for (int i = 0; i < cell.count && !merged; ++i) {
                RectGridRect& e = cell.rects[i];
                if (e.x2 >= part.x1 && e.x1 <= part.x2 && e.y2 >= part.y1 && e.y1 <= part.y2) {
                    const RectGridRect u = {std::min(e.x1, part.x1), std::min(e.y1, part.y1), std::max(e.x2, part.x2),
                                            std::max(e.y2, part.y2)};
                    // Merges only when the union costs no more than the two apart: {0,0,9,9} and
                    // {5,0,14,9} measure 81 each and their union 14 * 9 = 126, so 126 <= 162 joins
                    // them.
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

void RectGrid::MarkScreenRect(int x, int y, int w, int h, const RectGridRect& clip)
{
    int vx, vy, ox, oy, vw, vh;
    if (!clipBlitRect({clip.x1, clip.y1}, {clip.x2, clip.y2}, x, y, w, h, &vx, &vy, &ox, &oy, &vw, &vh) || vw <= 0 ||
        vh <= 0)
        return;
    // Inclusive corners here: vx 10 and vw 5 give 14.
    cp_updateRect(vx, vy, vx + vw - 1, vy + vh - 1);
    AddRect(vx, vy, vw, vh);
}
