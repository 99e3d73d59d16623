/*
 * Maintains the caller's set of raw pointers and walks it to report a state. Nothing here deletes
 * a listener, and each must stay alive while the set holds it.
 */
#include "RandomSeedListener.h"

#include "platform/cp_log.h"

void addRandomSeedListener(RandomSeedListenerSet& listeners, RandomSeedListener* listener)
{
    if (!listener) {
        cp_log("Tried to add NULL random seed listener\n");
        return;
    }
    listeners.insert(listener);
}

void clearRandomSeedListeners(RandomSeedListenerSet& listeners)
{
    listeners.clear();
}

void tellRandomSeedListeners(const RandomSeedListenerSet& listeners, const uint32_t& state)
{
    for (RandomSeedListener* listener : listeners)
        listener->randomSeedChanged(state);
}
