#include "platform/audio/AudioPlayback.h"
#include "platform/cp_app.h"
#include "platform/audio/cp_sound.h"
#include "platform/cp_time.h"
#include "platform/cp_ui.h"

#include "support/RecordingSfxEngine.h"
#include "support/TempFolders.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A stand-in game thread that counts passes and parks at the top of each one.
class FakeGameThread {
public:
    FakeGameThread()
        : thread([this] {
              while (!stop) {
                  cp_enterGamePass();
                  ++passes;
                  cp_sleep(1);
              }
          })
    {
    }
    ~FakeGameThread()
    {
        stop = true;
        cp_unlockGameThread();
        thread.join();
    }
    std::atomic<int> passes{0};

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

int parkHookCalls = 0;

} // namespace

TEST(SuspendHandshake, FocusLossParksAndFocusGainResumes)
{
    cp_markUiThread();
    parkHookCalls = 0;
    cp_setParkHook([] { ++parkHookCalls; });
    int callbackValue = -1;
    static int* seen = &callbackValue;
    cp_setAppActiveCallback([](int active) { *seen = active; });
    cp_getAppDelegate().graphicsMode = CP_GRAPHICS_OPENGL;

    FakeGameThread game;
    while (game.passes < 3)
        cp_sleep(1);

    cp_applicationWillResignActive();
    EXPECT_EQ(cp_getSuspendState(), CP_SUSPEND_PARKED);
    EXPECT_EQ(parkHookCalls, 1) << "queued GL work is finished before the UI side goes on";
    EXPECT_EQ(cp_getAppDelegate().graphicsMode, CP_GRAPHICS_NONE);
    EXPECT_EQ(callbackValue, 0);
    const int parkedAt = game.passes;
    cp_sleep(30);
    EXPECT_EQ(game.passes, parkedAt);

    cp_applicationWillResignActive(); // a second resign does nothing
    EXPECT_EQ(parkHookCalls, 1);

    cp_applicationDidBecomeActive();
    EXPECT_EQ(cp_getSuspendState(), CP_SUSPEND_RUNNING);
    EXPECT_EQ(cp_getAppDelegate().graphicsMode, CP_GRAPHICS_OPENGL);
    while (game.passes < parkedAt + 3)
        cp_sleep(1);
    EXPECT_EQ(callbackValue, 1) << "run by the game thread as it resumed";

    callbackValue = -1;
    cp_applicationDidBecomeActive(); // active while running: nothing happens
    EXPECT_EQ(callbackValue, -1);
    cp_setAppActiveCallback(nullptr);
    cp_setParkHook(nullptr);
}

TEST(SuspendHandshake, SoundEffectsWaitWhileTheApplicationIsInactive)
{
    cp_markUiThread();
    auto recording = std::make_unique<RecordingSfxEngine>();
    RecordingSfxEngine& sfx = *recording;
    AudioPlayback::sharedInstance().setSfxEngine(std::move(recording));
    const int handle = cp_loadWave("sfx/button.wav");
    {
        FakeGameThread game;
        cp_applicationWillResignActive();
        EXPECT_TRUE(cp_playWave(handle, -101)) << "answered, but not played";
        EXPECT_TRUE(sfx.plays.empty());
        cp_applicationDidBecomeActive();
    }
    EXPECT_TRUE(cp_playWave(handle, -101));
    EXPECT_EQ(sfx.plays, std::vector<int>{handle});
    AudioPlayback::sharedInstance().setSfxEngine(nullptr);
}

TEST(SuspendHandshake, ABusyGameThreadIsGivenUpOnAndParksLater)
{
    TempFolders folders;
    cp_markUiThread();
    std::atomic<bool> busy{true};
    std::atomic<bool> parked{false};
    std::thread game([&] {
        while (busy)
            cp_sleep(1);
        cp_waitIfSuspended();
        parked = true;
    });
    // In real time, even while a run with no display has the game's clock standing still.
    cp_startSimulatedClock();
    const uint32_t start = cp_getRealMilliseconds();
    cp_lockGameThread();
    EXPECT_GE(cp_getRealMilliseconds() - start, 1900u) << "1000 ms of polling, then a 1 s sleep";
    cp_stopSimulatedClock();
    EXPECT_EQ(cp_getSuspendState(), CP_SUSPEND_REQUESTED);
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("AppDelegate: Failed to lock game thread"),
              std::string::npos);
    busy = false;
    while (cp_getSuspendState() != CP_SUSPEND_PARKED)
        cp_sleep(1);
    EXPECT_FALSE(parked);
    cp_unlockGameThread();
    game.join();
    EXPECT_TRUE(parked);
}

// A scene's activity handler resets what its frames use: it runs on the game thread between
// two frames, also when the game thread was too busy for the UI side to wait for its park.
TEST(SuspendHandshake, ActivityChangesRunOnTheGameThreadBetweenFramesEvenWhenItIsBusy)
{
    TempFolders folders;
    cp_markUiThread();
    struct Seen {
        std::atomic<bool> stop{false};
        std::atomic<bool> holdNextFrame{false};
        std::atomic<bool> inFrame{false};
        std::atomic<int> frames{0};
        std::thread::id gameThread;
        int sceneState = 0; // what a frame and the handler both touch, unguarded as in a scene
        std::vector<std::pair<int, bool>> calls; // (active, called mid-frame)
        std::vector<std::thread::id> callers;
    };
    static Seen* seen = nullptr;
    Seen state;
    seen = &state;
    cp_setAppActiveCallback([](int active) {
        seen->calls.emplace_back(active, seen->inFrame.load());
        seen->callers.push_back(std::this_thread::get_id());
        seen->sceneState = 0;
    });
    std::thread game([&] {
        cp_markGameThread();
        while (!state.stop) {
            cp_enterGamePass();
            state.inFrame = true;
            ++state.sceneState;
            if (state.holdNextFrame.exchange(false))
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            cp_waitIfSuspended(); // a drawing call mid-frame does not park while a change waits
            ++state.sceneState;
            state.inFrame = false;
            ++state.frames;
            cp_sleep(1);
        }
    });
    state.gameThread = game.get_id();
    state.holdNextFrame = true;
    while (state.holdNextFrame)
        cp_sleep(1);
    cp_startSimulatedClock();
    cp_applicationWillResignActive();
    cp_stopSimulatedClock();
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("AppDelegate: Failed to lock game thread"),
              std::string::npos);
    while (cp_getSuspendState() != CP_SUSPEND_PARKED)
        cp_sleep(1);
    cp_applicationDidBecomeActive();
    const int resumedAt = state.frames;
    while (state.frames < resumedAt + 2)
        cp_sleep(1);
    state.stop = true;
    game.join();
    cp_releaseGameThread();
    cp_setAppActiveCallback(nullptr);

    EXPECT_EQ(state.calls, (std::vector<std::pair<int, bool>>{{0, false}, {1, false}}));
    EXPECT_EQ(state.callers, (std::vector<std::thread::id>{state.gameThread, state.gameThread}));
}

TEST(SuspendHandshake, TheUiThreadNeverParks)
{
    cp_markUiThread();
    EXPECT_EQ(cp_waitIfSuspended(), 0);
}

TEST(UiQueue, WorkQueuedAsTheLoopStopsStillRuns)
{
    // A worker that asks for the UI thread just as the shell's loop ends must not wait
    // for ever: its work runs either in the last drain or on the worker itself.
    for (int round = 0; round < 2000; ++round) {
        cp_setUiLoopRunning(true);
        std::atomic<bool> ran{false};
        std::thread worker([&] { cp_runOnUiThread([&] { ran = true; }, true); });
        cp_setUiLoopRunning(false);
        worker.join();
        ASSERT_TRUE(ran) << "round " << round;
    }
}

TEST(GameThread, OnlyTheNamedThreadCountsWhileOneIsNamed)
{
    EXPECT_TRUE(cp_isGameThread()) << "no game thread named: every thread counts";
    std::thread game([] { cp_markGameThread(); });
    game.join();
    EXPECT_FALSE(cp_isGameThread());
    // Checked in every build type, release builds included.
    EXPECT_DEATH(cp_assertGameThread("doCommonTiming"), "doCommonTiming may only run on the game thread");
    cp_releaseGameThread();
    EXPECT_TRUE(cp_isGameThread());
    cp_assertGameThread("doCommonTiming");
}
