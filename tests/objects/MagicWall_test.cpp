/*
 * Tests dirt walls that grow upwards row by row over a small flat terrain. A section is read into
 * a record, a wall is launched from it, and DoMagicWalls steps it until it has its rows, comes
 * near the terrain's top or is ended by a script. The results are read from the terrain's mask and
 * colours, and from the dirt zones held for the later drop. The wall object is gone once it ends,
 * so its own fields are read before StepUntilDone.
 */
#include "ObjectFixture.h"

#include "objects/dirt/MagicWall.h"
#include "game/terrain/dirtFall.h"

#include <string>
#include <vector>

namespace {

class MagicWallTest : public ObjectTest {
protected:
    MAGICWALL_STRUCT* Wall(const char* name, const std::string& body)
    {
        return Section<MAGICWALL_STRUCT>(loadMagicWallConfig, name, body.c_str());
    }
    MagicWall* Launch(MAGICWALL_STRUCT* record, double x, double y)
    {
        CreateMagicWall(0, record, 0, x, y, 0, 0, 270, 50, REGISTERS{});
        // CreateMagicWall's result is not used here; the newest wall is taken to be the last one
        // by index.
        return getMagicWall(totalMagicWalls() - 1);
    }
    // Steps until no wall is left; the number of steps taken.
    int StepUntilDone(int limit = 2000)
    {
        int steps = 0;
        // The limit stops a wall that never ends from hanging the test run.
        while (totalMagicWalls() > 0 && steps < limit) {
            DoMagicWalls(0.004);
            ++steps;
        }
        return steps;
    }
};

TEST_F(MagicWallTest, SectionKeysAndTheirValueForms)
{
    const MAGICWALL_STRUCT* w = Wall("Wall", "{ WIDTH: 8 HEIGHT: 3 LOW_COLOR: 1 2 3 HIGH_COLOR: 257 0 511 "
                                             "EMITTER_TYPE: GRAV EMITTER_TYPE: BOGUS EMITTER_NAME: NONE "
                                             "DIRT_INDEX: 300 }");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->width, 8);
    EXPECT_EQ(w->height, 3);
    // Section colours are packed with the first number in the lowest byte, and each number keeps
    // only its low 8 bits: 257 becomes 1 and 511 becomes 255, so 257 0 511 is 0xFF0001.
    EXPECT_EQ(w->lowColor, 0x030201u);
    EXPECT_EQ(w->highColor, 0xFF0001u);
    EXPECT_EQ(w->emitterType, 3) << "a word outside the list leaves the type";
    EXPECT_STREQ(w->emitterName, "NONE");
    EXPECT_EQ(w->dirtIndex, 300);
}

TEST_F(MagicWallTest, RowsComeEveryFiveStepsAfterTheFirstSix)
{
    MagicWall* w = Launch(Wall("Slow", "{ WIDTH: 4 HEIGHT: 50 DIRT_INDEX: 9 }"), 80, kGround);
    DoMagicWalls(0.004);
    for (int step = 2; step <= 5; ++step)
        DoMagicWalls(0.004);
    EXPECT_EQ(SolidIn(0, 0, kWidth - 1, kGround - 1), 0) << "no row before the sixth step";
    DoMagicWalls(0.004);
    // Width 4 at x 80 starts at 80 - 2 = 78 and fills columns 78 to 81.
    EXPECT_EQ(SolidIn(0, kGround - 1, kWidth - 1, kGround - 1), 4) << "the bottom row lies just above the launch";
    EXPECT_EQ(MaskAt(78, kGround - 1), 9);
    EXPECT_EQ(w->m_height, 1);
    // Row k is laid in step 5k + 1, so row 50 comes in step 251, and the wall ends in that same
    // step. The 6 added are the steps already taken above.
    EXPECT_EQ(StepUntilDone() + 6, 251) << "the fiftieth row comes in step 251";
    EXPECT_EQ(SolidIn(78, kGround - 50, 81, kGround - 1), 200);
    EXPECT_EQ(SolidIn(78, kGround - 51, 81, kGround - 51), 0);
}

TEST_F(MagicWallTest, WhereTheWallStandsAndWhenItStops)
{
    // The left column is x minus half the width, rounded down: 100.5 - 10 = 90.5 gives 90, and 30
    // - 1.5 = 28.5 gives 28. Launched at y 20, the third wall can lay only rows 19 to 15 of its
    // 40.
    const struct {
        const char* body;
        double x, y;
        int firstColumn, lastColumn, rows;
    } cases[] = {
        {"{ WIDTH: 20 HEIGHT: 3 DIRT_INDEX: 5 }", 100.0, kGround, 90, 109, 3},
        {"{ WIDTH: 20 HEIGHT: 3 DIRT_INDEX: 5 }", 100.5, kGround, 90, 109, 3},
        {"{ WIDTH: 3 HEIGHT: 40 DIRT_INDEX: 5 }", 30, 20, 28, 30, 5},   // stops 15 pixels below the top
        {"{ WIDTH: 3 HEIGHT: 0 DIRT_INDEX: 5 }", 30, kGround, 28, 30, 1}, // one row, then done
    };
    int n = 0;
    for (const auto& c : cases) {
        ResetMagicWalls();
        ResetTerrain();
        // Every case gets a section name of its own, so the lookup by name cannot return the
        // record of an earlier case.
        const std::string name = "W" + std::to_string(n++);
        Launch(Wall(name.c_str(), c.body), c.x, c.y);
        StepUntilDone();
        const int bottom = int(c.y) - 1, top = int(c.y) - c.rows;
        EXPECT_EQ(SolidIn(c.firstColumn, top, c.lastColumn, bottom), (c.lastColumn - c.firstColumn + 1) * c.rows)
            << c.body << " at " << c.x;
        // The same count over all the air shows that nothing was laid outside the expected
        // rectangle.
        EXPECT_EQ(SolidIn(0, 0, kWidth - 1, kGround - 1), (c.lastColumn - c.firstColumn + 1) * c.rows) << c.body;
        EXPECT_TRUE(areDirtZonesHeld()) << "the wall's rectangle waits for the shot's dirt to drop";
        ResetDirtFall();
    }
}

TEST_F(MagicWallTest, OnlyAirCellsAreFilledAndColoured)
{
    for (int y = 90; y < kGround; ++y)
        for (int x = 40; x < 50; ++x)
            SetMask(x, y, 7);
    MagicWall* w = Launch(Wall("Grad", "{ WIDTH: 10 HEIGHT: 100 LOW_COLOR: 0 0 0 HIGH_COLOR: 255 128 10 "
                                       "DIRT_INDEX: 3 }"),
                          45, kGround);
    // The colour step per row is the difference divided by the height in whole numbers: 255 / 100
    // = 2, 128 / 100 = 1 and 10 / 100 = 0, so blue never changes.
    EXPECT_EQ(w->m_rStep, 2);
    EXPECT_EQ(w->m_gStep, 1);
    EXPECT_EQ(w->m_bStep, 0);
    StepUntilDone();
    EXPECT_EQ(MaskAt(40, 95), 7) << "dirt that was there keeps its value";
    // SetMask changed the mask only, so these cells still have the air's colour 0 from the reset;
    // any other value would mean the wall had painted over them.
    EXPECT_EQ(ColourAt(40, 95), 0u) << "and its colour";
    EXPECT_EQ(MaskAt(40, 89), 3);
    // Row k from the bottom (k from 1) has the colour low + (k - 1) steps.
    for (int k : {11, 20, 85}) {
        const uint32_t expected = uint32_t(2 * (k - 1)) << 16 | uint32_t(k - 1) << 8;
        EXPECT_EQ(ColourAt(44, kGround - k), expected) << "row " << k;
    }
    EXPECT_EQ(SolidIn(40, 0, 49, kGround - 86), 0) << "the top stops 15 pixels below the terrain's top";
}

TEST_F(MagicWallTest, DirtIndexZeroPaintsWithoutMakingDirt)
{
    Launch(Wall("Ghost", "{ WIDTH: 2 HEIGHT: 2 LOW_COLOR: 10 20 30 HIGH_COLOR: 10 20 30 DIRT_INDEX: 0 }"), 50, kGround);
    StepUntilDone();
    EXPECT_EQ(SolidIn(0, 0, kWidth - 1, kGround - 1), 0);
    // Mask value 0 means air, so the colour is the only trace the wall leaves. Here ColourAt has
    // red in the high byte, unlike the packed section colours.
    EXPECT_EQ(ColourAt(49, kGround - 2), 0x0A141Eu);
}

TEST_F(MagicWallTest, ScriptsLaunchWallsAndEndThemFromAHook)
{
    Wall("Scripted", "{ WIDTH: 2 HEIGHT: 30 DIRT_INDEX: 2 DO_LUA: stopAtThree END_LUA: ended }");
    ASSERT_EQ(Run("function stopAtThree() if self.m_height >= 3 then self.m_mode = 0 end end\n"
                  "function ended() note('ended at ' .. self.m_height) end\n"
                  "launchMagicWall(60, 100, 0, 0, 270, 10, 1, 'Scripted', REGISTERS(), 0)\n"
                  "launchMagicWall(60, 100, 0, 0, 270, 10, 1, 'NONE', REGISTERS(), 0)\n"),
              WEAPSCRIPT_OK)
        << ScriptLog();
    // Only one of the two launches made a wall: the name NONE launches nothing. These values are
    // read before stepping, while the wall still exists.
    EXPECT_EQ(Eval("totalMagicWalls()"), "1");
    EXPECT_EQ(Eval("getMagicWall(0).m_magicWallStruct.width"), "2");
    EXPECT_EQ(Eval("getMagicWall(0).m_left"), "59.0");
    StepUntilDone();
    EXPECT_EQ(SolidIn(0, 0, kWidth - 1, kGround - 1), 2 * 3) << "a script's end leaves what was laid";
    EXPECT_FALSE(areDirtZonesHeld()) << "nor queues its rectangle";
    EXPECT_EQ(notes, std::vector<std::string>{"ended at 3.0"});
}

} // namespace
