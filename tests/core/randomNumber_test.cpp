#include "core/math/randomNumber.h"

#include "platform/cp_time.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// One step of the generator written with 128-bit arithmetic, so the wrap-around is checked
// against an independent computation.
uint64_t referenceStep(uint64_t s)
{
    const unsigned __int128 wrap = static_cast<unsigned __int128>(1) << 64;
    const unsigned __int128 minusConstant = wrap - 1117695901u;
    const unsigned __int128 next = static_cast<unsigned __int128>(s & 1) * 1588635695u +
                                   static_cast<unsigned __int128>(s >> 1) * minusConstant;
    return uint64_t(next % wrap);
}

} // namespace

TEST(RandomNumber, UnseededStateStaysZero)
{
    // In a process of its own, where nothing has seeded the generator yet.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 5; ++i)
                if (randomNumber(1000) != 0)
                    std::exit(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RandomNumber, FollowsTheWrappedSequenceFromTheClockSeed)
{
    const int64_t before = cp_getTimeMs();
    uint64_t state = seedRandomFromTime();
    EXPECT_GE(int64_t(state), before);
    EXPECT_LE(int64_t(state), cp_getTimeMs());

    const uint64_t moduli[] = {UINT64_MAX, 7, 1, 1000003, 2, 0xFFFFFFFFull};
    for (uint64_t n : moduli) {
        state = referenceStep(state);
        EXPECT_EQ(randomNumber(n), state % n) << "n=" << n;
    }
}

TEST(RandomNumber, ZeroRangeNeitherAnswersNorAdvances)
{
    uint64_t state = seedRandomFromTime();
    EXPECT_EQ(randomNumber(0), 0u);
    EXPECT_EQ(randomNumber(0), 0u);
    state = referenceStep(state);
    EXPECT_EQ(randomNumber(UINT64_MAX), state % UINT64_MAX);
}
