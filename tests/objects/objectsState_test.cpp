// The terrain-shaping and burning classes together: the same launches on the same terrain
// with the same seed give the same objects, terrain and state hash at every step, and every
// shot of them ends.
#include "ObjectFixture.h"

#include "core/StateHash.h"
#include "game/match/NetRandom.h"
#include "game/tanks/Tank.h"
#include "game/match/gameRandom.h"
#include "weapons/triggers/triggers.h"

#include <cstring>
#include <vector>

namespace {

// Checks that a mixed shot is repeatable by playing it from a restored start and comparing lists
// of hashes. SetUp loads one named record for each class, and PlayShot finds them by name,
// launches them together and steps until nothing is active. Each step adds one hash over the
// object classes, and a hash of the terrain mask closes the list. Two lists are therefore equal
// only if the number of steps, the hashed states and the final terrain agree.
class ObjectsStateTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        ClearTanks();
        createTanks(0, 0, 60);
        createTanks(1, 0, 260);
        // The centres are written by hand, which puts the tanks at known places near the launches.
        getTank(0)->m_shieldX = 60;
        getTank(0)->m_shieldY = 92;
        getTank(1)->m_shieldX = 260;
        getTank(1)->m_shieldY = 92;
        const struct {
            int kind;
            const char* name;
            const char* body;
        } sections[] = {
            {ACTION_MAGICWALL, "Wall", "{ WIDTH: 12 HEIGHT: 30 DIRT_INDEX: 3 LOW_COLOR: 10 10 10 HIGH_COLOR: 200 90 0 }"},
            {ACTION_DIRTSLINGER, "Fan", "{ WIDTH: 20 HEIGHT: 25 DIRT_INDEX: 4 ANGLE_JITTER_RANGE: 40 }"},
            {ACTION_DIRTMOVER, "Borer", "{ MIN_WIDTH: 4 MAX_WIDTH: 10 HEIGHT: 60 THICKNESS: 4 DIRTFALL_FLAG: TRUE }"},
            {ACTION_ZAPPER, "Zap", "{ LOW_ALPHA: 10 HIGH_ALPHA: 90 FLASH_PER_SECOND: 3 ACTIVE_TIME: 700 DAMAGE: 5 }"},
            {ACTION_FIRE, "Flame", "{ BURN_TIME: 900 GRAVITY_FLAG: TRUE DAMAGE_PER_SECOND: 30 DAMAGE_RADIUS: 8 "
                                   "DRAW_ANIM_SPEED: 10 FLICKER_FLAG: TRUE }"},
            {ACTION_FOG, "Haze", "{ BURN_TIME: 800 GRAVITY_FLAG: TRUE DAMAGE_PER_SECOND: 10 DAMAGE_RADIUS: 20 }"},
            {ACTION_DEBRIS, "Rubble", "{ RADIUS_FPS: 120 FILL_AIR_FLAG: TRUE FILL_DIRT_FLAG: TRUE DIRT_INDEX: 0 }"},
        };
        // The names must match those in PlayShot's launch list, which is how the records are found
        // again.
        for (const auto& s : sections)
            getActionClass(s.kind).loadConfig(s.body, s.name);
    }
    void TearDown() override
    {
        ClearTanks();
        ObjectTest::TearDown();
    }

    // Launches one of each (fires and slingers in a spread) and steps until all have ended;
    // the state hash after every step, then the terrain's mask.
    std::vector<uint64_t> PlayShot(uint32_t seed)
    {
        // Terrain, seed and weapon host are all put back before the first launch, because anything
        // carried over from an earlier call could change the hashes for the same seed.
        ResetTerrain();
        getGameRandom().SetSeed(seed);
        // A new weapon host hands out the same serial numbers again.
        host().Shutdown();
        host().Init();
        const struct {
            const char* name;
            int count;
            double x, y, angle, power;
        } launches[] = {
            {"Wall", 1, 160, kGround, 0, 0},   {"Fan", 3, 120, kGround, 0, 0}, {"Borer", 1, 200, 96, 20, 0},
            {"Zap", 1, 60, 90, 0, 0},          {"Flame", 8, 150, 60, 250, 30}, {"Haze", 2, 100, 60, 270, 10},
            {"Rubble", 1, 230, kGround, 0, 5},
        };
        for (const auto& l : launches) {
            int kind = 0;
            void* record = findAction(l.name, &kind);
            // Copies step by 9 in x and 13 in angle: the three Fan launches start at 120, 129 and
            // 138 with angles 0, 13 and 26.
            for (int i = 0; i < l.count; ++i)
                getActionCreator(kind)(0, record, 0, l.x + 9 * i, l.y, 0, 0, l.angle + 13 * i, l.power, 1, 2, 3, 4);
        }
        std::vector<uint64_t> hashes;
        // The limit of 5000 steps keeps an object that never ends from hanging the test; AnyActive
        // then still returns true afterwards.
        for (int step = 0; step < 5000 && AnyActive(); ++step) {
            StepObjects(1);
            // A fresh hash each step means the first unequal entry of two lists names the step
            // where they parted.
            StateHash hash;
            for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
                if (auto hashState = getActionClass(kind).hashState)
                    hashState(hash);
            hashes.push_back(hash.Value());
        }
        StateHash terrain;
        // Only kWidth bytes of each row are hashed, so padding up to the pitch cannot affect the
        // result.
        for (int y = 0; y < kHeight; ++y)
            terrain.AddBytes(mask.pixels + y * mask.pitch, kWidth);
        hashes.push_back(terrain.Value());
        return hashes;
    }
    // Covers the same range of kinds as the hash loop in PlayShot, and passes over a class that
    // has no active function.
    static bool AnyActive()
    {
        for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
            if (auto active = getActionClass(kind).active; active && active())
                return true;
        return false;
    }
};

TEST_F(ObjectsStateTest, TheSameShotGivesTheSameStateAndEnds)
{
    const std::vector<uint64_t> first = PlayShot(99);
    EXPECT_FALSE(AnyActive()) << "every object of the shot has ended";
    // Guards against a hollow match: two shots that ended at once would also compare equal. The
    // count includes the terrain entry, so over 100 entries means at least 100 steps.
    ASSERT_GT(first.size(), 100u);
    EXPECT_EQ(PlayShot(99), first);
    EXPECT_NE(PlayShot(100), first) << "the slingers' jitter follows the seed";
}

} // namespace
