/*
 * Places a list of sized items in cells, as a grid or as wrapped lines, and skips the work when
 * nothing it depends on has changed. A layout first puts the cells around the origin, possibly at
 * negative positions, then aligns each item in its cell, and finally moves everything inside the
 * margins and measures the content. Direction is reduced to a small step record, so the same
 * placing code serves lines along x and along y. A snapshot of settings and items taken after each
 * layout is what the next call compares against.
 */
#include "EzLayout.h"

#include "ezDrawing.h"

#include "graphics/gles/cp_3d.h"
#include "text/fonts/AFont.h"

#include <algorithm>
#include <limits>
#include <map>

EzLayout::~EzLayout()
{
    EzLayout::Reset();
}

void EzLayout::Reset()
{
    static_cast<EzLayoutSettings&>(*this) = EzLayoutSettings{};
    x = y = 0;
    contentWidth = contentHeight = 0;
    items.clear();
    layoutCallback = nullptr;
    snapshot = EzLayoutSettings{};
    snapshotItems.clear();
}

void EzLayout::Clear()
{
    items.clear();
    layoutCallback = nullptr;
    snapshotItems.clear();
    Reset();
}

void EzLayout::CopyFrom(const EzLayout& other)
{
    // Without this a copy onto itself would drop the callback, the snapshot and the content size.
    if (&other == this)
        return;
    static_cast<EzLayoutSettings&>(*this) = other;
    x = other.x;
    y = other.y;
    // The items come with their computed cells, but the content size is 0 until Layout runs here.
    items = other.items;
    contentWidth = contentHeight = 0;
    layoutCallback = nullptr;
    snapshot = EzLayoutSettings{};
    snapshotItems.clear();
}

void EzLayout::Init(bool resetSettings, double newX, double newY, double newWidth, double newHeight)
{
    // Must come before the assignments below, as it sets the area and all settings to zero.
    Clear();
    // The defaults: a left-to-right grid of 4 columns without margins, spacing or alignment.
    if (resetSettings)
        columns = 4;
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    // The fresh state counts as laid out, so Layout(false) does nothing until an item is added or
    // a setting changes.
    takeSnapshot();
}

void EzLayout::AddItem(int32_t id, double itemWidth, double itemHeight)
{
    Item item;
    item.id = id;
    item.width = itemWidth;
    item.height = itemHeight;
    items.push_back(item);
}

bool EzLayout::changed() const
{
    if (!(static_cast<const EzLayoutSettings&>(*this) == snapshot) || items.size() != snapshotItems.size())
        return true;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        const Item& b = snapshotItems[i];
        // Only the inputs are compared. Cells and item positions are results, so writing to them
        // by hand does not cause a new layout.
        if (a.id != b.id || a.width != b.width || a.height != b.height)
            return true;
    }
    return false;
}

void EzLayout::takeSnapshot()
{
    // Assigning to the base type keeps the settings alone; position and content size are left out,
    // so moving the area needs no new layout.
    snapshot = *this;
    snapshotItems = items;
}

EzLayout::Step EzLayout::step() const
{
    // Gives the index change from item to item and from line to line. RightToLeft with
    // reverseLines gives {-1, 0, 0, -1}: each item one column to the left, each line one row up.
    // An unknown direction acts as LeftToRight.
    const int32_t next = reverseLines ? -1 : 1;
    switch (direction) {
    case TopToBottom:
        return {0, 1, next, 0, false, false};
    case RightToLeft:
        return {-1, 0, 0, next, true, true};
    case BottomToTop:
        return {0, -1, next, 0, false, true};
    default:
        return {1, 0, 0, next, true, false};
    }
}

bool EzLayout::Layout(bool force)
{
    if (!force && !changed()) {
        takeSnapshot();
        return false;
    }
    // In Free mode the positions and the content size stay as the owner left them, but the
    // callback still runs.
    if (mode != Free) {
        const Step s = step();
        if (mode == Flow)
            layoutFlow(s);
        else
            layoutGrid(s);
        // Alignment needs finished cells, and the shift then moves cells and items by the same
        // amount, so this order must stay.
        alignItems();
        shiftIntoMargins(mode == Flow);
    }
    if (layoutCallback)
        layoutCallback();
    // Taken after the callback, so changes the callback makes to settings or items count as
    // already laid out and do not cause another layout by themselves.
    takeSnapshot();
    return true;
}

void EzLayout::layoutGrid(const Step& s)
{
    // A grid without columns would never fill a line; it has one.
    const size_t perLine = size_t(std::max(columns, 1));

    // Indices are first counted from 0 in the step's direction and may go negative. With 4 columns
    // from right to left, the first line gets 0, -1, -2, -3, which subtracting the minimum turns
    // into 3, 2, 1, 0.
    int32_t lineColumn = 0, lineRow = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const int32_t k = int32_t(i % perLine);
        if (i > 0 && k == 0) {
            lineColumn += s.nextColumn;
            lineRow += s.nextRow;
        }
        items[i].column = lineColumn + k * s.alongColumn;
        items[i].row = lineRow + k * s.alongRow;
    }
    int32_t minColumn = std::numeric_limits<int32_t>::max(), minRow = std::numeric_limits<int32_t>::max();
    for (const Item& item : items) {
        minColumn = std::min(minColumn, item.column);
        minRow = std::min(minRow, item.row);
    }
    // A column is as wide as its widest item and a row as high as its highest. All indices must be
    // final before the second loop reads the sizes back.
    std::map<int32_t, double> columnWidth, rowHeight;
    for (Item& item : items) {
        item.column -= minColumn;
        item.row -= minRow;
        columnWidth[item.column] = std::max(columnWidth[item.column], item.width);
        rowHeight[item.row] = std::max(rowHeight[item.row], item.height);
    }
    for (Item& item : items) {
        item.cellWidth = columnWidth[item.column];
        item.cellHeight = rowHeight[item.row];
    }

    // From here the positions are worked out along the line and across it, and turned into x and y
    // only at the end.
    const double alongSign = s.horizontal ? s.alongColumn : s.alongRow;
    const double nextSign = s.horizontal ? s.nextRow : s.nextColumn;
    const double alongSpacing = s.horizontal ? spacingX : spacingY;
    const double acrossSpacing = s.horizontal ? spacingY : spacingX;
    double linePosition = 0;
    double running = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        const size_t k = i % perLine;
        if (k == 0) {
            if (i > 0) {
                const Item& last = items[i - 1];
                linePosition += ((s.horizontal ? last.cellHeight : last.cellWidth) + acrossSpacing) * nextSign;
            }
            running = 0;
        } else {
            const Item& previous = items[i - 1];
            running += ((s.horizontal ? previous.cellWidth : previous.cellHeight) + alongSpacing) * alongSign;
        }
        const double extent = s.horizontal ? item.cellWidth : item.cellHeight;
        // Going left or up, running marks the far edge of the cell. From right to left with cells
        // 30 and 20 wide and spacing 5, the first cell starts at -30, running becomes -35 and the
        // second starts at -55.
        const double along = s.farEdge ? running - extent : running;
        item.cellX = s.horizontal ? along : linePosition;
        item.cellY = s.horizontal ? linePosition : along;
    }
}

void EzLayout::layoutFlow(const Step& s)
{
    // Only the extent along the lines limits a flow; across them the content may outgrow the area.
    const double available = s.horizontal ? width - leftMargin - rightMargin : height - topMargin - bottomMargin;
    const double alongSpacing = s.horizontal ? spacingX : spacingY;
    const double acrossSpacing = s.horizontal ? spacingY : spacingX;
    const int32_t alongIndexStep = s.horizontal ? s.alongColumn : s.alongRow;
    const int32_t lineIndexStep = s.horizontal ? s.nextRow : s.nextColumn;

    struct Line {
        size_t first, end;
        double extent;
    };
    std::vector<Line> lines;
    // Always counted forward, whatever the direction, and including the spacing after the last
    // item. With 100 available, items 40 wide and spacing 10, the second item ends at 90; the
    // third would start at 100 and so opens a new line.
    double running = 0; // distance from the line start
    int32_t alongIndex = 0, lineIndex = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        const double extent = s.horizontal ? item.width : item.height;
        const double across = s.horizontal ? item.height : item.width;
        // An item that would end beyond the available extent starts a new line, unless it is
        // the first on its line (an item too large for any line stands alone).
        if (lines.empty() || (i > lines.back().first && running + extent > available)) {
            if (!lines.empty()) {
                lineIndex += lineIndexStep;
                running = 0;
                alongIndex = 0;
            }
            lines.push_back({i, i, 0});
        }
        Line& line = lines.back();
        line.end = i + 1;
        // The line grows with its largest item, so the cells' position and size across the line
        // have to wait for the second pass below.
        line.extent = std::max(line.extent, across);
        const double along = s.farEdge ? -running - extent : running;
        if (s.horizontal) {
            item.cellX = along;
            item.cellWidth = item.width;
            item.column = alongIndex;
            item.row = lineIndex;
        } else {
            item.cellY = along;
            item.cellHeight = item.height;
            item.row = alongIndex;
            item.column = lineIndex;
        }
        running += extent + alongSpacing;
        alongIndex += alongIndexStep;
    }

    // Lines going down or right start where the closed line ended; lines going up or left are
    // stacked outward by their own extent, so they do not overlap.
    const bool reverse = lineIndexStep < 0;
    double offset = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l > 0)
            offset += reverse ? -(lines[l].extent + acrossSpacing) : lines[l - 1].extent + acrossSpacing;
        for (size_t i = lines[l].first; i < lines[l].end; ++i) {
            Item& item = items[i];
            if (s.horizontal) {
                item.cellY = offset;
                item.cellHeight = lines[l].extent;
            } else {
                item.cellX = offset;
                item.cellWidth = lines[l].extent;
            }
        }
    }
}

void EzLayout::alignItems()
{
    // An item 30 wide in a cell of 50 moves by 10 when centred and by 20 at the end. In a flow the
    // cell is exactly as long as its item along the line, so only the alignment across the line
    // shows.
    auto aligned = [](int32_t alignment, double cell, double cellExtent, double extent) {
        switch (alignment) {
        case AlignCenter:
            return cell + (cellExtent - extent) / 2;
        case AlignEnd:
            return cell + cellExtent - extent;
        default:
            return cell;
        }
    };
    for (Item& item : items) {
        item.itemX = aligned(horizontalAlignment, item.cellX, item.cellWidth, item.width);
        item.itemY = aligned(verticalAlignment, item.cellY, item.cellHeight, item.height);
    }
}

void EzLayout::shiftIntoMargins(bool shiftIndices)
{
    // Without items the box stays empty, and the content size is just the sum of the margins.
    double minX = 0, minY = 0, maxX = 0, maxY = 0; // the origin is part of the box
    int32_t minColumn = 0, minRow = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        minX = std::min(minX, item.cellX);
        minY = std::min(minY, item.cellY);
        maxX = std::max(maxX, item.cellX + item.cellWidth);
        maxY = std::max(maxY, item.cellY + item.cellHeight);
        // Starts from the first item instead of 0, so that the smallest index becomes 0.
        minColumn = i == 0 ? item.column : std::min(minColumn, item.column);
        minRow = i == 0 ? item.row : std::min(minRow, item.row);
    }
    // Cells reaching from -55 to 0 with a left margin of 10 move by 65, so the leftmost starts at
    // 10. The content is then 55 wide plus both margins.
    const double dx = leftMargin - minX;
    const double dy = topMargin - minY;
    for (Item& item : items) {
        item.cellX += dx;
        item.cellY += dy;
        item.itemX += dx;
        item.itemY += dy;
        // The grid has already brought its indices to start at 0; only a flow still needs it.
        if (shiftIndices) {
            item.column -= minColumn;
            item.row -= minRow;
        }
    }
    contentWidth = maxX - minX + leftMargin + rightMargin;
    contentHeight = maxY - minY + topMargin + bottomMargin;
}

void EzLayout::DrawDebug(AFont* font, const Matrix4* transform, bool clip, double r, double g, double b,
                         double a) const
{
    if (clip)
        ezClipToArea(transform, x, y, width, height);
    cp_3d_setBlendMode(1);
    const double half = a * 0.5;
    ezFillRect(transform, x, y, contentWidth, contentHeight, r, g, b, half);
    // Remembered because the labels change it below; it is put back once the label object's block
    // has ended.
    const int justification = font ? font->GetJustification() : 0;
    {
        EzLabelFont labels(font, 1);
        if (labels)
            labels->SetJustification(2);
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            ezFillRect(transform, x + item.cellX, y + item.cellY, item.cellWidth, item.cellHeight, r, g, b, half);
            ezFillRect(transform, x + item.itemX, y + item.itemY, item.width, item.height, r, g, b, half);
            if (labels) {
                // The top centre of the item is transformed first and then raised by half a
                // character height, so that offset is not scaled by the transform.
                const Point2d top = ezTransformPoint(transform, x + item.itemX + item.width / 2, y + item.itemY);
                // The label is the item's index in the list, not its id.
                labels->Drawf(int(top.x), int(top.y - labels->MaxCharacterHeight(false) / 2), "%d", int(i));
            }
        }
    }
    if (font)
        font->SetJustification(justification);
    if (clip)
        cp_3d_enableClipping(false);
}
