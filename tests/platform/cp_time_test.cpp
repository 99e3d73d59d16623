#include "platform/cp_time.h"

#include <future>
#include <memory>
#include <gtest/gtest.h>
#include <thread>

TEST(SimulatedClock, StandsStillUntilAdvancedAndDrivesEveryClock)
{
    cp_startSimulatedClock();
    ASSERT_TRUE(cp_isClockSimulated());
    const int64_t wallStart = cp_getTimeMs();
    EXPECT_EQ(cp_getMilliseconds(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(cp_getMilliseconds(), 0u) << "the machine's time does not move it";
    EXPECT_EQ(cp_getNanoseconds(), 0u);

    cp_advanceSimulatedClock(16);
    cp_advanceSimulatedClock(16);
    EXPECT_EQ(cp_getMilliseconds(), 32u);
    EXPECT_EQ(cp_getNanoseconds(), 32000000u);
    EXPECT_EQ(cp_getTimeMs(), wallStart + 32);
    uint32_t seenOnAnotherThread = 0;
    std::thread([&] { seenOnAnotherThread = cp_getMilliseconds(); }).join();
    EXPECT_EQ(seenOnAnotherThread, 32u);

    cp_startSimulatedClock();
    EXPECT_EQ(cp_getMilliseconds(), 0u) << "every run starts at the same time";
    EXPECT_EQ(cp_getTimeMs(), wallStart);
    cp_stopSimulatedClock();
    EXPECT_FALSE(cp_isClockSimulated());
}

TEST(SimulatedClock, RealTimeKeepsRunningUnderIt)
{
    cp_startSimulatedClock();
    const uint32_t start = cp_getRealMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const uint32_t passed = cp_getRealMilliseconds() - start;
    cp_stopSimulatedClock();
    EXPECT_GE(passed, 25u);
    const uint32_t a = cp_getMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(cp_getMilliseconds(), a) << "stopped, the clocks read the machine's time again";
}

// A sleep until a reading of the clock: it wakes once the clock reads it, not a millisecond
// later, and costs the thread no work while it waits (a loop asking the clock would cost the
// whole wait).
TEST(SleepUntil, WakesOnceTheClockReadsItWithoutWorkingForIt)
{
    const uint32_t cpuBefore = cp_getThreadCpuMilliseconds();
    uint32_t slept = 0;
    for (uint32_t ahead : {0u, 1u, 7u, 40u, 150u}) {
        const uint32_t start = cp_getMilliseconds();
        cp_sleepUntilMilliseconds(start + ahead);
        const uint32_t woke = cp_getMilliseconds();
        EXPECT_GE(int32_t(woke - (start + ahead)), 0) << ahead;
        slept += woke - start;
    }
    // A reading already passed, also one half the clock's range behind, returns at once.
    cp_sleepUntilMilliseconds(cp_getMilliseconds() - 5);
    cp_sleepUntilMilliseconds(cp_getMilliseconds() - 0x7FFFFFFFu);
    ASSERT_GE(slept, 198u);
    EXPECT_LT(cp_getThreadCpuMilliseconds() - cpuBefore, 20u) << "of " << slept << " ms asleep";
}

// With the simulated clock only the shell's next pass moves the clock: a sleep for a reading it
// does not hold yet returns at once (the wall clock here only guards against a hang; a sleeper
// that never returns is left behind, and ends with the test's process).
TEST(SleepUntil, ReturnsAtOnceOnTheSimulatedClock)
{
    cp_startSimulatedClock();
    cp_advanceSimulatedClock(16);
    auto returned = std::make_shared<std::promise<void>>();
    std::future<void> done = returned->get_future();
    std::thread([returned] {
        cp_sleepUntilMilliseconds(16 + (1u << 30));
        returned->set_value();
    }).detach();
    const bool ended = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    cp_stopSimulatedClock();
    EXPECT_TRUE(ended) << "it slept on a clock that nothing moves";
}
