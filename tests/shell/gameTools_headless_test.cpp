// The game's tool windows and the engine's watching tools in a running seeded match, opened
// with the console's DBTOOLS command on a 1280 x 720 screen with no display.
#include "debugToolRuns.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace debug_tool_runs;

using GameToolsRun = DebugToolsRun;

// The first window of a run opens at (10, 10).
TEST_F(GameToolsRun, EachToolOpensItsWindowOverTheMatch)
{
    const Picture baseline = run(Script(), 40, true, "baseline");
    struct Case {
        const char* tool;
        int right, bottom; // the window's corner, at least
    };
    const Case cases[] = {{"tank_viewer", 500, 230},      {"weapon_scripting", 420, 210},
                          {"weaplua_mem_watch", 350, 300}, {"synctest", 150, 60},
                          {"synctest_log_viewer", 640, 600}, {"zoomlua_mem_watch", 350, 300},
                          {"frame_time", 1000, 400},       {"event_forwarder", 500, 60}};
    for (const Case& c : cases) {
        Script script;
        script.Command(20, std::string("dbtools ") + c.tool);
        const Picture shot = run(script, 40, true, c.tool);
        const Changed window = countChanged(shot, baseline, 10, 10, c.right, c.bottom);
        EXPECT_GT(window.inside, (c.right - 10) * (c.bottom - 10) / 4) << c.tool;
    }
}

// A typed value reaches the tank bounded: 900 for x is 785, -30 for the angle is 330.
TEST_F(GameToolsRun, TheTankViewerBoundsTypedValuesBeforeTheyReachTheTank)
{
    const auto typed = [](int x, int y, const char* text) {
        Script script;
        script.Command(20, "dbtools tank_viewer");
        script.Click(30, x, y).Key(36, "A", "LCONTROL").Type(38, text).Key(40, "RETURN");
        return script;
    };
    constexpr int kX = 105, kXRow = 109, kAngle = 135, kAngleRow = 63;
    const Picture far = run(typed(kX, kXRow, "900"), 80, true, "far");
    EXPECT_EQ(countChanged(far, run(typed(kX, kXRow, "785"), 80, true, "edge"), 0, 0, 1279, 719).inside, 0);
    EXPECT_GT(countChanged(far, run(typed(kX, kXRow, "700"), 80, true, "inside"), 0, 0, 1279, 719).inside, 0);

    const Picture back = run(typed(kAngle, kAngleRow, "-30"), 80, true, "back");
    EXPECT_EQ(countChanged(back, run(typed(kAngle, kAngleRow, "330"), 80, true, "wrapped"), 0, 0, 1279, 719).inside,
              0);
}

// The next run starts with the lock as the last one left it.
TEST_F(GameToolsRun, TheViewLockIsKeptInTheSaveDataForTheNextRun)
{
    Script opening;
    opening.Command(20, "dbtools weapon_scripting");
    const Picture unlocked = run(opening, 50, true, "unlocked");
    Script locking;
    locking.Command(20, "dbtools weapon_scripting").Click(30, 27, 86);
    run(locking, 50, true, "locked");
    EXPECT_NE(readTextFile(folders.Save("save.dat")).find("weaponScriptingScreenLockFlag 1"), std::string::npos);
    const Picture again = run(opening, 50, true, "again");
    EXPECT_GT(countChanged(again, unlocked, 10, 80, 40, 95).inside, 20) << "the box ticked";
}

TEST_F(GameToolsRun, EndTurnPassesTheTurnToTheOtherTank)
{
    Script opening;
    opening.Command(20, "dbtools weapon_scripting");
    const Picture before = run(opening, 90, true, "before");
    Script ending;
    ending.Command(20, "dbtools weapon_scripting").Click(30, 52, 167);
    const Picture after = run(ending, 90, true, "ended");
    EXPECT_GT(countChanged(after, before, 0, 560, 1279, 719).inside, 500) << "the other player's controls";
}

} // namespace
