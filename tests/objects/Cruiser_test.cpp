/*
 * Checks how Cruisers move over terrain and which triggers they leave when they end. A test shapes
 * the ground, parses a record from configuration text, launches from it and advances the class in
 * steps of 0.004 seconds. Triggers left on the way are run by RunTriggers after the stepping, so
 * the shared notes list is read after Run and emptied before a launch whose list must stand alone.
 * Angles grow clockwise on the screen: 0 points right, 90 down, 180 left.
 */
#include "MatchGround.h"

#include "objects/projectiles/Cruiser.h"

#include <cmath>

namespace {

class CruiserTest : public MatchGroundTest {
protected:
    void SetUp() override
    {
        MatchGroundTest::SetUp();
        for (const char* name : {"T_EXP", "T_OUT", "T_NEAR", "T_REP"})
            NoteTrigger(name);
        // This is the script overload of Run, inherited from ObjectClassTest; the stepping
        // Run(int) below would hide it without the using declaration.
        ASSERT_EQ(Run("function left() self.m_direction = 0 end"), WEAPSCRIPT_OK) << ScriptLog();
    }
    CRUISER_STRUCT* Define(const char* body)
    {
        const std::string text = std::string("{ EXPLOSION_TRIGGER: T_EXP ") + body + " }";
        return Section<CRUISER_STRUCT>(loadCruiserConfig, "CRAWLER", text.c_str(), ACTION_CRUISER);
    }
    static Cruiser* Launch(CRUISER_STRUCT* record, double x, double y, double angle = 0)
    {
        // The returned pointer is the newest live Cruiser and must not be read once that Cruiser
        // has ended.
        CreateCruiser(0, record, 0, x, y, 0, 0, angle, 10, REGISTERS{});
        return cruiserClass().Live().last;
    }
    // Steps until the Cruisers are gone (at most limit steps), then runs the triggers they left.
    static int Run(int limit = 5000)
    {
        int steps = 0;
        // The limit of 5000 steps is 20 seconds of game time; it stops a Cruiser that never ends
        // from hanging the test.
        while (cruiserClass().Count() > 0 && steps < limit) {
            DoCruisers(0.004);
            ++steps;
        }
        RunTriggers();
        return steps;
    }
    using ObjectClassTest::Run;
};

TEST_F(CruiserTest, TheSurfaceAngleFollowsTheSlope)
{
    const struct {
        const char* ground;
        double low, high;
    } cases[] = {{"flat", 1, 1}, {"rise", 270, 360}, {"fall", 0, 90}, {"ceiling", 90, 270}};
    for (const auto& c : cases) {
        const std::string ground = c.ground;
        FlatGround(GAME_TERRAIN_HEIGHT);
        for (int x = 0; x < GAME_TERRAIN_WIDTH; ++x) {
            // Each slope passes through the launch point (200, 300) and changes one pixel in
            // height for two across: at x 400 a rise has its top at 200 and a fall at 400.
            const int top = ground == "rise" ? 300 - (x - 200) / 2 : ground == "fall" ? 300 + (x - 200) / 2 : 300;
            if (ground == "ceiling")
                Fill(x, 0, x, 100, 1);
            else
                Fill(x, std::clamp(top, 1, 424), x, 424, 1);
        }
        const Cruiser* cruiser = Launch(Define("ACTIVE_TIME: 1000"), 200, ground == "ceiling" ? 100 : 300);
        const double angle = cruiser->GetAngle(10);
        EXPECT_GE(angle, c.low) << c.ground;
        EXPECT_LE(angle, c.high) << c.ground;
        ResetCruisers();
    }
}

TEST_F(CruiserTest, ItFallsThroughAirThenCrawlsAlongTheGround)
{
    FlatGround(300);
    Cruiser* c = Launch(Define("ACTIVE_TIME: 100000 PIXEL_MOVE_SPEED: 2 FPS_SPEED: 100"), 200, 250);
    double lastY = c->m_y;
    int falls = 0;
    for (int step = 0; step < 200 && c->m_y < 300; ++step) {
        DoCruisers(0.004);
        // Not every step brings a move, so steps that leave y alone are passed over; the 50 pixels
        // from 250 to 300 then take 25 moves of two.
        if (c->m_y != lastY) {
            EXPECT_EQ(c->m_y - lastY, 2) << "one move step of two pixels";
            EXPECT_EQ(c->m_angle, 90);
            lastY = c->m_y;
            ++falls;
        }
    }
    EXPECT_EQ(falls, 25);
    for (int step = 0; step < 500; ++step)
        DoCruisers(0.004);
    ASSERT_EQ(cruiserClass().Count(), 1);
    EXPECT_GT(c->m_x, 250) << "it crawls to the right, the way it was launched";
    EXPECT_EQ(c->m_y, 300);
    EXPECT_EQ(c->m_angle, 1);
}

TEST_F(CruiserTest, TheActiveTimeEndsItThroughTheTimeOutOrTheExplosion)
{
    FlatGround(300);
    // Without a time-out trigger the explosion trigger from Define runs instead, while NONE
    // silences both. In the last case a repeat every 0.0025 s fits once into the single step of
    // 0.004 s, and its trigger comes before the time-out's.
    const struct {
        const char* body;
        std::vector<std::string> triggers;
    } cases[] = {
        {"ACTIVE_TIME: 0 TIMEOUT_TRIGGER: T_OUT", {"T_OUT"}},
        {"ACTIVE_TIME: 0", {"T_EXP"}},
        {"ACTIVE_TIME: 0 TIMEOUT_TRIGGER: NONE", {}},
        {"ACTIVE_TIME: 0 TIMEOUT_TRIGGER: T_OUT REPEAT_TRIGGER_FLAG: TRUE REPEAT_TRIGGER_TIME: 0.0025 "
         "REPEAT_TRIGGER: T_REP",
         {"T_REP", "T_OUT"}},
    };
    for (const auto& c : cases) {
        notes.clear();
        Launch(Define(c.body), 200, 300);
        EXPECT_EQ(Run(), 1) << c.body;
        EXPECT_EQ(notes, c.triggers) << c.body;
    }
}

TEST_F(CruiserTest, GlueAndTanksEndItWithTheExplosion)
{
    FlatGround(300);
    Fill(0, 300, 799, 424, 0x21);
    Launch(Define("ACTIVE_TIME: 100000"), 200, 300);
    Run();
    EXPECT_EQ(notes, std::vector<std::string>{"T_EXP"}) << "glue stops it";

    notes.clear();
    Cruiser* c = Launch(Define("ACTIVE_TIME: 400 IGNORE_GLUE_FLAG: TRUE"), 200, 300);
    for (int step = 0; step < 50; ++step)
        DoCruisers(0.004);
    EXPECT_GT(c->m_x, 200) << "unless it ignores glue";
    // The notes are not emptied before the tank check, so this Cruiser has to go without leaving a
    // trigger.
    ResetCruisers();

    FlatGround(300);
    PlaceTank(1, 240, 300, 240, 292);
    Launch(Define("ACTIVE_TIME: 100000 PIXEL_MOVE_SPEED: 2"), 200, 300);
    Run();
    EXPECT_EQ(notes, std::vector<std::string>{"T_EXP"}) << "it runs into the tank";

    notes.clear();
    PlaceTank(0, 150, 300, 150, 292);
    Launch(Define("ACTIVE_TIME: 100000 PROXIMITY_FLAG: TRUE PROXIMITY_DISTANCE: 30 PROXIMITY_TRIGGER: T_NEAR "
                  "BYPASS_TANK_FLAG: TRUE"),
           160, 300);
    Run();
    EXPECT_EQ(notes, std::vector<std::string>{"T_NEAR"}) << "near the enemy, not the owner it starts beside";
}

TEST_F(CruiserTest, LeavingTheTerrainEndsItWithoutATrigger)
{
    FlatGround(GAME_TERRAIN_HEIGHT);
    Cruiser* c = Launch(Define("ACTIVE_TIME: 100000 PIXEL_MOVE_SPEED: 3 BEGIN_LUA: left"), 6, 424, 180);
    // Three steps must not yet carry it from x 6 past the left edge, because c is still read after
    // them.
    DoCruisers(0.004);
    DoCruisers(0.004);
    DoCruisers(0.004);
    EXPECT_EQ(c->m_angle, 180) << "it slides along the bottom edge";
    Run();
    EXPECT_TRUE(notes.empty());
}

} // namespace
