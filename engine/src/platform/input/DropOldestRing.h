// A fixed ring that keeps the newest entries: a push into a full ring drops the oldest. The
// head names the oldest entry and the tail the newest; when the ring is empty both name the
// slot that the next push fills. No lock: its owner guards it where threads share it.
#pragma once

#include <cstdint>

template <typename T, int32_t N>
struct DropOldestRing {
    T slots[N] = {};
    int32_t head = 0;
    int32_t tail = 0;
    int32_t count = 0;

    void Push(const T& value)
    {
        if (count >= 1)
            tail = (tail + 1) % N;
        slots[tail] = value;
        if (count == N)
            head = (head + 1) % N;
        else
            ++count;
    }

    // Takes the oldest entry and zeroes its slot; false when the ring is empty.
    bool Pop(T& out)
    {
        if (count == 0)
            return false;
        out = slots[head];
        slots[head] = T{};
        if (count >= 2)
            head = (head + 1) % N;
        --count;
        return true;
    }

    // The oldest entry for which the test holds, or null.
    template <typename Test>
    T* Find(Test test)
    {
        for (int32_t i = 0; i < count; ++i)
            if (test(slots[(head + i) % N]))
                return &slots[(head + i) % N];
        return nullptr;
    }

    // Takes the oldest entry for which the test holds out of the ring, the newer ones moving up
    // a place; false when none does.
    template <typename Test>
    bool Take(Test test, T& out)
    {
        T* found = Find(test);
        if (!found)
            return false;
        out = *found;
        int32_t at = int32_t(found - slots);
        while (at != tail) {
            const int32_t next = (at + 1) % N;
            slots[at] = slots[next];
            at = next;
        }
        slots[tail] = T{};
        if (count >= 2)
            tail = (tail + N - 1) % N;
        --count;
        return true;
    }

    void Clear()
    {
        for (T& slot : slots)
            slot = T{};
        head = tail = count = 0;
    }
};
