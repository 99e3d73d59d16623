/*
 * Tests jump jets, which act at once on a tank instead of living on as an object. A kick nudges
 * the tank three pixels along the action's angle, then sets its speed and moves it by that speed.
 * The tests call ApplyJumpJets directly first, then reach the same effect through a named trigger
 * and a script.
 */
#include "MatchGround.h"

#include "game/tanks/Tank.h"
#include "objects/blasts/JumpJets.h"

namespace {

// Throws go through the whole-degree tables, whose values are scaled by 1024 and truncated:
// sin 270 is -1023 / 1024.
constexpr double kTable = 0.02;

class JumpJetsTest : public MatchGroundTest {
protected:
    JUMPJETS_STRUCT* Define(const char* name, const char* body)
    {
        return Section<JUMPJETS_STRUCT>(loadJumpJetsConfig, name, body, ACTION_JUMPJETS);
    }
};

TEST_F(JumpJetsTest, TheTankIsNudgedAndThrownTheWayTheActionPoints)
{
    // The throw speed is 1.1 plus 0.11 for each unit of power: 1.1 at 0, 2.2 at 10 and 12.1 at
    // 100. Straight up, the table's error is at most (3 + 12.1) / 1024, about 0.015, which kTable
    // covers.
    const struct {
        double angle, power;
        double x, y, vx, vy; // after the kick
    } cases[] = {
        {0, 0, 303 + 1.1, 200, 1.1, 0},              // power 0 still throws at 1.1
        {270, 100, 300, 197 - 12.1, 0, -12.1},       // straight up
        {90.7, 10, 300, 203 + 2.2, 0, 2.2},          // the nudge takes whole degrees
    };
    JUMPJETS_STRUCT* jets = Define("JETS", "{ SOUND_EFFECT: NONE }");
    for (const auto& c : cases) {
        PlaceTank(0, 300, 200, 300, 192);
        ApplyJumpJets(0, jets, c.angle, c.power);
        const Tank* tank = getTank(0);
        EXPECT_EQ(tank->m_mode, 2) << c.angle;
        EXPECT_NEAR(tank->m_x, c.x, 1e-4) << c.angle;
        EXPECT_NEAR(tank->m_y, c.y, kTable) << c.angle;
        EXPECT_NEAR(tank->m_vx, c.vx, 1e-4) << c.angle;
        EXPECT_NEAR(tank->m_vy, c.vy, kTable) << c.angle;
    }
}

TEST_F(JumpJetsTest, ANameTooLongForTheRecordMakesNoRecordButTheSectionIsReadPast)
{
    // 49 characters is the longest name that fits. In both cases the returned pointer must stand
    // just after the closing brace, so that the next section can still be read.
    for (const size_t length : {49, 50}) {
        const std::string name(length, 'J');
        const char* rest = loadJumpJetsConfig("{ SOUND_EFFECT: NONE }\nJUMPJETS: NEXT", name.c_str());
        EXPECT_STREQ(rest, "\nJUMPJETS: NEXT") << length;
        int kind = 0;
        const void* record = findAction(name.c_str(), &kind);
        EXPECT_EQ(record != nullptr, length == 49) << length;
    }
    EXPECT_NE(MainLog().find("the name is longer than 49 characters; the section is skipped"), std::string::npos);
}

TEST_F(JumpJetsTest, TwoKicksAddTheirNudgesAndTheLastThrowHolds)
{
    JUMPJETS_STRUCT* jets = Define("JETS", "{ }");
    PlaceTank(0, 300, 200, 300, 192);
    ApplyJumpJets(0, jets, 0, 0);
    ApplyJumpJets(0, jets, 0, 10);
    const Tank* tank = getTank(0);
    // Positions add up, 300 + 4.1 + 5.2 = 309.3, but the speed is replaced: 2.2, not 1.1 + 2.2.
    EXPECT_NEAR(tank->m_x, 300 + 3 + 1.1 + 3 + 2.2, 1e-4);
    EXPECT_NEAR(tank->m_vx, 2.2, 1e-4);

    ApplyJumpJets(7, jets, 0, 10); // no such tank: nothing happens
    EXPECT_NEAR(getTank(0)->m_x, 300 + 3 + 1.1 + 3 + 2.2, 1e-4);
}

TEST_F(JumpJetsTest, TriggersAndScriptsLaunchTheJetsByName)
{
    // An unknown key does not stop the record from being made, since both launches below find it
    // by name.
    Define("JETS", "{ UNKNOWN: 3 }");
    DefineTrigger("LIFT", "{\n TIMEDELAY: 0\n COMMAND: JETS\n TYPE: JUMPJETS\n}\nTRIGGER: NEXT");
    PlaceTank(0, 300, 200, 300, 192);
    PlaceTank(1, 500, 200, 500, 192);
    launchTrigger("LIFT", 0, 0, 270, 0, 1, REGISTERS{}, 0);
    RunTriggers();
    EXPECT_EQ(getTank(1)->m_mode, 2) << "the trigger's tank is kicked";
    // Mode 1 is the state of a tank that has not been kicked; a kick sets 2.
    EXPECT_EQ(getTank(0)->m_mode, 1);

    ASSERT_EQ(Run("launchJumpJets(0, 0, 0, 0, 270, 50, 0, 'JETS', REGISTERS(), 0)"), WEAPSCRIPT_OK) << ScriptLog();
    EXPECT_EQ(getTank(0)->m_mode, 2);
}

} // namespace
