/*
 * Exercises the watch windows: Lua memory, frame times and the event forwarder. The Lua memory
 * functions share one LuaMemWatcher record, whose history must be given its length before samples
 * are written into it as a ring. Their arithmetic is tested on bare records first, and the window
 * body is then drawn with real Lua states. The frame time sampler keeps its clock and figures for
 * the whole process, so its test compares counts before and after.
 */
#include "ImGuiFrame.h"

#include "debug/watch/FrameTimeStats.h"
#include "debug/watch/LuaMemWatch.h"
#include "debug/watch/watchTools.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

TEST(LuaMemWatch, TheHistoryFollowsTheWidthAndKeepsItsIndexInside)
{
    // A width of 600 gives 200 samples, while 240 and 0 both give 100, the least a history holds.
    EXPECT_EQ(luaMemHistoryLength(240), 100);
    EXPECT_EQ(luaMemHistoryLength(600), 200);
    EXPECT_EQ(luaMemHistoryLength(0), 100);

    LuaMemWatcher watcher;
    resizeLuaMemHistory(watcher, 200);
    EXPECT_EQ(watcher.history.size(), 200u);
    EXPECT_EQ(watcher.history.back(), 0.0f) << "an empty history grows with zeros";
    watcher.history.back() = 7;
    // Index 150 fits a history of 200 but not the later one of 100. Shrinking has to bring it back
    // inside, or the next sample would be written past the end.
    watcher.writeIndex = 150;
    resizeLuaMemHistory(watcher, 250);
    EXPECT_EQ(watcher.history[249], 7.0f) << "a longer history repeats its last sample";
    resizeLuaMemHistory(watcher, 100);
    EXPECT_EQ(watcher.history.size(), 100u);
    EXPECT_LT(watcher.writeIndex, 100);
}

TEST(LuaMemWatch, SamplesAreTakenOnceTheIntervalHasPassed)
{
    LuaMemWatcher watcher;
    resizeLuaMemHistory(watcher, 100);
    watcher.maximum = 1234;
    sampleLuaMem(watcher, 10, 0.5f);
    EXPECT_EQ(watcher.writeIndex, 0) << "half a second of one";
    // The elapsed time adds up over the calls: 0.5 + 0.6 = 1.1 seconds passes the interval of one.
    // The value stored is the one given now, 11, and the earlier 10 is not kept.
    sampleLuaMem(watcher, 11, 0.6f);
    EXPECT_EQ(watcher.writeIndex, 1);
    EXPECT_EQ(watcher.history[0], 11.0f);
    // The expected text comes from the same formatter because digit grouping depends on the
    // locale.
    EXPECT_EQ(watcher.currentText, formatLocaleInteger(11));
    EXPECT_EQ(watcher.maximumText, formatLocaleInteger(1234));

    // With no interval every frame samples; the ring wraps.
    watcher.updateInterval = 0;
    // Writing starts at index 1, so the values 20 to 118 fill slots 1 to 99 and the last one, 119,
    // wraps into slot 0. The index then stands at 1 again.
    for (int i = 0; i < 100; ++i)
        sampleLuaMem(watcher, 20 + i, 0.016f);
    EXPECT_EQ(watcher.writeIndex, 1);
    EXPECT_EQ(watcher.history[0], 119.0f);
}

TEST(LuaMemWatch, EditedCollectorParametersAreBounded)
{
    struct Case {
        LuaGcIncremental typed, stored;
    };
    // Pause and step multiplier are held between 1 and 1000. The step size has only the lower
    // bound here, so 999999 passes unchanged while 0 and -9 become 1.
    const Case cases[] = {{{0, 100, 13}, {1, 100, 13}},
                          {{5000, 5000, 999999}, {1000, 1000, 999999}},
                          {{200, 0, 0}, {200, 1, 1}},
                          {{-4, 100, -9}, {1, 100, 1}}};
    for (const Case& c : cases) {
        const LuaGcIncremental stored = clampLuaGcIncremental(c.typed);
        EXPECT_EQ(stored.pause, c.stored.pause);
        EXPECT_EQ(stored.stepMultiplier, c.stored.stepMultiplier);
        EXPECT_EQ(stored.stepSize, c.stored.stepSize);
    }
    // Both values are corrected in place: a minor of 300 comes down to 200 and a major of 0 goes
    // up to 1.
    int minor = 300, major = 0;
    clampLuaGcGenerational(minor, major);
    EXPECT_EQ(minor, 200);
    EXPECT_EQ(major, 1);
}

// A real state: the watcher reads its collector's mode without changing it, gives a new state
// its own settings and restarts the maximum there.
TEST(LuaMemWatch, TheWindowBodyReadsTheModeAndAppliesItsSettingsToANewState)
{
    lua_State* first = luaL_newstate();
    lua_State* second = luaL_newstate();
    lua_gc(first, LUA_GCGEN, 0, 0);
    EXPECT_EQ(readLuaGcMode(first), 1);
    // lua_gc returns the mode that was in force before the call, which shows whether reading the
    // mode left it alone.
    EXPECT_EQ(lua_gc(first, LUA_GCGEN, 0, 0), LUA_GCGEN) << "still generational";
    EXPECT_EQ(readLuaGcMode(second), 0);

    ImGuiFrame imgui;
    LuaMemWatcher watcher;
    // The lambda captures this pointer by reference, so assigning another state to it switches the
    // window over at the next frame.
    lua_State* watched = first;
    const auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 700));
        ImGui::Begin("Watch");
        commonDBToolsLuaMemWatchImpl(watched, "Test", watcher, 0.016);
        ImGui::End();
    };
    imgui.Frame(draw);
    EXPECT_EQ(watcher.mode, 1);
    EXPECT_EQ(watcher.maximum, lua_gc(first, LUA_GCCOUNT, 0));

    // The state grows and shrinks again: the maximum stays, "Reset" brings it down.
    luaL_dostring(first, "big = {} for i = 1, 20000 do big[i] = i end");
    imgui.Frame(draw);
    const int grown = watcher.maximum;
    luaL_dostring(first, "big = nil");
    // Without a full collection the dropped table would still count as used memory, and the reset
    // maximum could not fall below the old one.
    lua_gc(first, LUA_GCCOLLECT, 0);
    imgui.Frame(draw);
    EXPECT_EQ(watcher.maximum, grown);
    imgui.Click(imgui.ItemCentre("Watch", "Reset", draw), draw);
    EXPECT_LT(watcher.maximum, grown);

    // The second state is incremental; the record's generational mode is given to it.
    watched = second;
    imgui.Frame(draw);
    EXPECT_EQ(watcher.mode, 0) << "the mode is read from the new state";
    EXPECT_EQ(watcher.maximum, lua_gc(second, LUA_GCCOUNT, 0)) << "the maximum starts again";
    lua_close(first);
    lua_close(second);
}

TEST(FrameTime, FiguresCountEveryIntervalAndResetEmptiesThem)
{
    FrameTimeStats stats;
    EXPECT_EQ(stats.Count(), 0u);
    // The 2000 intervals hold each length from 1 to 100 ms twenty times, which gives the mean of
    // 50.5. Intervals are added in nanoseconds and read back in milliseconds.
    for (int i = 1; i <= 2000; ++i)
        stats.Add(uint64_t(i % 100 + 1) * 1000000); // 1 to 100 ms
    EXPECT_EQ(stats.Count(), 2000u);
    EXPECT_DOUBLE_EQ(stats.Minimum(), 1.0);
    EXPECT_DOUBLE_EQ(stats.Maximum(), 100.0);
    EXPECT_NEAR(stats.Mean(), 50.5, 1e-9);
    // Indexes 0, 1 and 2 stand for the 75th, 90th and 99th percentiles, and 3 ms of deviation is
    // accepted.
    EXPECT_NEAR(stats.Quantile(0), 75, 3);
    EXPECT_NEAR(stats.Quantile(1), 90, 3);
    EXPECT_NEAR(stats.Quantile(2), 99, 3);
    const std::vector<float> history = stats.History();
    ASSERT_EQ(history.size(), 1024u);
    EXPECT_FLOAT_EQ(history.back(), 1.0f) << "the newest interval last: 2000 % 100 + 1 ms";
    // Only the newest 1024 intervals are kept, though the count covers all 2000. The oldest one
    // left is number 977, which lasted 977 % 100 + 1 = 78 ms.
    EXPECT_FLOAT_EQ(history.front(), float((2000 - 1023) % 100 + 1));

    stats.Reset();
    EXPECT_EQ(stats.Count(), 0u);
    EXPECT_EQ(stats.History(), std::vector<float>(1024, 0.0f));
}

TEST(FrameTime, TheFirstDrawingOnlyStartsTheClock)
{
    const uint64_t before = getFrameTimeStats().Count();
    // A first time has nothing to be measured against, so it records no interval. This holds only
    // if nothing in the process has taken a sample before.
    EXPECT_FALSE(takeFrameTimeSample(1000));
    EXPECT_EQ(getFrameTimeStats().Count(), before);
    EXPECT_TRUE(takeFrameTimeSample(1000 + 16000000));
    EXPECT_EQ(getFrameTimeStats().Count(), before + 1);
    EXPECT_DOUBLE_EQ(getFrameTimeStats().History().back(), 16.0);
}

TEST(EventForwarderTool, AHostThatIsNoAddressShowsTheFailure)
{
    ImGuiFrame imgui;
    bool open = true;
    const auto draw = [&] { eventForwarderDBToolCallback(&open); };
    imgui.Frame(draw);
    imgui.Click(imgui.ItemCentre("Event Forwarder", "##hostname", draw), draw);
    imgui.Type("not an address!", draw);
    imgui.Key(10, 0, draw);
    imgui.Frame(draw);
    EXPECT_TRUE(ImGui::IsPopupOpen("Connection Failed", ImGuiPopupFlags_AnyPopupId));
}

} // namespace
