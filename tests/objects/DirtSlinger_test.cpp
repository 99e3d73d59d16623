/*
 * Tests the dirt slinger, a body of dirt that grows line by line from a point on the terrain. A
 * text section is loaded into a record, the record is launched as a live object, and the object is
 * stepped in slices of 4 ms. The fixture's helpers chain in that order: Slinger, Launch, then
 * StepUntilDone, which runs until the live list is empty. Checks read the object while it lives
 * and the terrain afterwards, so a pointer from Launch has to be read before its body ends.
 */
#include "ObjectFixture.h"

#include "objects/dirt/DirtSlinger.h"
#include "game/terrain/dirtFall.h"

#include "game/match/NetRandom.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"
#include "game/match/gameRandom.h"

#include <string>

namespace {

class DirtSlingerTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        getGameRandom().SetSeed(1234);
    }
    DIRTSLINGER_STRUCT* Slinger(const std::string& body)
    {
        // The counter gives the names S0, S1 and so on, so sections loaded within one test do not
        // share a name. GoogleTest builds a new fixture object for each test, so the count
        // restarts at 0.
        const std::string name = "S" + std::to_string(sections++);
        return Section<DIRTSLINGER_STRUCT>(loadDirtSlingerConfig, name.c_str(), body.c_str());
    }
    DirtSlinger* Launch(DIRTSLINGER_STRUCT* record, double x, double y, double angle = 0, double ax = 0)
    {
        CreateDirtSlinger(0, record, 0, x, y, 0, 0, angle, 50, REGISTERS{ax, 0, 0, 0});
        return getDirtSlinger(totalDirtSlingers() - 1);
    }
    // Returns the number of 4 ms steps taken. A body that does not end stops the loop at the
    // limit, so a test with an exact count fails instead of hanging.
    int StepUntilDone(int limit = 5000)
    {
        int steps = 0;
        while (totalDirtSlingers() > 0 && steps < limit) {
            DoDirtSlingers(0.004);
            ++steps;
        }
        return steps;
    }
    int sections = 0;
};

TEST_F(DirtSlingerTest, FlagsReadAsTheirKeysSay)
{
    // DIRTFALL_FLAG is stored inverted, as dirtNoGravityFlag, so leaving it out means the dirt
    // falls. In the last row the later FALSE and NO do not clear flags that an earlier TRUE has
    // set.
    const struct {
        const char* body;
        bool fill, force, noGravity;
    } cases[] = {
        {"{ }", false, false, false},
        {"{ DIRTFALL_FLAG: TRUE }", false, false, false},
        {"{ DIRTFALL_FLAG: FALSE }", false, false, true},
        {"{ FILL_DIRT_FLAG: TRUE FILL_DIRT_FLAG: FALSE FORCE_ANGLE_FLAG: TRUE FORCE_ANGLE_FLAG: NO }", true, true,
         false},
    };
    for (const auto& c : cases) {
        const DIRTSLINGER_STRUCT* s = Slinger(c.body);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->fillDirtFlag, c.fill) << c.body;
        EXPECT_EQ(s->forceAngleFlag, c.force) << c.body;
        EXPECT_EQ(s->dirtNoGravityFlag, c.noGravity) << c.body;
    }
    const DIRTSLINGER_STRUCT* s = Slinger("{ LOW_COLOR: 10 20 300 ANGLE_JITTER_RANGE: 12.9 DRAW_DELAY_TIME: 0.25 }");
    // The colour keeps the low eight bits, 300 - 256 = 44; the jitter range drops its fraction,
    // while the delay keeps it.
    EXPECT_EQ(s->lowColor.peBlue, 300 & 0xff);
    EXPECT_EQ(s->angleJitterRange, 12);
    EXPECT_EQ(s->drawDelayTime, 0.25);
}

TEST_F(DirtSlingerTest, TheBodyRisesOutOfLevelGroundLeaningOneDegree)
{
    const uint32_t before = getGameRandom().GetState();
    DirtSlinger* s = Launch(Slinger("{ WIDTH: 6 HEIGHT: 10 WALL_FLAG: TRUE DIRT_INDEX: 4 LOW_COLOR: 0 0 0 "
                                    "HIGH_COLOR: 100 50 10 }"),
                            80, kGround);
    EXPECT_DOUBLE_EQ(s->GetAngle(), 1);
    // The direction is the surface angle plus 270, which points up because y grows downward: 1 +
    // 270 = 271.
    EXPECT_DOUBLE_EQ(s->m_angle, 271);
    EXPECT_EQ(getGameRandom().GetState(), before) << "no jitter, no random number";
    // The red step per line is (100 - 0) / 10 = 10.
    EXPECT_DOUBLE_EQ(s->m_rStep, 10);
    StepUntilDone();
    // A body 6 wide and 10 high covers about 60 pixels, so the bound of 40 leaves room for
    // rounding along the lean. Columns 75 and 86 are in neither check, so an edge pixel may fall
    // there.
    EXPECT_GT(SolidIn(76, kGround - 11, 85, kGround - 1), 40);
    EXPECT_EQ(SolidIn(0, 0, 74, kGround - 1) + SolidIn(87, 0, kWidth - 1, kGround - 1), 0);
    EXPECT_EQ(MaskAt(80, kGround - 5), 4);
    EXPECT_FALSE(areDirtZonesHeld()) << "the body is handed to dirt fall at once, not held";
}

TEST_F(DirtSlingerTest, JitterSpreadsTheDirectionFromTheGameRandomGenerator)
{
    const DIRTSLINGER_STRUCT* record = Slinger("{ WIDTH: 2 HEIGHT: 1 ANGLE_JITTER_RANGE: 10 }");
    for (int i = 0; i < 40; ++i) {
        const uint32_t before = getGameRandom().GetState();
        const DirtSlinger* s = Launch(const_cast<DIRTSLINGER_STRUCT*>(record), 80, kGround);
        EXPECT_NE(getGameRandom().GetState(), before);
        // A range of 10 gives offsets from -5 to 4, so the direction lies between 266 and 275.
        EXPECT_GE(s->m_angle, 271 - 5);
        EXPECT_LE(s->m_angle, 271 + 4);
        ResetDirtSlingers();
    }
}

TEST_F(DirtSlingerTest, WidthDelayAndHeightAsTheRecordAsks)
{
    // A fan widens from width / height at the first advance to width at the last.
    DirtSlinger* fan = Launch(Slinger("{ WIDTH: 20 HEIGHT: 10 DIRT_INDEX: 1 }"), 80, kGround);
    for (int i = 0; i < 5; ++i)
        DoDirtSlingers(0.004);
    EXPECT_EQ(fan->m_height, 1) << "with no delay the first advance comes in the fifth call";
    // The width is WIDTH * m_height / HEIGHT: 20 * 1 / 10 = 2 here and 20 * 9 / 10 = 18 below.
    EXPECT_DOUBLE_EQ(fan->m_width, 2);
    // The last advance ends the fan, so the one before it is the last to be seen.
    while (fan->m_height < 9)
        DoDirtSlingers(0.004);
    EXPECT_DOUBLE_EQ(fan->m_width, 18);
    StepUntilDone();
    EXPECT_EQ(totalDirtSlingers(), 0);
    ResetDirtSlingers();

    DirtSlinger* late = Launch(Slinger("{ WIDTH: 2 HEIGHT: 3 DRAW_DELAY_TIME: 0.1 }"), 80, kGround);
    // 25 steps of 4 ms use up the delay of 0.1 s, so the flag is set while the height is still 0.
    for (int i = 0; i < 25; ++i)
        DoDirtSlingers(0.004);
    EXPECT_EQ(late->m_height, 0);
    EXPECT_TRUE(late->m_drawDelayOverFlag);
    ResetDirtSlingers();

    DirtSlinger* byRegister =
        Launch(Slinger("{ WIDTH: 2 HEIGHT: 50 SET_HEIGHT_AX_FLAG: TRUE }"), 80, kGround, 0, 7);
    // The ax register, 7, replaces the section's HEIGHT of 50.
    EXPECT_EQ(byRegister->m_maxHeight, 7);
    EXPECT_EQ(StepUntilDone(), 30) << "the first advance in the fifth step, then one in about every four";
}

TEST_F(DirtSlingerTest, EdgeWidthsAndFills)
{
    // No width: nothing is laid, but the body still ends.
    Launch(Slinger("{ WIDTH: 0 HEIGHT: 5 DIRT_INDEX: 1 }"), 80, kGround);
    // The first advance comes in step 5 and four more follow about four steps apart: 5 + 4 * 4 =
    // 21.
    EXPECT_EQ(StepUntilDone(), 21);
    EXPECT_EQ(SolidIn(0, 0, kWidth - 1, kGround - 1), 0);

    // A body raised in the air falls, unless told not to.
    Launch(Slinger("{ WIDTH: 4 HEIGHT: 4 DIRT_INDEX: 1 FORCE_ANGLE_FLAG: TRUE }"), 200, 40, 270);
    StepUntilDone();
    EXPECT_TRUE(isDirtFalling());
    ResetTerrain();
    // The first body is still falling here. Blank columns, together with the reset terrain, let
    // isDirtFalling below answer for the second body alone.
    getTerrain().Columns().assign(getTerrain().Columns().size(), TerrainColumn{});
    Launch(Slinger("{ WIDTH: 4 HEIGHT: 4 DIRT_INDEX: 1 FORCE_ANGLE_FLAG: TRUE DIRTFALL_FLAG: FALSE }"), 200, 40, 270);
    StepUntilDone();
    EXPECT_FALSE(isDirtFalling()) << "the raised dirt stays in the air";
    EXPECT_GT(SolidIn(190, 20, 210, 45), 0);

    // Pointed into the ground: without FILL_DIRT_FLAG the dirt keeps its value and colour.
    Launch(Slinger("{ WIDTH: 8 HEIGHT: 8 DIRT_INDEX: 9 FORCE_ANGLE_FLAG: TRUE DIRTFALL_FLAG: FALSE }"), 80, kGround,
           90);
    StepUntilDone();
    EXPECT_EQ(SolidIn(0, kGround, kWidth - 1, kHeight - 1), kWidth * (kHeight - kGround));
    EXPECT_EQ(MaskAt(80, kGround + 4), 1);
    EXPECT_EQ(ColourAt(80, kGround + 4), kDirtColour);

    Launch(Slinger("{ WIDTH: 8 HEIGHT: 8 DIRT_INDEX: 9 FORCE_ANGLE_FLAG: TRUE FILL_DIRT_FLAG: TRUE "
                   "LOW_COLOR: 1 2 3 HIGH_COLOR: 1 2 3 }"),
           80, kGround, 90);
    StepUntilDone();
    EXPECT_EQ(MaskAt(80, kGround + 4), 9);
    EXPECT_EQ(ColourAt(80, kGround + 4), 0x010203u);

    // A height of 0 lays one full line and ends.
    const DirtSlinger* flat = Launch(Slinger("{ WIDTH: 4 HEIGHT: 0 DIRT_INDEX: 2 }"), 40, kGround);
    // There is no height to divide the colour range by, so the step is 0.
    EXPECT_EQ(flat->m_rStep, 0);
    StepUntilDone();
    EXPECT_GT(SolidIn(36, kGround - 3, 44, kGround - 1), 0);
}

TEST_F(DirtSlingerTest, ScriptsLaunchAndReadTheSurfaceAngle)
{
    // This is the test's first section, so its name is S0, which the script below passes to the
    // launch.
    Slinger("{ WIDTH: 2 HEIGHT: 2 }");
    ASSERT_EQ(Run("launchDirtSlinger(80, 100, 0, 0, 0, 0, 0, 'S0', REGISTERS(), 0)\n"
                  "local s = getDirtSlinger(0)\n"
                  "angle = s:GetAngle()\n"
                  "base = s.m_basePt.x\n"),
              WEAPSCRIPT_OK)
        << ScriptLog();
    EXPECT_EQ(Eval("angle"), "1.0");
    EXPECT_EQ(Eval("base"), "80");
    EXPECT_EQ(Eval("dirtSlingersActive()"), "true");
}

} // namespace
