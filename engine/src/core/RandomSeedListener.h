// Followers of a seedable random generator: each is told every new state the generator
// takes, so that an object (the match model) can follow the random sequence of a match.
#pragma once

#include <cstdint>
#include <set>

class RandomSeedListener {
public:
    virtual ~RandomSeedListener() = default;
    virtual void randomSeedChanged(uint32_t state) = 0;
};

// A generator's listeners: ordered by pointer value, each held once, none owned.
using RandomSeedListenerSet = std::set<RandomSeedListener*>;

// A null listener is refused with a log line; one already present is not added again.
void addRandomSeedListener(RandomSeedListenerSet& listeners, RandomSeedListener* listener);
void clearRandomSeedListeners(RandomSeedListenerSet& listeners);

// Tells each listener in order the generator's state as it is at that moment: a listener
// may re-seed the generator, and the next one then hears the new state. Listeners must not
// add or remove listeners while they are told.
void tellRandomSeedListeners(const RandomSeedListenerSet& listeners, const uint32_t& state);
