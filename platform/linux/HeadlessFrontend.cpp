#include "HeadlessFrontend.h"

#include "AppShell.h"
#include "HeadlessGlView.h"
#include "ShellFrames.h"
#include "ShellOptions.h"
#include "ShellSignals.h"

#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/cp_ui.h"
#include "platform/display/cp_glview.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// How a run with no display takes a quit signal: between two frames, never in the middle of one,
// where the quit would end the run on a frame that had begun to draw without its pixels. A run
// that keeps its last picture draws every frame from the signal on and quits once one of them
// has reached the screen: the first frame and a frame of a new size draw nothing, and a run that
// left out the frames before would have no picture. A game that draws nothing quits all the same.
class SignalledQuit {
public:
    SignalledQuit(const AppEntryPoints& app, const HeadlessGlView& view, bool keepsPicture)
        : app(app), view(view), keepsPicture(keepsPicture)
    {
    }

    // Game thread, at the top of each pass: whether this frame is drawn for the signal.
    bool BeforePass()
    {
        if (!quitSignalled())
            return false;
        if (!seen) {
            seen = true;
            drawnBefore = view.DrawnFrames();
        }
        if ((!keepsPicture || view.DrawnFrames() > drawnBefore || ++passes > kMostPasses) && app.requestQuit)
            app.requestQuit();
        return keepsPicture;
    }

private:
    // The passes a run waits for a drawn frame before it quits without one.
    static constexpr int kMostPasses = 30;
    const AppEntryPoints& app;
    const HeadlessGlView& view;
    bool keepsPicture;
    bool seen = false;
    uint64_t drawnBefore = 0;
    int passes = 0;
};

} // namespace

int runHeadless(const AppEntryPoints& app, const ShellOptions& options)
{
    // Null sound: both audio back ends run without hardware unless told otherwise.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    HeadlessGlView view(options.width, options.height);
    AppShell shell(app, &view);
    ShellFrames frames(app, options);

    // Start-up draws its screens before the first frame: only a run that draws from its first
    // frame shows them.
    view.SetShowsFrame(options.drawFrom == 0);

    std::mutex mutex;
    std::condition_variable ended;
    SignalledQuit signalledQuit(app, view, !options.screenshotFile.empty());
    shell.beforePass = [&](uint64_t frame) {
        const bool drawnForTheSignal = signalledQuit.BeforePass();
        view.SetShowsFrame(drawnForTheSignal || frame >= uint64_t(options.drawFrom));
        frames.BeforePass(frame);
    };
    view.DrawFrameWhen([&frames] { return frames.EndsOnAQuitBeforeTheLimit(); });
    view.KeepFirstFramePresentedOnce([&frames] { return frames.LastFrameDrawing(); });
    frames.readLastFrame = [&view](std::vector<uint8_t>& rgba) {
        return view.TakeKeptFrame(rgba) || cp_glReadFramebuffer(view.backingWidth(), view.backingHeight(), rgba);
    };
    frames.lastPictureDrawn = [&view] { return view.LastPictureDrawn(); };
    shell.onGameThreadEnded = [&] {
        frames.OnGameThreadEnded();
        std::lock_guard<std::mutex> lock(mutex);
        ended.notify_all();
    };

    cp_setUiLoopRunning(true);
    shell.Launch();
    shell.FinishLaunching();
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!shell.GameThreadEnded()) {
            lock.unlock();
            // The game thread takes a quit signal at its next pass; a game parked in the
            // background is woken for it.
            if (quitSignalled() && cp_getSuspendState() != CP_SUSPEND_RUNNING)
                cp_applicationDidBecomeActive();
            // Where a window's loop hears of its focus.
            switch (takeFocusSignal()) {
            case FocusSignal::Lost: cp_applicationWillResignActive(); break;
            case FocusSignal::Back: cp_applicationDidBecomeActive(); break;
            case FocusSignal::None: break;
            }
            cp_serviceUiQueue();
            lock.lock();
            ended.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
    cp_setUiLoopRunning(false);
    shell.JoinGameThread();
    return frames.ExitStatus();
}
