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
    // A quit signal is taken between two frames; a run that keeps its last picture draws the
    // frames from the signal on, also those before --draw-from, until one has reached the screen
    // (the first frame and a frame of a new size draw nothing).
    shell.presentedFrames = [&view] { return view.DrawnFrames(); };
    shell.keepsLastPicture = !options.screenshotFile.empty();
    shell.beforePass = [&](uint64_t frame) {
        view.SetShowsFrame(shell.DrawingForTheQuit() || frame >= uint64_t(options.drawFrom));
        frames.BeforePass(frame);
    };
    view.DrawFrameWhen([&frames] { return frames.EndsOnAQuitBeforeTheLimit(); });
    view.KeepFirstFramePresentedOnce([&frames] { return frames.LastFrameDrawing(); });
    frames.readLastFrame = [&view](ScreenPicture& picture) {
        if (!view.TakeKeptFrame(picture))
            picture.Read(view.backingWidth(), view.backingHeight());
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
