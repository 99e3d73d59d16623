// The mouse area: scripted pointer and touch events with a fake clock give the exact handler
// sequences of clicks, double clicks, holds, drags, touches and the grab.
#include "ZoomFixture.h"
#include "widgetTable.h"

#include "platform/input/cp_input.h"
#include "zoom/widgets/ZMouseArea.h"

namespace {

// Every handler of the area records its name (and button, where it has one).
const char* const kRecorders = R"(<Scripts>
  <OnPress>record('press', kwargs.button)</OnPress>
  <OnRelease>record('release', kwargs.button)</OnRelease>
  <OnClick>record('click', kwargs.button)</OnClick>
  <OnDoubleClick>record('double', kwargs.button)</OnDoubleClick>
  <OnPressAndHold>record('hold')</OnPressAndHold>
  <OnDragBegin>record('dragBegin')</OnDragBegin>
  <OnDragMove>record('dragMove')</OnDragMove>
  <OnDragEnd>record('dragEnd')</OnDragEnd>
  <OnEnter>record('enter')</OnEnter>
  <OnExit>record('exit')</OnExit>
  <OnWheel>record('wheel', kwargs.xDelta, kwargs.yDelta)</OnWheel>
</Scripts>)";

// The handlers append to one record, and Seen() returns it and empties it, so each expectation in
// a test covers just what happened since the last reading. Events go in through Send, time passes
// through Wait, and nothing depends on the real clock or pointer.
class MouseAreaTest : public ZoomTest {
protected:
    void SetUp() override
    {
        ZoomTest::SetUp();
        view.ComputeTransform(800, 480);
    }

    // An area at (100, 100) of 50 x 50 under a panel at the origin.
    ZMouseArea& Load(const std::string& attributes, const std::string& more = "")
    {
        // Some tests load several times, so the interface starts afresh here. The record function
        // is defined again before the text is loaded, because the handlers in that text call it.
        zoom->Reset();
        DefineRecord();
        EXPECT_TRUE(LoadText(document("<OBJECT id=\"panel\" width=\"400\" height=\"400\" colliderType=\"object\">"
                                      "<MOUSEAREA id=\"m\" x=\"100\" y=\"100\" width=\"50\" height=\"50\" "
                                      "colliderType=\"object\" " +
                                      attributes + ">" + kRecorders + "</MOUSEAREA>" + more + "</OBJECT>")))
            << Log();
        // The objects are laid out before the first event, which must find the area at 100 to 150
        // on both axes.
        zoom->Root().Update(true, false);
        auto* area = dynamic_cast<ZMouseArea*>(&Object("m"));
        EXPECT_NE(area, nullptr);
        // Drops whatever loading and the first update recorded, so a test starts from an empty
        // record.
        Seen();
        return *area;
    }

    // What mods holds depends on the event: 1 is the left button for presses and releases, 0 goes
    // with moves, and the wheel packs its two deltas into it. The code tells one touch from
    // another. The mouse position is set before the event is handled, so that both agree while
    // handlers run.
    void Send(int32_t type, int x, int y, int32_t mods = 1, int dx = 0, int dy = 0, int32_t code = 0)
    {
        CP_EVENT event = {};
        event.type = type;
        event.code = code;
        event.mods = mods;
        event.x = int16_t(x);
        event.y = int16_t(y);
        event.dx = int16_t(dx);
        event.dy = int16_t(dy);
        cp_setMousePos(x, y);
        zoom->HandleInputEvent(event);
    }
    void Press(int x, int y) { Send(CP_EVENT_BUTTONDOWN, x, y); }
    void Release(int x, int y) { Send(CP_EVENT_BUTTONUP, x, y); }
    void Move(int x, int y, int dx, int dy) { Send(CP_EVENT_POINTERMOVE, x, y, 0, dx, dy); }
    // Frames of the fake clock.
    void Wait(double seconds, double frame = 0.1)
    {
        // The small slack stops rounding from adding a frame. Nine additions of 0.1 give
        // 0.8999999999999999, which is below 0.9, so without it Wait(0.9) would run ten frames and
        // not nine.
        for (double t = 0; t < seconds - 1e-9; t += frame)
            zoom->Update(frame, frame);
    }
};

TEST_F(MouseAreaTest, ASecondPressWithinHalfASecondOfAClickIsADoubleClick)
{
    // The gaps lie on either side of half a second, four frames and six. The second press is not
    // released, which shows that the double click is reported by the press itself.
    struct Case {
        double gap;
        const char* seen;
    } cases[] = {
        {0.4, "press LEFTBUTTON release LEFTBUTTON click LEFTBUTTON press LEFTBUTTON double LEFTBUTTON"},
        {0.6, "press LEFTBUTTON release LEFTBUTTON click LEFTBUTTON press LEFTBUTTON"},
    };
    for (const Case& c : cases) {
        // Loading again keeps the click of one case from pairing with the first press of the next.
        Load("");
        Press(120, 120);
        Release(120, 120);
        Wait(c.gap);
        Press(120, 120);
        EXPECT_EQ(Seen(), c.seen) << c.gap;
    }
}

TEST_F(MouseAreaTest, HandlerAnswersSuppressTheDoubleClickWindowOrTheNextClick)
{
    ZMouseArea& area = Load("");
    // Takes the place of the document's OnClick handler. Its true answer closes the double click
    // window, so the second press, though no time has passed, is a plain one and its release gives
    // a second click.
    area.SetEventHandler("OnClick", "lua", "", "", "record('click', kwargs.button) return true");
    Press(120, 120);
    Release(120, 120);
    Press(120, 120);
    Release(120, 120);
    EXPECT_EQ(Seen(), "press LEFTBUTTON release LEFTBUTTON click LEFTBUTTON press LEFTBUTTON release LEFTBUTTON "
                      "click LEFTBUTTON");

    ZMouseArea& again = Load("");
    // Here the true answer comes from the double click and takes away the click that the second
    // release would give.
    again.SetEventHandler("OnDoubleClick", "lua", "", "", "record('double', kwargs.button) return true");
    Press(120, 120);
    Release(120, 120);
    Press(120, 120);
    Release(120, 120);
    EXPECT_EQ(Seen(), "press LEFTBUTTON release LEFTBUTTON click LEFTBUTTON press LEFTBUTTON double LEFTBUTTON "
                      "release LEFTBUTTON");
    // The suppression is used up by that one release, so it does not linger to swallow a later
    // click.
    EXPECT_EQ(Object("m").GetAttribute("suppressNextClickFlag"), "FALSE");
}

TEST_F(MouseAreaTest, AHoldOfMoreThanEightTenthsOfASecondIsReportedOnceEvenWhileDragging)
{
    ZMouseArea& area = Load("dragFlag=\"TRUE\" dragThreshold=\"0\"");
    Press(120, 120);
    Move(130, 120, 10, 0);
    // The first wait passes the limit of 0.8 seconds and gives the hold. The second brings the
    // time held to 1.8 seconds and must add nothing.
    Wait(0.9);
    Wait(0.9);
    EXPECT_EQ(Seen(), "press LEFTBUTTON dragBegin dragMove hold");
    Release(130, 120);
    EXPECT_EQ(Seen(), "release LEFTBUTTON dragEnd");
    EXPECT_FALSE(area.pressedFlag);

    Load("");
    Press(120, 120);
    // At 0.7 seconds the hold is not yet due, so the release still makes a click. The wait after
    // it would bring the total to 1.2 seconds, which shows that the release stops the count.
    Wait(0.7);
    Release(120, 120);
    Wait(0.5);
    EXPECT_EQ(Seen(), "press LEFTBUTTON release LEFTBUTTON click LEFTBUTTON");
}

TEST_F(MouseAreaTest, TheDragThresholdDecidesBetweenAClickAndADragWithinTheBounds)
{
    // With a threshold of 0 the press alone begins the drag, so even a release without any
    // movement ends a drag and gives no click.
    Load("dragFlag=\"TRUE\" dragThreshold=\"0\"");
    Press(120, 120);
    Release(120, 120);
    EXPECT_EQ(Seen(), "press LEFTBUTTON dragBegin release LEFTBUTTON dragEnd");

    Load("dragFlag=\"TRUE\" dragThreshold=\"10\"");
    Press(120, 120);
    // Six units stay below the threshold of 10, so the press is still a click.
    Move(126, 120, 6, 0);
    Release(126, 120);
    EXPECT_EQ(Seen(), "press LEFTBUTTON release LEFTBUTTON click LEFTBUTTON");

    ZMouseArea& area = Load("dragFlag=\"TRUE\" dragThreshold=\"10\" dragAxis=\"xaxis\" dragMaximumX=\"130\"");
    Press(120, 120);
    Move(126, 126, 6, 6);
    // The pointer is now 20 units from the press along x, past the threshold, and the drag begins.
    Move(140, 130, 14, 4);
    EXPECT_EQ(Seen(), "press LEFTBUTTON dragBegin dragMove");
    // Just the move that passed the threshold is applied: 100 + 14 = 114. The 6 units moved before
    // it are not made up, or the area would stand at 120.
    EXPECT_EQ(area.explicitX, 114);
    EXPECT_EQ(area.explicitY, 100) << "the x axis alone moves";
    // 114 + 20 would be 134, which the maximum cuts to 130.
    Move(160, 130, 20, 0);
    EXPECT_EQ(area.explicitX, 130) << "held at the maximum";

    ZMouseArea& bounded = Load("dragFlag=\"TRUE\" dragMinimumX=\"10\" dragMaximumX=\"5\"");
    Press(120, 120);
    Move(125, 120, 5, 0);
    // The move leads to 105, which the minimum of 10 lets through and the maximum of 5 then lowers
    // to 5. Applying the minimum last would give 10.
    EXPECT_EQ(bounded.explicitX, 5) << "the maximum wins over a larger minimum";
}

TEST_F(MouseAreaTest, ASecondTouchEndsTheFirstTouchsDragButNotItsPress)
{
    ZMouseArea& area = Load("dragFlag=\"TRUE\"");
    Send(CP_EVENT_TOUCHDOWN, 120, 120, 1, 0, 0, 7);
    Send(CP_EVENT_TOUCHMOVE, 125, 120, 0, 5, 0, 7);
    // The second touch takes the drag over: the first one's drag ends and a new one begins, with
    // no second press because the area is already pressed.
    Send(CP_EVENT_TOUCHDOWN, 130, 130, 1, 0, 0, 8);
    EXPECT_EQ(Seen(), "press LEFTBUTTON dragBegin dragMove dragEnd dragBegin");
    EXPECT_TRUE(area.pressedFlag);
    Send(CP_EVENT_TOUCHMOVE, 140, 130, 0, 10, 0, 7); // the first touch is no longer followed
    Send(CP_EVENT_TOUCHUP, 140, 130, 1, 0, 0, 7);
    EXPECT_EQ(Seen(), "");
    EXPECT_TRUE(area.pressedFlag);
    // The touch that owns the drag is the one whose lifting releases the area.
    Send(CP_EVENT_TOUCHUP, 130, 130, 1, 0, 0, 8);
    EXPECT_EQ(Seen(), "release LEFTBUTTON dragEnd");
    EXPECT_FALSE(area.pressedFlag);
}

TEST_F(MouseAreaTest, APressedAreaHoldsTheGrabUntilItsLastButtonOrItsDeactivation)
{
    // The two areas overlap from 140 to 150, so the points used below, 120 and 170, each lie in
    // one of them alone.
    ZMouseArea& area = Load("", "<MOUSEAREA id=\"other\" x=\"140\" y=\"100\" width=\"50\" height=\"50\" "
                                "colliderType=\"object\" zOrder=\"1\"/>");
    auto& other = dynamic_cast<ZMouseArea&>(Object("other"));
    Press(120, 120);
    EXPECT_EQ(zoom->GetGrab(), &area);
    Press(170, 120); // the other area is refused while the grab is held
    EXPECT_FALSE(other.pressedFlag);
    Release(120, 120);
    EXPECT_EQ(zoom->GetGrab(), nullptr);

    Press(120, 120);
    // The flush carries out the change of status. Deactivation must clear the held buttons as well
    // as the grab, since no release follows.
    area.SetActiveFlag(false);
    zoom->FlushStatusChanges();
    EXPECT_FALSE(zoom->IsGrabbing());
    EXPECT_EQ(area.pressedButtons, 0u);

    // A press restored from a saved document takes the grab again.
    area.SetActiveFlag(true);
    area.SetAttribute("pressedFlag", "TRUE");
    EXPECT_EQ(zoom->GetGrab(), &area);
}

TEST_F(MouseAreaTest, HoverEntersAndExitsOnlyWhileTheAreaIsTopmost)
{
    Load("hoverEnabledFlag=\"TRUE\"",
         "<OBJECT id=\"cover\" x=\"100\" y=\"100\" width=\"20\" height=\"20\" colliderType=\"object\"/>");
    // Enter comes at 130, exit at 110 where the cover lies on top. The move to 300 adds nothing,
    // as the area was already left, and 140 enters again.
    Move(130, 130, 0, 0);
    Move(110, 110, 0, 0); // under the cover
    Move(300, 300, 0, 0);
    Move(140, 140, 0, 0);
    EXPECT_EQ(Seen(), "enter exit enter");

    // The wheel needs neither hover nor a press.
    Send(CP_EVENT_WHEEL, 140, 140, int32_t(uint32_t(uint16_t(-3)) << 16 | 2));
    // The low 16 bits hold xDelta and the high 16 bits yDelta, both signed: 0xFFFD0002 reads as 2
    // and -3.
    EXPECT_EQ(Seen(), "wheel 2.0 -3.0");
}

TEST_F(MouseAreaTest, AttributesReadBackInTheirForms)
{
    ZMouseArea& area = Load("");
    // A row gives the attribute, the text set, the text read back and whether the log complains.
    // Unsigned masks wrap -1 to 4294967295, while 4294967296 is held at that same highest value
    // with a complaint.
    checkAttributeTable(*this, area,
                        {
                            {"acceptedButtons", "leftbutton|RIGHTBUTTON", "LEFTBUTTON | RIGHTBUTTON", false},
                            {"acceptedButtons", "NOBUTTON", "", false},
                            {"acceptedButtons", "", "", false},
                            {"acceptedButtons", "extrabutton24, middleButton", "MIDDLEBUTTON | EXTRABUTTON24", false},
                            {"dragAxis", "yaxis", "YAXIS", false},
                            {"dragAxis", "diagonal", "XANDYAXIS", false},
                            {"dragMinimumX", "12.5", "12.5", false},
                            {"dragMinimumX", "abc", "", true},
                            {"dragMaximumY", "", "", false},
                            {"doubleClickTestingButtonMask", "-1", "4294967295", false},
                            {"doubleClickTestingButtonMask", "4294967296", "4294967295", true},
                            {"suppressNextClickButtonMask", "+2", "2", false},
                            {"dragThreshold", "1.0", "1", false},
                            {"dragThreshold", "", "1", true},
                            {"hoverEnabledFlag", "true", "TRUE", false},
                        },
                        [this] { return NewLog(); });
    // A limit that is not set reads as empty text through the attribute but as the number 0 in
    // Lua.
    EXPECT_EQ(Eval("zoom:LookUpById('m').dragMinimumX == 0"), "true");

    // A name belongs to a single bit, so 0x3, with two bits set, has none. 0x4000000 is bit 26.
    struct Name {
        uint32_t mask;
        const char* name;
    } names[] = {{0x1, "LEFTBUTTON"}, {0x2, "RIGHTBUTTON"}, {0x3, "NOBUTTON"}, {0, "NOBUTTON"},
                 {0x4000000, "EXTRABUTTON24"}};
    for (const Name& n : names)
        EXPECT_STREQ(ZMouseArea::GetButtonName(n.mask), n.name) << n.mask;
}

TEST_F(MouseAreaTest, LuaSeesTheClassAndAFreshAreaSavesOnlyWhatChanged)
{
    ZMouseArea& area = Load("dragMaximumX=\"5\"");
    std::vector<std::string> modified = modifiedWidgetAttributes(area, false);
    // Pairs have the form name=value. Those beginning with "mouse" are left out of the comparison.
    std::erase_if(modified, [](const std::string& pair) { return pair.rfind("mouse", 0) == 0; });
    EXPECT_EQ(modified, (std::vector<std::string>{"dragMaximumX=5"}));
    // Assigning dragMinimumY raises its flag, and lowering the flag empties the attribute, which
    // leaves the two spaces in a row in the expected text.
    ASSERT_EQ(Run("local m = zoom:LookUpById('m') "
                  "m:SetAcceptedButton('rightbutton', true) " +
                  Record("m.acceptedButtons, m:GetAcceptedButton('RIGHTBUTTON'), m:GetAcceptedButton('nobutton')") +
                  " m.dragMinimumY = 3 " + Record("m.dragMinimumYFlag, m.dragMinimumY") +
                  " m.dragMinimumYFlag = false " + Record("m:GetAttribute('dragMinimumY')") +
                  Record("m.dragAxis")),
              ZOOM_RUN_OK)
        << Log();
    EXPECT_EQ(Seen(), "LEFTBUTTON | RIGHTBUTTON true false true 3.0  XANDYAXIS");

    ZObject* copy = zoom->DuplicateObject(&area, true, true, area.GetParent(), true);
    auto* twin = dynamic_cast<ZMouseArea*>(copy);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetAttribute("dragMaximumX"), "5");
    // The copy lies exactly over the original and needs its layout before the press. A single
    // recorded press shows that the original beneath got none.
    twin->Update(true, false);
    Press(120, 120);
    EXPECT_EQ(Seen(), "press LEFTBUTTON") << "the copy, drawn on top, takes the press with the copied handler";
}

} // namespace
