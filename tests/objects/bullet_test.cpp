// Bullets against a flat floor of one kind of dirt: bounces, ends, rubber, glue; the section
// reader's integer-only keys and limits; leaving the field; the plasma they stamp.
#include "../weapons/WeapScriptFixture.h"

#include "core/math/trigTables.h"
#include "game/effects/PlasmaLayer.h"
#include "game/effects/gameEffects.h"
#include "game/match/gameApi.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"
#include "objects/projectiles/Bullet.h"
#include "text/console/CommandConsole.h"
#include "weapons/script/WeapScript.h"
#include "weapons/triggers/triggers.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr int32_t FLOOR = 300;

// An 800 x 425 terrain of air above row FLOOR and dirt of the value below it.
void makeFloor(uint8_t value)
{
    Terrain& terrain = getTerrain();
    ASSERT_TRUE(terrain.Generate(800, 425, TERRAIN_FLATS,
                                 PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)));
    Image& mask = terrain.Mask();
    for (int32_t y = 0; y < terrain.Height(); ++y)
        std::memset(static_cast<uint8_t*>(mask.pixels) + size_t(y) * size_t(mask.pitch), y >= FLOOR ? value : 0,
                    size_t(terrain.Width()));
}

class BulletTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        initTrigTables();
        installBullets();
        ClearTanks();
        ResetBullets();
    }
    void TearDown() override
    {
        ResetBullets();
        bulletClass().FreeRecords();
        setActionClass(ACTION_BULLET, {});
        WeapScriptTest::TearDown();
    }

    static BULLET_STRUCT* Record(const std::string& keys)
    {
        const std::string text = "{\n" + keys + "\n}\n";
        loadBulletConfig(text.c_str(), "Shell");
        return bulletClass().records.last;
    }

    // Launched at (100, 290) at 45 degrees (right and down), then stepped until it meets the
    // floor: the bullet as it is after that sub-step.
    static Bullet& LaunchAtFloor(BULLET_STRUCT* record, double power, int32_t rubberCount = 0)
    {
        CreateBullet(0, record, 0, 100, 290, 0, 0, 45, power, REGISTERS{});
        Bullet& b = *bulletClass().Live().last;
        b.m_rubberCount = rubberCount;
        for (int i = 0; i < 2000 && !b.m_terrainCollisionFlag && b.m_mode == 1; ++i)
            MoveBullet(b, 0.004);
        return b;
    }
};

TEST_F(BulletTest, MeetsTheFloorAsItsDirtAndBouncesSay)
{
    struct Case {
        const char* what;
        uint8_t dirt;
        const char* keys;
        double power;
        int32_t rubberCount;
        int32_t mode;        // after the hit
        int32_t bounceCount; // left
        int32_t rubber;      // bounces off bouncy dirt so far
        double angle;        // leaving direction (bounces only)
        double speed;        // raw speed after the hit (bounces only)
    };
    const double launch = 50 * 0.11 + 1.1;
    const Case cases[] = {
        {"a bounce mirrors 45 degrees into -45", 1, "BOUNCE_COUNT: 1", 50, 0, 1, 0, 0, -45, launch},
        {"no bounce left ends it", 1, "BOUNCE_COUNT: 0", 50, 0, 0, 0, 0, 0, 0},
        {"glue takes every bounce", 0x21, "BOUNCE_COUNT: 3", 50, 0, 0, 0, 0, 0, 0},
        {"a slow bounce leaves at 0.8", 1, "BOUNCE_COUNT: 1", -80.0 / 11, 0, 1, 0, 0, -45, 0.8},
        {"an impulse sets the speed", 1, "BOUNCE_COUNT: 1 BOUNCE_IMPULSE: 2.5", 50, 0, 1, 0, 0, -45, 2.5},
        {"bouncy dirt bounces at half speed", 0x41, "BOUNCE_COUNT: 0", 50, 0, 1, 0, 1, -45, launch / 2},
        {"bouncy dirt keeps the bounce count", 0x41, "BOUNCE_COUNT: 2", 50, 0, 1, 2, 1, -45, launch / 2},
        {"the rubber cap ends the 21st", 0x41, "BOUNCE_COUNT: 0", 50, 20, 0, 0, 21, 0, 0},
        {"too slow after a rubber bounce", 0x41, "BOUNCE_COUNT: 0", -7, 0, 0, 0, 1, 0, 0},
        {"bouncy dirt can be ignored", 0x41, "BOUNCE_COUNT: 0 BYPASS_BOUNCYDIRT_FLAG: TRUE", 50, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFloor(c.dirt);
        Bullet& b = LaunchAtFloor(Record(c.keys), c.power, c.rubberCount);
        EXPECT_TRUE(b.m_terrainCollisionFlag);
        EXPECT_EQ(b.m_mode, c.mode);
        EXPECT_EQ(b.m_bounceCount, c.bounceCount);
        EXPECT_EQ(b.m_rubberCount, c.rubber);
        if (c.mode == 1) {
            EXPECT_NEAR(std::atan2(b.m_vy, b.m_vx) * 180 / 3.1415927, c.angle, 1e-3);
            EXPECT_NEAR(std::hypot(b.m_vx, b.m_vy), c.speed, 1e-9);
            EXPECT_NEAR(b.m_bounceTerrainNormalAngle, 270, 1e-5);
            EXPECT_LT(b.m_y, FLOOR) << "put back on the surface";
        } else {
            EXPECT_GE(b.m_terrainCollisionY, FLOOR) << "the end point lies inside the dirt";
        }
        ResetBullets();
    }
}

TEST_F(BulletTest, KeysTakeTheirValuesDefaultsAndLimits)
{
    BULLET_STRUCT* fresh = Record("");
    EXPECT_EQ(fresh->bulletSpeed, 50);
    EXPECT_EQ(fresh->movementTimeScalar, 1);
    EXPECT_EQ(fresh->vxMultiplier, 1);
    EXPECT_EQ(fresh->vyMultiplier, 1);
    EXPECT_EQ(fresh->easingWeight, 1);
    EXPECT_EQ(fresh->bounceCount, 0);
    EXPECT_STREQ(fresh->explosionTriggerName, "");

    // Keys that take whole numbers drop fractions even where the field is real.
    BULLET_STRUCT* r = Record("PROXIMITY_DISTANCE: 12.7 HOMING_DISTANCE: 30.9 VERTICAL_VELOCITY_MAGNITUDE: -2.5 "
                              "DRAG: 0.25 COLLISION_LOCATION: COLLIDE_OUTSIDE EXPLOSION_TRIGGER: NONE "
                              "BULLET_EMITTER_NAME: NONE DRAW_ANIM: NONE GRAVITY_MODE: SIDEWAYS");
    EXPECT_EQ(r->proximityDistance, 12.0);
    EXPECT_EQ(r->homingDistance, 30.0);
    EXPECT_EQ(r->verticalVelocityMagnitude, -2.0);
    EXPECT_EQ(r->drag, 0.25);
    EXPECT_TRUE(r->collisionLocation);
    EXPECT_STREQ(r->explosionTriggerName, "NONE") << "launching it later does nothing";
    EXPECT_STREQ(r->bulletEmitterName, "");
    EXPECT_FALSE(r->bulletAnimFlag);
    EXPECT_EQ(r->gravityMode, 0);

    // Out-of-range values are held or refused with a log line; the field keeps its value.
    const size_t start = MainLog().size();
    BULLET_STRUCT* bad = Record("COLLISION_LOCATION: OUTSIDE TRAIL_LENGTH: 500 BULLET_SPEED: nan "
                                "MOVEMENT_TIME_SCALAR: inf BOUNCE_COUNT: 99999999999 DRAW_SIZE: 2147483647");
    const std::string log = MainLog().substr(start);
    EXPECT_FALSE(bad->collisionLocation);
    EXPECT_EQ(bad->trailLength, MAX_TRAIL_LENGTH);
    EXPECT_EQ(bad->bulletSpeed, 50);
    EXPECT_EQ(bad->movementTimeScalar, 1);
    EXPECT_EQ(bad->bounceCount, 0);
    EXPECT_EQ(bad->drawSize, MAX_DRAW_SIZE);
    for (const char* key : {"COLLISION_LOCATION:", "TRAIL_LENGTH:", "BULLET_SPEED:", "MOVEMENT_TIME_SCALAR:",
                            "BOUNCE_COUNT:", "DRAW_SIZE:"})
        EXPECT_NE(log.find(key), std::string::npos) << key << "\n" << log;
}

TEST_F(BulletTest, LeavingTheFieldEndsItWithoutAnExplosionUnlessItMayFlyOn)
{
    makeFloor(1);
    // Fired to the left from near the left edge, with no gravity.
    CreateBullet(0, Record(""), 0, 5, 100, 0, 0, 180, 50, REGISTERS{});
    Bullet& gone = *bulletClass().Live().last;
    for (int i = 0; i < 10 && gone.m_mode == 1; ++i)
        MoveBullet(gone, 0.004);
    EXPECT_EQ(gone.m_mode, 0);
    EXPECT_EQ(gone.m_serialNumber, 0u) << "wound up";
    EXPECT_LT(gone.m_x, 0);

    CreateBullet(0, Record("BYPASS_SIDES_FLAG: TRUE"), 0, 5, 100, 0, 0, 180, 50, REGISTERS{});
    Bullet& flying = *bulletClass().Live().last;
    for (int i = 0; i < 10; ++i)
        MoveBullet(flying, 0.004);
    EXPECT_EQ(flying.m_mode, 1);
    EXPECT_LT(flying.m_x, 0);

    // Through the bottom it ends with its explosion at the last row.
    makeFloor(0);
    CreateBullet(0, Record("GRAVITY_MODE: DOWN"), 0, 400, 400, 0, 0, 90, 50, REGISTERS{});
    Bullet& down = *bulletClass().Live().last;
    for (int i = 0; i < 100 && down.m_mode == 1; ++i)
        MoveBullet(down, 0.004);
    EXPECT_EQ(down.m_mode, 0);
    EXPECT_EQ(down.m_y, 424);
}

TEST_F(BulletTest, PowerAndAngleAnswerTheLaunch)
{
    CreateBullet(0, Record("VX_MULTIPLIER: 2"), 0, 100, 100, 0, 0, 0, 50, REGISTERS{});
    Bullet& b = *bulletClass().Live().last;
    EXPECT_NEAR(b.GetVX(), 2 * 6.6, 1e-9);
    CreateBullet(0, Record(""), 0, 100, 100, 0, 0, 90, 0, REGISTERS{});
    Bullet& still = *bulletClass().Live().last;
    EXPECT_NEAR(still.GetPower(), -10, 1e-9);
    still.m_vx = 1.1;
    still.m_vy = 0;
    EXPECT_EQ(still.GetPower(), 0.0001);
    still.SetAnglePower(270, 50);
    EXPECT_NEAR(still.GetAngle(), -90, 1e-4);
    EXPECT_NEAR(still.GetPower(), 50, 1e-9);
}

TEST_F(BulletTest, ABulletStillFlyingWhenItsTimeRunsOutEndsAndSaysSoOnTheConsole)
{
    CommandConsole console;
    console.Init(0, 0, 320, 160, 8, 16, 80, 1.0, 40, nullptr, false);
    static std::string printed;
    printed.clear();
    console.AddPrintListener([](const char* text) { printed += text; });
    host().SetConsole("weapscriptlog.txt", &console);

    makeFloor(0);
    CreateBullet(0, Record(""), 0, 400, 100, 0, 0, 0, 0, REGISTERS{});
    Bullet& b = *bulletClass().Live().last;
    b.m_timeOut = 0.01;
    for (int i = 0; i < 3; ++i)
        MoveBullet(b, 0.004);
    EXPECT_EQ(b.m_mode, 0);
    EXPECT_NE(printed.find("Bullet Time Out: Shell\n"), std::string::npos) << printed;
    EXPECT_NE(MainLog().find("Bullet Time Out: Shell"), std::string::npos);
    host().SetConsole("weapscriptlog.txt", nullptr);
}

} // namespace

namespace {

// What each plasma layer holds right after its stamp passes, before its blur: terrain point
// to value.
using LayerPixels = std::map<std::pair<int, int>, int>;

class BulletPlasmaTest : public BulletTest {
protected:
    void SetUp() override
    {
        BulletTest::SetUp();
        const PixelFormat eightBit = PixelFormat::Make(8, 0, 0, 0, 0);
        ASSERT_TRUE(frame.Create(2, 2, &eightBit));
        const uint8_t values[2][2] = {{10, 20}, {30, 0}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                frame.pixels[y * frame.pitch + x] = values[y][x];
        setupGamePlasmaLayers(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT);
        for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k) {
            PlasmaLayer& layer = getGamePlasmaLayer(k);
            layer.AddStepCallback([this, &layer, k] {
                for (int y = 0; y < layer.pixels.height; ++y)
                    for (int x = 0; x < layer.pixels.width; ++x)
                        if (const uint8_t v = layer.pixels.pixels[y * layer.pixels.pitch + x])
                            stamped[k][{x - 1, y - 1}] = v;
            });
        }
    }
    void TearDown() override
    {
        // The layers outlive the test, and the callbacks hold its locals.
        setupGamePlasmaLayers(0, 0);
        BulletTest::TearDown();
    }

    // A bullet at rest at (x, y) that glows in the plasma mode of the word.
    Bullet& Glowing(const char* mode, double x, double y, int trailLength)
    {
        const std::string keys = std::string("GRAVITY_MODE: NONE BULLET_PLASMA_FLAG: TRUE BULLET_PLASMA_MODE: ") +
                                 mode + " TRAIL_LENGTH: " + std::to_string(trailLength);
        CreateBullet(0, Record(keys), 0, x, y, 0, 0, 0, 0, REGISTERS{});
        Bullet& b = *bulletClass().Live().last;
        b.m_vx = b.m_vy = 0;
        BULLET_STRUCT& r = b.m_bulletStruct;
        r.bulletPlasmaAnimList[0] = &frame;
        r.bulletPlasmaAnimCount = 1;
        r.bulletPlasmaAnimFlag = true;
        return b;
    }

    void Step()
    {
        for (int k = 0; k < GAME_PLASMA_LAYER_COUNT; ++k)
            getGamePlasmaLayer(k).Update(0.0100001);
    }

    // The frame's three lit pixels with its top-left corner at (x, y).
    static LayerPixels FrameAt(int x, int y)
    {
        return {{{x, y}, 10}, {{x + 1, y}, 20}, {{x, y + 1}, 30}};
    }

    Image frame;
    LayerPixels stamped[GAME_PLASMA_LAYER_COUNT];
};

// Fire glows in layer 0, gas in layer 1 (cyan) and fog in layer 2 (pale blue), as fogs and
// super balls of those kinds do; each bullet lands in its own layer only.
TEST_F(BulletPlasmaTest, EachModeIsStampedIntoItsOwnLayerOnly)
{
    const struct {
        const char* mode;
        int layer;
    } cases[] = {{"FIRE", 0}, {"FOG", 2}, {"GAS", 1}, {"CUSTOM1", 3}, {"CUSTOM2", 4}};
    int column = 0;
    for (const auto& c : cases)
        Glowing(c.mode, 100.7 + 100 * column++, 200.2, 0);
    // A bullet whose plasma is switched off is stamped nowhere.
    Glowing("FIRE", 700, 300, 0).m_bulletStruct.bulletPlasmaFlag = false;
    Step();

    column = 0;
    for (const auto& c : cases) {
        // Centred on the truncated position: one pixel up and left of it.
        EXPECT_EQ(stamped[c.layer], FrameAt(99 + 100 * column++, 199)) << c.mode;
        EXPECT_TRUE(getGamePlasmaLayer(c.layer).IsActive()) << c.mode;
    }
}

// With a trail, the frame is stamped at the newest trail points less the animation offsets:
// k + 2 of them, k growing with the speed against the frame's size.
TEST_F(BulletPlasmaTest, ATrailIsStampedAtItsNewestPointsAndAMissingFrameIsReported)
{
    Bullet& b = Glowing("FOG", 0, 0, 3);
    b.m_bulletStruct.bulletAnimXOffset = 5;
    b.m_bulletStruct.bulletAnimYOffset = -2;
    for (int i = 0; i < BULLET_TRAIL_POINTS; ++i)
        b.m_trail[i] = {300.0 + 40 * i, 100.5};
    Step();
    LayerPixels expected = FrameAt(294, 101);
    expected.merge(FrameAt(334, 101));
    EXPECT_EQ(stamped[2], expected) << "at rest: the two newest points";

    // At 4 pixels a step against a frame of 2: k = 2, so four points.
    stamped[2].clear();
    getGamePlasmaLayer(2).Clear();
    b.m_vx = 4;
    Step();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stamped[2].count({294 + 40 * i, 101}), 1u) << i;
    EXPECT_EQ(stamped[2].count({294 + 40 * 4, 101}), 0u);

    // Without a frame the bullet says so and stamps nothing.
    const size_t start = MainLog().size();
    b.m_bulletStruct.bulletPlasmaAnimFlag = false;
    stamped[2].clear();
    getGamePlasmaLayer(2).Clear();
    Step();
    EXPECT_TRUE(stamped[2].empty());
    EXPECT_NE(MainLog().substr(start).find("plasma requested by bullet config, but no image found to blit"),
              std::string::npos);
}

} // namespace
