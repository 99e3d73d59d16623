// The object inspector on a root of its own: picking through the stack of objects under the
// pointer, moving with the keys, the attribute list, the tree's edits and the serialised text.
#include "ImGuiFrame.h"
#include "ZoomFixture.h"

#include "debug/DebugTools.h"
#include "debug/editor/TextEditorInstance.h"
#include "debug/zoomview/ZoomViewer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The button number travels in the mods field, not in code. Coordinates are narrowed to 16 bits.
CP_EVENT pickButton(int button, int x, int y)
{
    CP_EVENT e = {};
    e.type = CP_EVENT_BUTTONDOWN;
    e.mods = button;
    e.x = int16_t(x);
    e.y = int16_t(y);
    return e;
}

CP_EVENT moveKey(int key, int mods)
{
    CP_EVENT e = {};
    e.type = CP_EVENT_KEYDOWN;
    e.code = key;
    e.mods = mods;
    return e;
}

// a holds b, which holds c; at (25, 25) the stack is c, b, a and the root object.
class ZoomViewerTest : public ZoomTest {
protected:
    void SetUp() override
    {
        // The base fixture must run first, since the text is loaded into the zoom root that the
        // viewer then targets. Positions add up through the parents: b covers 10 to 60 and c
        // covers 20 to 30 on both axes, which is why (25, 25) hits all of them.
        ZoomTest::SetUp();
        ASSERT_TRUE(LoadText(document(R"(<OBJECT id="a" x="0" y="0" width="100" height="100">
              <OBJECT id="b" x="10" y="10" width="50" height="50">
                <OBJECT id="c" x="10" y="10" width="10" height="10"/>
              </OBJECT>
            </OBJECT>)")));
        zoom->Root().Update(true, false);
        viewer.SetTarget(zoom.get());
    }

    // A click while grabbing, as the window leaves the flag each frame.
    bool Click(int button, int x, int y)
    {
        // Set again for every click, because a handled button clears it and the next one would be
        // refused.
        viewer.grabFlag = true;
        return viewer.HandleEvent(pickButton(button, x, y));
    }
    std::string SelectedId() const
    {
        const ZObject* selected = viewer.Selected();
        // The root is recognised by its address before any id is read, so the result does not
        // depend on what id it has.
        return !selected ? "none" : selected == &zoom->Root() ? "root" : selected->GetId();
    }

    ZoomViewer viewer;
};

TEST_F(ZoomViewerTest, ClicksAtOneSpotWalkThroughTheStackAndStopAtItsEnds)
{
    struct Step {
        int button;
        const char* selected;
    };
    // The first click takes the top; left goes up the stack, right down.
    const Step steps[] = {{1, "c"}, {1, "c"}, {2, "b"}, {2, "a"}, {2, "root"}, {2, "root"}, {1, "a"}, {1, "b"}};
    // Three clicks with button 2 climb from c through b and a to the root, and a fourth stays
    // there. Button 1 then steps back down to a and b. A click at either end changes nothing but
    // still counts as handled.
    for (const Step& step : steps) {
        EXPECT_TRUE(Click(step.button, 25, 25));
        EXPECT_EQ(SelectedId(), step.selected);
        EXPECT_FALSE(viewer.grabFlag) << "a handled button ends the grab for the frame";
    }
}

TEST_F(ZoomViewerTest, AClickOnNothingKeepsTheSelectionAndOnlyEndsTheGrab)
{
    Click(1, 25, 25);
    // The point picks no object, yet the event is consumed and the selection stays on c.
    EXPECT_TRUE(Click(1, -5, -5));
    EXPECT_EQ(SelectedId(), "c");

    CP_EVENT up = {};
    up.type = CP_EVENT_BUTTONUP;
    EXPECT_FALSE(viewer.HandleEvent(up)) << "not grabbing: the game has it";
    // Calls HandleEvent directly rather than through Click, so the grab ended by the earlier click
    // is still off.
    EXPECT_FALSE(viewer.HandleEvent(pickButton(1, 25, 25)));
    EXPECT_EQ(SelectedId(), "c");
}

TEST_F(ZoomViewerTest, ArrowKeysMoveTheSelectedObjectByTheirSteps)
{
    // Set once for all the keys below, whereas each button click needs it set anew.
    viewer.grabFlag = true;
    EXPECT_FALSE(viewer.HandleEvent(moveKey(CP_KEY_LEFT, 0))) << "nothing selected";
    viewer.Select(&Object("b"));
    struct Case {
        int key, mods;
        double dx, dy;
    };
    // The step is 5 without modifiers, 1 with Alt and 20 with either Shift key.
    const Case cases[] = {{CP_KEY_LEFT, 0, -5, 0},          {CP_KEY_RIGHT, 0, 5, 0},
                          {CP_KEY_UP, CP_MOD_LALT, 0, -1},  {CP_KEY_DOWN, CP_MOD_RSHIFT, 0, 20},
                          {CP_KEY_RIGHT, CP_MOD_LSHIFT, 20, 0}};
    for (const Case& c : cases) {
        ZObject& b = Object("b");
        // The moves add up over the loop, so each case is measured from the position just before
        // its key.
        const double x = b.translateX, y = b.translateY;
        EXPECT_TRUE(viewer.HandleEvent(moveKey(c.key, c.mods)));
        EXPECT_EQ(b.translateX - x, c.dx);
        EXPECT_EQ(b.translateY - y, c.dy);
        EXPECT_TRUE(b.IsNotifyUpdatePending());
    }
    EXPECT_FALSE(viewer.HandleEvent(moveKey('A', 0))) << "other keys go on";

    // The viewer must drop its pointer when the object goes; the key after it is then refused
    // instead of moving a dead object.
    zoom->DestroyObject(&Object("b"), 0);
    EXPECT_EQ(viewer.Selected(), nullptr) << "a destroyed object stops being selected";
    EXPECT_FALSE(viewer.HandleEvent(moveKey(CP_KEY_LEFT, 0)));
}

TEST_F(ZoomViewerTest, SelectThisMeasuresTheStackAtTheObjectsCentre)
{
    // a's centre (50, 50) lies in b too; its origin would not.
    viewer.SelectThis(Object("a"));
    // The stack at (50, 50) is b, a, root, because c ends at 30; a therefore has index 1.
    EXPECT_EQ(viewer.ZOrderIndex(), 1);
    viewer.SelectThis(Object("c"));
    EXPECT_EQ(viewer.ZOrderIndex(), 0);
    // Without c the stack at (25, 25) is b, a, root. An object missing from it gets the length, 3,
    // as its index, and is selected all the same.
    Object("c").SetActiveFlag(false);
    zoom->FlushStatusChanges();
    viewer.SelectThis(Object("c"));
    EXPECT_EQ(viewer.ZOrderIndex(), 3) << "not in the list: its length";
    EXPECT_EQ(SelectedId(), "c");
}

TEST_F(ZoomViewerTest, TheAttributeListLeavesOutTheIdAndColoursByKind)
{
    ZObject& b = Object("b");
    b.SetAttribute("zeta", "z");
    b.SetAttribute("Alpha", "A");
    const auto modified = ZoomViewer::AttributeLines(b, false);
    std::string names;
    for (const auto& line : modified)
        names += line.name + (line.kind == ZoomViewer::AttributeKind::Custom     ? "(c) "
                              : line.kind == ZoomViewer::AttributeKind::Modified ? "(m) "
                                                                                 : "() ");
    // Names sort by byte value, so the capital in "Alpha" puts it before every lower-case name.
    // The serial number counts as modified although the loaded text never sets it.
    EXPECT_EQ(names, "Alpha(c) height(m) serialNumber(m) width(m) x(m) y(m) zeta(c) ");

    const auto all = ZoomViewer::AttributeLines(b, true);
    EXPECT_GT(all.size(), modified.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_NE(all[i].name, "id");
        if (i > 0) {
            // Strictly less, so this proves both the order and that no name appears twice.
            EXPECT_LT(all[i - 1].name, all[i].name);
        }
    }
}

TEST_F(ZoomViewerTest, AnEditedValueReachesADeclaredOrCustomAttributeOnly)
{
    ZObject& b = Object("b");
    b.SetAttribute("note", "old");
    ZoomViewer::CommitAttribute(b, "x", "33");
    ZoomViewer::CommitAttribute(b, "note", "new");
    // The name is neither declared nor already present as a custom attribute, so the value is
    // dropped and no new attribute appears.
    ZoomViewer::CommitAttribute(b, "unheard", "dropped");
    EXPECT_EQ(b.GetAttribute("x"), "33");
    EXPECT_EQ(b.GetAttribute("note"), "new");
    EXPECT_EQ(b.GetCustomAttributes().count("unheard"), 0u);
    EXPECT_TRUE(b.IsNotifyUpdatePending());
}

TEST_F(ZoomViewerTest, TheTreeMenuCreatesDuplicatesReparentsAndDestroys)
{
    ZObject* made = viewer.CreateChild(Object("a"), "RECTANGLE");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), &Object("a"));
    EXPECT_EQ(made->GetId(), "NEW OBJECT");
    EXPECT_EQ(viewer.Selected(), made);

    ZObject* copy = viewer.Duplicate(Object("b"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &Object("b"));
    // The copy is placed beside its source, under the same parent, and takes over the selection.
    EXPECT_EQ(copy->GetParent(), &Object("a"));
    EXPECT_EQ(viewer.Selected(), copy);
    EXPECT_EQ(viewer.ScrollRequest(), copy->GetSerialNumber()) << "its line is scrolled into view";
    EXPECT_EQ(viewer.Duplicate(zoom->Root()), nullptr) << "the root object has no parent to copy under";

    // b cannot go under its own child c; c can go under a.
    viewer.Select(&Object("b"));
    // Accepting this would make b its own ancestor, so the call leaves the tree as it was.
    viewer.MakeParentOfSelected(Object("c"));
    EXPECT_EQ(Object("b").GetParent(), &Object("a"));
    viewer.Select(&Object("c"));
    viewer.MakeParentOfSelected(Object("a"));
    EXPECT_EQ(Object("c").GetParent(), &Object("a"));

    viewer.Select(copy);
    // Destroying takes two calls: one names the object, the other carries it out.
    viewer.RequestDestroy(*copy);
    viewer.ProcessDestroyRequest();
    EXPECT_EQ(viewer.Selected(), nullptr);
    viewer.RequestDestroy(zoom->Root());
    viewer.ProcessDestroyRequest();
    EXPECT_FALSE(zoom->Root().GetChildren().empty()) << "the root object stays";
}

TEST_F(ZoomViewerTest, AnEditedInlineScriptIsCompiledAgain)
{
    ZObject& b = Object("b");
    ASSERT_TRUE(b.SetEventHandler("OnPing", "lua", "", "", "record('old') return true"));
    // A reference to the stored handler, so the checks below see what each commit changed in
    // place.
    auto& handler = *b.GetEventHandlers().at("OnPing");
    ZoomViewer::CommitInlineScript(b, handler, "record('new') return true");
    EXPECT_EQ(handler.code, "record('new') return true");
    EXPECT_TRUE(b.SendEvent("OnPing", DispatchMode::UNICAST, 0, 0));
    // Only the new text has run, which shows that the commit replaced the compiled code along with
    // the source.
    EXPECT_EQ(Seen(), "new");

    ZoomViewer::CommitInlineScript(b, handler, "record(");
    // A script that fails to compile leaves no bytecode, so the previous version cannot go on
    // running under the new source.
    EXPECT_TRUE(handler.bytecode.empty());
    EXPECT_NE(NewLog().find("COMPILE ERROR"), std::string::npos);
}

TEST(ZoomViewerText, SerialisedTextLosesTheFirstElementsIndentation)
{
    struct Case {
        const char* text;
        const char* dedented;
    };
    // The first line's indentation is taken off every line that has it: with four spaces, "
    // <B/>" keeps two. A line with less, such as " x" under an indentation of two, stays
    // untouched. A missing final line break is added, except that empty text stays empty.
    const Case cases[] = {{"    <A>\n      <B/>\n    </A>\n", "<A>\n  <B/>\n</A>\n"},
                          {"  <A>\n\n x\n  </A>", "<A>\n\n x\n</A>\n"},
                          {"<A/>", "<A/>\n"},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(ZoomViewer::Dedent(c.text), c.dedented) << c.text;
}

TEST_F(ZoomViewerTest, OnlyThisLeavesTheChildrenOut)
{
    const std::string whole = viewer.SerializeObject(Object("b"), false);
    const std::string alone = viewer.SerializeObject(Object("b"), true);
    // Finding the tag at position 0 means the text starts with it, with no indentation before it.
    EXPECT_EQ(whole.rfind("<OBJECT", 0), 0u) << whole;
    // The quotes are part of the search, so only a whole attribute value matches and not a stray
    // letter.
    EXPECT_NE(whole.find("\"c\""), std::string::npos);
    EXPECT_EQ(alone.find("\"c\""), std::string::npos);
    EXPECT_NE(alone.find("\"b\""), std::string::npos);
}

// The window over a root: a long value, the tree and the whole text for the editor.
TEST_F(ZoomViewerTest, TheWindowSendsTheWholeTreeToTheTextEditor)
{
    // This is the shared viewer that the window callback draws, not the fixture's own, so it needs
    // its own target and selection.
    getZoomViewer().SetTarget(zoom.get());
    getZoomViewer().Select(&Object("b"));
    Object("b").SetAttribute("long", std::string(2000, 'x'));
    getDebugTools().Init();
    getDebugTools().RegisterTool("text_editor", textEditorDBToolCallback, "Text Editor.");
    ImGuiFrame frame;
    bool open = true;
    const auto body = [&] { zoomViewerDBToolCallback(&open); };
    frame.Frame(body);
    EXPECT_TRUE(frame.WindowExists("Zoom Viewer"));
    // The instances are shared by the whole program, so the test checks for one more rather than
    // for a fixed number.
    const size_t before = getTextEditorInstances().size();
    frame.Click(frame.ItemCentre("Zoom Viewer", "Serialize All to Text Editor", body), body);
    ASSERT_EQ(getTextEditorInstances().size(), before + 1);
    EXPECT_NE(getTextEditorInstances().back().editor.GetText().find("id=\"c\""), std::string::npos);
    EXPECT_TRUE(getDebugTools().FindTool("text_editor")->open);
    getTextEditorInstances().clear();
    getDebugTools().Shutdown();
    // The shared viewer outlives this test, while the root belongs to the fixture; a target left
    // set would point to a destroyed root.
    getZoomViewer().SetTarget(nullptr);
}

} // namespace
