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

namespace {

// A stand-in game thread that counts passes and parks at the top of each one.
class FakeGameThread {
public:
    FakeGameThread()
        : thread([this] {
              while (!stop) {
                  cp_waitIfSuspended();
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
    EXPECT_EQ(callbackValue, 1);
    while (game.passes < parkedAt + 3)
        cp_sleep(1);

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
