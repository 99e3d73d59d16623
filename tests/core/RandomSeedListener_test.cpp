/*
 * Checks a set of listeners that are told the state of a random generator. Recorder keeps what it
 * hears, while Reseeder overwrites the caller's state variable in the middle of a round, so the
 * state has to be read afresh for each listener.
 */
#include "core/RandomSeedListener.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Recorder : RandomSeedListener {
    std::vector<uint32_t> heard;
    void randomSeedChanged(uint32_t state) override { heard.push_back(state); }
};

// Re-seeds the generator whose state it hears.
struct Reseeder : RandomSeedListener {
    // Must point at the very variable passed to tellRandomSeedListeners, and be set before the
    // round starts.
    uint32_t* generatorState = nullptr;
    void randomSeedChanged(uint32_t) override { *generatorState = 77; }
};

} // namespace

TEST(RandomSeedListeners, EachListenerHearsEveryStateOnce)
{
    RandomSeedListenerSet listeners;
    Recorder a, b;
    addRandomSeedListener(listeners, &a);
    // Adding the same listener twice keeps one entry; otherwise a would hear 5 twice.
    addRandomSeedListener(listeners, &a);
    addRandomSeedListener(listeners, &b);
    EXPECT_EQ(listeners.size(), 2u);

    uint32_t state = 5;
    tellRandomSeedListeners(listeners, state);
    EXPECT_EQ(a.heard, std::vector<uint32_t>{5});
    EXPECT_EQ(b.heard, std::vector<uint32_t>{5});

    clearRandomSeedListeners(listeners);
    tellRandomSeedListeners(listeners, state);
    EXPECT_EQ(a.heard.size(), 1u);
}

TEST(RandomSeedListeners, NullIsRefusedWithALogLine)
{
    TempFolders folders;
    RandomSeedListenerSet listeners;
    addRandomSeedListener(listeners, nullptr);
    EXPECT_TRUE(listeners.empty());
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("Tried to add NULL random seed listener\n"), std::string::npos);
}

TEST(RandomSeedListeners, ListenersAfterAReseedHearTheNewState)
{
    uint32_t state = 1;
    Reseeder reseeder;
    reseeder.generatorState = &state;
    Recorder first, second;
    RandomSeedListenerSet listeners;
    for (RandomSeedListener* l : std::vector<RandomSeedListener*>{&first, &reseeder, &second})
        addRandomSeedListener(listeners, l);

    tellRandomSeedListeners(listeners, state);
    // The set's order is by address; whoever comes after the reseeder hears 77.
    for (const Recorder* r : {&first, &second}) {
        ASSERT_EQ(r->heard.size(), 1u);
        // The expected value is worked out, not fixed, because the order of local variables in
        // memory is up to the compiler. The casts compare base addresses, the pointers the set
        // holds.
        const bool after = static_cast<const RandomSeedListener*>(r) > static_cast<const RandomSeedListener*>(&reseeder);
        EXPECT_EQ(r->heard[0], after ? 77u : 1u);
    }
}
