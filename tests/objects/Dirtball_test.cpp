/*
 * Tests the dirtball, which grows rings of dirt around a centre until its radius is passed. Define
 * turns a section into a record, Launch puts a ball into the live list of its class, and
 * GrowToTheEnd steps it in slices of 4 ms until that list is empty. The results are then read from
 * the terrain mask, from the dirt fall state, or from notes that the script hooks leave.
 */
#include "MatchGround.h"

#include "game/terrain/dirtFall.h"
#include "graphics/images/Image.h"
#include "objects/dirt/Dirtball.h"
#include "weapons/imagePixels.h"

namespace {

class DirtballTest : public MatchGroundTest {
protected:
    DIRTBALL_STRUCT* Define(const char* name, const char* body)
    {
        return Section<DIRTBALL_STRUCT>(loadDirtballConfig, name, body, ACTION_DIRTBALL);
    }
    static Dirtball* Launch(DIRTBALL_STRUCT* record, double x, double y)
    {
        CreateDirtball(0, record, 0, x, y, 0, 0, 0, 50, REGISTERS{});
        return dirtballClass().Live().last;
    }
    // Steps until no Dirtball is left.
    static void GrowToTheEnd()
    {
        // The cap on steps keeps a ball that does not end from hanging the test.
        for (int steps = 0; dirtballClass().Count() > 0 && steps < 100000; ++steps)
            DoDirtballs(0.004);
    }
};

TEST_F(DirtballTest, RaysGrowRingsOfDirtUpToTheRadius)
{
    const struct {
        const char* body;
        uint8_t atFive;  // the mask five pixels right of the centre
        uint8_t atTwelve;
    } cases[] = {
        {"{ RADIUS: 10 SPIKE_COUNT: 400 DIRT_INDEX: 7 }", 7, 0},
        {"{ RADIUS: 10 SPIKE_COUNT: 0 DIRT_INDEX: 7 }", 0, 0}, // no rays: nothing painted
        {"{ RADIUS: 20 SPIKE_COUNT: 400 DIRT_INDEX: 9 }", 9, 9},
    };
    for (const auto& c : cases) {
        // With the ground level at the terrain's full height there is no dirt to start with, so a
        // mask value found later comes from the ball.
        FlatGround(GAME_TERRAIN_HEIGHT);
        Launch(Define("BALL", c.body), 200, 100);
        GrowToTheEnd();
        EXPECT_EQ(MaskAt(205, 100), c.atFive) << c.body;
        EXPECT_EQ(MaskAt(212, 100), c.atTwelve) << c.body;
    }
}

TEST_F(DirtballTest, ARadiusOfRTakesRTicks)
{
    // Three ticks in 25 steps make a tick a little over eight steps long. A radius of 0 or below
    // still lasts one tick, which ends in step 9.
    const struct {
        const char* body;
        int steps;
    } cases[] = {{"{ RADIUS: 3 SPIKE_COUNT: 8 }", 25}, {"{ RADIUS: 0 SPIKE_COUNT: 8 }", 9}, {"{ RADIUS: -5 }", 9}};
    for (const auto& c : cases) {
        Launch(Define("BALL", c.body), 200, 100);
        int steps = 0;
        while (dirtballClass().Count() > 0 && steps < 1000) {
            DoDirtballs(0.004);
            ++steps;
        }
        EXPECT_EQ(steps, c.steps) << c.body;
    }
}

TEST_F(DirtballTest, SolidGroundKeepsItsDirtUnlessFilled)
{
    FlatGround(100); // the lower half of the ball lies in dirt of value 1
    Launch(Define("KEEP", "{ RADIUS: 6 SPIKE_COUNT: 200 DIRT_INDEX: 5 }"), 200, 100);
    GrowToTheEnd();
    // Both points lie about four pixels from the centre, well within the radius of 6; one is above
    // the ground line at 100 and the other below it.
    EXPECT_EQ(MaskAt(200, 96), 5);
    EXPECT_EQ(MaskAt(199, 104), 1) << "a tip in solid dirt is left alone";

    FlatGround(100);
    Launch(Define("FILL", "{ RADIUS: 6 SPIKE_COUNT: 200 DIRT_INDEX: 5 FILL_DIRT_FLAG: TRUE }"), 200, 100);
    GrowToTheEnd();
    EXPECT_EQ(MaskAt(199, 104), 5);
}

TEST_F(DirtballTest, TheFinishedDirtGoesToDirtFallUnlessToldNot)
{
    const struct {
        const char* body;
        bool held;
    } cases[] = {{"{ RADIUS: 2 SPIKE_COUNT: 8 }", true},
                 {"{ RADIUS: 2 SPIKE_COUNT: 8 DIRTFALL_FLAG: TRUE }", true},
                 {"{ RADIUS: 2 SPIKE_COUNT: 8 DIRTFALL_FLAG: FALSE }", false}};
    for (const auto& c : cases) {
        // Without this reset, zones held by an earlier case would still be held when the FALSE
        // case is checked.
        ResetDirtFall();
        Launch(Define("BALL", c.body), 200, 100);
        GrowToTheEnd();
        EXPECT_EQ(areDirtZonesHeld(), c.held) << c.body;
    }
}

TEST_F(DirtballTest, ScriptsMoveTheCentreAndShortenTheTick)
{
    ASSERT_EQ(Run(R"(
        function quick() self.m_time = 0.001 end
        function shift() self.m_x = self.m_x + 20 end
        function gone() note("end " .. math.floor(self.m_distance)) end
    )"), WEAPSCRIPT_OK) << ScriptLog();
    // The begin hook cuts the tick to 1 ms, so several ticks fit into a single 4 ms step and the
    // ball is gone after one call.
    Launch(Define("QUICK", "{ RADIUS: 2 SPIKE_COUNT: 100 DIRT_INDEX: 3 BEGIN_LUA: quick END_LUA: gone }"), 200, 100);
    DoDirtballs(0.004);
    EXPECT_EQ(dirtballClass().Count(), 0);
    EXPECT_EQ(notes, std::vector<std::string>{"end 3"}) << "the step's third tick grows beyond the radius";

    notes.clear();
    FlatGround(GAME_TERRAIN_HEIGHT);
    Launch(Define("MOVED", "{ RADIUS: 3 SPIKE_COUNT: 100 DIRT_INDEX: 3 DO_LUA: shift }"), 200, 100);
    GrowToTheEnd();
    EXPECT_EQ(MaskAt(201, 100), 0) << "no ring where the ball was launched";
    // The do hook runs in each step, also before the first tick: 200 + 9 * 20 = 380, and the ring
    // of radius 1 paints 381.
    EXPECT_EQ(MaskAt(381, 100), 3) << "the first ring, after nine moves of 20 pixels";
}

} // namespace
