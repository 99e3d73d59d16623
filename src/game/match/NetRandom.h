// The game's seedable random generator. Every random choice that shapes a match comes from
// one instance, the match's own (gameRandom.h), so two devices that start a round in the same
// state compute the same round; each new state is told to its listeners (the match model
// follows the sequence that way). The computer player keeps a second instance of its own.
// Game thread only.
#pragma once

#include "core/RandomSeedListener.h"

#include <cstdint>

class NetRandom {
public:
    // state' = (state & 1) * 0x5EB0A82F + (state >> 1) * 0xBD615063, in 32 bits. State 0 is
    // a fixed point, so a generator seeded with 0 answers 0 for ever.
    static uint32_t Advance(uint32_t state) { return (state & 1u) * 0x5EB0A82Fu + (state >> 1) * 0xBD615063u; }

    void SetSeed(uint32_t seed);
    // Advances once and answers the new state.
    uint32_t NextState();
    // Advances once and answers the new state modulo n; 0 for n = 0 without advancing, so a
    // script asking for a number below 0 does not shift the sequence of the two devices.
    uint32_t Next(uint32_t n);

    uint32_t GetState() const { return state; }
    RandomSeedListenerSet& Listeners() { return listeners; }

private:
    uint32_t state = 0;
    RandomSeedListenerSet listeners;
};
