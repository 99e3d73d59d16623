// The match's shared random generator: the one NetRandom from which every random choice that
// shapes a match comes (terrain, tank positions, wind, shop offers, the weapon scripts and the
// weapon objects), and the seeds a local match takes. Game thread only.
#pragma once

#include <cstdint>

class NetRandom;
class RandomSeedListener;

// The match's generator (Match); its state passes from one match to the next, so start-up
// and the shop draw from the same sequence as the matches.
NetRandom& getGameRandom();

// The game generator's listeners: a null one is refused with a log line; one present already
// is not added again.
void addRandomSeedListener(RandomSeedListener* listener);
void clearRandomSeedListeners();

// The game generator's next value modulo n (0 without drawing for n = 0). The caller's source
// file and line are not used.
int commonNetRndAt(int n, const char* file, int line);

// A test run fixes the seed that local matches take in place of the millisecond clock, so
// that its matches can be repeated; 0 forgets it.
void setFixedMatchSeed(uint32_t seed);
uint32_t getFixedMatchSeed();
// The seed of a local start (the program's start, a local match after its terrain, the
// computer player's own generator): the fixed seed of a test run when there is one, else the
// millisecond clock. Never 0, which a generator would keep for ever.
uint32_t localMatchSeed();
// Seeds the game generator with localMatchSeed.
void seedGameRandomLocally();
