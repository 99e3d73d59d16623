// Explosions on a flat floor: their size by the match setting, the timing of their rings,
// the crater, and the damage they deal once per tank with its fall-off by distance.
#include "../weapons/WeapScriptFixture.h"

#include "core/math/trigTables.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFall.h"
#include "game/match/gameApi.h"
#include "game/terrain/gameTerrain.h"
#include "game/settings/localSettings.h"
#include "objects/blasts/Explosion.h"
#include "weapons/triggers/triggers.h"

#include <cstring>
#include <string>

namespace {

// Runs the explosion class on terrain whose mask is overwritten with a level floor, so the cells
// of a crater can be predicted from coordinates. Each test turns a line of config keys into a
// record, launches from it, and steps DoExplosions by 0.004 until nothing is live. Records and
// live explosions are kept in lists outside the fixture, so TearDown empties them, and the tests
// that launch in a loop also reset the live ones between cases.
constexpr int32_t EXPLOSION_FLOOR = 300;

void makeFloor()
{
    Terrain& terrain = getTerrain();
    // A failed ASSERT_TRUE returns from makeFloor alone, not from SetUp. SetUp calls makeFloor
    // last, so no later step works on a terrain that was not made.
    ASSERT_TRUE(terrain.Generate(800, 425, TERRAIN_FLATS,
                                 PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)));
    Image& mask = terrain.Mask();
    // Rows are reached by pitch but only Width bytes are written, since a row may be longer than
    // its pixels. Rows 300 and below become solid, the rest air.
    for (int32_t y = 0; y < terrain.Height(); ++y)
        std::memset(static_cast<uint8_t*>(mask.pixels) + size_t(y) * size_t(mask.pitch), y >= EXPLOSION_FLOOR ? 1 : 0,
                    size_t(terrain.Width()));
}

class ExplosionTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        initTrigTables();
        installExplosions();
        resetLocalSettings();
        resetPlayers();
        ClearTanks();
        ResetDirtFall();
        makeFloor();
    }
    void TearDown() override
    {
        // Live explosions are dropped before the records they were launched from are freed; keep
        // this order.
        ResetExplosions();
        explosionClass().FreeRecords();
        setActionClass(ACTION_EXPLOSION, {});
        ClearTanks();
        WeapScriptTest::TearDown();
    }

    // Takes the last record of the list as the one just loaded, so it relies on loading to add at
    // the end.
    static EXPLOSION_STRUCT* Record(const std::string& keys, const char* name = "Blast")
    {
        const std::string text = "{\n" + keys + "\n}\n";
        loadExplosionConfig(text.c_str(), name);
        return explosionClass().records.last;
    }

    // The reference is to the newest live explosion, so read its fields before RunOut or
    // ResetExplosions ends it.
    static Explosion& Launch(EXPLOSION_STRUCT* record, double x, double y)
    {
        CreateExplosion(0, record, 0, x, y, 0, 0, 0, 0, REGISTERS{});
        return *explosionClass().Live().last;
    }

    // Steps until every explosion has ended.
    static int RunOut()
    {
        int steps = 0;
        // The cap turns an explosion that never ends into a result of 100000, which a test can
        // check, instead of a hang.
        while (explosionsActive() && steps < 100000) {
            DoExplosions(0.004);
            ++steps;
        }
        return steps;
    }
};

TEST_F(ExplosionTest, TheMatchsExplosionSizeScalesTheRadius)
{
    struct Case {
        int32_t radius;
        int32_t size;
        const char* name;
        const char* extra;
        int32_t expected;
    };
    // Sizes 0, 1 and 2 take a radius of 20 to 20, 30 and 40, yet 21 at size 2 gives 41. The name
    // DomeProtectErase and the SMALL override each keep 20 at size 2.
    const Case cases[] = {
        {20, 0, "Blast", "", 20},
        {20, 1, "Blast", "", 30},
        {20, 2, "Blast", "", 40},
        {21, 2, "Blast", "", 41},
        {20, 2, "DomeProtectErase", "", 20},
        {20, 2, "Blast", "OVERRIDE_CONFIG_SIZE: SMALL", 20},
        {-5, 0, "Blast", "", 1},                       // held to a single ring, with a log line
        {100000, 2, "Blast", "", MAX_EXPLOSION_RADIUS}, // held to the largest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.radius) + " at size " + std::to_string(c.size) + " " + c.name);
        setMatchSetting(SETTING_EXPLOSION_SIZE, c.size);
        Explosion& e = Launch(Record("RADIUS: " + std::to_string(c.radius) + " " + c.extra, c.name), 400, 200);
        EXPECT_EQ(e.m_radius, c.expected);
        EXPECT_EQ(int32_t(e.m_colorArray.size()), c.expected);
        EXPECT_LT(RunOut(), 100000) << "it ends";
        ResetExplosions();
    }
}

TEST_F(ExplosionTest, RingsComeAtTheirRateAndCutACraterThatLaterFalls)
{
    Explosion& e = Launch(Record("RADIUS: 10 ERASE_TERRAIN_FLAG: TRUE DIRTFALL_FLAG: TRUE DRAW_COLOR: 5 "
                                 "DRAW_DIRECTION: EXPLOSION_OUT ERASE_DIRECTION: EXPLOSION_OUT"),
                          400, EXPLOSION_FLOOR + 2);
    // Five steps of 0.004 make 0.02. A ring needs the time to go past its period, so the first
    // comes on the sixth step.
    for (int i = 0; i < 5; ++i)
        DoExplosions(0.004);
    EXPECT_EQ(e.m_count, 0) << "after five steps the time only equals the period";
    DoExplosions(0.004);
    EXPECT_EQ(e.m_count, 1);
    EXPECT_EQ(e.m_colorArray[0], 5);
    RunOut();
    const Terrain& terrain = getTerrain();
    // The disc is centred at y 302 with radius 10: 6 across and 6 down lie inside it, 13 down lies
    // outside.
    EXPECT_EQ(terrain.MaskAt(400, EXPLOSION_FLOOR + 2), 0);
    EXPECT_EQ(terrain.MaskAt(406, EXPLOSION_FLOOR + 2), 0);
    EXPECT_EQ(terrain.MaskAt(400, EXPLOSION_FLOOR + 8), 0);
    EXPECT_NE(terrain.MaskAt(400, EXPLOSION_FLOOR + 15), 0) << "only the disc is cut";
    EXPECT_TRUE(areDirtZonesHeld()) << "the hole's square waits for the dirt fall";
}

TEST_F(ExplosionTest, EachTankIsHurtOnceWithAFallOffByDistance)
{
    createTanks(0, 2, 100);
    createTanks(1, 3, 500);
    setCurrentTank(0);
    DoTanks(0.004); // the tanks' centres
    const Tank& target = *getTank(1);
    const int32_t radius = 40, damage = 100;
    EXPLOSION_STRUCT* record = Record("RADIUS: " + std::to_string(radius) + " DAMAGE: " + std::to_string(damage) +
                                      " DRAW_DIRECTION: EXPLOSION_OUT ERASE_DIRECTION: EXPLOSION_OUT");
    for (int32_t d : {0, 15, 16, 30, 53}) {
        SCOPED_TRACE(d);
        resetShotDamage(1000000);
        playerRecord(0).score = 0;
        Launch(record, int32_t(target.m_shieldX) + d, int32_t(target.m_shieldY));
        RunOut();
        // Full damage reaches 15 from the centre. Beyond that integer division rounds down: 100 *
        // 39 / 40 is 97 at 16, then 62 at 30 and 5 at 53, the last distance that counts because 53
        // - 14 equals radius - 1.
        const int32_t expected = d <= 15 ? damage : d - 14 <= radius - 1 ? damage * (radius - d + 15) / radius : 0;
        EXPECT_EQ(playerRecord(0).score, expected) << "credited once to the shooter";
        ResetExplosions();
    }
}

} // namespace
