// A scene of the whole-flow test, linked only into the test build of the game: a viewer with a
// linked scroll bar that logs what the scripted input does to it and draws where its content is.
#include "scene/EzScrollBar.h"
#include "scene/EzViewer.h"
#include "scene/Scene.h"

#include "common/commonTiming.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_log.h"

namespace {

class FlowTestScene : public Scene {
public:
    FlowTestScene() { SetName("FLOWTEST"); }

    void Init() override
    {
        viewer.Init(true, 40, 40, 400, 300, 0, 0, 2000, 1500, 1, 1);
        // Without flicks the content ends exactly where the events put it, at any frame rate.
        viewer.flickMaximumVelocity = 0;
        viewer.showHorizontalScrollBarFlag = true;
        viewer.SetOnClick([](int, double x, double y) {
            cp_log("FlowTest: click at %.0f,%.0f\n", x, y);
            return false;
        });
        viewer.SetOnDragBegin([] { cp_log("FlowTest: drag begins\n"); });
        viewer.SetOnDragEnd([this] { cp_log("FlowTest: drag ends at %.0f,%.0f\n", viewer.contentX, viewer.contentY); });
        bar.Init(true, 450, 40, 30, 300);
        viewer.LinkVerticalScrollBar(&bar);
        cp_log("FlowTest: started\n");
    }

    void Terminate() override
    {
        cp_log("FlowTest: content at %.0f,%.0f, bar at %.2f\n", viewer.contentX, viewer.contentY, bar.position);
        viewer.Clear();
        bar.Clear();
    }

    int HandleEvent(const CP_EVENT& event) override
    {
        bar.HandleInputEvent(event, nullptr, true, true);
        viewer.HandleInputEvent(event, nullptr, true, true);
        return 0;
    }

    void Update() override
    {
        const double dt = getCommonFrameTimer().frameDelta;
        viewer.Update(dt);
        bar.Update(dt);
        bar.RefreshPointer(nullptr, false, true);
    }

    // The viewer's area in blue with the content square (100, 100)-(200, 200) in green.
    void Draw() override
    {
        cp_3d_setBlendMode(1);
        cp_3d_fillRect(40, 40, 439, 339, 0, 0, 0.5, 1);
        cp_3d_setClipRect(40, 40, 439, 339);
        cp_3d_enableClipping(true);
        const int left = int(40 + 100 - viewer.contentX), top = int(40 + 100 - viewer.contentY);
        cp_3d_fillRect(left, top, left + 99, top + 99, 0, 1, 0, 1);
        cp_3d_enableClipping(false);
        viewer.DrawScrollBars(nullptr, 1, 1, 1, 1);
        bar.Draw(nullptr, nullptr, 1, 1, 1, 1, 1);
    }

private:
    EzViewer viewer;
    EzScrollBar bar;
};

FlowTestScene g_flowTestScene;

} // namespace
