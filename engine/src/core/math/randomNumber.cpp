#include "randomNumber.h"

#include "platform/cp_time.h"

namespace {
uint64_t g_randomState = 0;
}

uint64_t randomNumber(uint64_t n)
{
    if (n == 0)
        return 0;
    // Schrage's split of 1588635695 for 2^32 - 5, kept without the reduction: the sequence
    // is the whole wrapped 64-bit result.
    const uint64_t s = g_randomState;
    g_randomState = (s & 1) * 1588635695ull + (s >> 1) * (0ull - 1117695901ull);
    return g_randomState % n;
}

uint64_t seedRandomFromTime()
{
    g_randomState = uint64_t(cp_getTimeMs());
    return g_randomState;
}
