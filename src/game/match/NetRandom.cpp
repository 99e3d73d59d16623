#include "NetRandom.h"

void NetRandom::SetSeed(uint32_t seed)
{
    state = seed;
    tellRandomSeedListeners(listeners, state);
}

uint32_t NetRandom::NextState()
{
    state = Advance(state);
    tellRandomSeedListeners(listeners, state);
    return state;
}

uint32_t NetRandom::Next(uint32_t n)
{
    if (n == 0)
        return 0;
    NextState();
    // A listener may have re-seeded the generator: the answer comes from the state as it is.
    return state % n;
}
