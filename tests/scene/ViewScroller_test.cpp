#include "InputRig.h"
#include "scene/ViewAnimator.h"
#include "scene/ViewScroller.h"

#include "graphics/banks/SpriteSheet.h"
#include "platform/input/cp_inputstate.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(ViewAnimator, EasesEveryEnabledChannelAndLandsOnTheTargets)
{
    struct Case {
        int64_t easing;
        double atHalf;
    };
    // From 0 to 10 over 1 s, read at 0.5 s.
    const Case cases[] = {{ViewAnimator::kLinear, 5},     {ViewAnimator::kSineIn, 10 - 10 * std::cos(0.7853981675)},
                          {ViewAnimator::kSineOut, 7.0710678}, {ViewAnimator::kSineInOut, 5},
                          {0, 0},                          {5, 0}};
    for (const Case& c : cases) {
        ViewAnimator animator;
        animator.SetTarget(3, c.easing, 10);
        animator.Start(1);
        animator.Update(0.5);
        EXPECT_NEAR(animator.GetValue(3), c.atHalf, 1e-6) << "easing " << c.easing;
        EXPECT_TRUE(animator.IsRunning());
        animator.Update(0.5);
        EXPECT_EQ(animator.GetValue(3), 10) << "easing " << c.easing;
        EXPECT_FALSE(animator.IsRunning());
    }

    ViewAnimator instant;
    instant.SetValue(0, 4);
    instant.SetTarget(0, ViewAnimator::kSineInOut, -2);
    instant.SetValue(1, 7); // not enabled: kept
    instant.Start(0);
    instant.Update(0.016);
    EXPECT_EQ(instant.GetX(), -2);
    EXPECT_EQ(instant.GetY(), 7);
    EXPECT_FALSE(instant.IsRunning());
}

namespace {

// A 2000 x 2000 content shown 1:1 through (0, 0)-(400, 400), dragged with a finger.
class ScrollerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scroller.Init(2000, 2000, 0, 0, 400, 400, nullptr);
        scroller.SetDrag(true, 10000, 5000);
        scroller.SetZoom(1);
    }
    void frame(double dt)
    {
        input.Pump();
        scroller.Update(dt);
    }

    InputRig input;
    ViewScroller scroller;
};

} // namespace

TEST_F(ScrollerTest, TheFlingSpeedComesFromTheNewestMovingSamples)
{
    EXPECT_EQ(scroller.GetScrollX(), 1000);
    input.Down(1, 200, 200);
    frame(0.01);
    EXPECT_TRUE(scroller.IsHeld());

    // One frame of 0.1 s: the travel is one sample followed by two still ones, so the speed is
    // the travel sample alone at half its rate.
    input.Move(1, 230, 200);
    frame(0.1);
    EXPECT_DOUBLE_EQ(scroller.GetFlingSpeed(), 30 * 15.0);
    EXPECT_DOUBLE_EQ(scroller.GetFlingAngle(), 0);
    EXPECT_DOUBLE_EQ(scroller.GetScrollX(), 1000 - 30) << "the content follows the finger";

    // Two moving samples 1/30 s apart: their lengths, halved, at 30 samples a second.
    input.Move(1, 230, 170);
    frame(1.0 / 30);
    input.Move(1, 230, 150);
    frame(1.0 / 30);
    EXPECT_DOUBLE_EQ(scroller.GetFlingSpeed(), (30 + 20) * 15.0);
    EXPECT_NEAR(scroller.GetFlingAngle(), 270, 1e-5) << "the newest sample gives the direction (upwards)";

    // Released, the fling slows by the deceleration and carries the content on.
    input.Up(1);
    frame(0.05);
    EXPECT_FALSE(scroller.IsHeld());
    EXPECT_TRUE(scroller.IsMoving());
    EXPECT_DOUBLE_EQ(scroller.GetFlingSpeed(), 750 - 5000 * 0.05);
    EXPECT_DOUBLE_EQ(scroller.GetScrollY(), 1000 + 50 + 500 * 0.05);
    for (int i = 0; i < 20; ++i)
        frame(0.05);
    EXPECT_FALSE(scroller.IsMoving());
    EXPECT_DOUBLE_EQ(scroller.GetScrollY(), 1000 + 50 + 500 * 0.05 + 250 * 0.05) << "folded in where it stopped";
}

TEST_F(ScrollerTest, ADragThatNeverMovedEndsOnRelease)
{
    input.Down(1, 100, 100);
    frame(0.02);
    frame(0.02);
    input.Up(1);
    frame(0.02);
    EXPECT_FALSE(scroller.IsMoving());
    EXPECT_EQ(scroller.GetScrollX(), 1000);
    EXPECT_EQ(scroller.GetScrollY(), 1000);
}

TEST_F(ScrollerTest, APressThatBeganOutsideNeverDrags)
{
    input.Down(1, 450, 100);
    frame(0.02);
    input.Move(1, 300, 100);
    frame(0.02);
    input.Move(1, 200, 100);
    frame(0.02);
    EXPECT_FALSE(scroller.IsMoving());
    EXPECT_EQ(scroller.GetScrollX(), 1000);
}

TEST_F(ScrollerTest, ContentIsKeptInsideTheRectangle)
{
    // Dragging right from the left edge cannot pull the content's edge inside.
    scroller.SetPosition(200, 1000);
    input.Down(1, 100, 100);
    frame(0.02);
    input.Move(1, 300, 100);
    frame(0.02);
    EXPECT_EQ(scroller.GetScrollX(), 200) << "already at the left edge";
    input.Up(1);
    frame(0.02);

    // Content narrower than the rectangle stays centred and ignores drags.
    ViewScroller narrow;
    narrow.Init(100, 100, 0, 0, 400, 400, nullptr);
    narrow.SetDrag(true, 10000, 5000);
    narrow.SetZoom(1);
    input.Down(1, 100, 100);
    input.Pump();
    narrow.Update(0.02);
    input.Move(1, 300, 300);
    input.Pump();
    narrow.Update(0.02);
    EXPECT_EQ(narrow.GetScrollX(), 50);
    EXPECT_EQ(narrow.GetScrollY(), 50);
    input.Up(1);
    input.Pump();

    // With bottom-align, shorter content rests on the rectangle's bottom edge.
    narrow.SetBottomAlign(true);
    narrow.Update(0.02);
    EXPECT_DOUBLE_EQ(narrow.ContentToDesignY(100), 400);
}

TEST(ViewScroller, TheScreenScaleSnapsToWholeNumbersAboveOneAndPassesThroughOne)
{
    struct Case {
        double from;
        double step;
        bool in;
        double expected;
    };
    const Case cases[] = {
        {0.8, 0.5, true, 1},    {2, 0.5, true, 2},     {2, 0.995, true, 3}, {0.5, 0.2, true, 0.7},
        {1.5, 1.0, false, 1},   {3, 0.4, false, 2},    {0.9, 0.2, false, 0.7}, {8, 5, true, 10},
        {0.3, 0.2, false, 0.25},
    };
    // A sheet of scale 2: the screen scale is twice the zoom.
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(800, 480, 1024));
    sheet.ComputeTransform(1600, 960);
    ASSERT_DOUBLE_EQ(sheet.GetScaleX(), 2);
    for (const Case& c : cases) {
        ViewScroller scroller;
        scroller.Init(4000, 4000, 0, 0, 400, 400, &sheet);
        scroller.SetMinZoom(0.25 / 2);
        scroller.SetMaxScreenScale(10);
        scroller.SetZoom(c.from / 2);
        if (c.in)
            scroller.ZoomIn(c.step / 2);
        else
            scroller.ZoomOut(c.step / 2);
        EXPECT_NEAR(scroller.GetScreenScale(), c.expected, 1e-12) << c.from << (c.in ? " + " : " - ") << c.step;
    }
}

TEST_F(ScrollerTest, AZoomStepDuringADragFoldsTheOffsetWithTheNewZoom)
{
    scroller.SetMinZoom(0.1);
    input.Down(1, 200, 200);
    frame(0.02);
    input.Move(1, 100, 200);
    frame(0.02);
    ASSERT_DOUBLE_EQ(scroller.GetScrollX(), 1100);
    scroller.ZoomOut(0.5);
    EXPECT_FALSE(scroller.IsMoving());
    EXPECT_DOUBLE_EQ(scroller.GetZoom(), 0.5);
    EXPECT_DOUBLE_EQ(scroller.GetScrollX(), 1000 + 100 / 0.5);
}

TEST_F(ScrollerTest, AnimationsEndLimitedAndArrowKeysPan)
{
    scroller.AnimateTo(ViewAnimator::kSineInOut, 0.5, -500, 1000, 1);
    frame(0.25);
    EXPECT_TRUE(scroller.IsMoving());
    frame(0.25);
    EXPECT_FALSE(scroller.IsMoving());
    EXPECT_EQ(scroller.GetScrollX(), 200) << "the target was limited to the left edge";

    // Unlimited animations go where they are sent; the limits apply again afterwards.
    scroller.AnimateToUnlimited(ViewAnimator::kLinear, 0.1, -500, 1000, 1);
    frame(0.05);
    EXPECT_DOUBLE_EQ(scroller.GetScrollX(), -150);
    frame(0.05);
    frame(0.01);
    EXPECT_EQ(scroller.GetScrollX(), 200);

    // Right held for 0.125 s at 60 repeats a second moves the content 7 steps back.
    ViewScroller keys;
    keys.Init(2000, 2000, 0, 0, 400, 400, nullptr);
    keys.SetZoom(1);
    keys.SetKeys(true, 60, 2);
    CP_EVENT right = {};
    right.type = CP_EVENT_KEYDOWN;
    right.code = CP_KEY_RIGHT;
    cp_inputFeedEvent(right);
    keys.Update(0.125);
    EXPECT_DOUBLE_EQ(keys.GetScrollX(), 1000 - 2 * 7);
    right.type = CP_EVENT_KEYUP;
    cp_inputFeedEvent(right);
}

TEST(ViewScroller, NonFinitePositionsAndZoomsAreRefused)
{
    ViewScroller scroller;
    scroller.Init(1000, 1000, 0, 0, 100, 100, nullptr);
    scroller.SetZoom(1);
    scroller.SetPosition(NAN, 5);
    scroller.SetZoom(INFINITY);
    scroller.AnimateTo(ViewAnimator::kLinear, 1, NAN, 0, 1);
    scroller.Update(NAN);
    EXPECT_EQ(scroller.GetScrollX(), 500);
    EXPECT_EQ(scroller.GetZoom(), 1);
    EXPECT_FALSE(scroller.IsMoving());
    // Zooms of 0 and below would put all content on one point and leave no numbers.
    scroller.SetZoom(0);
    scroller.SetZoom(-2);
    scroller.AnimateTo(ViewAnimator::kLinear, 1, 500, 500, 0);
    EXPECT_EQ(scroller.GetZoom(), 1);
    EXPECT_FALSE(scroller.IsMoving());
}

// A view or content of no size (a screen not there yet, a sheet with no transform) gives zooms
// of 1 and screen positions that are numbers.
TEST(ViewScroller, AViewOrContentOfNoSizeKeepsItsNumbersFinite)
{
    const SpriteSheet untransformed;
    const struct {
        int contentWidth, contentHeight, x2, y2;
        const SpriteSheet* sheet;
    } cases[] = {{1000, 1000, 0, 0, nullptr}, {0, 0, 100, 100, nullptr}, {1000, 0, 100, 0, nullptr},
                 {1000, 1000, 100, 100, &untransformed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.contentWidth << "x" << c.contentHeight << " in 0,0-" << c.x2 << ","
                                        << c.y2 << (c.sheet ? " on a sheet with no transform" : ""));
        ViewScroller scroller;
        scroller.Init(c.contentWidth, c.contentHeight, 0, 0, c.x2, c.y2, c.sheet);
        EXPECT_GT(scroller.GetZoom(), 0);
        EXPECT_TRUE(std::isfinite(scroller.GetZoom()));
        EXPECT_TRUE(std::isfinite(scroller.GetScrollX()));
        EXPECT_TRUE(std::isfinite(scroller.GetPixelZoom()));
        const Matrix4 m = scroller.GetMatrix();
        for (const double v : m.m)
            EXPECT_TRUE(std::isfinite(v));
    }
}
