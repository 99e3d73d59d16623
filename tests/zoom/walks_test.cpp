// The walks over the tree: status reports, the start of an object, drawing order, input,
// deferred updates, the children rectangle, the finders and the subtree writer.
#include "ZoomFixture.h"

#include <cmath>

namespace {

// Builds the markup of one object whose handler for each listed event records "id:event", so
// recorder("deep", {"OnDraw"}) records deep:OnDraw. The inside text follows the Scripts as nested
// objects, which lets calls be nested into a tree. Nothing is escaped, so ids and attributes must
// already be valid markup.
std::string recorder(const std::string& id, std::initializer_list<const char*> events,
                     const std::string& attributes = "", const std::string& inside = "")
{
    std::string scripts;
    for (const char* event : events)
        scripts += std::string("<") + event + ">record('" + id + ":" + event + "')</" + event + ">";
    return "<OBJECT id=\"" + id + "\" " + attributes + "><Scripts>" + scripts + "</Scripts>" + inside + "</OBJECT>";
}

} // namespace

TEST_F(ZoomTest, AStatusChangeReachesTheObjectAndTheDescendantsThatShareTheFlag)
{
    const auto events = {"OnVisible", "OnInvisible"};
    ASSERT_TRUE(LoadText(document(recorder(
        "panel", events, "",
        recorder("shown", events, "", recorder("deep", events)) +
            recorder("hidden", events, "visibleFlag=\"FALSE\"", recorder("under", events)) +
            recorder("off", events, "activeFlag=\"FALSE\"")))));
    Seen();
    Object("panel").SetVisibleFlag(false);
    zoom->FlushStatusChanges();
    // hidden was invisible already, so nothing changed for it or for under. off has its visible
    // flag set but is inactive, and is not told either.
    EXPECT_EQ(Seen(), "panel:OnInvisible shown:OnInvisible deep:OnInvisible");

    Object("panel").SetVisibleFlag(true);
    Object("panel").SetVisibleFlag(false);
    zoom->FlushStatusChanges();
    EXPECT_EQ(Seen(), "") << "only the net change since the last report counts";
    Object("hidden").SetVisibleFlag(true);
    Object("panel").SetVisibleFlag(true);
    zoom->FlushStatusChanges();
    // The first five reports come from the panel's walk, which now enters hidden as well; the last
    // two come from hidden's own change. The panel reports first although hidden was set first.
    EXPECT_EQ(Seen(), "panel:OnVisible shown:OnVisible deep:OnVisible hidden:OnVisible under:OnVisible hidden:OnVisible "
                      "under:OnVisible");
}

TEST_F(ZoomTest, AnObjectStartsOnceByWhicheverWalkReachesItFirst)
{
    ASSERT_TRUE(LoadText(document(recorder("sleeper", {"OnStart", "OnUpdate", "OnLateUpdate", "OnDo"},
                                           "activeFlag=\"FALSE\""))));
    EXPECT_EQ(Seen(), "sleeper:OnStart sleeper:OnUpdate sleeper:OnLateUpdate")
        << "the load's update starts even an inactive object";
    zoom->Update(0.01, 0.004);
    Object("sleeper").Update(true, true);
    // One pair from the direct Update call and nothing from the frame, or OnDo would show up.
    // OnStart is missing because the load has already started the object.
    EXPECT_EQ(Seen(), "sleeper:OnUpdate sleeper:OnLateUpdate") << "the per-frame walk skips it";
}

TEST_F(ZoomTest, ChildrenBelowZOrderZeroDrawBeforeTheirParent)
{
    ASSERT_TRUE(LoadText(document(recorder("parent", {"OnDraw"}, "",
                                           recorder("zero", {"OnDraw"}) +
                                               recorder("nan", {"OnDraw"}, "zOrder=\"nan\"") +
                                               recorder("below", {"OnDraw"}, "zOrder=\"-1\"") +
                                               recorder("unseen", {"OnDraw"}, "visibleFlag=\"FALSE\"")))));
    Seen();
    zoom->Draw();
    // Comparisons with NaN are false, so nan does not count as below zero and draws after the
    // parent. It still comes before zero, which was written ahead of it. unseen is not drawn.
    EXPECT_EQ(Seen(), "below:OnDraw parent:OnDraw nan:OnDraw zero:OnDraw");
}

TEST_F(ZoomTest, AnObjectThatTakesAnEventKeepsItFromItsChildrenButNotItsSiblings)
{
    ASSERT_TRUE(LoadText(document(R"(
        <OBJECT id="a"><Scripts><OnKeyDown>record('a') return true</OnKeyDown></Scripts>
            <OBJECT id="a1"><Scripts><OnKeyDown>record('a1')</OnKeyDown></Scripts></OBJECT>
        </OBJECT>
        <OBJECT id="b"><Scripts><OnKeyDown>record('b')</OnKeyDown></Scripts></OBJECT>)")));
    CP_EVENT key = {};
    key.type = CP_EVENT_KEYDOWN;
    EXPECT_FALSE(zoom->Root().HandleInputEvent(key)) << "the walk reports nothing as taken";
    EXPECT_EQ(Seen(), "a b");
}

TEST_F(ZoomTest, DeferredUpdatesServeEachMarkedSubtreeOnceAncestorsFirst)
{
    ASSERT_TRUE(LoadText(document(
        recorder("parent", {"OnUpdate"}, "", recorder("child", {"OnUpdate"})) + recorder("other", {"OnUpdate"}))));
    Seen();
    // Four marks lead to three updates: child is marked before its parent, yet is served once, as
    // part of the parent's subtree and after the parent.
    Object("child").NotifyUpdate();
    Object("parent").NotifyUpdate();
    Object("parent").NotifyUpdateSelf();
    Object("other").NotifyUpdateSelf();
    zoom->Pause();
    zoom->Update(0.01, 0.004);
    EXPECT_EQ(Seen(), "parent:OnUpdate child:OnUpdate other:OnUpdate") << "served while paused as well";
    // The child's own mark has to go too, although it was served through the parent, or the next
    // Update would run it again.
    EXPECT_FALSE(Object("child").IsNotifyUpdatePending());
    zoom->Update(0.01, 0.004);
    EXPECT_EQ(Seen(), "");
}

TEST_F(ZoomTest, TheChildrenRectangleHoldsEveryDescendantsCorners)
{
    // The inner object stands at (-10 + 30, 5 + 40) = (20, 45) in the box's coordinates, so its
    // far corner is (25, 50). Its parent reaches only to (10, 15) but gives the left and top
    // edges, -10 and 5. The world rectangle adds the box's position: left 100 - 10 = 90, bottom 50
    // + 50 = 100.
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="box" x="100" y="50">
            <OBJECT x="-10" y="5" width="20" height="10"><OBJECT x="30" y="40" width="5" height="5"/></OBJECT>
        </OBJECT><OBJECT id="leaf" x="7" y="9"/>)")));
    const ZObject& box = Object("box");
    EXPECT_EQ(box.childrenRect.left, -10);
    EXPECT_EQ(box.childrenRect.top, 5);
    EXPECT_EQ(box.childrenRect.right, 25);
    EXPECT_EQ(box.childrenRect.bottom, 50);
    EXPECT_EQ(box.childrenWorldRect.left, 90);
    EXPECT_EQ(box.childrenWorldRect.bottom, 100);
    const ZObject& leaf = Object("leaf");
    // With no children the rectangle has no size, and in world coordinates it shrinks to the
    // object's own position, (7, 9).
    EXPECT_EQ(leaf.childrenRect.right, 0);
    EXPECT_EQ(leaf.childrenWorldRect.left, 7);
    EXPECT_EQ(leaf.childrenWorldRect.right, 7);
    EXPECT_EQ(leaf.childrenWorldRect.top, 9);
}

TEST_F(ZoomTest, FindersWalkInTheirOwnOrderWithinTheirDepth)
{
    ASSERT_TRUE(LoadText(document(R"(
        <OBJECT id="top" kind="t"><OBJECT id="mid" kind="t"><OBJECT id="low" kind="t"/></OBJECT></OBJECT>
        <OBJECT id="first" x="0" width="10" height="10"/><OBJECT id="second" x="0" width="10" height="10"/>)")));
    ZObject& top = Object("top");
    // The depth counts the starting object as level 1: a depth of 1 looks at top alone, 2 adds its
    // children, and 0 sets no limit.
    EXPECT_EQ(top.FindById("mid", 0, 1), nullptr);
    EXPECT_EQ(top.FindById("mid", 0, 2), &Object("mid"));
    EXPECT_EQ(top.FindById("low", 0, 2), nullptr);
    EXPECT_EQ(top.FindById("low", 0, 0), &Object("low"));

    auto ids = [](const std::vector<ZObject*>& list) {
        std::string text;
        for (const ZObject* o : list)
            text += o->GetId() + " ";
        return text;
    };
    std::vector<ZObject*> list;
    top.FindAllByAttribute(list, "kind", "t", 0, 0);
    EXPECT_EQ(ids(list), "low mid top ") << "all-finders put each match in front";
    list.clear();
    top.FindAll(list, 0, 0);
    EXPECT_EQ(ids(list), "top mid low ");
    list.clear();
    top.FindAllChildren(list, 0, 2);
    EXPECT_EQ(ids(list), "mid ");
    // low stays active itself, but it lies under mid, so the search for active objects does not
    // get to it.
    Object("mid").SetActiveFlag(false);
    list.clear();
    top.FindAll(list, STATUS_ACTIVE, 0);
    EXPECT_EQ(ids(list), "top ") << "a subtree that fails the mask is not searched";

    // Both squares have their centre at (5, 5), so either would match; the later sibling wins.
    EXPECT_EQ(zoom->Root().FindByCenterInRadius(0, 0, 5, 5, 1), &Object("second")) << "the one drawn on top";
    list.clear();
    zoom->Root().FindAllByCenterInRadius(list, 0, 0, 5, 5, 1);
    EXPECT_EQ(ids(list), "second first ");
}

TEST_F(ZoomTest, TheWriterKeepsTheTagsOfAParentWhoseChildrenItLeavesOut)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="p">text<OBJECT id="c"/></OBJECT><OBJECT id="leaf"/>)")));
    std::string text;
    Object("p").WriteXml(text, SAVE_NO_SERIAL_NUMBERS | SAVE_NO_CHILDREN);
    EXPECT_EQ(text, "\t<OBJECT id=\"p\">\n\t\ttext\n\t</OBJECT>\n");
    text.clear();
    Object("leaf").WriteXml(text, SAVE_NO_SERIAL_NUMBERS);
    EXPECT_EQ(text, "\t<OBJECT id=\"leaf\"/>\n");
    text.clear();
    ZObject* bare = Add("", nullptr);
    // An empty id is not written, so with no text and no children either, only the bare tag
    // remains.
    bare->SetAttribute("id", "");
    bare->WriteXml(text, SAVE_NO_SERIAL_NUMBERS);
    EXPECT_EQ(text, "\t<OBJECT />\n") << "an object with nothing to write keeps the space after its tag";
}
