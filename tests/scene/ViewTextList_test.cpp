#include "InputRig.h"
#include "scene/ViewTextList.h"

#include "platform/audio/AudioPlayback.h"
#include "platform/audio/cp_sound.h"
#include "platform/input/cp_inputstate.h"
#include "support/RecordingSfxEngine.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A horizontal list of 10 rows of 50 over (0, 0)-(300, 60): the margin is 125, row i's centre
// 150 + 50 i, and the centre of the rectangle (x 150) shows the row being picked.
class ViewTextListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto recording = std::make_unique<RecordingSfxEngine>();
        sfx = recording.get();
        AudioPlayback::sharedInstance().setSfxEngine(std::move(recording));
        cp_setWaveFlag(true);
        tick = cp_loadWave("tick.wav");
    }
    void TearDown() override { AudioPlayback::sharedInstance().setSfxEngine(nullptr); }

    void make(bool wrap)
    {
        list.Init(0, 0, 300, 60, 0, wrap ? 1 : 0, nullptr, 50);
        list.SetCount(10);
        list.SetTickSound(tick);
        sfx->plays.clear();
    }
    void frames(int n, double dt = 0.05)
    {
        for (int i = 0; i < n; ++i) {
            input.Pump();
            list.Update(dt);
        }
    }
    int ticks() const { return int(sfx->plays.size()); }

    InputRig input;
    ViewTextList list;
    RecordingSfxEngine* sfx = nullptr;
    int tick = -1;
};

} // namespace

TEST_F(ViewTextListTest, AWrappingListTakesTheShortWayRound)
{
    make(true);
    list.Select(8, true, 0);
    list.Select(1, true, 0.5);
    std::vector<int> rows;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        if (rows.empty() || rows.back() != list.CurrentRow())
            rows.push_back(list.CurrentRow());
    }
    // Forward through 9 and 0 (to the virtual row 11), not back through 7 to 2.
    EXPECT_EQ(rows, (std::vector<int>{8, 9, 0, 1}));
    EXPECT_FALSE(list.IsScrolling());
    EXPECT_DOUBLE_EQ(list.GetScroller().GetScrollX(), 200) << "settled on row 1 inside the strip";

    // And the other way: from 1 back to 8 goes through 0 and 9.
    list.Select(8, true, 0.5);
    rows.clear();
    for (int i = 0; i < 30; ++i) {
        frames(1);
        if (rows.empty() || rows.back() != list.CurrentRow())
            rows.push_back(list.CurrentRow());
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 0, 9, 8}));
}

TEST_F(ViewTextListTest, DraggingFromTheLastRowToTheFirstTicksOnce)
{
    make(true);
    list.Select(9, true, 0);
    frames(1);
    ASSERT_EQ(ticks(), 0);
    // A slow drag of 50 to the left, held still before the release so no fling follows.
    input.Down(1, 250, 30);
    frames(1);
    for (int x = 240; x >= 200; x -= 10) {
        input.Move(1, x, 30);
        frames(1);
    }
    frames(4);
    EXPECT_EQ(list.CurrentRow(), 0);
    input.Up(1);
    frames(30);
    EXPECT_EQ(list.CurrentRow(), 0);
    EXPECT_EQ(ticks(), 1) << "one row passed the centre";
    EXPECT_DOUBLE_EQ(list.GetScroller().GetScrollX(), 150) << "wrapped into the strip and snapped to row 0";
}

TEST_F(ViewTextListTest, TapsSelectTheRowUnderThePointer)
{
    make(false);
    list.SetTapSelect(true);
    frames(1); // a release ends the suppression Init put on the press in progress

    // A short tap on row 2 (x 250) moves there.
    input.Down(1, 250, 30);
    frames(2);
    input.Up(1);
    frames(20);
    EXPECT_EQ(list.CurrentRow(), 2);
    EXPECT_EQ(list.GetSelected(), 2);
    EXPECT_FALSE(list.TakeTapped());

    // A tap on the centre row is taken by the owner.
    input.Down(1, 150, 30);
    frames(1);
    input.Up(1);
    frames(1);
    EXPECT_TRUE(list.TakeTapped());
    EXPECT_FALSE(list.TakeTapped());

    // Held for 0.5 s, or moved 16 units, a press selects nothing.
    input.Down(1, 250, 30);
    frames(11);
    input.Up(1);
    frames(20);
    EXPECT_EQ(list.CurrentRow(), 2);
    input.Down(1, 250, 30);
    frames(1);
    input.Move(1, 250, 46);
    frames(1);
    input.Up(1);
    frames(20);
    EXPECT_EQ(list.CurrentRow(), 2);
}

// A click whose touch went down and up among one frame's events lasted no time, however long
// that frame took: it is a tap, where a press held as long is not (above). On a busy window a
// frame of 0.6 s turned a quick click on a row into a hold.
TEST_F(ViewTextListTest, AClickOverWithinOneLongFrameIsATap)
{
    make(false);
    list.SetTapSelect(true);
    frames(1);
    input.Down(1, 250, 30);
    input.Up(1);
    input.Pump();
    cp_inputAgeKeys(); // the frame's common work, before the scene's update
    list.Update(0.6);
    cp_inputAgeKeys();
    frames(20);
    EXPECT_EQ(list.CurrentRow(), 2);
}

TEST_F(ViewTextListTest, RowsAndCopiesOfAWrappingStripAreDrawnAroundTheCentre)
{
    make(true);
    std::vector<std::pair<int, int>> drawn;
    list.SetRowCallback([&](int row, int x, int) { drawn.push_back({row, x}); });
    list.Draw();
    // Row 0 at the centre; rows to its right from this copy of the strip, to its left from
    // the copy before it.
    for (auto expected : std::vector<std::pair<int, int>>{{0, 150}, {1, 200}, {6, 450}, {9, 100}, {7, 0}})
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), expected), drawn.end())
            << "row " << expected.first << " at " << expected.second;
    for (auto [row, x] : drawn)
        EXPECT_TRUE(x >= -150 && x <= 450) << "row " << row << " at " << x << " is too far out";
}

TEST_F(ViewTextListTest, TextsAndAnEmptyList)
{
    make(false);
    list.SetRowText(3, "100%");
    EXPECT_STREQ(list.GetRowText(3), "100%");
    EXPECT_EQ(list.GetRowText(2), nullptr);
    EXPECT_EQ(list.GetRowText(10), nullptr);
    list.SetRowText(12, "later");
    EXPECT_EQ(list.GetCount(), 13);
    EXPECT_STREQ(list.GetRowText(3), "100%") << "extending keeps the texts";

    list.SetCount(0);
    EXPECT_EQ(list.CurrentRow(), 0);
    frames(3);
    EXPECT_EQ(list.CurrentRow(), 0);
    EXPECT_EQ(list.GetRowText(0), nullptr);
}

// A new screen shape moves the strip: the rows stay, and so does the row it rests on or the row
// a running move was heading for, now reached at once and without a tick.
TEST_F(ViewTextListTest, ANewRectangleKeepsTheRowsAndTheRowTheListIsAt)
{
    make(false);
    list.SetRowText(3, "kept");
    list.Select(6, true, 0);
    sfx->plays.clear();
    list.SetRect(0, 0, 400, 80, 60);
    EXPECT_EQ(list.CurrentRow(), 6);
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_STREQ(list.GetRowText(3), "kept");
    const ClipRect view = list.GetScroller().GetViewRect();
    EXPECT_EQ(view.x2 - view.x1, 400);

    list.Select(2, true, 0.5);
    frames(2);
    ASSERT_TRUE(list.IsScrolling());
    sfx->plays.clear();
    list.SetRect(0, 0, 300, 60, 50);
    EXPECT_FALSE(list.IsScrolling());
    EXPECT_EQ(list.CurrentRow(), 2);
    frames(3);
    EXPECT_EQ(list.CurrentRow(), 2);
    EXPECT_EQ(ticks(), 0);
}
