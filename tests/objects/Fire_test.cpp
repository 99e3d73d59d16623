/*
 * Tests fires and fogs, two kinds of flame object that are loaded from sections, launched and
 * stepped in slices of 4 ms. The movement tests follow position and mode, the damage tests read
 * what gathers on tanks placed nearby, and the stamp tests look at the pixels a fog leaves in a
 * plasma layer. Wind and tanks are global state, so the fixture clears them both before and after
 * a test. Fogs need a picture to stamp, which FogRecord supplies from a one-pixel image that the
 * fixture owns.
 */
#include "ObjectFixture.h"

#include "objects/flames/Fire.h"
#include "objects/flames/Fog.h"

#include "game/effects/PlasmaLayer.h"
#include "game/effects/gameEffects.h"
#include "game/tanks/Tank.h"
#include "game/match/wind.h"

#include <cmath>
#include <string>

namespace {

// Fires and fogs: they share how they fall, rest and burn; each has its own damage and stamps.
class FlameTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        ClearTanks();
        windState().wind = 0;
        ASSERT_TRUE(frame.Create(1, 1));
        // A value other than 0 is what lets Stamped tell a stamped pixel from an empty one.
        frame.pixels[0] = 9;
        layer.Init(kWidth, kHeight, 1, 1, 100);
    }
    void TearDown() override
    {
        ClearTanks();
        windState().wind = 0;
        ObjectTest::TearDown();
    }
    void AddTank(double x, double y)
    {
        // The current count is also the index of the tank about to be created, so tanks are
        // numbered in the order they are added.
        const int n = totalTanks();
        createTanks(n, 0, int(x));
        Tank* tank = getTank(n);
        ASSERT_NE(tank, nullptr);
        // The shield centre is set by hand so that the distances in the damage tests are exact and
        // do not depend on where createTanks puts the tank.
        tank->m_shieldX = x;
        tank->m_shieldY = y;
        tank->ClearCumulativeDamage();
    }
    FIRE_STRUCT* FireRecord(const std::string& body)
    {
        const std::string name = "F" + std::to_string(sections++);
        return Section<FIRE_STRUCT>(loadFireConfig, name.c_str(), body.c_str());
    }
    FOG_STRUCT* FogRecord(const std::string& body)
    {
        const std::string name = "G" + std::to_string(sections++);
        FOG_STRUCT* record = Section<FOG_STRUCT>(loadFogConfig, name.c_str(), body.c_str());
        // The sections name no picture, so the frame is put in here. The record keeps a pointer to
        // the fixture's image and must not be stamped after the fixture is gone.
        record->frames[0] = &frame;
        record->fogAnimCount = 1;
        return record;
    }
    Fire* LaunchFire(FIRE_STRUCT* record, double x, double y, double angle, double power)
    {
        CreateFire(0, record, 0, x, y, 0, 0, angle, power, REGISTERS{});
        return getFire(totalFires() - 1);
    }
    Fog* LaunchFog(FOG_STRUCT* record, double x, double y, double angle, double power)
    {
        CreateFog(0, record, 0, x, y, 0, 0, angle, power, REGISTERS{});
        return getFog(totalFogs() - 1);
    }
    // Layer pixels that a stamp set, in terrain coordinates.
    std::vector<std::pair<int, int>> Stamped() const
    {
        std::vector<std::pair<int, int>> points;
        for (int y = 0; y < layer.pixels.height; ++y)
            for (int x = 0; x < layer.pixels.width; ++x)
                if (layer.pixels.pixels[y * layer.pixels.pitch + x])
                    points.emplace_back(x - 1, y - 1);
        return points;
    }
    int sections = 0;
    Image frame;
    PlasmaLayer layer;
};

TEST_F(FlameTest, FireSectionWords)
{
    // Whole-number fields drop the fraction, 1500.9 to 1500 and 7.5 to 7, while the fog's density
    // further down keeps its 2.5.
    const FIRE_STRUCT* f = FireRecord("{ BURN_TIME: 1500.9 SOLID_COLOR: 7.5 BLIT_MODE: SOLID PLASMA_TYPE: CUSTOM1 "
                                      "GRAVITY_FLAG: TRUE DRAW_ANIM: NONE SOUND_EFFECT: x.wav }");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->burnTime, 1500u);
    EXPECT_EQ(f->solidColor, 7);
    EXPECT_EQ(f->blitMode, 2);
    EXPECT_EQ(f->plasmaType, 3);
    EXPECT_TRUE(f->gravityFlag);
    EXPECT_EQ(f->fireAnimCount, 0) << "NONE gives no frames and the game goes on";
    const FIRE_STRUCT* other = FireRecord("{ BLIT_MODE: FANCY PLASMA_TYPE: LAVA }");
    EXPECT_EQ(other->blitMode, 0);
    EXPECT_EQ(other->plasmaType, 1);
    const FOG_STRUCT* fog = FogRecord("{ FOG_SHAPE: SQUARE FOG_SHAPE: BLOB FOG_DENSITY: 2.5 FOG_Y_OFFSET: 4 }");
    EXPECT_EQ(fog->fogShape, 1) << "another shape word changes nothing";
    EXPECT_EQ(fog->density, 2.5);
    EXPECT_EQ(fog->yOffset, 4);
}

TEST_F(FlameTest, AFireFallsDriftsAndRests)
{
    // Times follow from 4 ms a step: 250 steps are one second, so the first row moves from 20 to
    // 20 + 55 = 75. A launch power of 0 still gives that speed. NAN marks a coordinate that the
    // row leaves open, and the wind row is checked by its drift instead.
    const struct {
        const char* what;
        const char* body;
        double x, y, angle, power, wind;
        int steps;
        double expectX, expectY; // NAN: not checked
        int mode;                // after the steps; -1: gone
    } cases[] = {
        {"level, no gravity, no wind: 55 pixels a second", "{ BURN_TIME: 5000 }", 20, 50, 0, 0, 0, 250, 75, 50, 1},
        {"the wind pushes it", "{ BURN_TIME: 5000 }", 80, 50, 0, -10, 20, 250, NAN, 50, 1},
        {"gravity lands it on the ground", "{ BURN_TIME: 5000 GRAVITY_FLAG: TRUE }", 80, 50, 90, 0, 0, 500, 80,
         kGround - 1, 1},
        {"the left edge ends it", "{ BURN_TIME: 5000 }", 3, 50, 180, 100, 0, 50, NAN, NAN, -1},
        {"below the last row it rests there", "{ BURN_TIME: 5000 }", 80, kHeight + 5.0, 0, -10, 0, 1, NAN,
         kHeight - 1, 2},
        {"a burn time of 0 lasts one step", "{ BURN_TIME: 0 }", 80, 50, 0, 0, 0, 1, NAN, NAN, -1},
    };
    for (const auto& c : cases) {
        ResetFires();
        windState().wind = c.wind;
        Fire* f = LaunchFire(FireRecord(c.body), c.x, c.y, c.angle, c.power);
        for (int i = 0; i < c.steps; ++i)
            DoFires(0.004);
        // A fire that should be gone is checked by the count alone; f is not read after its fire
        // has ended.
        if (c.mode < 0) {
            EXPECT_EQ(totalFires(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(totalFires(), 1) << c.what;
        // NAN compares unequal to itself, so isnan is needed to spot an open coordinate.
        if (!std::isnan(c.expectX)) {
            EXPECT_NEAR(f->m_x, c.expectX, 1) << c.what;
        }
        if (!std::isnan(c.expectY)) {
            EXPECT_NEAR(f->m_y, c.expectY, 1) << c.what;
        }
        if (c.wind != 0) {
            EXPECT_GT(f->m_x, c.x + 1) << c.what;
        }
        // Modes 0 and 2 are compared as they are, and the remaining modes count as 1, so a row
        // with 1 accepts more than one mode value.
        EXPECT_EQ(f->m_mode == 0 ? 0 : (f->m_mode == 2 ? 2 : 1), c.mode) << c.what;
    }
}

TEST_F(FlameTest, AFireBurnsForItsTimeAndAnimates)
{
    Fire* f = LaunchFire(FireRecord("{ BURN_TIME: 1000 DRAW_ANIM_SPEED: 10 }"), 80, 50, 0, 0);
    // The fire carries its own copy of the record, so the frame count is set on the copy after
    // launch. The section names no animation, and stepping needs the count but not the pictures.
    f->m_fireStruct.fireAnimCount = 4;
    std::vector<int> changes;
    int steps = 0, last = 0;
    while (totalFires() > 0) {
        DoFires(0.004);
        ++steps;
        // The count is tested first because the step just taken may have ended the fire, and f
        // must not be read then.
        if (totalFires() > 0 && f->m_animFrame != last) {
            changes.push_back(steps);
            last = f->m_animFrame;
        }
    }
    EXPECT_NEAR(steps, 250, 1) << "a second of game time";
    ASSERT_GE(changes.size(), 4u);
    // Ten frames a second are 0.1 s a frame, or 25 steps; three more changes take another 75.
    EXPECT_NEAR(changes[0], 25, 1);
    EXPECT_NEAR(changes[3] - changes[0], 75, 2);
}

TEST_F(FlameTest, DamageReachesTanksInRange)
{
    AddTank(80, 90);  // 10 pixels below
    AddTank(80, 40);  // 40 pixels above
    AddTank(120, 120); // 40 pixels to the side and 40 down
    Fire* f = LaunchFire(FireRecord("{ BURN_TIME: 5000 DAMAGE_PER_SECOND: 50 DAMAGE_RADIUS: 10 }"), 80, 80, 0, 0);
    // A launch power of 0 still moves a fire sideways, so its speed is cleared to keep the
    // distances as placed.
    f->m_vx = 0;
    DoFires(0.004);
    // 50 damage a second over a step of 0.004 s is 0.2.
    EXPECT_NEAR(getTank(0)->m_cumulativeDamage, 0.2, 1e-9);
    EXPECT_EQ(getTank(1)->m_cumulativeDamage, 0);
    ResetFires();
    LaunchFire(FireRecord("{ BURN_TIME: 5000 DAMAGE_PER_SECOND: -50 DAMAGE_RADIUS: 10 }"), 80, 80, 0, 0);
    DoFires(0.004);
    EXPECT_NEAR(getTank(0)->m_cumulativeDamage, 0.2, 1e-9) << "a negative fire touches no tank";

    // A square fog of radius 30 reaches the tank 40 pixels away on both axes (its 28-pixel
    // square overlaps the fog's 60-pixel one); a round one reaches 44 pixels only.
    for (int i = 0; i < 3; ++i)
        getTank(i)->ClearCumulativeDamage();
    // On each axis the reach is 30 + 14 = 44 pixels, half the fog's square plus half the tank's,
    // so 40 pixels on both axes still overlap.
    Fog* square = LaunchFog(FogRecord("{ BURN_TIME: 5000 DAMAGE_PER_SECOND: 50 DAMAGE_RADIUS: 30 FOG_SHAPE: SQUARE }"),
                            80, 80, 0, 0);
    DoFogs(0.004);
    EXPECT_NEAR(getTank(2)->m_cumulativeDamage, 0.2, 1e-9);
    ResetFogs();
    // Tank 2 alone is cleared: tank 0 keeps the 0.2 from the square fog, so that the negative fog
    // below has something to take away.
    getTank(2)->ClearCumulativeDamage();
    LaunchFog(FogRecord("{ BURN_TIME: 5000 DAMAGE_PER_SECOND: -50 DAMAGE_RADIUS: 30 }"), 80, 80, 0, 0);
    DoFogs(0.004);
    EXPECT_EQ(getTank(2)->m_cumulativeDamage, 0) << "57 pixels are beyond a round fog's reach";
    EXPECT_NEAR(getTank(0)->m_cumulativeDamage, 0.2 - 0.2, 1e-9) << "a negative fog takes damage away";
    (void)square;
}

TEST_F(FlameTest, AFogAtRestStaysAndOneWithoutGravityKeepsItsHeight)
{
    // A strong wind is set so that a drift would show; neither fog has gravity, and neither is
    // moved by it.
    windState().wind = 30;
    Fog* still = LaunchFog(FogRecord("{ BURN_TIME: 5000 }"), 40, 50, 0, 0);
    Fog* level = LaunchFog(FogRecord("{ BURN_TIME: 5000 }"), 40, 60, 0, 10);
    for (int i = 0; i < 100; ++i)
        DoFogs(0.004);
    EXPECT_EQ(still->m_x, 40);
    EXPECT_EQ(still->m_y, 50);
    EXPECT_EQ(still->m_mode, 1);
    EXPECT_EQ(level->m_y, 60);
    // Power 10 gives 50 * 2.2 = 110 pixels a second, and 100 steps are 0.4 s, so the fog moves 44
    // pixels to 84.
    EXPECT_NEAR(level->m_x, 40 + 0.4 * 50 * 2.2, 0.01) << "no wind; the launch speed only";
}

TEST_F(FlameTest, FogStampsScatterOnTheShapeAndNeverInsideDirt)
{
    Fog* ring = LaunchFog(FogRecord("{ BURN_TIME: 5000 FOG_SIZE: 20 FOG_DENSITY: 8 OUTLINE_FLAG: TRUE "
                                    "FOG_Y_OFFSET: 10 BLIT_MODE: BLIT }"),
                          80, 60, 0, 0);
    // StampFog is called without DoFogs, so the fog is still at its launch point and the expected
    // ring can be worked out from it.
    StampFog(*ring, layer);
    const auto points = Stamped();
    // The density of 8 is the number of stamps tried, but stamps may land on the same pixel, so
    // fewer distinct points are allowed.
    EXPECT_GE(points.size(), 1u);
    EXPECT_LE(points.size(), 8u);
    for (const auto& [x, y] : points)
        EXPECT_NEAR(std::hypot(x - 80, y - 50), 20, 1.5) << x << "," << y;

    layer.Init(kWidth, kHeight, 1, 1, 100);
    ResetFogs();
    Fog* sparse = LaunchFog(FogRecord("{ BURN_TIME: 5000 FOG_SIZE: 10 FOG_DENSITY: 2.5 BLIT_MODE: BLIT }"), 80, 60, 0, 0);
    StampFog(*sparse, layer);
    // A density of 2.5 allows at most three stamps.
    EXPECT_LE(Stamped().size(), 3u);
    EXPECT_GE(Stamped().size(), 1u);
    // With no passes left the fog stamps nothing, which the fresh layer makes visible.
    sparse->m_passes = 0;
    layer.Init(kWidth, kHeight, 1, 1, 100);
    StampFog(*sparse, layer);
    EXPECT_EQ(Stamped().size(), 0u);

    // On the ground, the lower half of a square lies in the dirt and is never stamped.
    ResetFogs();
    Fog* ground = LaunchFog(FogRecord("{ BURN_TIME: 5000 FOG_SIZE: 12 FOG_DENSITY: 50 FOG_SHAPE: SQUARE "
                                      "OUTLINE_FLAG: TRUE BLIT_MODE: BLIT }"),
                            80, kGround - 1, 0, 0);
    // Ten calls add up in the same layer, which gives many points to check along the outline.
    for (int i = 0; i < 10; ++i)
        StampFog(*ground, layer);
    for (const auto& [x, y] : Stamped()) {
        EXPECT_LT(y, kGround);
        // An outline point lies exactly 12 pixels from the centre on at least one axis. The bottom
        // edge, at kGround + 11, is ruled out by the check before.
        EXPECT_TRUE(std::abs(x - 80) == 12 || std::abs(y - (kGround - 1)) == 12) << x << "," << y;
    }
}

TEST_F(FlameTest, TheMatchLayersStampFogsOfTheirOwnTypeAtEachStep)
{
    setupGamePlasmaLayers(kWidth, kHeight);
    Fog* fog = LaunchFog(FogRecord("{ BURN_TIME: 5000 FOG_SIZE: 4 FOG_DENSITY: 50 BLIT_MODE: BLIT }"), 80, 60, 0, 0);
    // The type is set on the fog's own copy of the record, which is what the layers compare with
    // their number.
    fog->m_fogStruct.plasmaType = 2;
    auto lit = [](const PlasmaLayer& l) {
        int n = 0;
        for (int i = 0; i < l.pixels.pitch * l.pixels.height; ++i)
            n += l.pixels.pixels[i] != 0;
        return n;
    };
    for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k)
        getGamePlasmaLayer(k).Update(0.011);
    EXPECT_GT(lit(getGamePlasmaLayer(2)), 0) << "the fog's own layer";
    for (int k : {0, 1, 3, 4})
        EXPECT_EQ(lit(getGamePlasmaLayer(k)), 0) << k;
    // The match layers are global, so they are set back to no size for the tests that follow.
    setupGamePlasmaLayers(0, 0);
}

} // namespace
