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
                          {"frame_time", 1000, 400},       {"event_forwarder", 500, 60},
                          {"terrain_viewer", 820, 680},    {"weapon_object_viewer", 340, 600}};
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

// A click on the game's control panel selects the panel, which the window describes and the
// scene shows outlined, and the click goes no further.
TEST_F(GameToolsRun, TheZoomViewerPicksTheObjectUnderThePointer)
{
    Script opening;
    opening.Command(20, "dbtools zoom_viewer");
    const Picture open = run(opening, 60, true, "open");
    Script picking;
    picking.Command(20, "dbtools zoom_viewer").Click(40, 1000, 660);
    const Picture picked = run(picking, 60, true, "picked");
    EXPECT_GT(countChanged(picked, open, 10, 80, 650, 200).inside, 3000) << "the object's header";
    EXPECT_GT(countChanged(picked, open, 660, 560, 1240, 719).inside, 20000) << "the panel outlined";
    EXPECT_EQ(countChanged(picked, open, 660, 0, 1279, 550).inside, 0) << "the match went on untouched";
}

// The start page's link to "Layout Files" opens the same page as its entry in the table of
// contents.
TEST_F(GameToolsRun, TheHelpFollowsALinkToAPageOfItsContents)
{
    Script opening;
    opening.Command(20, "dbtools zoom_help");
    const Picture start = run(opening, 50, true, "start");
    Script entry;
    entry.Command(20, "dbtools zoom_help").Click(30, 130, 105).Line("36 POINTERMOVE 0 0 1100 300 0 0");
    const Picture byEntry = run(entry, 50, true, "entry");
    Script link;
    link.Command(20, "dbtools zoom_help").Click(30, 716, 348).Line("36 POINTERMOVE 0 0 1100 300 0 0");
    const Picture byLink = run(link, 50, true, "link");
    EXPECT_GT(countChanged(byEntry, start, 256, 60, 800, 540).inside, 5000) << "another page";
    EXPECT_EQ(countChanged(byLink, byEntry, 0, 0, 1279, 719).inside, 0) << "the same page both ways";
}

TEST_F(GameToolsRun, TheHelpMarksWhatItsSearchFinds)
{
    Script opening;
    opening.Command(20, "dbtools zoom_help");
    const Picture start = run(opening, 50, true, "start");
    Script search;
    search.Command(20, "dbtools zoom_help").Click(30, 430, 47).Type(34, "zoom");
    const Picture found = run(search, 50, true, "found");
    EXPECT_GT(countChanged(found, start, 256, 60, 800, 540).inside, 500) << "the matches marked";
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

// The state saved before a new terrain of another type is drawn comes back whole: the match
// looks as it did, tanks included.
TEST_F(GameToolsRun, TheTerrainViewerRestoresTheSavedTerrainAndTanks)
{
    Script opening;
    opening.Command(20, "dbtools terrain_viewer");
    const Picture before = run(opening, 60, true, "before");
    Script script;
    script.Command(20, "dbtools terrain_viewer")
        .Click(30, 84, 96)   // Save Terrain State
        .Click(36, 229, 123) // VALLEY
        .Click(42, 85, 123); // Regenerate Terrain
    const Picture valley = run(script, 60, true, "valley");
    EXPECT_GT(countChanged(valley, before, 830, 0, 1279, 555).inside, 10000) << "a valley in place of the hill";
    script.Click(48, 237, 96); // Restore Terrain State
    const Picture restored = run(script, 60, true, "restored");
    EXPECT_EQ(countChanged(restored, before, 830, 0, 1279, 555).inside, 0);
}

TEST_F(GameToolsRun, TheTerrainViewerSavesItsPictureOnlyUnderAPlainName)
{
    Script saving;
    saving.Command(20, "dbtools terrain_viewer").Click(30, 63, 46);
    run(saving, 40, true, "saving");
    const Picture saved = loadPicture(folders.Save("terrain.png"));
    EXPECT_EQ(saved.width, 800);
    EXPECT_EQ(saved.height, 425);

    Script escaping;
    escaping.Command(20, "dbtools terrain_viewer")
        .Click(30, 200, 46)
        .Key(34, "A", "LCONTROL")
        .Type(36, "../escaped.png")
        .Click(40, 63, 46);
    run(escaping, 50, true, "escaping");
    EXPECT_FALSE(fileExists(folders.Save("../escaped.png")));
}

// The shot's explosion is listed, counted, and deleted from its context menu.
TEST_F(GameToolsRun, TheWeaponObjectViewerDeletesALiveExplosion)
{
    const std::string match = folders.Temp("test.json");
    writeTextFile(match, R"({"mode": 3, "speed": 3, "player1": {"type": 1, "weapons": "Heavy Shell"},
                             "player2": {"type": 1, "weapons": "Heavy Shell"}})");
    const auto runMatch = [&](const Script& script, const std::string& name) {
        const std::string events = folders.Temp(name + ".events");
        const std::string shot = folders.Temp(name + ".png");
        writeTextFile(events, script.Text());
        EXPECT_EQ(runGame("--headless --size 1280x720 --seed 3 --frames 134 --scene GAME --match " + match +
                          " --events " + events + " --screenshot " + shot + " --debug"),
                  0);
        return loadPicture(shot);
    };
    // A right click on the explosion's row opens its menu.
    const auto menu = [](Script& script) -> Script& {
        return script.Command(20, "dbtools weapon_object_viewer")
            .Line("122 POINTERMOVE 0 0 77 206 0 0")
            .Line("124 BUTTONDOWN 0 2 77 206 0 0")
            .Line("126 BUTTONUP 0 2 77 206 0 0");
    };
    Script kept;
    const Picture live = runMatch(menu(kept), "kept");
    Script deleting;
    menu(deleting).Click(127, 140, 220); // "DeleteBLAST_LARGE"
    const Picture deleted = runMatch(deleting, "deleted");
    EXPECT_GT(countChanged(deleted, live, 1000, 290, 1200, 460).inside, 500) << "the explosion is gone";
    EXPECT_GT(countChanged(deleted, live, 20, 180, 340, 215).inside, 100) << "its row and header";
}
