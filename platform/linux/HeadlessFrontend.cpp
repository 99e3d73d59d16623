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
    shell.beforePass = [&](uint64_t frame) {
        view.SetShowsFrame(frame >= uint64_t(options.drawFrom));
        frames.BeforePass(frame);
    };
    view.KeepFirstFramePresentedOnce([&frames] { return frames.LastFrameDrawing(); });
    frames.readLastFrame = [&view](std::vector<uint8_t>& rgba) {
        return view.TakeKeptFrame(rgba) || cp_glReadFramebuffer(view.backingWidth(), view.backingHeight(), rgba);
    };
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
            // Asked on every pass: a request made before the game has started is kept by
            // none, and asking again changes nothing.
            if (quitSignalled())
                shell.RequestQuit();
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
