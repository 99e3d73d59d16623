// The scrolling viewer widget: its attribute forms and their round trip, placing the content,
// content events forwarded to the objects under the pointer, the pointer grab, scroll-bar
// links by id, buttons, and its Lua class.
#include "ZoomFixture.h"
#include "widgetTable.h"

#include "platform/input/cp_input.h"
#include "zoom/widgets/ZViewer.h"
#include "zoom/model/zmlText.h"

#include <cmath>

namespace {

// Drives one 200 by 200 viewer named v through small documents and checks what comes of it. Load
// replaces the whole document, so viewers and objects fetched before a call must not be touched
// after it. Input goes in through Send and Click, time passes through Step, and handlers in the
// document write to a log through record; Seen returns that log and empties it, so a check sees
// what happened since the last one. Some tests write the viewer's fields directly, others go
// through attributes or Lua, and two row tables near the end walk the Lua members.
class ViewerTest : public ZoomTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the transform is computed on an object of the
        // fixture. Under this transform, pointer coordinates and document units agree for a viewer
        // at the origin: a click at x 60 reaches a handler as 60.0.
        ZoomTest::SetUp();
        view.ComputeTransform(800, 480);
    }
    // A 200 x 200 viewer at the origin; `content` goes inside it.
    ZViewer& Load(const std::string& attributes, const std::string& inside = "", const std::string& after = "",
                  bool step = true)
    {
        // The reset comes before DefineRecord and the load, so that record is in place in the
        // fresh state before the new document's handlers can call it.
        zoom->Reset();
        DefineRecord();
        // An EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a reference. A failed load therefore carries on to the lookup
        // below.
        EXPECT_TRUE(LoadText(document("<VIEWER id=\"v\" width=\"200\" height=\"200\" colliderType=\"object\" " +
                                      attributes + ">" + inside + "</VIEWER>" + after)))
            << Log();
        // One short update lets the viewer act on what was loaded. A test passes false for step to
        // look at the viewer as it stands before its first update.
        if (step)
            zoom->Update(0.01, 0.01);
        // Empties the log, so entries recorded while loading or updating don't turn up in the
        // test's first check.
        Seen();
        // Casting to a reference throws std::bad_cast if the object is of another type, so a wrong
        // document stops the test here and not at a null pointer later.
        return dynamic_cast<ZViewer&>(Object("v"));
    }
    static CP_EVENT Event(int32_t type, int x, int y)
    {
        // The braces zero the fields that are not set below, so no event carries leftover values.
        CP_EVENT event = {};
        event.type = type;
        // Events made here all carry 1, and the press and click handlers in the tests below report
        // them as LEFTBUTTON.
        event.mods = 1;
        // The event holds 16-bit coordinates, so x and y must lie between -32768 and 32767 to
        // arrive unchanged.
        event.x = int16_t(x);
        event.y = int16_t(y);
        return event;
    }
    void Send(int32_t type, int x, int y)
    {
        // The polled mouse position is set before the event goes out, so code that asks for the
        // pointer and code that reads the event see the same point.
        cp_setMousePos(x, y);
        zoom->HandleInputEvent(Event(type, x, y));
    }
    void Click(int x, int y)
    {
        // Press and release follow with no update between them. Tests that need time to pass while
        // the button is down send the two events themselves around a Step.
        Send(CP_EVENT_BUTTONDOWN, x, y);
        Send(CP_EVENT_BUTTONUP, x, y);
    }
    // Passes the same length for both time arguments of the update. Events are handled when sent,
    // while tweens and directly written fields need a step to show their effect.
    void Step(double seconds = 0.01) { zoom->Update(seconds, seconds); }
};

// Two overlapping collidable objects inside a content object that starts at the viewer's origin.
const char* const kContent = R"(<OBJECT id="content" width="400" height="400" transformOrigin="center">
  <OBJECT id="back" x="10" y="10" width="100" height="100" colliderType="object">
    <Scripts><OnClickContent>record('back', kwargs.button, kwargs.x, kwargs.y)</OnClickContent>
             <OnPressContent>record('backPress')</OnPressContent></Scripts></OBJECT>
  <OBJECT id="front" x="50" y="50" width="100" height="100" colliderType="object">
    <Scripts><OnClickContent>record('front', kwargs.x, kwargs.y)</OnClickContent></Scripts></OBJECT>
</OBJECT>)";

TEST_F(ViewerTest, AttributesReadBackInTheirForms)
{
    // All rows run on this one viewer, so a row can show whether a bad value is ignored or
    // replaced: sideways follows STOPATBOUNDS and reads back as DRAGANDSHOOTOVERBOUNDS, not as the
    // earlier value.
    ZViewer& v = Load("");
    // Kept in a named string because the table holds a bare pointer into it, which must stay valid
    // until the check has finished.
    const std::string emptyTween = v.GetAttribute("tweenContentX");
    // The rows pin the parsing rules. Button names come back in bit order with unknown ones
    // dropped. A mask of -1 wraps to 4294967295, and 4294967296 is held to that same limit. NaN
    // becomes 0 and -inf becomes -1000000. A triple turns a bad item into 0, drops a fourth and
    // fills missing ones with 0, so "10 ten 30 40" gives "10 0 30". Doubles print 17 significant
    // digits, enough to read back the same value.
    checkAttributeTable(*this, v,
                        {
                            {"tweenContentX", "TWEEN nonsense", emptyTween.c_str(), true},
                            {"horizontalBoundsBehavior", "stopatbounds", "STOPATBOUNDS", false},
                            {"horizontalBoundsBehavior", "sideways", "DRAGANDSHOOTOVERBOUNDS", false},
                            {"horizontalBoundsBehavior", "", "DRAGANDSHOOTOVERBOUNDS", false},
                            {"flickableDirection", "HORIZONTALANDVERTICALFLICKS", "HORIZONTALANDVERTICALFLICK", false},
                            {"flickableDirection", "verticalflick", "VERTICALFLICK", false},
                            {"flickableDirection", "diagonal", "AUTOFLICKDIRECTION", false},
                            {"acceptedButtons", "rightButton | LEFTbutton, SOMEBUTTON", "LEFTBUTTON | RIGHTBUTTON",
                             false},
                            {"acceptedButtons", "", "", false},
                            {"doubleClickTestingButtonMask", "LEFTBUTTON", "0", true},
                            {"doubleClickTestingButtonMask", "-1", "4294967295", false},
                            {"doubleClickTestingButtonMask", "4294967296", "4294967295", true},
                            {"contentX", " 5", "0", true},
                            {"contentX", "5px", "0", true},
                            {"contentX", "1e3", "1000", false},
                            {"contentX", "0.1", "0.10000000000000001", false},
                            {"contentX", "NaN", "0", false},
                            {"contentX", "-inf", "-1000000", false},
                            {"interactiveFlag", "true", "TRUE", false},
                            {"interactiveFlag", "1", "FALSE", false},
                            {"dragHistoryAnglesList", "10 ten 30 40", "10 0 30", true},
                            {"dragHistoryAnglesList", "7", "7 0 0", false},
                            {"pressedContentFlag", "TRUE", "FALSE", false},
                            {"scrollBarColor", "#ffffff40", "#FFFFFF40", false},
                            {"scrollBarColor", "#FF000080", "#FF000080", false},
                            {"scrollBarColor", "no colour", "#FF000080", false},
                            {"reboundEasing", "outbounce", "OUTBOUNCE", false},
                            {"reboundEasing", "wobbly", "LINEAR", false},
                            {"verticalScrollBarId", "nowhere", "nowhere", false},
                        },
                        [this] { return NewLog(); });
    // An attribute name that the viewer did not recognise would be expected among the custom ones,
    // so an empty list shows that the names in the table are its own.
    EXPECT_TRUE(v.GetCustomAttributes().empty());
}

TEST_F(ViewerTest, AFreshViewerListsOnlyItsTweensAndTriplesAsModified)
{
    // Loaded without an update, so that the list shows the values from construction and loading
    // and nothing worked out by a frame.
    ZViewer& v = Load("", "", "", false);
    const std::string tween = v.GetAttribute("tweenContentX");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with TWEEN.
    EXPECT_EQ(tween.rfind("TWEEN", 0), 0u) << tween;
    // The tween texts are read from the viewer and not spelled out here, so this checks which
    // names are listed and not how a tween is written. The names are expected in alphabetical
    // order.
    EXPECT_EQ(modifiedWidgetAttributes(v, false),
              (std::vector<std::string>{"dragHistoryAnglesList=0 0 0", "dragHistorySpeedsList=0 0 0",
                                        "tweenContentScaleX=" + v.GetAttribute("tweenContentScaleX"),
                                        "tweenContentScaleY=" + v.GetAttribute("tweenContentScaleY"),
                                        "tweenContentX=" + tween,
                                        "tweenContentY=" + v.GetAttribute("tweenContentY")}));
    // Passing true lists the unmodified attributes as well. The total has to be changed here
    // whenever an attribute is added or removed.
    EXPECT_EQ(modifiedWidgetAttributes(v, true).size(), 122u);
}

// Every number gets its own value and every flag is flipped; all of them read back on their own
// attribute (no two share a field), and a second viewer made from the listed attributes reads
// the same.
TEST_F(ViewerTest, TheWholeAttributeTableRoundTrips)
{
    ZViewer& v = Load("");
    // Counting starts at 2, so a written number cannot be mistaken for a plain 0 or 1, and it goes
    // up with each use so that no two attributes are given the same one.
    int next = 2;
    for (const ZAttributeDescriptor& entry : ZViewer::widgetCatalogue().Entries()) {
        const std::string name = entry.name;
        // The kind of an attribute is told from its current text, so an entry added to the
        // catalogue is covered without a change here. Texts that are neither a flag nor a number,
        // such as enumerations, tweens and triples, keep their values.
        const std::string text = v.GetAttribute(name);
        double number = 0;
        // Flags are flipped and not set to a fixed value, so that the written text differs from
        // the one just read whatever the default is.
        if (text == "TRUE" || text == "FALSE")
            v.SetAttribute(name, text == "TRUE" ? "FALSE" : "TRUE");
        else if (parseNumber(text, &number))
            v.SetAttribute(name, std::to_string(next++));
    }
    v.SetAttribute("pressedFlag", "FALSE"); // a restored press would wait for a release
    ZAttributeSet all;
    // The unmodified attributes are asked for too, so the copy is given the full list and doesn't
    // rely on its defaults matching.
    v.GetModifiedAttributes(all, true);

    // The second viewer is created empty in the same zoom, so whatever it ends up with beyond its
    // defaults comes from the texts set below.
    ZObject* copy = zoom->CreateObject("VIEWER", "", &zoom->Root(), nullptr);
    ASSERT_NE(copy, nullptr);
    for (const auto& [name, text] : all)
        copy->SetAttribute(name, text);
    // Compares attribute by attribute through the catalogue, so a failure names the one that did
    // not survive the trip.
    for (const ZAttributeDescriptor& entry : ZViewer::widgetCatalogue().Entries())
        EXPECT_EQ(copy->GetAttribute(entry.name), v.GetAttribute(entry.name)) << entry.name;
    // The comparison above would still pass if two names led to one field in both viewers. These
    // pairs were given different numbers, so equal texts here would mean that the later write
    // replaced the earlier one.
    for (auto [a, b] : {std::pair{"contentScaleX", "contentScaleY"}, std::pair{"dragLastX", "dragLastY"},
                        std::pair{"dragAngle", "dragVelocity"}, std::pair{"flickVelocity", "flickingAngle"}})
        EXPECT_NE(v.GetAttribute(a), v.GetAttribute(b)) << a << " and " << b << " share a field";
}

TEST_F(ViewerTest, TheContentFollowsThePositionAndScaleFromTheTopLeft)
{
    ZViewer& v = Load("contentWidth=\"400\" contentHeight=\"300\"", kContent);
    ZObject& content = Object("content");
    // The viewer places the content by its top-left corner, so it has to override the center
    // origin given in kContent; with another origin, scaling would shift the corner away from the
    // computed place.
    EXPECT_EQ(content.transformOrigin, TransformOrigin::TopLeft) << "even though the document set the centre";
    EXPECT_EQ(content.GetAttribute("width"), "400");
    EXPECT_EQ(content.GetAttribute("height"), "300");
    // The position counts in unscaled content units: at 100 with a scale of 2, the content must
    // move by 100 times 2 to the left, which gives the x of -200 checked below.
    v.viewer.contentX = 100;
    v.viewer.contentScaleX = 2;
    // The fields were written directly, so the content object is moved by this update.
    Step();
    EXPECT_EQ(content.GetAttribute("x"), "-200");
    EXPECT_EQ(content.scaleX, 2);
    // The attribute alone could be right while drawing lagged a frame behind; the rendered
    // position must already be -200 after the same single update.
    EXPECT_EQ(content.renderX, -200) << "updated by the end of the frame";

    // A viewer without content moves nothing and its fits change nothing.
    ZViewer& empty = Load("contentWidth=\"50\"");
    // Set to a value that a fit would have replaced, so finding 30 and 50 afterwards proves that
    // the call left both alone.
    empty.viewer.contentX = 30;
    empty.FitContentToChildren();
    EXPECT_EQ(empty.viewer.contentWidth, 50);
    EXPECT_EQ(empty.viewer.contentX, 30);
}

TEST_F(ViewerTest, FittingTakesTheBoxAroundTheContentsChildren)
{
    ZViewer& v = Load("", kContent);
    // The back object spans 10 to 110 and the front one 50 to 150 on both axes. Their common box
    // runs from 10 to 150, hence a position of 10 and a size of 140; the content's own size of 400
    // does not count.
    v.FitContentToChildren();
    EXPECT_EQ(v.viewer.contentX, 10);
    EXPECT_EQ(v.viewer.contentY, 10);
    EXPECT_EQ(v.viewer.contentWidth, 140);
    EXPECT_EQ(v.viewer.contentHeight, 140);
    // No step comes between the fit and this check, so fitting must resize the content object at
    // once.
    EXPECT_EQ(Object("content").GetAttribute("width"), "140");
}

TEST_F(ViewerTest, ContentClicksRunTheHandlerOrReachTheObjectsUnderThePointer)
{
    // A handler of its own and no forwarding: only the viewer hears the click.
    Load("", kContent + std::string("<Scripts><OnClickContent>record('viewer', kwargs.button, kwargs.x)"
                                    "</OnClickContent></Scripts>"));
    // The point lies on both inner objects, which have click handlers of their own, so a single
    // entry in the log shows that nothing was passed on to them.
    Click(60, 70);
    EXPECT_EQ(Seen(), "viewer LEFTBUTTON 60.0");

    // Forwarding without a handler: every object under the point, back to front, in its own
    // coordinates.
    ZViewer& v = Load("forwardOnClickContentEventsFlag=\"TRUE\"", kContent);
    // The point lies in both objects. Taking off their corners gives 60 - 10 = 50 and 70 - 10 = 60
    // for the back one, and 60 - 50 = 10 and 70 - 50 = 20 for the front one.
    Click(60, 70);
    EXPECT_EQ(Seen(), "back LEFTBUTTON 50.0 60.0 front 10.0 20.0");
    // This point is inside the back object but left of and above the front one, which starts at
    // 50, so one entry is expected.
    Click(20, 20);
    EXPECT_EQ(Seen(), "back LEFTBUTTON 10.0 10.0");

    // Switched off again with no handler: nothing is left listening.
    v.SetAttribute("forwardOnClickContentEventsFlag", "FALSE");
    // A full second sets the next click apart in time from the ones before it.
    Step(1);
    Click(60, 70);
    EXPECT_EQ(Seen(), "");
}

TEST_F(ViewerTest, ForwardingOutlivesTheRemovedHandlerAndTheFlagOutlivesForwarding)
{
    // Forwarding is on for presses but not for clicks, while the viewer has handlers for both, so
    // the two settings can be told apart in one press and release.
    ZViewer& v = Load("forwardOnPressContentEventsFlag=\"TRUE\"",
                      kContent + std::string("<Scripts><OnPressContent>record('viewerPress')</OnPressContent>"
                                             "<OnClickContent>record('viewerClick')</OnClickContent></Scripts>"));
    Send(CP_EVENT_BUTTONDOWN, 20, 20);
    Step(0.1);
    Send(CP_EVENT_BUTTONUP, 20, 20);
    // The viewer's own press handler runs before the forwarded one. The back object's click
    // handler stays silent, since clicks are not forwarded.
    EXPECT_EQ(Seen(), "viewerPress backPress viewerClick");

    // The handler and the forwarding listen to the same event, so taking the handler away must not
    // take the forwarding with it.
    ASSERT_TRUE(v.RemoveEventHandler("OnPressContent"));
    v.SetAttribute("forwardOnClickContentEventsFlag", "FALSE"); // its handler keeps running
    Step(1);
    Send(CP_EVENT_BUTTONDOWN, 20, 20);
    Step(0.1);
    Send(CP_EVENT_BUTTONUP, 20, 20);
    // The viewer's press entry is gone and the forwarded one remains; the click handler still runs
    // although its forwarding flag was set to FALSE.
    EXPECT_EQ(Seen(), "backPress viewerClick");
}

TEST_F(ViewerTest, APressHandlerTakesTheGrabUntilTheButtonComesUp)
{
    const std::string other = R"(<VIEWER id="w" x="300" width="100" height="100" colliderType="object">
        <Scripts><OnClick>record('w')</OnClick></Scripts></VIEWER>)";
    // The second viewer covers x from 300 to 400, clear of the first one, so a click at 320 can
    // concern it alone by position.
    ZViewer& v = Load("", "<Scripts><OnPress>record('press', kwargs.button)</OnPress></Scripts>", other);
    Send(CP_EVENT_BUTTONDOWN, 20, 20);
    EXPECT_EQ(Seen(), "press LEFTBUTTON");
    // The grab belongs to the viewer itself as soon as the press has been handled, with no update
    // needed.
    EXPECT_EQ(zoom->GetGrab(), &v);
    EXPECT_EQ(v.GetAttribute("pressedFlag"), "TRUE");
    Click(320, 20);
    EXPECT_EQ(Seen(), "") << "another viewer takes no input while the grab is held";
    Send(CP_EVENT_BUTTONUP, 20, 20);
    EXPECT_FALSE(zoom->IsGrabbing()) << "given back with no release handler";
    Click(320, 20);
    // The same click that was ignored before now arrives, which shows that the grab was what held
    // it back and not the position or the handler.
    EXPECT_EQ(Seen(), "w");

    // Reading the press state never takes the grab; without a press handler none is taken.
    ZViewer& plain = Load("");
    // Written straight to the field, with no press event, so that reading the attribute is the one
    // thing that could take the grab here.
    plain.viewer.pressedFlag = true;
    EXPECT_EQ(plain.GetAttribute("pressedFlag"), "TRUE");
    EXPECT_FALSE(zoom->IsGrabbing());
    // Put back to false so that the check after the real press shows the event setting it, not
    // this test.
    plain.viewer.pressedFlag = false;
    Send(CP_EVENT_BUTTONDOWN, 20, 20);
    EXPECT_TRUE(plain.viewer.pressedFlag);
    EXPECT_FALSE(zoom->IsGrabbing());
}

TEST_F(ViewerTest, DeactivatingDuringADragReleasesTheGrabAndStopsTheMovement)
{
    // The content is five times the viewer's size, which leaves room to drag. The press handler is
    // there because a press takes the grab for a viewer that has one.
    ZViewer& v = Load("contentWidth=\"1000\" contentHeight=\"1000\"",
                      "<OBJECT id=\"content\"/><Scripts><OnPress>return false</OnPress></Scripts>");
    Send(CP_EVENT_BUTTONDOWN, 100, 100);
    // The two moves take the pointer 50 to the left of where it was pressed, with the button still
    // down. The assertions below make sure a drag has really begun, as the later checks would mean
    // nothing otherwise.
    Send(CP_EVENT_POINTERMOVE, 80, 100);
    Send(CP_EVENT_POINTERMOVE, 50, 100);
    ASSERT_TRUE(v.viewer.draggingFlag);
    ASSERT_EQ(zoom->GetGrab(), &v);
    // No release event is sent from here on, so the grab, the drag and the pressed buttons must
    // all be cleared by the deactivation.
    v.SetActiveFlag(false);
    Step();
    EXPECT_FALSE(zoom->IsGrabbing());
    EXPECT_FALSE(v.viewer.draggingFlag);
    EXPECT_EQ(v.GetAttribute("pressedButtons"), "");
}

TEST_F(ViewerTest, ScrollBarsAreLinkedByIdOnceTheDocumentHasLoaded)
{
    // The scroll bar comes after the viewer in the document, so its id cannot be resolved while
    // the viewer is being read; the link has to be made once everything exists.
    ZViewer& v = Load("verticalScrollBarId=\"bar\" horizontalScrollBarId=\"plain\"", "",
                      "<SCROLLBAR id=\"bar\" width=\"20\" height=\"200\"/><OBJECT id=\"plain\"/>");
    EXPECT_TRUE(v.IsLoaded());
    EXPECT_NE(v.viewer.verticalScrollBar, nullptr) << "defined after the viewer";
    EXPECT_EQ(v.viewer.horizontalScrollBar, nullptr) << "not a scroll bar";
    // The id is kept as written even though it led to no link, so a saved document doesn't lose
    // it.
    EXPECT_EQ(v.GetAttribute("horizontalScrollBarId"), "plain");

    // The copy takes over the id as text but not the pointer, so two viewers don't end up driving
    // one scroll bar merely because one was duplicated.
    ZObject* copy = zoom->DuplicateObject(&v, true, true, &zoom->Root(), true);
    auto* viewerCopy = dynamic_cast<ZViewer*>(copy);
    ASSERT_NE(viewerCopy, nullptr);
    EXPECT_TRUE(viewerCopy->IsLoaded());
    EXPECT_EQ(viewerCopy->GetAttribute("verticalScrollBarId"), "bar");
    EXPECT_EQ(viewerCopy->viewer.verticalScrollBar, nullptr) << "linked again only when asked";

    // An empty id undoes the link at once, which also clears the way for the check that setting it
    // again on a loaded viewer links without a reload.
    v.SetAttribute("verticalScrollBarId", "");
    EXPECT_EQ(v.viewer.verticalScrollBar, nullptr);
    ASSERT_EQ(Run("zoom:LookUpById('v').verticalScrollBarId = 'bar'"), ZOOM_RUN_OK) << Log();
    EXPECT_NE(v.viewer.verticalScrollBar, nullptr) << "a loaded viewer links at once";
}

TEST_F(ViewerTest, ButtonsAreNamedBitsComparedWithoutLetterCase)
{
    // Starting with no accepted button makes the mask exactly the one bit added next, so the
    // expected value is 2 and not a mix with the defaults.
    ZViewer& v = Load("acceptedButtons=\"\"");
    v.SetAcceptedButton("rightbutton", true);
    EXPECT_EQ(v.viewer.acceptedButtons, 2);
    EXPECT_TRUE(v.GetAcceptedButton("RIGHTBUTTON"));
    EXPECT_FALSE(v.GetAcceptedButton("NOBUTTON"));
    // An unknown name must leave the mask as it is; the check below still finds 2.
    v.SetAcceptedButton("NOBUTTON", true);
    EXPECT_EQ(v.viewer.acceptedButtons, 2);
    EXPECT_STREQ(ZViewer::GetMouseButtonName(0), "NOBUTTON");
    // A value of 3 has two bits set, 1 and 2, so it names no single button and gives the same
    // answer as 0.
    EXPECT_STREQ(ZViewer::GetMouseButtonName(3), "NOBUTTON");
    EXPECT_STREQ(ZViewer::GetMouseButtonName(16), "EXTRABUTTON2");
    Click(20, 20);
    EXPECT_FALSE(v.viewer.pressedFlag) << "the left button is no longer accepted";
}

TEST_F(ViewerTest, ALowerCaseHandlerNameBindsButACopyLooksUpExactNames)
{
    ZViewer& v = Load("", "<Scripts><onclick>record('click')</onclick></Scripts>");
    // The document spells the handler onclick, and loading matches it to the event regardless of
    // case.
    Click(20, 20);
    EXPECT_EQ(Seen(), "click");
    // The original is switched off because the copy lies in the same place; a click recorded there
    // could otherwise come from either of them.
    v.SetActiveFlag(false);
    ZObject* copy = zoom->DuplicateObject(&v, true, true, &zoom->Root(), true);
    ASSERT_NE(copy, nullptr);
    // The original was inactive when it was copied, so the copy is switched on explicitly. Without
    // that, an empty log would say nothing about the handler's name.
    copy->SetActiveFlag(true);
    Step(1);
    Click(20, 20);
    EXPECT_EQ(Seen(), "");
}

TEST_F(ViewerTest, ScriptsReachTheViewerThroughItsLuaClass)
{
    ZViewer& v = Load("", "<OBJECT id=\"content\"/>");
    // A direct write to contentScaleX is stored as given, so 0.1 reads back, while CenterScale
    // limits its argument and raises -1 to 0.25. An unknown bounds name falls back as it does for
    // the attribute. Both positions are set to 0 before the tween, so its halfway values are easy
    // to work out.
    ASSERT_EQ(Run(R"(
        local v = zoom:LookUpById('v')
        v.contentWidth = 1000
        v.contentHeight = 1000
        v.contentScaleX = 0.1
        record(v.contentScaleX)
        v:CenterScale(-1, 0)
        record(v.contentScaleX)
        v.horizontalBoundsBehavior = 'sideways'
        record(v.horizontalBoundsBehavior)
        v.horizontalBoundsBehavior = 'NOBOUNDS'
        v.verticalBoundsBehavior = 'NOBOUNDS'
        v.contentX = 0
        v.contentY = 0
        v:TweenContentTo(100, 50, 0, 0, 1)
        record(v:GetAttribute('id'), v.children[1].id, v:GetAcceptedButton('leftbutton'))
        record(zoom:LookUpById('content').parent.id)
    )"),
              ZOOM_RUN_OK)
        << Log();
    EXPECT_EQ(Seen(), "0.1 0.25 DRAGANDSHOOTOVERBOUNDS v content true v");
    // Half of the one-second tween from 0 gives half of 100 and half of 50, which are the 50 and
    // 25 expected below.
    Step(0.5);
    EXPECT_NEAR(v.viewer.contentX, 50, 1e-9) << "linear over one second";
    EXPECT_NEAR(v.viewer.contentY, 25, 1e-9);
    // One argument is too few for Flick, and the call must end in a script error and not start a
    // flick with made-up values.
    EXPECT_NE(Run("zoom:LookUpById('v'):Flick(1)"), ZOOM_RUN_OK);
}

} // namespace

namespace {

// Pairs a Lua expression with the text it must give. Expected numbers follow from the 200 by 200
// viewer: a content width of 400 stretches by 200 / 400 = 0.5, and a height of 100 between margins
// of 50 by (200 - 50 - 50) / 100 = 1.0, so fitting takes the smaller, 0.5, and cropping the
// larger, 1.0.
struct MemberRow {
    // Used in the failure message; the expression alone decides what is called.
    const char* member;
    const char* expression; // Lua, in ZGlobalENV with v (the viewer) set
    const char* expected;   // its tostring
};

// Rows run in order in one state; some use what earlier rows left.
const MemberRow kMethodRows[] = {
    {"FitContentToChildren", "v:FitContentToChildren() or v.contentWidth", "140.0"},
    {"FitContentXToChildren", "(function() v.contentX = 0 v:FitContentXToChildren() return v.contentX end)()", "10.0"},
    {"FitContentYToChildren", "(function() v.contentY = 0 v:FitContentYToChildren() return v.contentY end)()", "10.0"},
    {"FitContentWidthToChildren", "(function() v.contentWidth = 1 v:FitContentWidthToChildren() return v.contentWidth end)()",
     "140.0"},
    {"FitContentHeightToChildren",
     "(function() v.contentHeight = 1 v:FitContentHeightToChildren() return v.contentHeight end)()", "140.0"},
    {"Flick", "(function() v.contentWidth = 1000 v.contentHeight = 1000 v:Flick(0, 100) return v.flickingFlag end)()",
     "true"},
    {"Flick", "(function() v:Flick(0, 100, 2) return v.flickingHorizontalVelocity end)()", "-50.0"},
    {"Flick", "(function() v:Flick(90, 100, 1, 4) return v.flickingVerticalVelocity end)()", "-25.0"},
    {"CancelFlick", "(function() v:CancelFlick() return v.flickingFlag end)()", "false"},
    {"OutOfBounds", "(function() v.contentX = -50 return v:OutOfBounds() end)()", "true"},
    {"OutOfBounds", "v:OutOfBounds(true)", "true"},
    {"ReturnToBounds", "(function() v:ReturnToBounds() return v.contentX end)()", "0.0"},
    {"ReturnToBounds", "(function() v.contentX = -50 v:ReturnToBounds(true) return v.contentX end)()", "0.0"},
    {"ReturnToBounds", "(function() v.contentX = -50 v:ReturnToBounds(true, true) return v.contentX end)()",
     "-50.0"},
    {"CancelTween", "v:CancelTween()", "nil"},
    {"TweenContentTo", "(function() v:TweenContentTo(20, 20, 0, 0, 1) return v.contentX end)()", "-50.0"},
    {"TweenContentTo", "v:TweenContentTo(20, 20, 0, 0, 1, 'outquad')", "nil"},
    {"TweenContentTo", "v:TweenContentTo(20, 20, 0, 0, 1, 'outelastic', 2)", "nil"},
    {"TweenContentTo", "v:TweenContentTo(20, 20, 0, 0, 1, 'outelastic', 2, 1.5)", "nil"},
    {"TweenContentTo", "v:TweenContentTo(20, 20, 0, 0, 1, 'outelastic', 2, 1.5, 0.3)", "nil"},
    {"TweenContentTo", "v:TweenContentTo(20, 20, 0, 0, 1, 'bezier', 1, 1, 1, '0,0 1,1')", "nil"},
    {"CenterScale", "(function() v:CenterScale(100, 100) return v.contentScaleX .. ' ' .. v.contentScaleY end)()",
     "10.0 10.0"},
    {"CancelDrag", "v:CancelDrag()", "nil"},
    {"CancelTouchScaling", "v:CancelTouchScaling()", "nil"},
    {"CancelMovement", "(function() v:CancelMovement() return v.tweeningContentFlag end)()", "false"},
    {"GetContentScaleXStretchToWidth", "(function() v.contentWidth = 400 return v:GetContentScaleXStretchToWidth() end)()",
     "0.5"},
    {"GetContentScaleYStretchToHeight",
     "(function() v.contentHeight = 100 v.topMargin = 50 v.bottomMargin = 50 return v:GetContentScaleYStretchToHeight() end)()",
     "1.0"},
    {"GetContentScaleToFit", "v:GetContentScaleToFit()", "0.5"},
    {"GetContentScaleToCrop", "v:GetContentScaleToCrop()", "1.0"},
    {"CalculateXPositionFromContentX", "type(v:CalculateXPositionFromContentX(10))", "number"},
    {"CalculateYPositionFromContentY", "type(v:CalculateYPositionFromContentY(10))", "number"},
    {"CalculateContentXFromXPosition", "type(v:CalculateContentXFromXPosition(0.5))", "number"},
    {"CalculateContentYFromYPosition", "type(v:CalculateContentYFromYPosition(0.5))", "number"},
    {"LinkVerticalScrollBar", "(function() v:LinkVerticalScrollBar('bar') return v.verticalScrollBarId end)()", "bar"},
    {"UnlinkVerticalScrollBar", "(function() v:UnlinkVerticalScrollBar() return v.verticalScrollBarId end)()", ""},
    {"LinkHorizontalScrollBar", "(function() v:LinkHorizontalScrollBar('bar') return v.horizontalScrollBarId end)()",
     "bar"},
    {"UnlinkHorizontalScrollBar", "(function() v:UnlinkHorizontalScrollBar() return v.horizontalScrollBarId end)()",
     ""},
    {"SetAcceptedButton", "v:SetAcceptedButton('middlebutton', true)", "nil"},
    {"GetAcceptedButton", "v:GetAcceptedButton('MIDDLEBUTTON') and not v:GetAcceptedButton('nobutton')", "true"},
    {"GetPressedButton", "v:GetPressedButton('LEFTBUTTON')", "false"},
};

// The properties in their order: n number, b boolean, s text; w when scripts may write them.
const struct {
    const char* name;
    // The exact word that Lua's type function returns, compared as text.
    const char* type;
    // When false, assigning to the property must raise a Lua error; silently ignoring the write
    // would fail the check.
    bool writable;
} kPropertyRows[] = {
    {"contentOriginX", "number", true},
    {"contentOriginY", "number", true},
    {"contentX", "number", true},
    {"contentY", "number", true},
    {"contentWidth", "number", true},
    {"contentHeight", "number", true},
    {"contentScaleX", "number", true},
    {"contentScaleY", "number", true},
    {"tweeningContentFlag", "boolean", false},
    {"scaleMinimum", "number", true},
    {"scaleMaximum", "number", true},
    {"leftMargin", "number", true},
    {"topMargin", "number", true},
    {"rightMargin", "number", true},
    {"bottomMargin", "number", true},
    {"horizontalBoundsBehavior", "string", true},
    {"verticalBoundsBehavior", "string", true},
    {"acceptedButtons", "string", true},
    {"atXBeginningFlag", "boolean", false},
    {"atXEndFlag", "boolean", false},
    {"atYBeginningFlag", "boolean", false},
    {"atYEndFlag", "boolean", false},
    {"containsMouseFlag", "boolean", false},
    {"containsPressFlag", "boolean", false},
    {"draggingFlag", "boolean", false},
    {"draggingHorizontallyFlag", "boolean", false},
    {"draggingVerticallyFlag", "boolean", false},
    {"dragThreshold", "number", true},
    {"dragHistorySamplesPerSecond", "number", true},
    {"dragAngle", "number", false},
    {"dragVelocity", "number", false},
    {"flickableDirection", "string", true},
    {"flickDeceleration", "number", true},
    {"flickOutOfBoundsDeceleration", "number", true},
    {"flickMaximumVelocity", "number", true},
    {"flickingFlag", "boolean", false},
    {"flickingAngle", "number", false},
    {"flickingVelocity", "number", false},
    {"flickingHorizontallyFlag", "boolean", false},
    {"flickingVerticallyFlag", "boolean", false},
    {"flickingHorizontalVelocity", "number", false},
    {"flickingVerticalVelocity", "number", false},
    {"hoverEnabledFlag", "boolean", true},
    {"interactiveFlag", "boolean", true},
    {"mouseX", "number", false},
    {"mouseY", "number", false},
    {"movingFlag", "boolean", false},
    {"movingHorizontallyFlag", "boolean", false},
    {"movingVerticallyFlag", "boolean", false},
    {"movingAngle", "number", false},
    {"movingVelocity", "number", false},
    {"movementEventsPerSecond", "number", true},
    {"movingHorizontalVelocity", "number", false},
    {"movingVerticalVelocity", "number", false},
    {"pressedButtons", "string", false},
    {"pressedFlag", "boolean", false},
    {"pressedContentFlag", "boolean", false},
    {"reboundTime", "number", true},
    {"reboundEasing", "string", true},
    {"reboundAmplitude", "number", true},
    {"reboundOvershoot", "number", true},
    {"reboundPeriod", "number", true},
    {"reboundBezierCurve", "string", true},
    {"visibleAreaXPosition", "number", false},
    {"visibleAreaWidthRatio", "number", false},
    {"visibleAreaYPosition", "number", false},
    {"visibleAreaHeightRatio", "number", false},
    {"lastVisibleAreaXPosition", "number", false},
    {"lastVisibleAreaWidthRatio", "number", false},
    {"lastVisibleAreaYPosition", "number", false},
    {"lastVisibleAreaHeightRatio", "number", false},
    {"lastLinkedVerticalScrollBarPosition", "number", false},
    {"lastLinkedHorizontalScrollBarPosition", "number", false},
    {"mouseInputDragFlag", "boolean", true},
    {"mouseWheelInputScaleFlag", "boolean", true},
    {"mouseWheelInputScaleStep", "number", true},
    {"mouseWheelInputDragFlag", "boolean", true},
    {"mouseWheelInputDragStep", "number", true},
    {"touchInputDragFlag", "boolean", true},
    {"touchInputScaleFlag", "boolean", true},
    {"touchInputScaleFingersDistancePerStep", "number", true},
    {"touchInputScaleSteppedScaleFlag", "boolean", true},
    {"touchInputScaleSteppedScaleAmount", "number", true},
    {"scrollBarColor", "string", true},
    {"scrollBarThickness", "number", true},
    {"scrollBarSideMargin", "number", true},
    {"scrollBarEndsMargin", "number", true},
    {"showHorizontalScrollBarFlag", "boolean", true},
    {"showVerticalScrollBarFlag", "boolean", true},
    {"hideScrollBarWhenNotMovingFlag", "boolean", true},
    {"forwardOnClickContentEventsFlag", "boolean", true},
    {"forwardOnDoubleClickContentEventsFlag", "boolean", true},
    {"forwardOnPressContentEventsFlag", "boolean", true},
    {"forwardOnReleaseContentEventsFlag", "boolean", true},
    {"verticalScrollBarId", "string", true},
    {"horizontalScrollBarId", "string", true},
};

} // namespace

TEST_F(ViewerTest, ScriptsReachEveryMemberOfAViewer)
{
    // The document needs both the content, for the fitting rows, and a scroll bar named bar, for
    // the linking rows.
    Load("", kContent, "<SCROLLBAR id=\"bar\"/>");
    // Assigned without local, so v becomes a global that the separate Eval calls below can still
    // see.
    ASSERT_EQ(Run("v = zoom:LookUpById('v')"), ZOOM_RUN_OK);
    // The parentheses put around an expression make Lua adjust it to exactly one value, so a
    // method that returns nothing gives nil. No step runs between rows, which is why a tween just
    // started still reads its old position of -50.0.
    for (const MemberRow& row : kMethodRows)
        EXPECT_EQ(Eval(std::string("(") + row.expression + ")"), row.expected)
            << row.member << ": " << row.expression << "\n"
            << NewLog();
    // Runs after the method rows on the same viewer, so it checks types and write access and not
    // particular values.
    for (const auto& row : kPropertyRows) {
        // Made into a std::string because the Lua snippets below are built with +, which cannot
        // join two plain character pointers.
        const std::string name = row.name;
        EXPECT_EQ(Eval("type(v." + name + ")"), row.type) << name;
        // Writing back what was read is a plain store for a writable property, an error for
        // a read-only one.
        EXPECT_EQ(Eval("pcall(function() v." + name + " = v." + name + " end)"), row.writable ? "true" : "false")
            << name;
    }
    // Guards against a row being dropped by accident; adding a property to the table means raising
    // this number too.
    EXPECT_EQ(std::size(kPropertyRows), 96u);
}
