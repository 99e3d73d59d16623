/*
 * Drives the frame timer and the per-frame settings with a fake millisecond clock, so that every
 * interval is exact and no test really waits. A test moves now forward, calls doCommonTiming to
 * learn whether a frame is let through, then, where scaling, freezing or saved settings matter,
 * calls doCommonSettings before it reads the result. Timer and pointer state are held by
 * reference, so one reference shows the values after each later call. FrameTimer and FrameSettings
 * are two names for the same fixture and only split the tests into two suites.
 */
#include "CommonFixture.h"

#include "platform/input/cp_input.h"

#include <cmath>
#include <vector>

using FrameTimer = CommonFixture;

TEST_F(FrameTimer, LetsFramesThroughAtTheCappedRate)
{
    startTimer(250);
    const CommonFrameTimer& timer = getCommonFrameTimer();
    EXPECT_DOUBLE_EQ(timer.frameDelta, 0.004); // the first frame counts as one capped frame
    EXPECT_DOUBLE_EQ(timer.frameStep, 0.004);

    // A cap of 250 makes the interval 1000 / 250 = 4 ms: the calls at 2 and 3 ms are refused and
    // leave frameDelta alone, and the one at 4 ms passes.
    now += 2;
    EXPECT_FALSE(doCommonTiming());
    EXPECT_DOUBLE_EQ(timer.frameDelta, 0.004);
    now += 1;
    EXPECT_FALSE(doCommonTiming());
    now += 1;
    EXPECT_TRUE(doCommonTiming());
    EXPECT_DOUBLE_EQ(timer.frameDelta, 0.004);
    // A late frame reports its whole real length, 17 ms, and is not cut to the 4 ms step.
    now += 17;
    EXPECT_TRUE(doCommonTiming());
    EXPECT_DOUBLE_EQ(timer.frameDelta, 0.017);
    EXPECT_EQ(timer.lastTick, now);
}

TEST_F(FrameTimer, AStallCountsAsThePreviousFrame)
{
    startTimer(250);
    now += 7;
    ASSERT_TRUE(doCommonTiming());
    // 3000 ms is over the stall limit, so the frame reuses the 7 ms of the one before it and the
    // game does not leap ahead by three seconds.
    now += 3000;
    ASSERT_TRUE(doCommonTiming());
    EXPECT_DOUBLE_EQ(getCommonFrameTimer().frameDelta, 0.007);
    now += 1000; // exactly 1000 is not a stall
    ASSERT_TRUE(doCommonTiming());
    EXPECT_DOUBLE_EQ(getCommonFrameTimer().frameDelta, 1.0);
}

TEST_F(FrameTimer, ClockPastHalfItsRangeStillLetsTheFirstFrameThrough)
{
    now = 0xFFFFFFFEu; // reads as negative against a last tick of 0
    startTimer(250);
    EXPECT_DOUBLE_EQ(getCommonFrameTimer().frameDelta, 0.004);
    // The unsigned difference 4 - 0xFFFFFFFE is 6, so the wrap costs nothing as long as ticks are
    // subtracted as 32-bit values.
    now += 6; // wraps to 4
    ASSERT_TRUE(doCommonTiming());
    EXPECT_DOUBLE_EQ(getCommonFrameTimer().frameDelta, 0.006);
}

TEST_F(FrameTimer, NoCapLetsEveryCallThrough)
{
    startTimer(0);
    EXPECT_DOUBLE_EQ(getCommonFrameTimer().frameStep, 0);
    // The clock has not moved since the start, yet the call passes: without a cap a frame of zero
    // length is valid.
    EXPECT_TRUE(doCommonTiming());
    EXPECT_DOUBLE_EQ(getCommonFrameTimer().frameDelta, 0);
}

namespace {

// Kept at file scope because the sleep callback captures nothing; it holds one reading for each
// sleep requested.
std::vector<uint32_t> g_sleptUntil;

} // namespace

// Between frames the loop sleeps until the timer lets the next frame through: one sleep, which
// ends on the reading at which the frame is due, so the frames keep their rate and the input
// its latency; a frame that is due, or a clock read as a stall, is never waited for.
TEST_F(FrameTimer, WaitsForTheNextFrameInOneSleepEndingWhenItIsDue)
{
    struct Case {
        const char* what;
        int cap;
        int32_t sinceFrame; // milliseconds of the clock since the last frame
        bool sleeps;
    } cases[] = {
        {"just after a frame", 250, 0, true},
        {"in the middle of the interval", 250, 1, true},
        {"a millisecond before the frame", 250, 3, true},
        {"a slower cap", 60, 5, true},
        {"the frame is due", 250, 4, false},
        {"past the interval", 250, 9, false},
        {"a clock behind the last frame, a stall", 250, -1, false},
        {"no cap", 0, 0, false},
    };
    // This sleep returns at once and sets the clock to the requested reading, so the
    // doCommonTiming call that follows sees the time at which a real sleep would have ended.
    setCommonClock(fakeClock, [](uint32_t reading) {
        g_sleptUntil.push_back(reading);
        now = reading;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startTimer(c.cap);
        const uint32_t lastFrame = getCommonFrameTimer().lastTick;
        // For -1 the cast wraps and the sum lands one tick before the last frame, which gives the
        // clock that runs behind.
        now = lastFrame + uint32_t(c.sinceFrame);
        g_sleptUntil.clear();
        waitForCommonFrame();
        // Leaving here also keeps the uncapped case away from the divisions by c.cap below, where
        // its cap is 0.
        if (!c.sleeps) {
            EXPECT_TRUE(g_sleptUntil.empty());
            continue;
        }
        // Comparing the whole vector checks the number of sleeps as well as the target. The
        // interval is a whole number of milliseconds: a cap of 60 gives 1000 / 60 = 16, so the
        // sleep ends at lastFrame + 16 even though 5 ms have already gone.
        ASSERT_EQ(g_sleptUntil, std::vector<uint32_t>{lastFrame + uint32_t(1000 / c.cap)});
        EXPECT_TRUE(doCommonTiming()) << "the frame goes through once the sleep ends";
        EXPECT_EQ(getCommonFrameTimer().elapsed, 1000 / c.cap);
    }
}

TEST_F(FrameTimer, ResetAndRestartEvent)
{
    startTimer(250);
    now += 50;
    resetCommonTiming();
    const CommonFrameTimer& timer = getCommonFrameTimer();
    EXPECT_EQ(timer.lastTick, now);
    EXPECT_EQ(timer.elapsed, 0);
    EXPECT_EQ(timer.previousElapsed, 0);
    EXPECT_EQ(timer.frameDelta, 0);
    // The interval counts from the reset: 3 ms is too early for a 4 ms step, although 53 ms have
    // passed since the timer started.
    now += 3;
    EXPECT_FALSE(doCommonTiming());
}

TEST_F(FrameTimer, TimeScaleTruncatesTheScaledMilliseconds)
{
    startTimer(250);
    timeControl(0.5);
    now += 5;
    ASSERT_TRUE(doCommonTiming());
    doCommonSettings(getCommonFrameTimer().frameDelta, getCommonFrameTimer().frameStep);
    EXPECT_EQ(getCommonFrameTimer().elapsed, 2); // int(2.5)
    EXPECT_DOUBLE_EQ(getCommonFrameTimer().frameDelta, 0.002);

    // Scaling up gives a frame longer than real time: 4 ms x 8 = 32 ms.
    timeControl(8);
    now += 4;
    ASSERT_TRUE(doCommonTiming());
    doCommonSettings(getCommonFrameTimer().frameDelta, getCommonFrameTimer().frameStep);
    EXPECT_DOUBLE_EQ(getCommonFrameTimer().frameDelta, 0.032);
}

TEST_F(FrameTimer, TimeScaleOnlyAppliesInOpenGLMode)
{
    startTimer(250);
    timeControl(0.5);
    // With any scaling the 6 ms frame would come out as 3 ms; here it has to stay 6.
    cp_getAppDelegate().graphicsMode = 2;
    now += 6;
    ASSERT_TRUE(doCommonTiming());
    doCommonSettings(getCommonFrameTimer().frameDelta, getCommonFrameTimer().frameStep);
    EXPECT_DOUBLE_EQ(getCommonFrameTimer().frameDelta, 0.006);
}

TEST_F(FrameTimer, TimeControlStaysInItsRange)
{
    struct Case {
        double factor, scale;
    } cases[] = {{2, 2}, {100, 8}, {8, 8}, {0.01, 0.125}, {-3, 0.125}, {0.25, 0.25}};
    // Factors are held between 0.125 and 8, so 100 becomes 8 and -3 becomes 0.125.
    for (const Case& c : cases) {
        timeControl(c.factor);
        EXPECT_DOUBLE_EQ(getCommonTimeScale(), c.scale) << c.factor;
    }
    // NaN is ignored and the previous scale stays. The 0.25 expected below is the last entry of
    // the table, so a reordered table changes this check.
    timeControl(NAN);
    EXPECT_DOUBLE_EQ(getCommonTimeScale(), 0.25);
}

TEST_F(FrameTimer, FrozenTimeMovesOnlyByRequestedSteps)
{
    startTimer(250);
    setCommonFreeze(true);
    timeControl(0.5);
    const CommonFrameTimer& timer = getCommonFrameTimer();
    // Frozen frames still pass and move lastTick along with the clock; only their delta is zero.
    // That keeps the frozen time from arriving in one lump when the freeze ends.
    for (int i = 0; i < 3; ++i) {
        now += 10;
        ASSERT_TRUE(doCommonTiming());
        doCommonSettings(timer.frameDelta, timer.frameStep);
        EXPECT_EQ(timer.frameDelta, 0) << i;
        EXPECT_EQ(timer.lastTick, now);
    }
    requestCommonFrozenStep();
    now += 10;
    ASSERT_TRUE(doCommonTiming());
    doCommonSettings(timer.frameDelta, timer.frameStep);
    EXPECT_EQ(timer.elapsed, 50); // int(0.5 x 100) once
    EXPECT_DOUBLE_EQ(timer.frameDelta, 0.05);
    // The request was used up by the frame before, so this one stands still again.
    now += 10;
    ASSERT_TRUE(doCommonTiming());
    doCommonSettings(timer.frameDelta, timer.frameStep);
    EXPECT_EQ(timer.frameDelta, 0);

    setCommonFreeze(false);
    timeControl(1);
    // Only the 4 ms since the last frozen frame count, not the time spent frozen.
    now += 4;
    ASSERT_TRUE(doCommonTiming());
    EXPECT_DOUBLE_EQ(timer.frameDelta, 0.004);
}

TEST_F(FrameTimer, UpdateRateSettlesAtTheFrameRate)
{
    startTimer(250);
    // 400 frames of 4 ms make 1.6 simulated seconds, enough for the measured rate to reach 1000 /
    // 4 = 250.
    for (int i = 0; i < 400; ++i) {
        now += 4;
        ASSERT_TRUE(doCommonTiming());
        doCommonSettings(getCommonFrameTimer().frameDelta, getCommonFrameTimer().frameStep);
    }
    EXPECT_EQ(getCommonUpdateRate(), 250);
    EXPECT_TRUE(isCommonFrameUpdated());
}

using FrameSettings = CommonFixture;

TEST_F(FrameSettings, ChangedLevelsAndSwitchesAreWrittenOnce)
{
    startTimer(250);
    commonState().levels.waveVolume = 50;
    commonState().levels.brightness = -0.25;
    cp_setWaveFlag(false);
    doCommonSettings(0.004, 0.004);
    Preferences& store = getCommonEngineStore();
    EXPECT_EQ(store.GetString("common.waveVolume"), "50");
    EXPECT_EQ(store.GetString("common.brightness"), "-0.25");
    EXPECT_EQ(store.GetString("engine.wave"), "0");
    EXPECT_NE(engineFile().find("\"waveVolume\": \"50\""), std::string::npos) << "saved at once";

    // Marker texts stand in for the saved values: if the second call wrote unchanged settings
    // again, it would overwrite them.
    store.SetString("common.waveVolume", "untouched", false);
    store.SetString("engine.wave", "untouched", false);
    doCommonSettings(0.004, 0.004);
    EXPECT_EQ(store.GetString("common.waveVolume"), "untouched");
    EXPECT_EQ(store.GetString("engine.wave"), "untouched");
}

TEST_F(FrameSettings, PointerFadeDropsWhileThePointerRests)
{
    startTimer(250);
    CommonPointer& p = commonState().pointer;
    p.x = 40;
    doCommonSettings(0.1, 0.004);
    EXPECT_DOUBLE_EQ(p.fade, 2); // moved
    // At rest the fade loses twice the frame time: 2 - 2 x 0.1 = 1.8. Twenty more such frames
    // would take off 4, so the last check also shows that it stops at 0.
    doCommonSettings(0.1, 0.004);
    EXPECT_DOUBLE_EQ(p.fade, 1.8);
    for (int i = 0; i < 20; ++i)
        doCommonSettings(0.1, 0.004);
    EXPECT_DOUBLE_EQ(p.fade, 0);
}

TEST_F(FrameSettings, APressInTheCornerTogglesTheFpsDisplayOnce)
{
    cp_AppDelegate& d = cp_getAppDelegate();
    auto frameWithPointer = [&](int x, int y, bool down) {
        const CP_POINT position = {x, y};
        cp_setTouchPositions(&position, 1);
        d.buttonHit = down;
        doCommonSettings(0.004, 0.004);
    };
    // A reference, so each check reads the current state of the display.
    const bool& shown = commonState().pointer.showFps;
    frameWithPointer(5, 5, true);
    EXPECT_TRUE(shown);
    frameWithPointer(5, 5, true); // held
    // Moving while the button is held is not a new press, so nothing toggles.
    frameWithPointer(10, 1, true);
    EXPECT_TRUE(shown);
    frameWithPointer(5, 5, false);
    frameWithPointer(5, 5, true); // a second press
    EXPECT_FALSE(shown);
    frameWithPointer(11, 5, false);
    frameWithPointer(11, 5, true); // outside the corner
    // The pointer slides into the corner with the button already down. The press began outside, so
    // it does not count.
    frameWithPointer(0, 5, true);
    EXPECT_FALSE(shown);
    // The delegate is reached through a global accessor, so the button is released here and not
    // left pressed.
    d.buttonHit = false;
}
