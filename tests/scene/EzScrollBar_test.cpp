#include "InputRig.h"
#include "scene/EzScrollBar.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A vertical bar over (0, 0)-(40, 400) with the defaults: arrow buttons of 50 at both ends, so
// the track runs from 50 to 350 (300 long); with a size of 0.25 the thumb is 75 long before its
// inset of 10, and travels 225.
class EzScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.Init(true, 0, 0, 40, 400);
        bar.size = 0.25;
        auto notice = [this](const char* name) { return [this, name] { journal.push_back(name); }; };
        bar.SetOnDecrease(notice("Decrease"));
        bar.SetOnIncrease(notice("Increase"));
        bar.SetOnPageControl(notice("PageControl"));
        bar.SetOnDragBegin(notice("DragBegin"));
        bar.SetOnDragEnd(notice("DragEnd"));
        bar.SetOnWheel([this](double, double v) { journal.push_back("Wheel " + std::to_string(int(v))); });
    }

    bool send(const CP_EVENT& e) { return bar.HandleInputEvent(e, nullptr, true, true); }
    void click(int x, int y)
    {
        send(pointerEvent(CP_EVENT_BUTTONDOWN, x, y));
        send(pointerEvent(CP_EVENT_BUTTONUP, x, y));
    }
    // Presses on the thumb's middle and drags it by dy in steps of 15.
    void drag(int dy)
    {
        const EzScrollBar::Area thumb = bar.Thumb();
        int y = int(thumb.y + thumb.height / 2);
        send(pointerEvent(CP_EVENT_BUTTONDOWN, 20, y));
        for (int moved = 0; moved != dy;) {
            const int step = std::abs(dy - moved) < 15 ? dy - moved : (dy > 0 ? 15 : -15);
            moved += step;
            y += step;
            send(pointerEvent(CP_EVENT_POINTERMOVE, 20, y, 1, 0, 0, step));
            positions.push_back(bar.position);
        }
        send(pointerEvent(CP_EVENT_BUTTONUP, 20, y));
    }

    EzScrollBar bar;
    std::vector<std::string> journal;
    std::vector<double> positions;
};

} // namespace

TEST_F(EzScrollBarTest, TheGeometryFollowsPositionAndSize)
{
    EzScrollBar::Area thumb = bar.Thumb();
    EXPECT_EQ(thumb.y, 60);
    EXPECT_EQ(thumb.height, 55);
    EXPECT_EQ(thumb.x, 10);
    EXPECT_EQ(thumb.width, 20);
    bar.position = 1;
    thumb = bar.Thumb();
    EXPECT_EQ(thumb.y + thumb.height, 340);
    // A tiny size is held at the minimum bar length.
    bar.size = 0.01;
    EXPECT_EQ(bar.Thumb().height, 50 - 20);
}

TEST_F(EzScrollBarTest, SnapModesWhileDragging)
{
    // Free: the thumb follows the pointer: 45 of 225 is a fifth.
    drag(45);
    EXPECT_DOUBLE_EQ(bar.position, 0.2);
    EXPECT_EQ(journal, (std::vector<std::string>{"DragBegin", "DragEnd"}));

    // Always: in tenths all the way.
    bar.position = 0;
    bar.snapMode = EzScrollBar::snapAlways;
    positions.clear();
    drag(60);
    for (double p : positions)
        EXPECT_DOUBLE_EQ(p * 10, std::round(p * 10)) << p;
    EXPECT_DOUBLE_EQ(bar.position, 0.3); // 60 / 225 = 0.267

    // On release: free while held, then a tween to the nearest tenth in 0.15 s.
    bar.position = 0;
    bar.snapMode = EzScrollBar::snapOnRelease;
    drag(60);
    EXPECT_NEAR(bar.position, 60 / 225.0, 1e-12);
    bar.Update(0.1);
    EXPECT_GT(bar.position, 60 / 225.0);
    bar.Update(0.1);
    EXPECT_DOUBLE_EQ(bar.position, 0.3);

    // A step size of 0 snaps everything to 0.
    bar.snapMode = EzScrollBar::snapAlways;
    bar.stepSize = 0;
    bar.Increase();
    EXPECT_EQ(bar.position, 0);
    drag(100);
    EXPECT_EQ(bar.position, 0);
}

TEST_F(EzScrollBarTest, TrackClicksPageTowardsThePointerAndArrowsStep)
{
    bar.position = 0.5;
    // The thumb spans about 167..222; a click below it pages forward by size / (1 - size).
    click(20, 300);
    EXPECT_DOUBLE_EQ(bar.position, 0.5 + 1 / 3.0);
    click(20, 100);
    EXPECT_DOUBLE_EQ(bar.position, 0.5);
    click(20, 20); // the decrease arrow
    EXPECT_DOUBLE_EQ(bar.position, 0.4);
    click(20, 390); // the increase arrow
    EXPECT_DOUBLE_EQ(bar.position, 0.5);
    EXPECT_EQ(journal, (std::vector<std::string>{"PageControl", "PageControl", "Decrease", "Increase"}));

    // A press held still on the track never drags; one that slides onto the thumb does.
    journal.clear();
    send(pointerEvent(CP_EVENT_BUTTONDOWN, 20, 300));
    send(pointerEvent(CP_EVENT_POINTERMOVE, 20, 300));
    EXPECT_FALSE(bar.draggingFlag);
    send(pointerEvent(CP_EVENT_POINTERMOVE, 20, 200, 1, 0, 0, -100)); // onto the thumb: the test starts here
    EXPECT_FALSE(bar.draggingFlag);
    send(pointerEvent(CP_EVENT_POINTERMOVE, 20, 190, 1, 0, 0, -10));
    EXPECT_TRUE(bar.draggingFlag);
    send(pointerEvent(CP_EVENT_BUTTONUP, 20, 190));
    EXPECT_EQ(journal, (std::vector<std::string>{"DragBegin", "DragEnd"})) << "no page on a drag's release";
}

TEST_F(EzScrollBarTest, TheWheelStepsAndAZeroDeltaIncreases)
{
    bar.position = 0.5;
    send(wheelEvent(20, 200, 0, -1));
    EXPECT_DOUBLE_EQ(bar.position, 0.4);
    send(wheelEvent(20, 200, 0, 0));
    EXPECT_DOUBLE_EQ(bar.position, 0.5);
    send(wheelEvent(100, 200, 0, -1)); // outside
    EXPECT_DOUBLE_EQ(bar.position, 0.5);
    EXPECT_EQ(journal, (std::vector<std::string>{"Decrease", "Wheel -1", "Increase", "Wheel 0"}));
}

TEST_F(EzScrollBarTest, SetPositionAndCancelTween)
{
    // A position set between steps stays, even with snapping on release.
    bar.snapMode = EzScrollBar::snapOnRelease;
    bar.position = 0.34;
    bar.Update(0.01);
    bar.SetPosition(0.57);
    for (int i = 0; i < 20; ++i)
        bar.Update(0.05);
    EXPECT_DOUBLE_EQ(bar.position, 0.57);

    bar.TweenPosition(TWEEN_LINEAR, "", 0.9, 1, TWEEN_DEFAULT_PARAMETER, TWEEN_DEFAULT_PARAMETER,
                      TWEEN_DEFAULT_PARAMETER);
    bar.Update(0.1);
    EXPECT_TRUE(bar.tweeningPositionFlag);
    bar.CancelTween();
    EXPECT_DOUBLE_EQ(bar.position, 0.9);
}

TEST_F(EzScrollBarTest, ABarWithNothingToScrollIsInactive)
{
    bar.policy = EzScrollBar::asNeeded;
    bar.size = 1;
    bar.position = 0.6;
    EXPECT_FALSE(send(pointerEvent(CP_EVENT_BUTTONDOWN, 20, 100)));
    EXPECT_FALSE(bar.IsVisibleBasedOnPolicy());
    bar.Update(0.01);
    EXPECT_EQ(bar.position, 0);

    // A non-finite position or size from a script is put back.
    bar.policy = EzScrollBar::alwaysOn;
    bar.position = NAN;
    bar.size = INFINITY;
    bar.Update(0.01);
    EXPECT_EQ(bar.position, 0);
    EXPECT_TRUE(std::isfinite(bar.Thumb().y));
}

// A bar's shapes are bounded whatever its corner steps ask: past 32 steps per corner a corner
// looks no rounder, and each step is more to build and draw for every bar a document holds.
TEST_F(EzScrollBarTest, CornerStepsAreBoundedForEveryShape)
{
    constexpr int kMostSteps = 32;
    const struct {
        int asked, built;
    } cases[] = {{0, 0}, {10, 10}, {kMostSteps, kMostSteps}, {kMostSteps + 1, kMostSteps}, {360, kMostSteps},
                 {2000000000, kMostSteps}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        bar.Init(true, 0, 0, 1e9, 1e9);
        bar.backgroundCornerSteps = bar.barCornerSteps = bar.scrollArrowsButtonCornerSteps = c.asked;
        bar.RefreshPointer(nullptr, false, true);
        for (const ArraySet4* shape :
             {&bar.backgroundShape, &bar.barShape, &bar.decreaseButtonShape, &bar.increaseButtonShape}) {
            EXPECT_EQ(shape->segments.count, 4 * c.built + 4);
            EXPECT_LE(shape->triangles.count, 4 * c.built + 10);
        }
    }
}
