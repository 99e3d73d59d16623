// The scroll-bar widget: its attribute forms, stepping, snapping, paging by the wheel, tweens
// with their movement events, dragging the bar, and its handlers.
#include "ZoomFixture.h"
#include "widgetTable.h"

#include "platform/input/cp_input.h"
#include "zoom/widgets/ZScrollBar.h"

namespace {

// Each handler records its name, so Seen() gives the order in which events arrive. None of them
// returns true, so none takes its event.
const char* const kScrollBarRecorders = R"(<Scripts>
  <onbarpositionchange>record('position', kwargs.position, kwargs.positionDelta)</onbarpositionchange>
  <OnDragBegin>record('dragBegin')</OnDragBegin>
  <OnDragMove>record('dragMove')</OnDragMove>
  <OnDragEnd>record('dragEnd')</OnDragEnd>
  <OnMovementBegin>record('movementBegin')</OnMovementBegin>
  <OnMovementEnd>record('movementEnd')</OnMovementEnd>
  <OnDecrease>record('decrease')</OnDecrease>
  <OnIncrease>record('increase')</OnIncrease>
  <OnPageControl>record('page')</OnPageControl>
  <OnWheel>record('wheel', kwargs.xDelta, kwargs.yDelta)</OnWheel>
</Scripts>)";

class ScrollBarTest : public ZoomTest {
protected:
    void SetUp() override
    {
        ZoomTest::SetUp();
        view.ComputeTransform(800, 480);
    }
    // A vertical bar of 40 x 400 at the origin: arrows 0-50 and 350-400, a track of 300.
    ZScrollBar& Load(const std::string& attributes)
    {
        zoom->Reset();
        // Reset has dropped the Lua state, and the handlers in the document need record.
        DefineRecord();
        EXPECT_TRUE(LoadText(document("<SCROLLBAR id=\"s\" width=\"40\" height=\"400\" colliderType=\"object\" " +
                                      attributes + ">" + kScrollBarRecorders + "</SCROLLBAR>")))
            << Log();
        // One step lets reports pending from loading, such as a starting position, come out, and
        // Seen() then discards them. A test therefore begins with an empty record.
        zoom->Update(0.01, 0.01);
        Seen();
        // The reference cast throws if the object is not a scroll bar. The result belongs to the
        // loaded document and must not be used after the next Load.
        return dynamic_cast<ZScrollBar&>(Object("s"));
    }
    // For a wheel event mods carries the packed wheel amounts from wheel(). Coordinates and deltas
    // are narrowed to 16 bits.
    static CP_EVENT Event(int32_t type, int x, int y, int32_t mods = 1, int dx = 0, int dy = 0)
    {
        CP_EVENT event = {};
        event.type = type;
        event.mods = mods;
        event.x = int16_t(x);
        event.y = int16_t(y);
        event.dx = int16_t(dx);
        event.dy = int16_t(dy);
        return event;
    }
    void Send(int32_t type, int x, int y, int32_t mods = 1, int dx = 0, int dy = 0)
    {
        // The cursor position is kept apart from the event, so both are set to the same point.
        cp_setMousePos(x, y);
        zoom->HandleInputEvent(Event(type, x, y, mods, dx, dy));
    }
    void Step(double seconds = 0.01) { zoom->Update(seconds, seconds); }
    // Puts the vertical amount in the upper 16 bits and leaves the horizontal one at 0. Going
    // through uint16_t keeps the sign from spreading: -1 becomes 0xFFFF and then 0xFFFF0000.
    static int32_t wheel(int16_t vertical) { return int32_t(uint32_t(uint16_t(vertical)) << 16); }
};

TEST_F(ScrollBarTest, AttributesReadBackInTheirForms)
{
    ZScrollBar& bar = Load("");
    // Read before the table runs, because a text that is no tween must leave this value in place.
    // The string must also outlive the c_str() used in the last row.
    const std::string emptyTween = bar.GetAttribute("tweenPosition");
    // An unknown word does not keep the previous value: after HORIZONTAL, "sideways" gives
    // vertical, and "wobbly" gives LINEAR after OUTBOUNCE. Unreadable text for stepSize leaves its
    // 0.1, written with 17 significant digits so that it reads back as the same double.
    checkAttributeTable(*this, bar,
                        {
                            {"orientation", "HORIZONTAL", "horizontal", false},
                            {"orientation", "sideways", "vertical", false},
                            {"policy", "sideways", "asNeeded", false},
                            {"snapMode", "SNAPALWAYS", "snapAlways", false},
                            {"acceptedButtons", "LEFTBUTTON|rightbutton", "LEFTBUTTON | RIGHTBUTTON", false},
                            {"acceptedButtons", "", "", false},
                            {"snapEasing", "outbounce", "OUTBOUNCE", false},
                            {"snapEasing", "wobbly", "LINEAR", false},
                            {"barCornerSteps", "3", "3", false},
                            {"barCornerSteps", "3.5", "3", true},
                            {"barColor", "", "", false},
                            {"barColor", "rgba(255,0,0,255)", "#FF0000FF", false},
                            {"stepSize", "abc", "0.10000000000000001", true},
                            {"tweenPosition", "not a tween", emptyTween.c_str(), true},
                        },
                        [this] { return NewLog(); });
}

TEST_F(ScrollBarTest, AFreshBarSavesItsStepSnapTimeTweenAndColours)
{
    ZScrollBar& bar = Load("");
    // These attributes count as modified although the document sets none of them, so a change to
    // their starting values or to the number format shows up here.
    EXPECT_EQ(modifiedWidgetAttributes(bar, false),
              (std::vector<std::string>{
                  "backgroundBorderColor=#FFFFFFFF", "backgroundColor=#FFFFFF40", "barBorderColor=#FFFFFFFF",
                  "barColor=#FFFFFF80", "barGripBorderColor=#FFFFFFFF", "scrollArrowsButtonBorderColor=#FFFFFFFF",
                  "scrollArrowsButtonColor=#FFFFFF80", "scrollArrowsIconBorderColor=#FFFFFFFF",
                  "scrollArrowsIconColor=#FFFFFFFF", "snapTime=0.14999999999999999",
                  "stepSize=0.10000000000000001", "tweenPosition=" + bar.GetAttribute("tweenPosition")}));
    EXPECT_TRUE(bar.bar.IsVisibleBasedOnPolicy());
}

TEST_F(ScrollBarTest, StepsStopAtTheEndsAndSnapToTheGrid)
{
    Load("");
    // With a step of 0.1, 0.05 goes down to -0.05 and stops at 0, and 0.95 goes up to 1.05 and
    // stops at 1. With snapping on, 0.33 goes to 0.43 and then to the nearest grid point, 0.4. The
    // position changes at once, so the same script can read it.
    ASSERT_EQ(Run("local s = zoom:LookUpById('s') "
                  "s.position = 0.05 s:Decrease() " + Record("s:GetPosition()") +
                  " s.position = 0.95 s:Increase() " + Record("s:GetPosition()") +
                  " s.snapMode = 'snapAlways' s.position = 0.33 s:Increase() " + Record("s:GetPosition()")),
              ZOOM_RUN_OK)
        << Log();
    // The step handlers would run inside the calling script, so they are refused.
    EXPECT_EQ(Seen(), "0.0 1.0 0.4");
    // A refused handler is logged but does not fail the script that caused it, which still
    // returned ZOOM_RUN_OK.
    EXPECT_NE(Log().find("NESTED LUA SCRIPTING IS NOT ALLOWED"), std::string::npos);
}

TEST_F(ScrollBarTest, APositionChangeIsReportedOnceAtTheNextStep)
{
    ZScrollBar& bar = Load("");
    ASSERT_EQ(Run("zoom:LookUpById('s'):SetPosition(0.25)"), ZOOM_RUN_OK);
    // Setting the position runs no handler by itself; the report waits for Update. The first step
    // sends it, with the change from 0 as the delta, and the second adds nothing.
    EXPECT_EQ(Seen(), "");
    Step();
    Step();
    EXPECT_EQ(Seen(), "position 0.25 0.25");
    // Setting the value the bar already has leaves nothing to report.
    bar.bar.SetPosition(0.25);
    Step();
    EXPECT_EQ(Seen(), "");
}

TEST_F(ScrollBarTest, TheWheelStepsOnlyInsideTheBarButIsAlwaysTaken)
{
    ZScrollBar& bar = Load("position=\"0.5\"");
    // The bar steps from 0.5 to 0.4 and sends OnDecrease before OnWheel. No position entry appears
    // because Send does not call Update.
    Send(CP_EVENT_WHEEL, 20, 200, wheel(-1));
    EXPECT_EQ(Seen(), "decrease wheel 0.0 -1.0");
    EXPECT_DOUBLE_EQ(bar.bar.position, 0.4);
    // Only a negative amount steps down, so an amount of 0 counts as an increase.
    Send(CP_EVENT_WHEEL, 20, 200, wheel(0));
    EXPECT_EQ(Seen(), "increase wheel 0.0 0.0");
    bar.SetAttribute("mouseWheelInputStepFlag", "FALSE");
    Send(CP_EVENT_WHEEL, 20, 200, wheel(2));
    EXPECT_EQ(Seen(), "wheel 0.0 2.0");
    // x = 300 lies outside the 40 wide bar. The cursor was left at 20, so the event's own position
    // decides: no handler runs, yet the event is taken.
    EXPECT_TRUE(bar.HandleInputEventSelf(Event(CP_EVENT_WHEEL, 300, 200, wheel(2))));
    EXPECT_EQ(Seen(), "");
}

TEST_F(ScrollBarTest, ATweenMovesTheBarBetweenMovementEvents)
{
    ZScrollBar& bar = Load("");
    ASSERT_EQ(Run("zoom:LookUpById('s'):TweenPositionTo(1, 0.5)"), ZOOM_RUN_OK) << Log();
    // Half of the 0.5 seconds takes the linear tween halfway, to 0.5.
    Step(0.25);
    EXPECT_NEAR(bar.bar.position, 0.5, 1e-9) << "linear";
    // Four more steps run well past the end, to show that the bar stops at exactly 1 and sends no
    // further events.
    for (int i = 0; i < 4; ++i)
        Step(0.25);
    EXPECT_EQ(bar.bar.position, 1);
    EXPECT_EQ(Seen(), "movementBegin position 0.5 0.5 movementEnd position 1.0 0.5")
        << "the step that ends the tween ends the movement before it reports the position";
}

TEST_F(ScrollBarTest, DraggingTheBarHoldsTheGrabAndEndsOnRelease)
{
    ZScrollBar& bar = Load("");
    // At position 0 the bar covers 50 to 100 of the track, so y = 75 presses its middle.
    Send(CP_EVENT_BUTTONDOWN, 20, 75);
    EXPECT_TRUE(bar.bar.pressedFlag);
    EXPECT_EQ(zoom->GetGrab(), &bar);
    Send(CP_EVENT_POINTERMOVE, 20, 80, 1, 0, 5); // past the threshold, still on the bar
    Send(CP_EVENT_POINTERMOVE, 20, 125, 1, 0, 45);
    // The travel is 300 - 50 = 250, and the pointer is now 125 - 75 = 50 from the press, so the
    // position is 50 / 250 = 0.2.
    EXPECT_NEAR(bar.bar.position, 0.2, 1e-9) << "45 of the 250 the bar can travel, after the threshold";
    Send(CP_EVENT_BUTTONUP, 20, 125);
    EXPECT_FALSE(zoom->IsGrabbing());
    const std::string seen = Seen();
    // rfind from position 0 tests for a prefix: the drag must begin before it moves.
    EXPECT_EQ(seen.rfind("dragBegin dragMove", 0), 0u) << seen;
    EXPECT_NE(seen.find("dragEnd"), std::string::npos) << seen;

    // A bar its policy puts out of use takes nothing and ends its drag at the next step.
    bar.bar.SetPosition(0);
    // The bar is back at the start, so the same point presses it again.
    Send(CP_EVENT_BUTTONDOWN, 20, 75);
    Send(CP_EVENT_POINTERMOVE, 20, 80, 1, 0, 5);
    Send(CP_EVENT_POINTERMOVE, 20, 100, 1, 0, 20);
    // Discards what the drag has recorded so far, so the dragEnd found below must come from the
    // step.
    Seen();
    bar.SetAttribute("policy", "asNeeded");
    // With a size of 1 there is nothing left to scroll, and asNeeded then takes the bar out of use
    // in the middle of the drag.
    bar.SetAttribute("size", "1");
    Step();
    EXPECT_EQ(bar.bar.position, 0);
    EXPECT_FALSE(bar.bar.IsVisibleBasedOnPolicy());
    EXPECT_NE(Seen().find("dragEnd"), std::string::npos);
    // The point is inside the bar, yet the wheel is not taken, unlike with a bar in use.
    EXPECT_FALSE(bar.HandleInputEventSelf(Event(CP_EVENT_WHEEL, 20, 200, wheel(1))));
}

// Reading or saving the press state never takes the grab; a press set from outside (a restored
// document) takes it at the bar's next step and gives it back with the button.
TEST_F(ScrollBarTest, ReadingThePressNeverTakesTheGrab)
{
    ZScrollBar& bar = Load("");
    // Sets the field directly, with no button event, so the bar has not gone through its own press
    // handling.
    bar.bar.pressedFlag = true;
    EXPECT_EQ(bar.GetAttribute("pressedFlag"), "TRUE");
    std::string text;
    bar.PrintAttributes(text, 0);
    EXPECT_NE(text.find("pressedFlag=\"TRUE\""), std::string::npos) << text;
    EXPECT_FALSE(zoom->IsGrabbing());

    Step();
    EXPECT_EQ(zoom->GetGrab(), &bar);
    // The release alone clears the press and the grab, though no press event came before it.
    Send(CP_EVENT_BUTTONUP, 20, 75);
    EXPECT_FALSE(bar.bar.pressedFlag);
    EXPECT_FALSE(zoom->IsGrabbing());
}

} // namespace
