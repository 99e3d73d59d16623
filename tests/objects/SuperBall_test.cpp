#include "MatchGround.h"

#include "game/Tank.h"
#include "objects/SuperBall.h"
#include "objects/dirtMarks.h"

#include <cmath>

namespace {

class SuperBallTest : public MatchGroundTest {
protected:
    SUPERBALL_STRUCT* Define(const char* body)
    {
        const std::string text = std::string("{ ACTIVE_TIME: 100000 ") + body + " }";
        return Section<SUPERBALL_STRUCT>(loadSuperBallConfig, "BALL", text.c_str(), ACTION_SUPERBALL);
    }
    static SuperBall* Launch(SUPERBALL_STRUCT* record, double x, double y, double angle, double power)
    {
        CreateSuperBall(0, record, 0, x, y, 0, 0, angle, power, REGISTERS{});
        return superBallClass().live.last;
    }
    static int CountMarked(uint8_t bit)
    {
        int n = 0;
        for (int y = 0; y < GAME_TERRAIN_HEIGHT; ++y)
            for (int x = 0; x < GAME_TERRAIN_WIDTH; ++x)
                n += (MaskAt(x, y) & bit) ? 1 : 0;
        return n;
    }
};

TEST_F(SuperBallTest, GravityPullsTheBallAsItsRecordSays)
{
    const struct {
        const char* body;
        double dvy;
    } cases[] = {{"", 0.0216}, {"GRAVITY_MODE: DOWN", 0.0216}, {"GRAVITY_MODE: UP", -0.0216},
                 {"GRAVITY_MODE: SIDEWAYS", 0}};
    for (const auto& c : cases) {
        SuperBall* b = Launch(Define(c.body), 400, 200, 0, 0);
        EXPECT_NEAR(b->m_vx, 1.1, 1e-9) << "power 0 is still a speed of 1.1";
        DoSuperBalls(0.004);
        EXPECT_NEAR(b->m_vy, c.dvy, 1e-9) << c.body;
        EXPECT_NEAR(b->m_y, 200 + 0.08 * c.dvy, 1e-9) << c.body;
        EXPECT_NEAR(b->m_x, 400 + 0.08 * 1.1, 1e-9);
        ResetSuperBalls();
    }
}

TEST_F(SuperBallTest, TheBottomEdgeAndTheTopAreBoundsOfTheirOwn)
{
    SuperBall* b = Launch(Define("BOUNCE_IMPULSE: 2"), 400, 423.95, 90, 0);
    DoSuperBalls(0.004);
    EXPECT_EQ(b->m_vy, -2) << "the bottom edge throws it up at the bounce impulse";

    SuperBall* roller = Launch(Define("BOUNCE_IMPULSE: 0"), 400, 423.95, 45, 10);
    for (int step = 0; step < 20; ++step)
        DoSuperBalls(0.004);
    EXPECT_EQ(roller->m_vy, 0) << "without an impulse it rolls along the bottom";
    EXPECT_GT(roller->m_x, 401);
    ResetSuperBalls();

    const struct {
        const char* body;
        bool ends;
    } cases[] = {{"GRAVITY_MODE: UP", true}, {"GRAVITY_MODE: NONE", true}, {"GRAVITY_MODE: DOWN", false}};
    for (const auto& c : cases) {
        Launch(Define(c.body), 400, 0.05, 270, 0);
        DoSuperBalls(0.004);
        EXPECT_EQ(superBallClass().Count(), c.ends ? 0 : 1) << c.body;
        ResetSuperBalls();
    }
}

TEST_F(SuperBallTest, ABounceOffLevelGroundTurnsTheBallUp)
{
    const struct {
        const char* body;
        double power;
        double speed;
    } cases[] = {{"BOUNCE_IMPULSE: 3", 20, 3}, {"BOUNCE_IMPULSE: 0", 20, 3.3}, {"BOUNCE_IMPULSE: 0", -9, 0.8}};
    for (const auto& c : cases) {
        FlatGround(300);
        SuperBall* b = Launch(Define(c.body), 200, 299.9, 60, c.power);
        for (int step = 0; step < 10 && b->m_vy > 0; ++step)
            DoSuperBalls(0.004);
        ASSERT_EQ(superBallClass().Count(), 1) << c.body;
        EXPECT_LT(b->m_vy, 0) << c.body;
        EXPECT_GT(b->m_vx, 0) << c.body;
        EXPECT_NEAR(std::hypot(b->m_vx, b->m_vy), c.speed, 0.05) << c.body;
        EXPECT_LT(b->m_y, 300) << "back in the air";
        ResetSuperBalls();
    }
}

TEST_F(SuperBallTest, StrikesPaintRubberOrGlueAlongTheOutline)
{
    const struct {
        const char* body;
        uint8_t bit;
    } cases[] = {{"SPLAT_MODE: GLUE SPLAT_SIZE: 3 SPLAT_THICKNESS: 2", DIRT_GLUE_BIT},
                 {"SPLAT_MODE: RUBBER SPLAT_SIZE: 3 SPLAT_THICKNESS: 2", DIRT_RUBBER_BIT},
                 {"SPLAT_MODE: PAINT SPLAT_SIZE: 3 SPLAT_THICKNESS: 2", 0}};
    for (const auto& c : cases) {
        FlatGround(300);
        Launch(Define(c.body), 200, 299.9, 90, 20);
        DoSuperBalls(0.004);
        const int glue = CountMarked(DIRT_GLUE_BIT), rubber = CountMarked(DIRT_RUBBER_BIT);
        if (c.bit == 0) {
            EXPECT_EQ(glue + rubber, 0) << c.body;
        } else {
            const int marked = c.bit == DIRT_GLUE_BIT ? glue : rubber;
            EXPECT_GE(marked, 7 * 2) << "seven spots of 3 x 3, half of each in the dirt";
            EXPECT_LE(marked, 7 * 9);
            EXPECT_TRUE(MaskAt(200, 300) & c.bit) << c.body;
            EXPECT_FALSE(MaskAt(210, 300) & c.bit) << c.body;
        }
        ResetSuperBalls();
    }
}

TEST_F(SuperBallTest, TanksNearTheBallTakeDamageAndTheHitTriggerNamesTheTankHit)
{
    ASSERT_EQ(Run("function note_HIT() note('HIT ' .. self.m_tankNumber) end"), WEAPSCRIPT_OK) << ScriptLog();
    DefineTrigger("HIT", "{\n TIMEDELAY: 0\n LUA: note_HIT\n}\nTRIGGER: NEXT");
    PlaceTank(0, 200, 208, 200, 200);
    PlaceTank(1, 230, 208, 230, 200);
    SuperBall* b = Launch(Define("GRAVITY_MODE: NONE DAMAGE_PER_SECOND: 250 DAMAGE_RADIUS: 20 HIT_TRIGGER_FLAG: TRUE "
                                 "HIT_TRIGGER_DELAY_TIME: 1 HIT_TRIGGER_NAME: HIT"),
                          230, 200, 0, 0);
    b->m_vx = 0;
    DoSuperBalls(0.004);
    EXPECT_NEAR(getTank(0)->m_cumulativeDamage, 1, 1e-9) << "the owner's tank is not spared";
    EXPECT_NEAR(getTank(1)->m_cumulativeDamage, 1, 1e-9);
    RunTriggers();
    EXPECT_EQ(notes, std::vector<std::string>{"HIT 1"}) << "the first touch fires at once";

    for (int step = 0; step < 10; ++step)
        DoSuperBalls(0.004);
    RunTriggers();
    EXPECT_EQ(notes.size(), 1u) << "the next waits for the delay";

    ResetSuperBalls();
    notes.clear();
    const double before = getTank(1)->m_cumulativeDamage;
    SuperBall* harmless =
        Launch(Define("GRAVITY_MODE: NONE DAMAGE_PER_SECOND: 0 DAMAGE_RADIUS: 20 HIT_TRIGGER_FLAG: TRUE "
                      "HIT_TRIGGER_NAME: HIT"),
               230, 200, 0, 0);
    harmless->m_vx = 0;
    DoSuperBalls(0.004);
    RunTriggers();
    EXPECT_EQ(getTank(1)->m_cumulativeDamage, before);
    EXPECT_TRUE(notes.empty()) << "no damage, no hit trigger";
}

} // namespace
