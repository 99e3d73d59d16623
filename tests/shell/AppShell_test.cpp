#include "AppShell.h"

#include "EventLog.h"
#include "platform/cp_app.h"
#include "platform/input/cp_inputstate.h"
#include "platform/cp_log.h"
#include "platform/cp_time.h"

#include "support/TempFolders.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A game that records what the shell runs on its thread.
struct FakeGame {
    static inline std::atomic<int> inits{0};
    static inline std::atomic<int> starts{0};
    static inline std::atomic<int> frames{0};
    static inline std::atomic<bool> quitDuringStart{false};
    static inline std::atomic<int> quitAfterFrames{-1};
    static inline std::vector<std::vector<CP_EVENT>> seen;

    static void Reset()
    {
        inits = starts = frames = 0;
        quitDuringStart = false;
        quitAfterFrames = -1;
        seen.clear();
    }
    static AppEntryPoints EntryPoints()
    {
        AppEntryPoints app;
        app.initApplication = [] {
            cp_setAppName("Kelvador Test");
            ++inits;
        };
        app.startGame = [] {
            ++starts;
            if (quitDuringStart)
                cp_quit();
        };
        app.doFrame = [] {
            seen.push_back(drainEvents());
            if (++frames == quitAfterFrames)
                cp_quit();
            return true;
        };
        return app;
    }
};

void runUntilEnded(AppShell& shell)
{
    shell.Launch();
    shell.FinishLaunching();
    shell.JoinGameThread();
}

} // namespace

TEST(AppShell, StartsThenRunsFramesUntilTheEndFlag)
{
    TempFolders folders;
    FakeGame::Reset();
    FakeGame::quitAfterFrames = 5;
    AppShell shell(FakeGame::EntryPoints(), nullptr);
    runUntilEnded(shell);
    EXPECT_EQ(FakeGame::inits, 1);
    EXPECT_EQ(FakeGame::starts, 1);
    EXPECT_EQ(FakeGame::frames, 5);
    EXPECT_TRUE(shell.GameThreadEnded());
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("64 bit arch detected"), std::string::npos);
}

TEST(AppShell, QuitDuringStartUpRunsNoFrame)
{
    TempFolders folders;
    FakeGame::Reset();
    FakeGame::quitDuringStart = true;
    AppShell shell(FakeGame::EntryPoints(), nullptr);
    runUntilEnded(shell);
    EXPECT_EQ(FakeGame::starts, 1);
    EXPECT_EQ(FakeGame::frames, 0);
}

TEST(AppShell, GameThreadWaitsForTheEndOfLaunching)
{
    TempFolders folders;
    FakeGame::Reset();
    FakeGame::quitDuringStart = true;
    AppShell shell(FakeGame::EntryPoints(), nullptr);
    shell.Launch();
    cp_sleep(50);
    EXPECT_EQ(FakeGame::inits, 0) << "the launch mutex holds the game thread back";
    shell.FinishLaunching();
    shell.JoinGameThread();
    EXPECT_EQ(FakeGame::inits, 1);
}

TEST(AppShell, ClosedKeyboardBecomesAReturnKeyAroundOneFrame)
{
    TempFolders folders;
    FakeGame::Reset();
    FakeGame::quitAfterFrames = 2;
    AppShell shell(FakeGame::EntryPoints(), nullptr);
    shell.beforePass = [](uint64_t pass) {
        if (pass == 0) {
            cp_AppDelegate& d = cp_getAppDelegate();
            d.keyboardIsEditing = true;
            d.keyboardDidHideFlag = true;
        }
    };
    runUntilEnded(shell);
    ASSERT_EQ(FakeGame::seen.size(), 2u);
    expectEvents(FakeGame::seen[0], {{CP_EVENT_KEYDOWN, CP_KEY_RETURN, 0, 0}, {CP_EVENT_CHAR, 0, 0, CP_KEY_RETURN}});
    expectEvents(FakeGame::seen[1], {{CP_EVENT_KEYUP, CP_KEY_RETURN, 0, 0}});
    const cp_AppDelegate& d = cp_getAppDelegate();
    EXPECT_FALSE(d.keyboardIsEditing);
    EXPECT_FALSE(d.keyboardDidHideFlag);
    EXPECT_FALSE(cp_getKeyDown(CP_KEY_RETURN));
}

TEST(AppShell, EventsReachTheGameThreadInOrder)
{
    TempFolders folders;
    FakeGame::Reset();
    FakeGame::quitAfterFrames = 1;
    drainEvents();
    AppShell shell(FakeGame::EntryPoints(), nullptr);
    shell.beforePass = [](uint64_t) {
        for (int i = 0; i < 40; ++i) {
            CP_EVENT e = {};
            e.type = CP_EVENT_TOUCHMOVE;
            e.code = 256 + i;
            cp_pushEvent(&e);
        }
    };
    runUntilEnded(shell);
    ASSERT_EQ(FakeGame::seen.size(), 1u);
    ASSERT_EQ(FakeGame::seen[0].size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(FakeGame::seen[0][size_t(i)].code, 256 + i);
}

TEST(AppShell, AQuitAskedForWhileParkedIsCarriedOut)
{
    // The window is closed while it is in the background: the game thread is parked and
    // must be let go to run the game's quit path, or the process never ends.
    TempFolders folders;
    FakeGame::Reset();
    static std::atomic<bool> quitAsked{false};
    quitAsked = false;
    AppEntryPoints app = FakeGame::EntryPoints();
    app.doFrame = [] {
        ++FakeGame::frames;
        if (quitAsked)
            cp_quit();
        return true;
    };
    app.requestQuit = [] { quitAsked = true; };
    AppShell shell(app, nullptr);
    cp_markUiThread();
    shell.Launch();
    shell.FinishLaunching();
    while (FakeGame::frames == 0)
        cp_sleep(1);
    cp_applicationWillResignActive();
    ASSERT_EQ(cp_getSuspendState(), CP_SUSPEND_PARKED);
    shell.RequestQuit();
    shell.JoinGameThread();
    EXPECT_TRUE(shell.GameThreadEnded());
    EXPECT_EQ(cp_getSuspendState(), CP_SUSPEND_RUNNING);
}

// The window is closed (or a quit signal comes) while the game draws a frame: the game hears of
// the quit at the top of its next frame, which it draws knowing that it is the last (the
// screenshot keeps it), never halfway through a frame drawn as an ordinary one.
TEST(AppShell, AQuitAskedDuringAFrameReachesTheGameAtTheTopOfTheNext)
{
    TempFolders folders;
    FakeGame::Reset();
    static AppShell* running = nullptr;
    static std::atomic<bool> quitAsked{false};
    static std::vector<bool> knownAtStart;
    quitAsked = false;
    knownAtStart.clear();
    AppEntryPoints app = FakeGame::EntryPoints();
    app.doFrame = [] {
        knownAtStart.push_back(quitAsked);
        if (++FakeGame::frames == 2)
            running->RequestQuit(); // as the UI thread would, while this frame draws
        if (quitAsked)
            cp_quit();
        return true;
    };
    app.requestQuit = [] { quitAsked = true; };
    AppShell shell(app, nullptr);
    running = &shell;
    runUntilEnded(shell);
    running = nullptr;
    EXPECT_EQ(knownAtStart, (std::vector<bool>{false, false, true}));
}

TEST(AppShell, TheFeedCountsTheFramesTheGameRanNotThePassesOfTheLoop)
{
    // A window's loop may come round more often than the game's frame timer lets frames
    // through (a pass that waits for the next frame runs none): scripted input keyed to frame 2
    // must reach the game's third frame, not its third pass.
    TempFolders folders;
    FakeGame::Reset();
    static std::atomic<int> passes{0};
    static std::vector<uint64_t> seenFrames;
    passes = 0;
    seenFrames.clear();
    AppEntryPoints app = FakeGame::EntryPoints();
    app.doFrame = [] {
        const int pass = ++passes;
        if (pass == 8)
            cp_quit();
        return pass % 2 == 0; // every other pass is turned away by the frame timer
    };
    AppShell shell(app, nullptr);
    shell.beforePass = [](uint64_t frame) { seenFrames.push_back(frame); };
    runUntilEnded(shell);
    EXPECT_EQ(seenFrames, (std::vector<uint64_t>{0, 0, 1, 1, 2, 2, 3, 3}));
}
