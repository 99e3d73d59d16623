/*
 * Tests lightning bolts from section text to damage. A section is read into a record,
 * CreateLightning launches a bolt from it, and DoLightnings moves the live bolts by one step per
 * call. The tests read the newest live object directly and compare its size, picture, visibility
 * and counter with fixed step numbers. A second fixture adds terrain and a tank, and reads the
 * damage as a score. A pointer from Launch is good only while its bolt is live, so the flicker
 * test checks the live count before reading through it.
 */
#include "MatchGround.h"

#include "game/tanks/Player.h"
#include "objects/blasts/KVLightning.h"

namespace {

class LightningTest : public ObjectClassTest {
protected:
    LIGHTNING_STRUCT* Define(const char* name, const char* body)
    {
        return Section<LIGHTNING_STRUCT>(loadLightningConfig, name, body, ACTION_LIGHTNING);
    }
    static KVLightning* Launch(LIGHTNING_STRUCT* record, double x, double y, double x2, double y2)
    {
        // The registers are deliberately not zero: a bolt whose m_ax is still 0 shows that it did
        // not take them over. The new bolt is then fetched as the last of the live list.
        CreateLightning(0, record, 0, x, y, x2, y2, 0, 0, REGISTERS{1, 2, 3, 4});
        return lightningClass().Live().last;
    }
    static int LitPixels(const KVLightning& l)
    {
        int lit = 0;
        // Rows are pitch bytes apart, which need not equal the width, so only the visible columns
        // of each row are counted.
        for (int y = 0; y < l.image.height; ++y)
            for (int x = 0; x < l.image.width; ++x)
                lit += l.image.pixels[y * l.image.pitch + x] ? 1 : 0;
        return lit;
    }
};

TEST_F(LightningTest, SectionsKeepCountsAboveZeroAndColoursInAByte)
{
    const LIGHTNING_STRUCT* plain = Define("PLAIN", "{ }");
    EXPECT_EQ(plain->liveTime, 150);
    EXPECT_EQ(plain->frameWidth, 30);
    EXPECT_EQ(plain->maxYDelta, 150);
    EXPECT_EQ(plain->colorStart.b, 255);
    EXPECT_EQ(plain->lightningDamage, 50);

    // Counts below 1 are raised to 1, here the duration 0 and the run length -4, while positions
    // and damage may be negative. A colour keeps its low byte: 300 - 256 = 44.
    const LIGHTNING_STRUCT* r = Define("SET", R"({ DURATION: 0 RUN_LENGTH_MIN: -4 JUMP_LENGTH_MAX: 7
        COLOR_START_RED: 300 COLOR_END_GREEN: 12 V_POSITION_TOP: -9 DAMAGE: -3 RENDER_FRAME_WIDTH: 1 })");
    EXPECT_EQ(r->liveTime, 1);
    EXPECT_EQ(r->minRun, 1);
    EXPECT_EQ(r->maxJump, 7);
    EXPECT_EQ(r->colorStart.r, 44);
    EXPECT_EQ(r->colorEnd.g, 12);
    EXPECT_EQ(r->vPositionTop, -9);
    EXPECT_EQ(r->lightningDamage, -3);
    EXPECT_EQ(r->frameWidth, 1);
}

TEST_F(LightningTest, TheBoltImageCoversItsPoints)
{
    LIGHTNING_STRUCT* record = Define("BOLT", "{ }");
    // Each side of the picture is the distance between the two points, but at least 30: the last
    // case spans 160 - 100 = 60 by 300 - 10 = 290, and a height of 20 becomes 30. The image itself
    // has one more column and row than m_width and m_height.
    const struct {
        double x, y, x2, y2;
        int spawnX, width, height;
    } cases[] = {
        {400, 100, 400, 100, 401, 30, 30}, // one point: the spawn point moves a pixel
        {798, 100, 798, 100, 797, 30, 30},
        {100, 50, 100, 70, 100, 30, 30},   // a short vertical bolt
        {100, 300, 160, 10, 160, 60, 290},
    };
    for (const auto& c : cases) {
        const KVLightning* l = Launch(record, c.x, c.y, c.x2, c.y2);
        EXPECT_EQ(l->m_spawnPoint.x, c.spawnX) << c.x;
        EXPECT_EQ(l->m_width, c.width) << c.x;
        EXPECT_EQ(l->m_height, c.height) << c.x;
        EXPECT_EQ(l->image.width, c.width + 1);
        EXPECT_EQ(l->image.height, c.height + 1);
        EXPECT_EQ(l->m_ax, 0) << "a lightning takes no registers";
    }
}

TEST_F(LightningTest, ABoltFlickersAndEndsAfterItsDuration)
{
    // A bolt lasts two steps longer than its liveTime: 150 + 2 = 152, and a duration of 0 is read
    // as 1, which gives 1 + 2 = 3.
    const struct {
        const char* body;
        int lifeSteps;
    } cases[] = {{"{ }", 152}, {"{ DURATION: 0 }", 3}};
    for (const auto& c : cases) {
        const KVLightning* l = Launch(Define("BOLT", c.body), 100, 100, 300, 120);
        std::string shown;
        int steps = 0;
        // The limit of 1000 turns a bolt that never ends into a failed count instead of a hang.
        // The count is tested again after the step because that step may have removed the bolt l
        // points to.
        while (lightningClass().Count() > 0 && steps < 1000) {
            DoLightnings(0.004);
            ++steps;
            if (steps <= 30 && lightningClass().Count() > 0)
                shown += l->m_display ? '+' : '-';
        }
        EXPECT_EQ(steps, c.lifeSteps) << c.body;
        if (c.lifeSteps > 30) {
            EXPECT_EQ(shown, "-+++++++++---------+++++++++--") << "shown in steps 2 to 10 and 20 to 28";
        }
    }
}

TEST_F(LightningTest, ThePictureIsClearedInTheSecondStepAndRedrawnEveryTwelve)
{
    const KVLightning* l = Launch(Define("BOLT", "{ }"), 100, 100, 300, 120);
    EXPECT_GT(LitPixels(*l), 0) << "the bolt drawn at initialisation";
    DoLightnings(0.004);
    DoLightnings(0.004);
    EXPECT_EQ(LitPixels(*l), 0);
    EXPECT_EQ(l->image.width, l->m_width) << "cleared one column and one row smaller";
    // Steps 3 to 13 leave the picture empty. The next path is drawn in step 14, twelve steps after
    // the clearing in step 2.
    for (int step = 3; step < 14; ++step)
        DoLightnings(0.004);
    EXPECT_EQ(LitPixels(*l), 0);
    DoLightnings(0.004);
    EXPECT_GT(LitPixels(*l), 0) << "the path of step 14";
}

TEST_F(LightningTest, AScriptEndsTheBoltAfterItsLateHook)
{
    // The first hook marks the bolt dead, yet the late hook still runs in that step, followed by
    // the end hook. The second bolt has no hooks and must survive, which shows that removing the
    // first one does not make the step skip its neighbour.
    ASSERT_EQ(Run(R"(
        function kill() self.m_boltDead = true note("do") end
        function late() note("late") end
        function gone() note("end") end
    )"), WEAPSCRIPT_OK) << ScriptLog();
    Launch(Define("BOLT", "{ DO_LUA: kill LATEDO_LUA: late END_LUA: gone }"), 100, 100, 300, 120);
    Launch(Define("OTHER", "{ }"), 100, 100, 300, 120);
    DoLightnings(0.004);
    EXPECT_EQ(notes, (std::vector<std::string>{"do", "late", "end"}));
    ASSERT_EQ(lightningClass().Count(), 1);
    EXPECT_EQ(lightningClass().Live().first->m_counter, -1) << "the other bolt moved in the same step";
}

class LightningDamageTest : public MatchGroundTest {};

TEST_F(LightningDamageTest, TanksNearTheSegmentAreHurtOnceInTheSecondStep)
{
    // The segment runs from (100, 100) to (300, 100), and a tank is hurt when its centre is less
    // than 10 pixels from the nearest point of it. Past the end that point is the end itself: (98,
    // 106) is about 6.3 away and is hurt, (92, 107) is about 10.6 away and is spared.
    const struct {
        double shieldX, shieldY;
        int32_t damage;
    } cases[] = {
        {200, 109, 40}, // 9 pixels beside the segment
        {200, 110, 0},  // 10 pixels: spared
        {98, 106, 40},  // beyond the end: 6 from the end point
        {92, 107, 0},   // 7 from the line, but 10.6 from its end
    };
    for (const auto& c : cases) {
        resetPlayers();
        PlaceTank(1, c.shieldX, c.shieldY + 8, c.shieldX, c.shieldY);
        CreateLightning(0, Section<LIGHTNING_STRUCT>(loadLightningConfig, "BOLT", "{ DAMAGE: 40 }", ACTION_LIGHTNING),
                        0, 100, 100, 300, 100, 0, 0, REGISTERS{});
        DoLightnings(0.004);
        EXPECT_EQ(DamageToTankOne(), 0) << "nothing in the first step";
        // Running on to step 40 shows that the hit is not repeated: a second one would raise the
        // score from 40 to 80.
        for (int step = 2; step <= 40; ++step)
            DoLightnings(0.004);
        EXPECT_EQ(DamageToTankOne(), c.damage) << c.shieldX << "," << c.shieldY;
        ResetLightnings();
    }
}

} // namespace
