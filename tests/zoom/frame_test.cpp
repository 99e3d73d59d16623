// The root's part of the frame: fixed steps against the frame time, pausing, input routing
// and the new root rectangle after a resize.
#include "ZoomFixture.h"

#include "graphics/vector/VGrafx.h"
#include "platform/display/cp_glview.h"
#include "support/SizedGlView.h"


TEST_F(ZoomTest, FixedStepsRunWhileTheTimeLeftIsMoreThanAStep)
{
    ASSERT_TRUE(LoadText(document("<OBJECT id=\"o\"><Scripts><OnFixedDo>record('step')</OnFixedDo></Scripts></OBJECT>")));
    // The time left carries over from row to row, with a step of 0.25. The second row starts at
    // 0.125 + 0.625 = 0.75 and stops at 0.25, which is not more than a step. The last has 0.2 left
    // and a frame time of 0, which forces one step and leaves -0.05.
    struct Frame {
        double time;
        int steps;
        double left;
    } frames[] = {{0.625, 2, 0.125}, {0.625, 2, 0.25}, {0.1, 1, 0.1}, {0.1, 0, 0.2}, {0, 1, -0.05}};
    for (const Frame& frame : frames) {
        zoom->Update(frame.time, 0.25);
        const std::string seen = Seen();
        // The word "step" holds one "s", so counting that letter counts the steps.
        const int steps = int(std::count(seen.begin(), seen.end(), 's'));
        EXPECT_EQ(steps, frame.steps) << frame.time;
        EXPECT_NEAR(zoom->GetFixedStepAccumulator(), frame.left, 1e-12) << frame.time;
    }

    // Reset also clears the time left: without that, the -0.05 from the last row would show in the
    // next check.
    zoom->Reset();
    zoom->Update(0, 0.004);
    EXPECT_DOUBLE_EQ(zoom->GetFixedStepAccumulator(), -0.004) << "a frame time of 0 still runs one step";
    zoom->Update(0.004, 0.004);
    EXPECT_DOUBLE_EQ(zoom->GetFixedStepAccumulator(), 0);
}

TEST_F(ZoomTest, AnEventPostedByAFrameHandlerArrivesAtTheNextFixedStep)
{
    // OnDo runs in every frame; the declared global makes it post only once.
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="o"><Scripts>
        <OnDo>if not is_declared('posted') then declare('posted', true) self:PostEvent('OnPosted') end</OnDo>
        <OnFixedDo>record('step')</OnFixedDo>
        <OnPosted>record('posted')</OnPosted></Scripts></OBJECT>)")));
    zoom->Update(0.004, 0.004);
    EXPECT_EQ(Seen(), "") << "the first frame has no step: its time is not more than one";
    // The time left is now 0.008, enough for one step, and in that step the posted event is
    // delivered before OnFixedDo runs.
    zoom->Update(0.004, 0.004);
    EXPECT_EQ(Seen(), "posted step");
}

TEST_F(ZoomTest, APausedRootKeepsItsQueuesButStillServesUpdateRequests)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="o"><Scripts>
        <OnDo>record('do')</OnDo><OnUpdate>record('update')</OnUpdate><OnPosted>record('posted')</OnPosted>
        </Scripts></OBJECT>)")));
    // Discards whatever the handlers recorded while the document loaded.
    Seen();
    Object("o").PostEventKwargs("OnPosted", DispatchMode::UNICAST, 0, {}, 0);
    zoom->DestroyObject(&Object("o"), 0.001);
    Object("o").NotifyUpdate();
    zoom->Pause();
    // A full second would be ample for the event and for the destruction due in 0.001, so both
    // still being queued shows that the pause held them.
    zoom->Update(1, 0.004);
    EXPECT_EQ(Seen(), "update");
    EXPECT_EQ(zoom->PostedEvents().size(), 1u);
    EXPECT_EQ(zoom->DestroyQueue().size(), 1u);
    EXPECT_EQ(zoom->GetFixedStepAccumulator(), 0) << "no time passes while paused";
    zoom->Resume();
    // Two steps fit, from 0.01 to 0.006 to 0.002, enough for the delay of the destruction to run
    // out.
    zoom->Update(0.01, 0.004);
    EXPECT_EQ(zoom->LookUpById("o"), nullptr);
}

TEST_F(ZoomTest, KeysGoOnlyToTheFocusWhilePointerEventsWalkTheWholeTree)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="field"><Scripts>
        <OnKeyDown>record('key') return true</OnKeyDown></Scripts></OBJECT>)")));
    CP_EVENT key = {};
    key.type = CP_EVENT_KEYDOWN;
    EXPECT_FALSE(zoom->HandleInputEvent(key));
    EXPECT_EQ(Seen(), "") << "no focus: no object hears a key";
    zoom->SetKeyboardFocus(&Object("field"));
    EXPECT_TRUE(zoom->HandleInputEvent(key));
    CP_EVENT touch = {};
    touch.type = CP_EVENT_TOUCHDOWN;
    EXPECT_FALSE(zoom->HandleInputEvent(touch)) << "the walk takes nothing, so the scene gets it too";
    // The single word is from the key sent with the focus set; the touch added nothing, as the
    // field has no handler for it.
    EXPECT_EQ(Seen(), "key");
}

TEST_F(ZoomTest, AfterAResizeTheRootCoversTheVisiblePartOfTheDesign)
{
    SizedGlView screen(1366, 768);
    cp_setGLView(&screen);
    zoom->Init(&view, &brush, "fallback_unicode.ttf", "zoom.cfg", 6, "zoom", nullptr, 1.5, false);
    EXPECT_EQ(zoom->GetVectorGraphics().GetLineBrush(), &brush);
    // The view must have its new scale before OnResize, which takes the line thickness and the
    // root rectangle from it.
    view.ComputeTransform(1366, 768);
    // At a scale of 1 the thickness check below would pass even if the scale were ignored.
    ASSERT_NE(view.GetScale(), 1);
    zoom->OnResize();
    EXPECT_EQ(zoom->GetVectorGraphics().GetLineThickness(), 1.5 * view.GetScale()) << "lines follow the scale";
    const Matrix4::Rect visible = view.GetVisibleDesignRect();
    ZObject& root = zoom->Root();
    EXPECT_EQ(root.renderX, visible.x1);
    EXPECT_EQ(root.renderY, visible.y1);
    EXPECT_EQ(root.renderWidth, visible.x2 - visible.x1);
    EXPECT_EQ(root.renderHeight, visible.y2 - visible.y1);
    EXPECT_LT(root.renderX, 0) << "a wide screen shows more than the design";
    cp_setGLView(nullptr);
}
