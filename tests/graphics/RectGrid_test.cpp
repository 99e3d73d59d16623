/*
 * Checks how RectGrid splits marked rectangles over the cells of an area and joins them within a
 * cell. Rectangles go in as position and size and are stored as inclusive corners, so a width of 5
 * at x 10 ends at 14. Configure sets the layout, and nothing is stored until Allocate has run. The
 * last argument of Configure chooses between a list of rectangles per cell, 0, and one growing
 * box, 1.
 */
#include "graphics/gles/RectGrid.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Reads only the first count slots of the cell, since those past it hold no current rectangle.
std::vector<std::vector<int>> entries(const RectGrid& g, int cell)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < g.cells[cell].count; ++i) {
        const ClipRect& r = g.cells[cell].rects[i];
        out.push_back({r.x1, r.y1, r.x2, r.y2});
    }
    return out;
}

using Rects = std::vector<std::vector<int>>;

TEST(RectGrid, ListModeMergesOnlyWhenTheUnionIsNoLarger)
{
    RectGrid g;
    g.Configure(800, 600, 800, 600, 4, 0);
    g.Allocate();
    g.AddRect(10, 10, 5, 5);
    // The two cover 25 + 25 - 9 = 41 pixels, but their common box is 7x7 = 49, so they stay apart.
    g.AddRect(12, 12, 5, 5);
    EXPECT_EQ(entries(g, 0), (Rects{{10, 10, 14, 14}, {12, 12, 16, 16}}));

    g.Clear();
    g.AddRect(10, 10, 10, 10);
    // Here the rectangles cover 100 + 100 - 50 = 150 pixels and the common box is 10x15 = 150, so
    // nothing extra is added and they merge.
    g.AddRect(10, 15, 10, 10);
    EXPECT_EQ(entries(g, 0), (Rects{{10, 10, 19, 24}}));

    g.Clear();
    g.AddRect(0, 0, 5, 5);
    g.AddRect(5, 0, 5, 5); // adjacent, not overlapping
    EXPECT_EQ(entries(g, 0).size(), 2u);
}

TEST(RectGrid, FullCellBecomesTheWholeCellAndNeighboursStillReceiveTheirParts)
{
    RectGrid g;
    g.Configure(64, 32, 32, 32, 2, 0);
    g.Allocate();
    ASSERT_EQ(g.cellCount, 2);
    g.AddRect(1, 1, 2, 2);
    g.AddRect(10, 10, 2, 2);
    // It covers x 20 to 39. The part up to 31 finds both slots of cell 0 taken and widens that
    // cell to its full extent; the part from 32 must still reach cell 1.
    g.AddRect(20, 20, 20, 2); // third in cell 0 (full), and into cell 1
    EXPECT_EQ(entries(g, 0), (Rects{{0, 0, 31, 31}}));
    EXPECT_EQ(entries(g, 1), (Rects{{32, 20, 39, 21}}));
    // A cell already marked whole absorbs later rectangles.
    g.AddRect(3, 3, 1, 1);
    EXPECT_EQ(entries(g, 0), (Rects{{0, 0, 31, 31}}));
}

TEST(RectGrid, RectangleSpanningTwoCellsIsSplitAtTheBorder)
{
    RectGrid g;
    // Cells are numbered row by row: 0 and 1 on top, 2 and 3 below.
    g.Configure(64, 64, 32, 32, 5, 0);
    g.Allocate();
    g.AddRect(28, 4, 8, 2);
    EXPECT_EQ(entries(g, 0), (Rects{{28, 4, 31, 5}}));
    EXPECT_EQ(entries(g, 1), (Rects{{32, 4, 35, 5}}));
    EXPECT_EQ(g.cells[2].count, 0);
    g.AddRect(100, 100, 4, 4); // outside every cell
    g.AddRect(-40, 4, 4, 4);
    EXPECT_EQ(g.cells[3].count, 0);
}

TEST(RectGrid, BoundingBoxModeGrowsOneBoxPerCell)
{
    RectGrid g;
    g.Configure(32, 32, 32, 32, 1, 1);
    g.Allocate();
    g.AddRect(5, 5, 1, 1);
    EXPECT_EQ(entries(g, 0), (Rects{{5, 5, 5, 5}}));
    // This covers x 10 to 12 at y 2, so the box grows right to 12 and up to 2 while keeping its
    // left edge 5 and bottom edge 5.
    g.AddRect(10, 2, 3, 1);
    EXPECT_EQ(entries(g, 0), (Rects{{5, 2, 12, 5}}));
    g.Clear();
    EXPECT_EQ(g.cells[0].count, 0);
    // The cleared left edge lies far beyond the area, so the next rectangle's x is always the
    // smaller one.
    EXPECT_EQ(g.cells[0].rects[0].x1, 999999);
}

TEST(RectGrid, UnallocatedGridIgnoresRectanglesAndMarksAreClipped)
{
    RectGrid g;
    g.AddRect(0, 0, 10, 10);
    g.Configure(32, 32, 32, 32, 3, 0);
    g.AddRect(0, 0, 10, 10);
    g.Allocate();
    EXPECT_EQ(g.cells[0].count, 0);
    // The rectangle spans -5 to 4 on both axes, and the window 0 to 15 cuts it to 0 to 4.
    g.MarkScreenRect(-5, -5, 10, 10, {0, 0, 15, 15});
    EXPECT_EQ(entries(g, 0), (Rects{{0, 0, 4, 4}}));
    g.MarkScreenRect(20, 20, 4, 4, {0, 0, 15, 15});
    EXPECT_EQ(g.cells[0].count, 1);
    g.Configure(32, 32, 0, 0, 1, 0); // no cell size: no cells
    g.Allocate();
    EXPECT_EQ(g.cellCount, 0);
    // With no cells there is nothing to compare; the call just has to return.
    g.AddRect(0, 0, 4, 4);
}

TEST(RectGrid, AreasSmallerThanOrNotAMultipleOfACellKeepTheirEdges)
{
    struct Case {
        int area, cell, across;
        int x, w, cellIndex;
        std::vector<int> entry;
    };
    // The cell count rounds up: 100 / 32 gives 4 cells, the last of which holds only x 96 to 99. A
    // rectangle at 98 of width 2 must keep its edges 98 and 99 there.
    const Case cases[] = {
        {16, 32, 1, 2, 3, 0, {2, 0, 4, 0}},     // a texture side below the cell size
        {100, 32, 4, 98, 2, 3, {98, 0, 99, 0}}, // the partial last cell
        {64, 32, 2, 40, 4, 1, {40, 0, 43, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "area " << c.area << " cell " << c.cell);
        RectGrid g;
        g.Configure(c.area, c.area, c.cell, c.cell, 4, 0);
        g.Allocate();
        EXPECT_EQ(g.cellsAcross, c.across);
        EXPECT_EQ(g.cellCount, c.across * c.across);
        g.AddRect(c.x, 0, c.w, 1);
        EXPECT_EQ(entries(g, c.cellIndex), (Rects{c.entry}));
    }
}

TEST(RectGrid, RectanglesReachingPastTheIntegerRangeFillTheirCells)
{
    RectGrid g;
    g.Configure(64, 64, 32, 32, 4, 0);
    g.Allocate();
    // 40 + INT32_MAX does not fit in 32 bits. The far edges must end at the area's last pixel, 63,
    // rather than wrap to negative values and lose the mark.
    g.AddRect(40, 8, INT32_MAX, INT32_MAX);
    EXPECT_EQ(g.cells[0].count, 0);
    EXPECT_EQ(entries(g, 1), (Rects{{40, 8, 63, 31}}));
    EXPECT_EQ(entries(g, 3), (Rects{{40, 32, 63, 63}}));
}

} // namespace
