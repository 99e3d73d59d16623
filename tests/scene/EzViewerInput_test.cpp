// The viewer driven by input events and frames: the events of each gesture in order, clicks
// and double clicks in and out of their time, holds, drags, flicks, pinches and wheels.
#include "InputRig.h"
#include "scene/EzViewer.h"

#include "core/math/Matrix4.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A 200 x 200 viewer onto 1000 x 1000 of content at scale 1, every receiver journalled.
class EzViewerInputTest : public ::testing::Test {
protected:
    // Journals the events by name, so that a test can compare the exact order of a gesture's
    // events.
    void SetUp() override
    {
        viewer.Init(true, 0, 0, 200, 200, 0, 0, 1000, 1000, 1, 1);
        // The flag is captured as a pointer, so a test can change the answer after the receivers
        // are set. A null pointer would count as not consumed.
        auto button = [this](const char* name, bool* consumed) {
            return [this, name, consumed](int b, double, double) {
                journal.push_back(std::string(name) + "(" + std::to_string(b) + ")");
                return consumed && *consumed;
            };
        };
        auto notice = [this](const char* name) { return [this, name] { journal.push_back(name); }; };
        viewer.SetOnClick(button("Click", &clickConsumes));
        viewer.SetOnClickContent([this](int b, double, double) { journal.push_back("ClickContent(" + std::to_string(b) + ")"); });
        viewer.SetOnDoubleClick(button("DoubleClick", &doubleClickConsumes));
        viewer.SetOnDoubleClickContent(button("DoubleClickContent", &doubleClickConsumes));
        viewer.SetOnPress([this](int b, double, double) { journal.push_back("Press(" + std::to_string(b) + ")"); });
        viewer.SetOnPressContent(
            [this](int b, double, double) { journal.push_back("PressContent(" + std::to_string(b) + ")"); });
        viewer.SetOnRelease([this](int b, double, double) { journal.push_back("Release(" + std::to_string(b) + ")"); });
        viewer.SetOnReleaseContent(
            [this](int b, double, double) { journal.push_back("ReleaseContent(" + std::to_string(b) + ")"); });
        viewer.SetOnDragBegin(notice("DragBegin"));
        viewer.SetOnDragMove(notice("DragMove"));
        viewer.SetOnDragEnd(notice("DragEnd"));
        viewer.SetOnMovementBegin(notice("MovementBegin"));
        viewer.SetOnMovementEnd(notice("MovementEnd"));
        viewer.SetOnEnter(notice("Enter"));
        viewer.SetOnExit(notice("Exit"));
        viewer.SetOnPressAndHold(notice("PressAndHold"));
        viewer.SetOnPositionChange([this](double, double, double, double) { journal.push_back("PositionChange"); });
        viewer.SetOnWheel([this](double h, double v) {
            journal.push_back("Wheel(" + std::to_string(int(h)) + "," + std::to_string(int(v)) + ")");
        });
        // Only counted, so the exact journals below hold no entries for these moves.
        viewer.SetOnMovementMove([this] { ++movementMoves; });
        // The pointer rests at (50, 50) before each gesture.
        move(50, 50, 0, 0);
    }

    // The last argument is true here; a test that needs the grab to be elsewhere calls
    // HandleInputEvent itself.
    bool send(const CP_EVENT& e, bool topmost = true) { return viewer.HandleInputEvent(e, nullptr, topmost, true); }
    void press(int x, int y) { send(pointerEvent(CP_EVENT_BUTTONDOWN, x, y)); }
    void release(int x, int y) { send(pointerEvent(CP_EVENT_BUTTONUP, x, y)); }
    // The travel is passed beside the position and is not worked out from it, so a test has to
    // keep the two in step.
    void move(int x, int y, int dx, int dy) { send(pointerEvent(CP_EVENT_POINTERMOVE, x, y, 1, 0, dx, dy)); }
    // Time passes for the viewer only through these updates. With the default step, 30 frames are
    // 0.6 s, enough to outlast the half second of a double click.
    void frames(int n, double dt = 0.02)
    {
        for (int i = 0; i < n; ++i)
            viewer.Update(dt);
    }
    // The journal since the last call.
    std::vector<std::string> take()
    {
        // The swap hands over the entries and leaves the journal empty, so each event is seen by
        // one take() only.
        std::vector<std::string> result;
        result.swap(journal);
        return result;
    }

    EzViewer viewer;
    std::vector<std::string> journal;
    bool clickConsumes = false;
    bool doubleClickConsumes = false;
    int movementMoves = 0;
};

using Events = std::vector<std::string>;

} // namespace

TEST_F(EzViewerInputTest, AClickGivesPressReleaseClickInOrder)
{
    press(50, 50);
    EXPECT_EQ(take(), (Events{"Press(1)"}));
    frames(1);
    release(50, 50);
    // All of this comes on the release: first the button itself, then the click on the viewer,
    // then the click on the content.
    EXPECT_EQ(take(), (Events{"Release(1)", "Click(1)", "ClickContent(1)"}));

    // Outside the viewer, with another button, while the grab is elsewhere or another widget
    // lies on top: nothing is held.
    frames(30);
    for (const CP_EVENT& e : {pointerEvent(CP_EVENT_BUTTONDOWN, 250, 50), pointerEvent(CP_EVENT_BUTTONDOWN, 50, 50, 2)})
        send(e);
    // The first call passes false for the grab, the second passes false for topmost.
    viewer.HandleInputEvent(pointerEvent(CP_EVENT_BUTTONDOWN, 50, 50), nullptr, true, false);
    viewer.HandleInputEvent(pointerEvent(CP_EVENT_BUTTONDOWN, 50, 50), nullptr, false, true);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(viewer.pressedButtons, 0);
}

TEST_F(EzViewerInputTest, ADoubleClickCountsOnlyWithinHalfASecond)
{
    press(50, 50);
    release(50, 50);
    // 0.4 s is inside the window, so the double click is reported on the second press, without
    // waiting for its release.
    frames(1, 0.4);
    press(50, 50);
    EXPECT_EQ(take(), (Events{"Press(1)", "Release(1)", "Click(1)", "ClickContent(1)", "Press(1)", "DoubleClick(1)",
                              "DoubleClickContent(1)"}));
    release(50, 50);
    take();

    // Lets 0.6 s go by, so that the clicks above cannot pair with the press that follows.
    frames(30);
    press(50, 50);
    release(50, 50);
    // Just past the half second: the second press starts an ordinary click.
    frames(1, 0.6);
    press(50, 50);
    release(50, 50);
    EXPECT_EQ(take(), (Events{"Press(1)", "Release(1)", "Click(1)", "ClickContent(1)", "Press(1)", "Release(1)",
                              "Click(1)", "ClickContent(1)"}));
}

TEST_F(EzViewerInputTest, AConsumedDoubleClickSuppressesTheNextClickOnly)
{
    doubleClickConsumes = true;
    // No frame runs between these events, so the second press is sure to fall within the
    // double-click time.
    press(50, 50);
    release(50, 50);
    press(50, 50);
    take();
    release(50, 50);
    // The release is still reported, but neither Click nor ClickContent follows it.
    EXPECT_EQ(take(), (Events{"Release(1)"}));
    frames(30);
    press(50, 50);
    release(50, 50);
    EXPECT_EQ(take(), (Events{"Press(1)", "Release(1)", "Click(1)", "ClickContent(1)"}));

    // A consumed click arms no double-click window.
    clickConsumes = true;
    frames(30);
    press(50, 50);
    release(50, 50);
    press(50, 50);
    // The last press comes at once, yet no DoubleClick follows. Consuming the click does not hold
    // back its ClickContent.
    EXPECT_EQ(take(), (Events{"Press(1)", "Release(1)", "Click(1)", "ClickContent(1)", "Press(1)"}));
}

TEST_F(EzViewerInputTest, ADragBeginsAtTheThresholdAndEndsInAFlick)
{
    // The viewer shows 200 of 1000 units, so 400 lies midway between 0 and 800 and leaves room to
    // drag and flick either way.
    viewer.contentX = viewer.contentY = 400;
    viewer.dragHistorySamplesPerSecond = 25; // a sample every 0.04 s
    move(20, 100, 0, 0);
    press(20, 100);
    // Three frames make 0.06 s, just past that delay.
    frames(3); // the content press is reported after 0.05 s
    EXPECT_EQ(take(), (Events{"Press(1)", "PressContent(0)"}));
    move(25, 100, 5, 0);
    EXPECT_EQ(take(), (Events{"PositionChange"})) << "below the threshold";
    EXPECT_EQ(viewer.contentX, 400);
    move(35, 100, 10, 0);
    // The pointer is now 15 units from the press, which crosses the threshold. The content had
    // already been told of a press, so it gets a matching release when the drag takes over.
    EXPECT_EQ(take(), (Events{"DragBegin", "DragMove", "ReleaseContent(0)"}));
    // Applying all 15 units would have given 385.
    EXPECT_EQ(viewer.contentX, 390) << "the crossing move applies, the travel below the threshold does not";

    // Moving right at 500 units a second.
    for (int i = 1; i <= 5; ++i) {
        // 20 units in each 0.04 s step make the 500 units a second, and a step is as long as the
        // sampling interval set above.
        move(35 + 20 * i, 100, 20, 0);
        frames(1, 0.04);
    }
    // Only the first two entries are checked: the DragMove sent by the first move, and the
    // MovementBegin that follows it.
    const Events during = take();
    EXPECT_EQ(during[0], "DragMove");
    EXPECT_EQ(during[1], "MovementBegin");
    EXPECT_NEAR(viewer.dragVelocity, 500, 1e-9);
    EXPECT_NEAR(viewer.dragAngle, 0, 1e-9);
    EXPECT_GT(movementMoves, 0);

    release(135, 100);
    // No Click follows a drag, and MovementEnd is not reported yet because the flick carries the
    // movement on.
    EXPECT_EQ(take(), (Events{"Release(1)", "DragEnd"}));
    EXPECT_TRUE(viewer.flickingFlag);
    EXPECT_NEAR(viewer.flickingAngle, 0, 1e-9);
    EXPECT_NEAR(viewer.flickingVelocity, 500, 1e-9);
    const double before = viewer.contentX;
    frames(1, 0.1);
    // The flick slows by 1000 units a second squared, so 0.1 s takes it from 500 to 400. The
    // content then moves 400 * 0.1 = 40 units, which shows that the slowing is applied before the
    // step.
    EXPECT_NEAR(viewer.flickingVelocity, 500 - 1000 * 0.1, 1e-9);
    EXPECT_NEAR(viewer.contentX, before - 400 * 0.1, 1e-9) << "the content goes on the way the finger went";
    // At 400 units a second the flick has 0.4 s left, so one more second is ample for it to stop
    // and report its end.
    frames(10, 0.1);
    EXPECT_FALSE(viewer.flickingFlag);
    EXPECT_EQ(take(), (Events{"MovementEnd"}));
}

TEST_F(EzViewerInputTest, AZeroThresholdDragsOnThePressAndHoldingStillStillHolds)
{
    viewer.dragThreshold = 0;
    press(100, 100);
    EXPECT_EQ(take(), (Events{"Press(1)", "DragBegin"}));
    // 41 frames are 0.82 s, long enough for the hold to be reported. No PressContent appears,
    // since the drag had already begun with the press.
    frames(41);
    EXPECT_EQ(take(), (Events{"MovementBegin", "PressAndHold"}));
    release(100, 100);
    EXPECT_EQ(take(), (Events{"Release(1)", "DragEnd"})) << "a drag of speed 0 starts no flick";
    EXPECT_FALSE(viewer.flickingFlag);
}

TEST_F(EzViewerInputTest, TheAutomaticDirectionFlicksOnlyAlongAxesThatDoNotFit)
{
    struct Case {
        int direction;
        double contentWidth, contentHeight;
        double angle, velocity;
    };
    // A flick at 45 degrees, 100 units a second, on 200 x 200 viewers.
    const Case cases[] = {
        {EzViewer::AUTOFLICKDIRECTION, 1000, 1000, 45, 100},
        {EzViewer::AUTOFLICKDIRECTION, 1000, 200, 0, 70.710678},
        {EzViewer::AUTOFLICKDIRECTION, 200, 1000, 90, 70.710678},
        {EzViewer::AUTOFLICKIFNEEDED, 200, 200, 0, 0},
        {EzViewer::AUTOFLICKIFNEEDED, 100, 1000, 90, 70.710678},
        {EzViewer::HORIZONTALFLICK, 200, 200, 0, 70.710678},
        {EzViewer::HORIZONTALANDVERTICALFLICK, 200, 200, 45, 100},
    };
    for (const Case& c : cases) {
        // A new viewer for each case, so no flick or setting carries over from the one before.
        EzViewer v;
        v.Init(true, 0, 0, 200, 200, 0, 0, c.contentWidth, c.contentHeight, 1, 1);
        v.flickableDirection = c.direction;
        v.Flick(45, 100);
        // The flag is set even for a speed of 0, and only the update below clears it.
        EXPECT_TRUE(v.flickingFlag);
        EXPECT_NEAR(v.flickingAngle, c.angle, 1e-4) << c.direction << " " << c.contentWidth << "x" << c.contentHeight;
        EXPECT_NEAR(v.flickingVelocity, c.velocity, 1e-4) << c.direction;
        v.Update(0.01);
        if (c.velocity == 0) {
            EXPECT_FALSE(v.flickingFlag) << "a flick of speed 0 ends on the next update";
        }
    }
}

TEST_F(EzViewerInputTest, TwoFingersInsidePinchAndEndTheDrag)
{
    viewer.contentX = viewer.contentY = 400;
    const int first = 300, second = 301;
    send(pointerEvent(CP_EVENT_TOUCHDOWN, 80, 100, 1, first));
    // The 20 units of travel are enough to start a drag, which the second finger then has to end.
    send(pointerEvent(CP_EVENT_TOUCHMOVE, 60, 100, 1, first, -20, 0)); // drags
    ASSERT_TRUE(viewer.draggingFlag);
    send(pointerEvent(CP_EVENT_TOUCHDOWN, 120, 100, 1, second));
    EXPECT_FALSE(viewer.draggingFlag) << "a new touch ends the drag";
    take();
    // The content coordinate under the middle of the viewer: half its width of 200, turned into
    // content units by the scale. A pinch must leave it where it is.
    const double centre = viewer.contentX + 100 / viewer.contentScaleX;
    frames(1);
    EXPECT_TRUE(viewer.touchScalingFlag);
    // The first frame with both fingers down records their distance, 120 - 60, as the reference
    // and does not need them to have moved.
    EXPECT_DOUBLE_EQ(viewer.touchScalingLastDistance, 60);

    // 10 units apart: ten steps of 1 % in.
    send(pointerEvent(CP_EVENT_TOUCHMOVE, 130, 100, 1, second, 10, 0));
    frames(1);
    // The distance grew from 60 to 70. The ten steps compound, giving about 1.1046 where adding
    // them would give 1.1.
    EXPECT_NEAR(viewer.contentScaleX, std::pow(1.01, 10), 1e-12);
    EXPECT_NEAR(viewer.contentScaleY, viewer.contentScaleX, 1e-12);
    EXPECT_NEAR(viewer.contentX + 100 / viewer.contentScaleX, centre, 1e-9) << "the viewer's centre keeps its point";
    // 5 units together: five steps of 1 % out.
    send(pointerEvent(CP_EVENT_TOUCHMOVE, 125, 100, 1, second, -5, 0));
    frames(1);
    // Measured from the 70 of the previous frame, not from the first 60: the distance is now 65,
    // and 1.1046 * 0.951 is about 1.0505.
    EXPECT_NEAR(viewer.contentScaleX, std::pow(1.01, 10) * std::pow(0.99, 5), 1e-12);

    // A third finger: only the newest stays tracked, and the pinch ends.
    send(pointerEvent(CP_EVENT_TOUCHDOWN, 150, 150, 1, 302));
    // The new finger takes the first slot and the second is emptied, although no release was sent
    // for the two earlier fingers.
    EXPECT_TRUE(viewer.touch1ActiveFlag);
    EXPECT_EQ(viewer.touch1Id, 302);
    EXPECT_FALSE(viewer.touch2ActiveFlag);
    frames(1);
    EXPECT_FALSE(viewer.touchScalingFlag);
}

TEST_F(EzViewerInputTest, TheWheelZoomsScrollsOrOnlyReports)
{
    viewer.mouseWheelInputScaleFlag = false;
    send(wheelEvent(50, 50, 0, 2));
    EXPECT_EQ(take(), (Events{"Wheel(0,2)"}));
    // With scaling switched off the receiver still hears of the wheel, but the content stays as it
    // was.
    EXPECT_EQ(viewer.contentScaleX, 1);
    send(wheelEvent(250, 50, 0, 2)); // outside
    EXPECT_TRUE(take().empty());

    viewer.mouseWheelInputScaleFlag = true;
    viewer.contentX = viewer.contentY = 400;
    send(wheelEvent(50, 50, 0, 2));
    // A single event with a vertical delta of 2 takes both scales from 1 to 1.5.
    EXPECT_DOUBLE_EQ(viewer.contentScaleX, 1.5);
    EXPECT_DOUBLE_EQ(viewer.contentScaleY, 1.5);
    viewer.mouseWheelInputScaleFlag = false;
    viewer.mouseWheelInputDragFlag = true;
    // Read after the zoom, which may have moved the content.
    const double x = viewer.contentX, y = viewer.contentY;
    send(wheelEvent(50, 50, -1, 3));
    // Each wheel unit moves the content by 10 against its sign: -1 across adds 10, and 3 down the
    // other axis takes 30 away. The scale is 1.5 here and does not change that step.
    EXPECT_DOUBLE_EQ(viewer.contentX, x + 10);
    EXPECT_DOUBLE_EQ(viewer.contentY, y - 30);
}

TEST_F(EzViewerInputTest, HoverEntersAndExits)
{
    viewer.hoverEnabledFlag = true;
    // The pointer is where SetUp left it, but hovering was off at that time, so this move is the
    // one that enters.
    move(50, 50, 0, 0);
    move(60, 50, 10, 0);
    move(250, 50, 190, 0);
    EXPECT_EQ(take(), (Events{"Enter", "PositionChange", "Exit"}));
    // Enters again, so that the refresh below has something to leave.
    move(50, 50, 0, 0);
    take();
    // Refreshed with topmost false (another object above): the viewer is left.
    viewer.RefreshPointer(nullptr, false, true);
    EXPECT_EQ(take().back(), "Exit");
    EXPECT_FALSE(viewer.enteredFlag);
}

TEST_F(EzViewerInputTest, PositionsAreComparedInSinglePrecision)
{
    Matrix4 shift;
    shift.Translate(0.1, 0, 0);
    // The shift puts the pointer at a coordinate that a float can only approximate. Whole numbers
    // such as 50 are exact in a float, so the other tests do not meet this extra event.
    viewer.HandleInputEvent(pointerEvent(CP_EVENT_BUTTONDOWN, 50, 50), &shift, true, true);
    take();
    viewer.HandleInputEvent(pointerEvent(CP_EVENT_POINTERMOVE, 50, 50), &shift, true, true);
    EXPECT_EQ(take(), (Events{"PositionChange"})) << "50.1 is not a float, so an unmoved pointer still reports";
}

TEST_F(EzViewerInputTest, NonFiniteValuesFromScriptsAndTransformsAreRefused)
{
    Matrix4 broken;
    // The transform makes the pointer's x NaN, and the event must be refused before any button
    // counts as pressed.
    broken.Scale(NAN, 1, 1);
    EXPECT_FALSE(viewer.HandleInputEvent(pointerEvent(CP_EVENT_BUTTONDOWN, 50, 50), &broken, true, true));
    EXPECT_EQ(viewer.pressedButtons, 0);

    // Scripts can write these fields directly, past any check in a method, so the update below has
    // to bring them back to finite values.
    viewer.contentX = NAN;
    viewer.contentScaleY = INFINITY;
    // Flick has to refuse a bad angle as well as a bad speed, so each is tried with the other one
    // valid.
    viewer.Flick(NAN, 100);
    viewer.Flick(10, INFINITY);
    viewer.CenterScale(NAN, 0);
    viewer.TweenContent(TWEEN_LINEAR, "", NAN, 0, 1, 0, 0, 0);
    viewer.Update(0.02);
    EXPECT_TRUE(std::isfinite(viewer.contentX));
    EXPECT_TRUE(std::isfinite(viewer.contentScaleY));
    EXPECT_FALSE(viewer.flickingFlag);
    EXPECT_FALSE(viewer.tweeningContentFlag);
    viewer.movementEventsPerSecond = -5; // a negative rate must not spin
    viewer.dragHistorySamplesPerSecond = -30;
    viewer.touchInputScaleFingersDistancePerStep = 0;
    // Starts a movement so that the frames below run with these rates in force. At 1000 units a
    // second squared, a speed of 50 lasts 0.05 s, within the three frames' 0.06 s. Nothing is
    // asserted afterwards: the test passes by returning.
    viewer.Flick(0, 50);
    frames(3);
}
