/*
 * Sorts the keys in ascending order, in place, with a recursive quicksort. sortByKey wraps the raw
 * arrays in Items, whose swap applies each exchange to the keys and to every array present, so an
 * index names the same item in all of them.
 */
#include "sortByKey.h"

#include <cstring>
#include <utility>

namespace {

struct Items {
    uint8_t* keys;
    size_t keySize;
    uint8_t* a;
    uint8_t* b;
    uint8_t* c;

    int32_t key(int i) const
    {
        // Copied as bytes, so the key needs no alignment.
        int32_t k;
        std::memcpy(&k, keys + size_t(i) * keySize, sizeof k);
        return k;
    }

    void swap(int i, int j) const
    {
        if (i == j)
            return;
        swapBytes(keys, keySize, i, j);
        if (a)
            swapBytes(a, 48, i, j);
        if (b)
            swapBytes(b, 48, i, j);
        if (c)
            swapBytes(c, 12, i, j);
    }

    static void swapBytes(uint8_t* base, size_t size, int i, int j)
    {
        uint8_t* p = base + size_t(i) * size;
        uint8_t* q = base + size_t(j) * size;
        for (size_t n = 0; n < size; ++n)
            std::swap(p[n], q[n]);
    }
};

// A three-way partition around the first key of the range: smaller keys gather at the front,
// larger ones at the back. The smaller part recurses; the larger part loops.
void sortRange(const Items& items, int first, int end)
{
    while (end - 1 > first) {
        int i = first + 1;
        const int32_t pivot = items.key(first);
        int j = first;
        int k = end;
        // Among the keys already visited, those before j are smaller than the pivot and those from
        // j on equal it; from k on they are larger. Keys 2, 3, 1, 2 become 1, 2, 2, 3 with j = 1
        // and k = 3.
        while (i < k) {
            while (i < k && pivot < items.key(i)) {
                items.swap(i, k - 1);
                --k;
            }
            // The loop above may have brought k down to i, where a larger key now sits.
            if (i < k && items.key(i) < pivot) {
                items.swap(j, i);
                ++j;
            }
            ++i;
        }
        sortRange(items, first, j);
        if (end - 1 <= k)
            return;
        first = k;
    }
}

} // namespace

void sortByKey(int count, bool keyRecords, void* keys, void* a, void* b, void* c)
{
    if (count < 1 || !keys)
        return;
    const Items items{static_cast<uint8_t*>(keys), keyRecords ? size_t(12) : sizeof(int32_t),
                      static_cast<uint8_t*>(a), static_cast<uint8_t*>(b), static_cast<uint8_t*>(c)};
    sortRange(items, 0, count);
}
