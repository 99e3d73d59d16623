/*
 * Tests the bouncing ball by launching it close to an edge, the ground or a tank and checking its
 * speed, place and effects after a few steps. Define and Launch make a record and a live ball, and
 * DoSuperBalls advances the balls by 0.004 a call. Balls stay in a shared list until they end or
 * are reset, so the loops over cases call ResetSuperBalls between rows. The plasma test works
 * differently: it never steps the balls, but updates the plasma layers and records what was
 * stamped into them.
 */
#include "MatchGround.h"

#include "game/effects/PlasmaLayer.h"
#include "game/tanks/Tank.h"
#include "game/effects/gameEffects.h"
#include "graphics/images/Image.h"
#include "objects/projectiles/SuperBall.h"
#include "objects/dirt/dirtMarks.h"

#include <cmath>
#include <map>
#include <utility>

namespace {

class SuperBallTest : public MatchGroundTest {
protected:
    SUPERBALL_STRUCT* Define(const char* body)
    {
        // The long active time goes into the record of each test ball, so that none of them ends
        // by its clock while something else is being tested.
        const std::string text = std::string("{ ACTIVE_TIME: 100000 ") + body + " }";
        return Section<SUPERBALL_STRUCT>(loadSuperBallConfig, "BALL", text.c_str(), ACTION_SUPERBALL);
    }
    static SuperBall* Launch(SUPERBALL_STRUCT* record, double x, double y, double angle, double power)
    {
        // The new ball is taken from the end of the live list, which stays right while older balls
        // are still flying.
        CreateSuperBall(0, record, 0, x, y, 0, 0, angle, power, REGISTERS{});
        return superBallClass().Live().last;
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
    // Speed changes before place does: one step adds 0.0216 to m_vy, and the ball then moves by
    // 0.08 of the new speed, to 200.001728. The empty body shows that down is the default, and the
    // unknown word SIDEWAYS that it leaves no pull.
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
    // At a speed of 1.1 a step covers 0.088, so from 423.95 straight down the ball passes 424 in
    // its first step.
    SuperBall* b = Launch(Define("BOUNCE_IMPULSE: 2"), 400, 423.95, 90, 0);
    DoSuperBalls(0.004);
    EXPECT_EQ(b->m_vy, -2) << "the bottom edge throws it up at the bounce impulse";

    // Power 10 at 45 degrees gives a sideways speed of about 1.56, or 0.12 a step. Twenty steps
    // along the bottom bring it to about 402.5, clear of the 401 checked below.
    SuperBall* roller = Launch(Define("BOUNCE_IMPULSE: 0"), 400, 423.95, 45, 10);
    for (int step = 0; step < 20; ++step)
        DoSuperBalls(0.004);
    EXPECT_EQ(roller->m_vy, 0) << "without an impulse it rolls along the bottom";
    EXPECT_GT(roller->m_x, 401);
    ResetSuperBalls();

    // From 0.05 at speed 1.1 upwards, one step takes the ball above row 0 in all three rows. It
    // survives only with gravity down, the one mode that would bring it back.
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
    // Power 20 comes to a speed of 3.3, which the first row's impulse replaces with 3 and the
    // second row keeps. Power -9 comes to just 0.11, and the bounce lifts that to 0.8.
    const struct {
        const char* body;
        double power;
        double speed;
    } cases[] = {{"BOUNCE_IMPULSE: 3", 20, 3}, {"BOUNCE_IMPULSE: 0", 20, 3.3}, {"BOUNCE_IMPULSE: 0", -9, 0.8}};
    for (const auto& c : cases) {
        FlatGround(300);
        SuperBall* b = Launch(Define(c.body), 200, 299.9, 60, c.power);
        // The fast balls strike in the first step, but the slow one needs gravity to gather speed
        // over several. Stopping as soon as the ball turns up keeps later gravity out of the speed
        // measured; the tolerance of 0.05 covers what was gained before the strike.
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
    // A bit of 0 stands for a splat that must leave neither glue nor rubber in the mask.
    const struct {
        const char* body;
        uint8_t bit;
    } cases[] = {{"SPLAT_MODE: GLUE SPLAT_SIZE: 3 SPLAT_THICKNESS: 2", DIRT_GLUE_BIT},
                 {"SPLAT_MODE: RUBBER SPLAT_SIZE: 3 SPLAT_THICKNESS: 2", DIRT_RUBBER_BIT},
                 {"SPLAT_MODE: PAINT SPLAT_SIZE: 3 SPLAT_THICKNESS: 2", 0}};
    for (const auto& c : cases) {
        FlatGround(300);
        // Straight down at 3.3 the ball moves 0.26 in a step, so from 0.1 above the ground the
        // single step below is enough to strike.
        Launch(Define(c.body), 200, 299.9, 90, 20);
        DoSuperBalls(0.004);
        const int glue = CountMarked(DIRT_GLUE_BIT), rubber = CountMarked(DIRT_RUBBER_BIT);
        if (c.bit == 0) {
            EXPECT_EQ(glue + rubber, 0) << c.body;
        } else {
            const int marked = c.bit == DIRT_GLUE_BIT ? glue : rubber;
            // A range is checked and not an exact count, since spots may overlap and their upper
            // pixels may lie in the air: 14 marked pixels at least, 63 at most.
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
    // The owner, tank 0, stands 30 pixels from the ball and tank 1 right at it. Both take 250 *
    // 0.004 = 1, so the reach is wider than the DAMAGE_RADIUS of 20, and the note must name tank
    // 1, not the owner.
    PlaceTank(0, 200, 208, 200, 200);
    PlaceTank(1, 230, 208, 230, 200);
    SuperBall* b = Launch(Define("GRAVITY_MODE: NONE DAMAGE_PER_SECOND: 250 DAMAGE_RADIUS: 20 HIT_TRIGGER_FLAG: TRUE "
                                 "HIT_TRIGGER_DELAY_TIME: 1 HIT_TRIGGER_NAME: HIT"),
                          230, 200, 0, 0);
    // Power 0 still launches at 1.1, so the speed is cleared by hand to hold the ball on the tank.
    b->m_vx = 0;
    DoSuperBalls(0.004);
    EXPECT_NEAR(getTank(0)->m_cumulativeDamage, 1, 1e-9) << "the owner's tank is not spared";
    EXPECT_NEAR(getTank(1)->m_cumulativeDamage, 1, 1e-9);
    RunTriggers();
    EXPECT_EQ(notes, std::vector<std::string>{"HIT 1"}) << "the first touch fires at once";

    // Ten steps are only 0.04 s, well short of the delay of 1.
    for (int step = 0; step < 10; ++step)
        DoSuperBalls(0.004);
    RunTriggers();
    EXPECT_EQ(notes.size(), 1u) << "the next waits for the delay";

    ResetSuperBalls();
    notes.clear();
    // Damage adds up over the whole test, so the second ball is judged against the value before
    // its launch.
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

TEST_F(SuperBallTest, PlasmaBallsAreStampedIntoTheirOwnLayerBeforeItsStep)
{
    // A frame of 3 x 2 whose first pixel is transparent.
    Image frame;
    const PixelFormat eightBit = PixelFormat::Make(8, 0, 0, 0, 0);
    ASSERT_TRUE(frame.Create(3, 2, &eightBit));
    const uint8_t values[2][3] = {{0, 50, 60}, {70, 80, 90}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            frame.pixels[y * frame.pitch + x] = values[y][x];

    setupGamePlasmaLayers(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT);
    // What each layer holds right after the stamp pass, before its blur: terrain point -> value.
    std::map<std::pair<int, int>, int> stamped[GAME_PLASMA_LAYER_COUNT];
    for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k) {
        PlasmaLayer& layer = getGamePlasmaLayer(k);
        // The callback copies the nonzero pixels, so a transparent pixel leaves no entry in the
        // map. The layer has a border of one pixel, which the -1 takes off to get terrain points.
        layer.AddStepCallback([&layer, &stamped, k] {
            for (int y = 0; y < layer.pixels.height; ++y)
                for (int x = 0; x < layer.pixels.width; ++x)
                    if (const uint8_t v = layer.pixels.pixels[y * layer.pixels.pitch + x])
                        stamped[k][{x - 1, y - 1}] = v;
        });
    }

    const struct {
        const char* blit;
        int layer; // -1: in no layer
    } cases[] = {{"FIRE", 0}, {"GAS", 1}, {"FOG", 2}, {"CUSTOM1", 3}, {"CUSTOM2", 4}, {"SCREEN", -1}, {"PIXEL", -1}};
    int column = 0;
    for (const auto& c : cases) {
        const std::string body = std::string("GRAVITY_MODE: NONE XOFFSET: 2 YOFFSET: -1 BLIT_MODE: ") + c.blit;
        SUPERBALL_STRUCT* record = Define(body.c_str());
        record->animFrames[0] = &frame;
        record->animCount = 1;
        // The balls stand 50 pixels apart so that frames 3 wide cannot touch, and the fraction .7
        // shows that the position is cut, not rounded.
        SuperBall* b = Launch(record, 100.7 + 50 * column++, 200.2, 0, 0);
        b->m_vx = 0;
    }
    // A ball that a script stopped is still stamped; one showing a frame outside its
    // animation is not.
    superBallClass().Live().first->m_mode = 7;
    // This ball asks for the fire layer, so a stamp from it would show up as extra points in layer
    // 0.
    SUPERBALL_STRUCT* lost = Define("GRAVITY_MODE: NONE BLIT_MODE: FIRE");
    lost->animFrames[0] = &frame;
    lost->animCount = 1;
    Launch(lost, 600, 100, 0, 0)->m_animFrame = 1;

    for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k)
        getGamePlasmaLayer(k).Update(0.0100001);

    for (const auto& c : cases) {
        if (c.layer < 0)
            continue;
        // Centred on the ball less its offsets: left 100 + 50k - 2 - 1, top 200 + 1 - 1.
        const int left = 97 + 50 * c.layer, top = 200;
        // The maps are compared whole, so a stray stamp from another mode, from SCREEN or PIXEL,
        // or from the ball with the bad frame fails here too. The frame's first pixel is 0 and
        // therefore missing from the list.
        const std::map<std::pair<int, int>, int> expected = {
            {{left + 1, top}, 50},     {{left + 2, top}, 60},     {{left, top + 1}, 70},
            {{left + 1, top + 1}, 80}, {{left + 2, top + 1}, 90}};
        EXPECT_EQ(stamped[c.layer], expected) << c.blit;
        EXPECT_TRUE(getGamePlasmaLayer(c.layer).IsActive()) << c.blit;
    }

    // The layers outlive the test, and the callbacks hold its locals.
    for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k)
        getGamePlasmaLayer(k).Init(0, 0, 1, 1, 100);
}

} // namespace
