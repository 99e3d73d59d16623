#include "platform/cp_time.h"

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
