/*
 * Pins the match's random generator to known sequences and then follows who hears its states. The
 * tests on the generator use local instances, so they leave no state behind for one another.
 * Setting a seed and drawing a number both report the new state to the listeners, and a listener
 * may set another seed before the draw has worked out its answer.
 */
#include "game/match/NetRandom.h"
#include "game/match/gameRandom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(NetRandom, SeededSequencesAreTheSharedOnes)
{
    NetRandom one;
    one.SetSeed(1);
    for (uint32_t expected : {0x5EB0A82Fu, 0x1FD75D14u, 0xD2F99F5Eu, 0xB07A00ADu, 0x2CF8A971u})
        EXPECT_EQ(one.NextState(), expected);

    NetRandom other;
    other.SetSeed(12345);
    for (uint32_t expected : {99u, 90u, 7u, 2u, 5u})
        EXPECT_EQ(other.Next(100), expected);
}

TEST(NetRandom, ZeroIsAFixedPointAndABoundOfZeroDrawsNothing)
{
    NetRandom zero;
    zero.SetSeed(0);
    EXPECT_EQ(zero.NextState(), 0u);
    EXPECT_EQ(zero.Next(1000), 0u);

    NetRandom a, b;
    a.SetSeed(777);
    b.SetSeed(777);
    EXPECT_EQ(a.Next(0), 0u);
    EXPECT_EQ(a.GetState(), 777u);
    EXPECT_EQ(a.Next(50), b.Next(50));
}

struct Recorder : RandomSeedListener {
    std::vector<uint32_t> heard;
    void randomSeedChanged(uint32_t state) override { heard.push_back(state); }
};

// Re-seeds the generator it follows, as the match model may.
struct Reseeder : RandomSeedListener {
    // Set by the test before the first seed, as the callback uses it without a null check.
    NetRandom* generator = nullptr;
    void randomSeedChanged(uint32_t state) override
    {
        // SetSeed notifies listeners again from inside this callback, so the test for 42 ends the
        // recursion: 5 leads to 42, and 42 leads nowhere.
        if (state != 42)
            generator->SetSeed(42);
    }
};

TEST(NetRandom, ListenersHearEveryStateOnceAndAReseedReachesTheAnswer)
{
    NetRandom generator;
    Recorder recorder;
    addRandomSeedListener(generator.Listeners(), &recorder);
    addRandomSeedListener(generator.Listeners(), &recorder);
    addRandomSeedListener(generator.Listeners(), nullptr);
    generator.SetSeed(1);
    generator.NextState();
    generator.Next(0);
    EXPECT_EQ(recorder.heard, (std::vector<uint32_t>{1u, 0x5EB0A82Fu}));

    NetRandom reseeded;
    Reseeder reseeder;
    reseeder.generator = &reseeded;
    addRandomSeedListener(reseeded.Listeners(), &reseeder);
    reseeded.SetSeed(5);
    EXPECT_EQ(reseeded.GetState(), 42u);
    EXPECT_EQ(reseeded.Next(10), 2u); // 42 mod 10, after the listener re-seeded it
}

TEST(GameRandom, LocalSeedsAreNeverZeroAndATestRunFixesThem)
{
    setFixedMatchSeed(99);
    EXPECT_EQ(localMatchSeed(), 99u);
    seedGameRandomLocally();
    EXPECT_EQ(getGameRandom().GetState(), 99u);
    // A fixed seed of 0 lifts the fixing.
    setFixedMatchSeed(0);
    EXPECT_NE(localMatchSeed(), 0u);
}

} // namespace
