/*
 * Lends out the generator held by the current match and picks the seed for a local start. Draws,
 * listeners and seeding reach it through getGameRandom, so they act on whichever match getMatch
 * returns at that moment. The fixed seed is kept here, outside the match, and so stays set from
 * one match to the next.
 */
#include "gameRandom.h"

#include "Match.h"
#include "NetRandom.h"

#include "platform/cp_app.h"
#include "platform/cp_time.h"

namespace {

uint32_t fixedMatchSeed = 0;

// Any non-zero value would do; the clock reads 0 only once in about 49.7 days.
constexpr uint32_t SEED_IN_PLACE_OF_ZERO = 1;

} // namespace

NetRandom& getGameRandom()
{
    cp_assertGameThread("getGameRandom");
    return getMatch().random;
}

void addRandomSeedListener(RandomSeedListener* listener)
{
    cp_assertGameThread("addRandomSeedListener");
    addRandomSeedListener(getGameRandom().Listeners(), listener);
}

void clearRandomSeedListeners()
{
    clearRandomSeedListeners(getGameRandom().Listeners());
}

int commonNetRndAt(int n, const char*, int)
{
    return int(getGameRandom().Next(uint32_t(n)));
}

void setFixedMatchSeed(uint32_t seed)
{
    cp_assertGameThread("setFixedMatchSeed");
    fixedMatchSeed = seed;
}

uint32_t getFixedMatchSeed()
{
    return fixedMatchSeed;
}

uint32_t localMatchSeed()
{
    const uint32_t seed = fixedMatchSeed ? fixedMatchSeed : uint32_t(cp_getMilliseconds());
    // A clock reading whose low 32 bits are 0 comes out as 1.
    return seed ? seed : SEED_IN_PLACE_OF_ZERO;
}

void seedGameRandomLocally()
{
    cp_assertGameThread("seedGameRandomLocally");
    getGameRandom().SetSeed(localMatchSeed());
}
