// The engine's own random generator, for effects that need not agree between two devices
// (fog puffs, lightning shapes, overlay colours). Match randomness never comes from here.
#pragma once

#include <cstdint>

// The next value in [0, n); 0 (without advancing) when n is 0.
uint64_t randomNumber(uint64_t n);
// Seeds the generator with the wall clock in milliseconds and returns that seed.
uint64_t seedRandomFromTime();
