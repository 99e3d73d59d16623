/*
 * Tests the blast object by launching it near a tank, stepping it by hand and reading back the
 * tank's damage and motion. Define turns section text into a record and Launch makes a live blast
 * from it; DoShrapnels then moves time on by 0.004 a call. The tests rely on a blast without
 * TOTAL_TIME being gone after one step.
 */
#include "MatchGround.h"

#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "objects/blasts/Shrapnel.h"

namespace {

class ShrapnelTest : public MatchGroundTest {
protected:
    SHRAPNEL_STRUCT* Define(const char* name, const char* body)
    {
        return Section<SHRAPNEL_STRUCT>(loadShrapnelConfig, name, body, ACTION_SHRAPNEL);
    }
    static Shrapnel* Launch(SHRAPNEL_STRUCT* record, double x, double y)
    {
        CreateShrapnel(0, record, 0, x, y, 0, 0, 0, 50, REGISTERS{});
        return shrapnelClass().Live().last;
    }
    static int StepsToTheEnd()
    {
        int steps = 0;
        // The cap keeps a blast that never ends from hanging the run; the count of 10000 then
        // fails the comparison.
        while (shrapnelClass().Count() > 0 && steps < 10000) {
            DoShrapnels(0.004);
            ++steps;
        }
        return steps;
    }
};

TEST_F(ShrapnelTest, ItLivesForItsTotalTime)
{
    // A time that is no multiple of the step rounds up: 0.01 / 0.004 is 2.5, so 3 steps, while 0.1
    // takes exactly 25.
    const struct {
        const char* body;
        int steps;
    } cases[] = {{"{ RADIUS: 10 }", 1}, {"{ RADIUS: 10 TOTAL_TIME: 0.01 }", 3}, {"{ RADIUS: 10 TOTAL_TIME: 0.1 }", 25}};
    for (const auto& c : cases) {
        Launch(Define("S", c.body), 100, 100);
        EXPECT_EQ(StepsToTheEnd(), c.steps) << c.body;
    }
}

TEST_F(ShrapnelTest, TanksInReachTakeDamageThatFallsWithDistance)
{
    // The rows fit 75 - distance, held to 60 at most: 20 gives 55, 74 gives 1 and 75 gives
    // nothing. The reach is thus 15 more than the radius of 60.
    const struct {
        double distance;
        int32_t damage;
    } cases[] = {
        {0, 60}, {15, 60}, {20, 55}, {54, 21}, {60, 15}, {74, 1}, {75, 0},
    };
    SHRAPNEL_STRUCT* record = Define("S", "{ RADIUS: 60 DAMAGE: 60 }");
    for (const auto& c : cases) {
        resetPlayers();
        PlaceTank(1, 300 + c.distance, 200, 300 + c.distance, 200);
        Launch(record, 300, 200);
        DoShrapnels(0.004);
        EXPECT_EQ(DamageToTankOne(), c.damage) << c.distance;
    }
}

TEST_F(ShrapnelTest, TheBlastThrowsTanksOnceAndNotAtAll)
{
    PlaceTank(1, 330, 200, 330, 192);
    // TOTAL_TIME: 0.02 outlasts the two steps below, so unchanged damage after the second shows
    // that a live blast no longer acts.
    Launch(Define("KICK", "{ RADIUS: 40 DAMAGE: 40 THROW_TANK_FLAG: TRUE THROW_TANK_STYLE: FIXED "
                          "THROW_TANK_MAGNITUDE: 3 THROW_TANK_ANGLE_FLAG: TRUE THROW_TANK_ANGLE: 270 "
                          "TOTAL_TIME: 0.02 }"),
           330, 230);
    DoShrapnels(0.004);
    const Tank* tank = getTank(1);
    EXPECT_EQ(tank->m_mode, 2) << "thrown";
    EXPECT_NEAR(tank->m_vy, -3, 0.01) << "straight up at the fixed power (through the whole-degree table)";
    const int32_t damage = DamageToTankOne();
    EXPECT_GT(damage, 0);
    DoShrapnels(0.004);
    EXPECT_EQ(DamageToTankOne(), damage) << "the blast acts in the first step only";

    resetPlayers();
    PlaceTank(1, 330, 200, 330, 192);
    Launch(Define("SOFT", "{ RADIUS: 40 DAMAGE: 40 }"), 330, 230);
    DoShrapnels(0.004);
    EXPECT_EQ(getTank(1)->m_mode, 1) << "no throw without the flag";
}

TEST_F(ShrapnelTest, BadValuesAreRefusedAndOddModesStillEnd)
{
    // A radius of 0 reads the same whether refused or stored, so the log line checked below is
    // what shows the refusal.
    const SHRAPNEL_STRUCT* r = Define("S", "{ RADIUS: 0 EMITTER_TYPE: SIDEWAYS THROW_TANK_STYLE: ODD }");
    EXPECT_EQ(r->radius, 0);
    EXPECT_EQ(r->emitterType, 0) << "an unknown type leaves NOGRAV_MASK";
    EXPECT_EQ(r->throwTankStyle, 1) << "any word but SCALED is fixed";
    EXPECT_NE(MainLog().find("RADIUS: 0"), std::string::npos);

    PlaceTank(1, 300, 200, 300, 200);
    Shrapnel* s = Launch(const_cast<SHRAPNEL_STRUCT*>(r), 300, 200);
    // Only this blast's own copy is changed. Without the longer time it would be gone after one
    // step, and the mode could not be set on it.
    s->m_shrapnelStruct.totalTime = 10;
    DoShrapnels(0.004);
    EXPECT_EQ(DamageToTankOne(), 0) << "a radius below 1 hurts no one";
    s->m_mode = 7;
    EXPECT_EQ(StepsToTheEnd(), 1);
}

} // namespace
