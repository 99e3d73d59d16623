#include "core/containers/ArraySet4.h"
#include "core/containers/ByteBuffer.h"
#include "core/containers/DynArray.h"
#include "core/containers/ParticleList.h"
#include "core/tokens.h"
#include "support/Sanitized.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <sys/resource.h>

TEST(DynArray, ResizeHandsBackAZeroedBlockOfExactSize)
{
    DynArray16 a;
    a.Resize(3);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.capacity, 3);
    EXPECT_EQ(a.byteSize, 48);
    EXPECT_EQ(a.data[2].y, 0.0);
    a.data[0] = {1, 2};
    a.Resize(0);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.byteSize, 0);
}

TEST(DynArray, AssignCopiesTheCapacityAndAssignUsedOnlyTheCount)
{
    DynArrayInt source;
    source.Resize(5);
    for (int i = 0; i < 5; ++i)
        source.data[i] = i + 1;
    source.count = 2;

    DynArrayInt whole;
    whole.Assign(source);
    EXPECT_EQ(whole.count, 2);
    EXPECT_EQ(whole.capacity, 5);
    EXPECT_EQ(whole.data[4], 5);

    DynArrayInt used;
    used.AssignUsed(source);
    EXPECT_EQ(used.count, 2);
    EXPECT_EQ(used.capacity, 2);
    EXPECT_EQ(used.byteSize, 8);
    EXPECT_EQ(used.data[1], 2);

    whole.Assign(whole); // self-assignment keeps the contents
    EXPECT_EQ(whole.data[4], 5);
}

TEST(DynArray, AssignResizedKeepsTheFirstElements)
{
    DynArray48 source;
    source.Resize(5);
    for (int i = 0; i < 5; ++i)
        source.data[i].a.x = i + 1;

    DynArray48 shorter;
    shorter.AssignResized(source, 3);
    EXPECT_EQ(shorter.count, 3);
    EXPECT_EQ(shorter.capacity, 3);
    EXPECT_EQ(shorter.data[2].a.x, 3);

    DynArray48 longer;
    longer.AssignResized(source, 8);
    EXPECT_EQ(longer.count, 5);
    EXPECT_EQ(longer.capacity, 8);
    EXPECT_EQ(longer.data[4].a.x, 5);
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(longer.data[i].a.x, 0);
}

// Content sizes the arrays (a text's letters, a shape's segments): a count whose bytes the
// array cannot count, one computed past its type, or a block the system does not give throws
// as the standard containers do, and leaves the array empty rather than pointing at nothing.
TEST(DynArray, ABlockItCannotHoldThrowsAndLeavesTheArrayEmpty)
{
    const int64_t counts[] = {-1, int64_t(INT_MIN), int64_t(INT_MAX) / 48 + 1, int64_t(1) << 40};
    for (int64_t count : counts) {
        DynArray48 a;
        a.Resize(4);
        EXPECT_THROW(a.Resize(count), std::bad_alloc) << count;
        EXPECT_EQ(a.data, nullptr) << count;
        EXPECT_EQ(a.count, 0) << count;
        EXPECT_EQ(a.capacity, 0) << count;
        EXPECT_EQ(a.byteSize, 0) << count;
    }
    DynArray48 largest;
    EXPECT_NO_THROW(largest.Resize(INT_MAX / 48)) << "as many as its byte size counts";
    EXPECT_EQ(largest.byteSize, INT_MAX / 48 * 48);
}

// With no more memory to give (the process held to a little above what it has), the engine's
// own containers refuse what they cannot get: an array throws, a particle list takes nothing,
// the tag reader leaves out the attributes past it; none uses a block it did not get.
TEST(Containers, MemoryThatIsNotThereIsRefusedNotUsed)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitized build reserves its own memory, past any limit on the process's data";
    EXPECT_EXIT(
        {
            rlimit data{};
            getrlimit(RLIMIT_DATA, &data);
            data.rlim_cur = rlim_t(64) << 20;
            setrlimit(RLIMIT_DATA, &data);
            DynArray48 triangles;
            bool thrown = false;
            try {
                triangles.Resize(INT_MAX / 48);
            } catch (const std::bad_alloc&) {
                thrown = triangles.data == nullptr && triangles.count == 0;
            }
            ParticleList particles;
            particles.Init(INT_MAX / 2, 0, 0, nullptr, false, 0, 384);
            const bool noParticle = particles.Add(0, 0, 0, 0, nullptr, 0, 0, 0, 0) == -1;
            std::string text = "<tag";
            for (int i = 0; i < 60000; ++i)
                text += " a=\"\"";
            text += "/>";
            XmlTag tag;
            readXmlTag(text.c_str(), &tag, text.c_str() + text.size());
            const bool someLeftOut = tag.count > 0 && tag.count < 60000;
            std::exit(thrown && noParticle && someLeftOut ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ArraySet4, AssignCopiesEveryArrayAndValue)
{
    ArraySet4 a;
    a.triangles.Resize(2);
    a.triangles.data[1].c.y = 7;
    a.outline.Resize(1);
    a.originY = 3.5;
    ArraySet4 b;
    b.Assign(a);
    EXPECT_EQ(b.triangles.count, 2);
    EXPECT_EQ(b.triangles.data[1].c.y, 7);
    EXPECT_EQ(b.outline.count, 1);
    EXPECT_EQ(b.segments.data, nullptr);
    EXPECT_EQ(b.originY, 3.5);
    b.Free();
    EXPECT_EQ(b.triangles.data, nullptr);
    EXPECT_EQ(b.originY, 0);
}

TEST(ParticleList, GrowsWhenTheLastFreeSlotIsTaken)
{
    ParticleList list;
    list.Init(2, 2, 0, nullptr, false, 100, 350);
    EXPECT_EQ(list.m_first, -1);
    EXPECT_EQ(list.m_last, -1);
    EXPECT_DOUBLE_EQ(list.m_fadeSpeed, (1000.0 / 350) / 1000.0);
    EXPECT_EQ(list.m_gravity, 100);

    EXPECT_EQ(list.Add(1, 2, 3, 4, nullptr, 10, 20, 1, -1), 0);
    EXPECT_EQ(list.m_size, 2);
    EXPECT_EQ(list.Add(0, 0, 0, 0, nullptr, 0, 0, 0, 0), 1);
    EXPECT_EQ(list.m_size, 4); // grew on taking index 1
    EXPECT_EQ(list.m_emptyCount, 1);
    EXPECT_EQ(list.Add(0, 0, 0, 0, nullptr, 0, 0, 0, 0), 2);

    EXPECT_EQ(list.m_first, 0);
    EXPECT_EQ(list.m_last, 2);
    EXPECT_EQ(list.particles[0].next, 1);
    EXPECT_EQ(list.particles[1].next, 2);
    EXPECT_EQ(list.particles[2].next, -1);
    EXPECT_EQ(list.particles[2].prev, 1);
    EXPECT_EQ(list.particles[0].prev, -1);
    EXPECT_EQ(list.particles[0].x, 10);
    EXPECT_EQ(list.particles[0].a, 4);

    EXPECT_EQ(list.Add(0, 0, 0, 0, nullptr, 0, 0, 0, 0), 3);
    EXPECT_EQ(list.m_size, 6);
    EXPECT_EQ(list.Add(0, 0, 0, 0, nullptr, 0, 0, 0, 0), 4);
}

TEST(ParticleList, AfterResetTheListMustBeSetUpAgain)
{
    ParticleList list;
    list.Init(4, 4, 0, nullptr, false, 0, 384);
    list.Add(0, 0, 0, 0, nullptr, 0, 0, 0, 0);
    list.Free();
    EXPECT_EQ(list.m_first, 0);
    EXPECT_EQ(list.m_last, 0);
    EXPECT_EQ(list.Add(0, 0, 0, 0, nullptr, 0, 0, 0, 0), -1);

    ParticleList empty;
    empty.Init(1, 0, 0, nullptr, false, 0, 384); // nothing to grow by
    EXPECT_EQ(empty.Add(0, 0, 0, 0, nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(empty.Add(0, 0, 0, 0, nullptr, 0, 0, 0, 0), -1);
}

// A buffer crosses the size from which its memory comes in large pages, growing and shrinking:
// every block goes back the way it was taken (a sanitized build names a mismatch) and the bytes
// move with the buffer.
TEST(ByteBuffer, BytesSurviveGrowingIntoAndShrinkingOutOfLargePages)
{
    ByteBuffer bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    for (size_t size : {kLargePageBytes - 1, kLargePageBytes, 3 * kLargePageBytes + 5, size_t(4096)}) {
        SCOPED_TRACE(size);
        bytes.resize(size);
        bytes.shrink_to_fit();
        bytes.back() = 0xAB;
        for (size_t i = 0; i < 1000; ++i)
            ASSERT_EQ(bytes[i], uint8_t(i * 7)) << i;
        EXPECT_EQ(bytes.back(), 0xAB);
    }
}
