/*
 * Checks how EzLayout turns sized items and a few settings into cell positions, item positions and
 * a content size. The tests call Init, add items, set public fields, run Layout and compare the
 * result with coordinates worked out by hand. Layout(true) always lays out, while Layout(false)
 * does so only after a change that matters, and its return value tells which happened. One layout
 * is often reused within a test, so settings stay in force until they are set again.
 */
#include "scene/EzLayout.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Box {
    double x, y;
};

std::vector<Box> cells(const EzLayout& layout)
{
    std::vector<Box> out;
    for (const EzLayout::Item& item : layout.items)
        out.push_back({item.cellX, item.cellY});
    return out;
}

void expectCells(const EzLayout& layout, const std::vector<Box>& expected)
{
    const std::vector<Box> actual = cells(layout);
    // The sizes must match before the loop indexes both lists. A failure here leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i].x, expected[i].x) << "item " << i;
        EXPECT_DOUBLE_EQ(actual[i].y, expected[i].y) << "item " << i;
    }
}

void addSquares(EzLayout& layout, int count, double side)
{
    for (int i = 0; i < count; ++i)
        layout.AddItem(i, side, side);
}

} // namespace

TEST(EzLayout, AGridFillsItsColumnsLineByLine)
{
    EzLayout layout;
    layout.Init(true, 0, 0, 100, 100);
    addSquares(layout, 6, 10);
    ASSERT_TRUE(layout.Layout(false));
    // The test sets no column count, so the four columns come from the defaults. The width of 100
    // does not decide it, since ten items of 10 would fit.
    expectCells(layout, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {0, 10}, {10, 10}});
    EXPECT_EQ(layout.contentWidth, 40);
    EXPECT_EQ(layout.contentHeight, 20);

    // Margins shift everything and add to the content size; spacing separates the cells.
    layout.leftMargin = 5;
    layout.topMargin = 7;
    layout.rightMargin = 1;
    layout.bottomMargin = 2;
    layout.spacingX = 3;
    layout.spacingY = 4;
    ASSERT_TRUE(layout.Layout(false));
    // Columns now start every 10 + 3 = 13 from 5, and rows every 10 + 4 = 14 from 7.
    expectCells(layout, {{5, 7}, {18, 7}, {31, 7}, {44, 7}, {5, 21}, {18, 21}});
    // The 49 is four cells and three gaps, 4 * 10 + 3 * 3, and the 24 below is two rows and one
    // gap, 2 * 10 + 4.
    EXPECT_EQ(layout.contentWidth, 5 + 49 + 1);
    EXPECT_EQ(layout.contentHeight, 7 + 24 + 2);
}

TEST(EzLayout, GridCellsTakeTheLargestItemOfTheirColumnAndRow)
{
    EzLayout layout;
    layout.Init(true, 0, 0, 100, 100);
    layout.columns = 2;
    layout.horizontalAlignment = EzLayout::AlignCenter;
    layout.verticalAlignment = EzLayout::AlignEnd;
    layout.AddItem(1, 10, 5);
    layout.AddItem(2, 20, 8);
    layout.AddItem(3, 30, 2);
    layout.Layout(true);
    // The first and third items share column 0, so it is max(10, 30) = 30 wide. Row 0 is max(5, 8)
    // = 8 high. The first item therefore sits at (30 - 10) / 2 = 10 across and 8 - 5 = 3 down.
    const EzLayout::Item& third = layout.items[2];
    EXPECT_EQ(third.column, 0);
    EXPECT_EQ(third.row, 1);
    EXPECT_EQ(third.cellWidth, 30);
    EXPECT_EQ(third.cellHeight, 2);
    EXPECT_EQ(layout.items[1].cellX, 30) << "column 0 is as wide as its widest item";
    const EzLayout::Item& first = layout.items[0];
    EXPECT_EQ(first.itemX, 10) << "centred in its 30-wide cell";
    EXPECT_EQ(first.itemY, 3) << "at the bottom of its 8-high cell";

    // An alignment outside the three acts as the start.
    layout.horizontalAlignment = 3;
    layout.Layout(true);
    EXPECT_EQ(layout.items[0].itemX, 0);
}

TEST(EzLayout, RightToLeftEndsAtTheContentsRightEdge)
{
    EzLayout layout;
    layout.Init(true, 0, 0, 100, 100);
    layout.direction = EzLayout::RightToLeft;
    layout.leftMargin = 2;
    addSquares(layout, 3, 10);
    layout.Layout(true);
    // The three items fill 30 units after the margin of 2, so the first starts at 2 + 20 = 22 and
    // is in column 2, the last one used.
    expectCells(layout, {{22, 0}, {12, 0}, {2, 0}});
    EXPECT_EQ(layout.items[0].cellX + 10, layout.contentWidth);
    EXPECT_EQ(layout.items[0].column, 2);

    // Bottom to top, two per line, lines advancing left.
    layout.direction = EzLayout::BottomToTop;
    layout.leftMargin = 0;
    layout.columns = 2;
    layout.reverseLines = true;
    layout.Layout(true);
    // Here columns counts the items of a vertical line: two stack upwards at x = 10, and the third
    // starts a new line to their left, again at the bottom.
    expectCells(layout, {{10, 10}, {10, 0}, {0, 10}});
}

TEST(EzLayout, AFlowBreaksLinesAtTheAvailableWidth)
{
    EzLayout layout;
    layout.Init(true, 0, 0, 25, 100);
    layout.mode = EzLayout::Flow;
    addSquares(layout, 5, 10);
    layout.items[2].height = 14;
    layout.Layout(true);
    // Two items take 20 of the 25 units and a third would need 30. The second line is 14 high, so
    // the last starts at 10 + 14 = 24.
    expectCells(layout, {{0, 0}, {10, 0}, {0, 10}, {10, 10}, {0, 24}});
    EXPECT_EQ(layout.items[3].cellHeight, 14) << "a line's cells are as high as its highest item";
    EXPECT_EQ(layout.items[4].row, 2);

    // Lines going up are stacked by their own height, so they do not overlap.
    layout.reverseLines = true;
    layout.Layout(true);
    // The lines are 10, 14 and 10 high, 34 in all. Going up, they start at 34 - 10 = 24, 24 - 14 =
    // 10 and 0.
    expectCells(layout, {{0, 24}, {10, 24}, {0, 10}, {10, 10}, {0, 0}});

    // An item wider than the line stands alone.
    layout.reverseLines = false;
    layout.items[1].width = 40;
    layout.Layout(true);
    EXPECT_EQ(layout.items[1].cellY, 10);
    EXPECT_EQ(layout.items[2].cellY, 20);
}

TEST(EzLayout, OnlyAChangeLaysOutAgain)
{
    EzLayout layout;
    int calls = 0;
    layout.Init(true, 0, 0, 100, 100);
    layout.SetLayoutCallback([&] { ++calls; });
    EXPECT_FALSE(layout.Layout(false)) << "nothing changed since Init";
    EXPECT_TRUE(layout.Layout(true)) << "no items: margins only, and the callback still runs";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(layout.contentWidth, 0);

    addSquares(layout, 2, 10);
    EXPECT_TRUE(layout.Layout(false));
    EXPECT_FALSE(layout.Layout(false));
    layout.x = 50; // moving the area is not a change
    EXPECT_FALSE(layout.Layout(false));
    layout.items[1].height = 11;
    EXPECT_TRUE(layout.Layout(false));
    layout.spacingY = 1;
    EXPECT_TRUE(layout.Layout(false));
    // One forced run, then one each for the added items, the new height and the new spacing. The
    // calls that returned false did not reach the callback.
    EXPECT_EQ(calls, 4);

    EzLayout copy;
    copy.CopyFrom(layout);
    EXPECT_EQ(copy.items.size(), 2u);
    EXPECT_EQ(copy.contentWidth, 0);
    EXPECT_TRUE(copy.Layout(false)) << "a copy has no snapshot";
    EXPECT_EQ(calls, 4) << "nor the callback";
}
