/*
 * Steps particle lists by hand and checks movement, fading, removal in terrain, slot reuse and the
 * log dump. Work is done on every second Do call with the time of both, so the tests call
 * Do(0.004) in pairs and expect the effect of 0.008 s. Live particles form a chain of slot indices
 * from m_first to m_last that ends in -1, and the tests read it and the slots directly. A removed
 * particle stays readable in its slot, with delFlag set.
 */
#include "game/effects/GameParticleList.h"

#include "graphics/images/Image.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class GameParticleListTest : public ::testing::Test {
protected:
    TempFolders folders;
    GameParticleList list;

    // No gravity, no terrain and 384 fade ticks a second, so in the shared list only fading can
    // drop a particle.
    void SetUp() override { list.Init(10, 10, 0, nullptr, false, 0, 384); }

    // Slots in chain order. The walk ends only at -1, so it must not be used on a chain that has
    // been made circular.
    std::vector<int32_t> chain() const
    {
        std::vector<int32_t> slots;
        for (int32_t i = list.m_first; i != -1; i = list.particles[i].next)
            slots.push_back(i);
        return slots;
    }

    std::string log() const { return readTextFile(folders.Save("log.txt")); }
};

TEST_F(GameParticleListTest, ParticlesMoveFirstOnTheSecondStepByBothSteps)
{
    GameParticleList falling;
    // Gravity of 100 over 0.008 s adds 0.8 to vy, and the speed of 100 moves x by 0.8.
    falling.Init(10, 10, 0, nullptr, false, 100, 384);
    const int32_t slot = falling.Add(1, 2, 3, 255, nullptr, 10, 20, 100, 0);
    falling.Do(0.004);
    EXPECT_EQ(falling.particles[slot].x, 10);
    EXPECT_EQ(falling.particles[slot].vy, 0);
    falling.Do(0.004);
    // Gravity first, then the move with the new speed.
    EXPECT_DOUBLE_EQ(falling.particles[slot].vy, 0.8);
    EXPECT_DOUBLE_EQ(falling.particles[slot].x, 10.8);
    EXPECT_DOUBLE_EQ(falling.particles[slot].y, 20 + 0.008 * 0.8);
}

TEST_F(GameParticleListTest, FadeTicksTakeOneUnitAndDropParticlesAtFortyOne)
{
    // Far above 255 so that it outlives the whole test, which takes over 300 ticks; from 255 it
    // would reach 41 after 214.
    const int32_t strong = list.Add(0, 0, 0, 100000, nullptr, 0, 0, 0, 0);
    const int32_t at44 = list.Add(0, 0, 0, 44, nullptr, 0, 0, 0, 0);
    list.Add(0, 0, 0, 42, nullptr, 0, 0, 0, 0);
    list.Do(0.004);
    list.Do(0.004);
    // Three ticks: 44 goes to 41 and stays; 42 goes to 41 and is dropped at the next tick.
    EXPECT_EQ(chain(), (std::vector<int32_t>{strong, at44}));
    EXPECT_EQ(list.particles[at44].a, 41);
    list.Do(0.004);
    list.Do(0.004);
    EXPECT_EQ(chain(), std::vector<int32_t>{strong});

    // 384 ticks a second over steps of 0.008 s: 3 ticks mostly, 4 now and then.
    int previous = list.particles[strong].a, fours = 0;
    // A pair is worth 384 * 0.008 = 3.072 ticks. The leftover 0.072 adds up to 7.2 extra ticks
    // over 100 pairs, so about 7 of them take 4, give or take one for the fraction carried in.
    for (int call = 0; call < 100; ++call) {
        list.Do(0.004);
        list.Do(0.004);
        const int ticks = previous - list.particles[strong].a;
        EXPECT_TRUE(ticks == 3 || ticks == 4) << ticks;
        fours += ticks == 4;
        previous = list.particles[strong].a;
    }
    EXPECT_GE(fours, 6);
    EXPECT_LE(fours, 8);
}

TEST_F(GameParticleListTest, AnEmptyListStillConsumesFadeTime)
{
    // An odd number of calls leaves half a pair pending. If the 0.4 s already stepped were saved
    // up instead of consumed, the particle added next would lose over 150 units at once.
    for (int i = 0; i < 101; ++i)
        list.Do(0.004);
    EXPECT_LE(list.m_fadeAccumulator, list.m_fadeSpeed);
    const int32_t slot = list.Add(0, 0, 0, 255, nullptr, 0, 0, 0, 0);
    list.Do(0.004); // the odd call that started above completes here
    const int ticks = 255 - list.particles[slot].a;
    EXPECT_TRUE(ticks == 3 || ticks == 4) << ticks;
}

TEST_F(GameParticleListTest, ParticlesInSolidTerrainAreDroppedWhenAsked)
{
    const PixelFormat mask8 = PixelFormat::Make(8, 0, 0, 0, 0xFF);
    Image mask;
    ASSERT_TRUE(mask.Create(10, 10, &mask8));
    for (int y = 0; y < 10; ++y)
        mask.pixels[size_t(y) * size_t(mask.pitch) + 5] = 1; // a wall at column 5
    GameParticleList solid;
    // One fade tick a second keeps fading out of the way, so a set delFlag can only come from the
    // terrain check. Points outside the mask are dropped too: x = -1.5 truncates to column -1, and
    // y = 10.2 to row 10, one past the last.
    solid.Init(10, 10, 0, &mask, true, 0, 1);
    const int32_t flying = solid.Add(0, 0, 0, 255, nullptr, 2, 3, 200, 0);
    const int32_t edge = solid.Add(0, 0, 0, 255, nullptr, -0.5, 3, 0, 0); // truncates to column 0
    const int32_t left = solid.Add(0, 0, 0, 255, nullptr, -1.5, 3, 0, 0);
    const int32_t below = solid.Add(0, 0, 0, 255, nullptr, 3, 10.2, 0, 0);
    solid.Do(0.004);
    solid.Do(0.004);
    // 2 + 200 * 0.008 = 3.6, still in column 3 and short of the wall.
    EXPECT_DOUBLE_EQ(solid.particles[flying].x, 3.6);
    EXPECT_FALSE(solid.particles[flying].delFlag);
    EXPECT_FALSE(solid.particles[edge].delFlag);
    EXPECT_TRUE(solid.particles[left].delFlag);
    EXPECT_TRUE(solid.particles[below].delFlag);
    solid.Do(0.004);
    solid.Do(0.004); // 5.2: inside the wall
    EXPECT_TRUE(solid.particles[flying].delFlag);

    // Without the flag the terrain only hides them.
    GameParticleList hidden;
    hidden.Init(10, 10, 0, &mask, false, 0, 1);
    const int32_t through = hidden.Add(0, 0, 0, 255, nullptr, 5, 3, 0, 0);
    hidden.Do(0.004);
    hidden.Do(0.004);
    EXPECT_FALSE(hidden.particles[through].delFlag);
}

TEST_F(GameParticleListTest, ClearedListsStartAgainAtSlotZero)
{
    for (int i = 0; i < 3; ++i)
        list.Add(0, 0, 0, 255, nullptr, 0, 0, 0, 0);
    clearParticleLists(list);
    EXPECT_EQ(list.m_first, -1);
    EXPECT_EQ(list.m_last, -1);
    EXPECT_EQ(list.Add(0, 0, 0, 255, nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(list.Add(0, 0, 0, 255, nullptr, 0, 0, 0, 0), 1);
    EXPECT_EQ(list.m_size, 10);
}

TEST_F(GameParticleListTest, TheDumpStopsOnACircularChain)
{
    list.OutputParticleLog();
    EXPECT_EQ(log().find("OutputParticleLog"), std::string::npos); // not without the log flag

    for (int i = 0; i < 3; ++i)
        list.Add(0, 0, 0, 255, nullptr, 0, 0, 0, 0);
    // Joins the end back to the start, so following next never reaches -1 and only the dump's own
    // limit can stop it.
    list.particles[list.m_last].next = list.m_first;
    list.SetLogFlag(true);
    list.OutputParticleLog();
    const std::string text = log();
    EXPECT_NE(text.find("m_size=10\n"), std::string::npos);
    EXPECT_NE(text.find("ERROR: OutputParticleLog is infinite looping.  count=21 m_size=10.  Breaking out of loop!"),
              std::string::npos);
    size_t lines = 0;
    for (size_t at = text.find(": index="); at != std::string::npos; at = text.find(": index=", at + 1))
        ++lines;
    EXPECT_EQ(lines, 21u + 6u); // 2 x 10 + 1 along the chain, then the free slots below the top
    EXPECT_NE(text.find("[end]---- OutputParticleLog ----"), std::string::npos);
}

TEST_F(GameParticleListTest, RemovingAParticleTwiceStopsTheProgram)
{
    // An alpha of 1 is already below 41, so the first fade tick tries to remove the particle,
    // finds delFlag set and ends the program. The death test runs its block in a child process,
    // which leaves this process alive; the block needs both calls because the first one does no
    // work.
    const int32_t slot = list.Add(0, 0, 0, 1, nullptr, 0, 0, 0, 0);
    list.particles[slot].delFlag = 1; // a chain that lost track of its particle
    list.SetLogFlag(true);
    EXPECT_DEATH(
        {
            list.Do(0.004);
            list.Do(0.004);
        },
        "removed twice");
}

} // namespace
