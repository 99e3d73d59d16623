#include "core/containers/ReusableValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

TEST(ReusableValue, IsFreeOnlyOnceEveryPointerHandedOutIsGone)
{
    ReusableValue<Bytes> value;
    EXPECT_FALSE(value.IsFree()) << "nothing to reuse yet";
    value.Replace(std::make_shared<Bytes>(4, 1));
    EXPECT_TRUE(value.IsFree());
    auto first = value.HandOut();
    auto copy = first;
    EXPECT_FALSE(value.IsFree());
    first.reset();
    EXPECT_FALSE(value.IsFree()) << "a copy is still held";
    copy.reset();
    EXPECT_TRUE(value.IsFree());

    // A value replaced while held stays whole with its holder.
    auto held = value.HandOut();
    value.Replace(std::make_shared<Bytes>(4, 2));
    EXPECT_TRUE(value.IsFree());
    value.Get()[0] = 9;
    EXPECT_EQ(*held, Bytes(4, 1));
}

// Another thread reads a value it was handed and lets it go; the owner learns that from the
// value alone (the flag below orders nothing) and writes it again only after those reads. A
// thread-sanitizer build tells a write that could meet them.
TEST(ReusableValue, AValueLetGoOnAnotherThreadIsWrittenAgainOnlyAfterItsReads)
{
    ReusableValue<Bytes> value;
    value.Replace(std::make_shared<Bytes>(4096, 1));
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> letGo{false};
        uint32_t sum = 0;
        std::thread reader([&, handed = value.HandOut()]() mutable {
            for (uint8_t byte : *handed)
                sum += byte;
            handed.reset();
            letGo.store(true, std::memory_order_relaxed);
        });
        while (!letGo.load(std::memory_order_relaxed) || !value.IsFree())
            std::this_thread::yield();
        std::fill(value.Get().begin(), value.Get().end(), uint8_t(round + 2));
        reader.join();
        EXPECT_EQ(sum, 4096u * uint32_t(round + 1));
    }
}
