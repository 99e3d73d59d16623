// Exact-size arrays of plain elements. There is no append: every resize discards the contents
// and hands back a zeroed block of exactly the requested size, which the owner fills by index.
// The owner may lower `count` below `capacity` to mark how many elements are in use.
//
// Sizes come from content (a text's letters, a shape's segments), so a block is checked as the
// standard containers check theirs: one whose bytes do not fit `byteSize`, a negative count (a
// size computed past its type) or one the system does not give throws std::bad_alloc, the
// array left empty, and whoever asked for the work refuses it.
#pragma once

#include "core/math/shapes2d.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

template <typename T>
struct DynArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");

    T* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t byteSize = 0;

    DynArray() = default;
    DynArray(const DynArray&) = delete;
    DynArray& operator=(const DynArray&) = delete;
    ~DynArray() { Free(); }

    void Free()
    {
        std::free(data);
        data = nullptr;
        count = capacity = byteSize = 0;
    }

    // Copies the whole allocated block of other (its capacity), keeping its count.
    void Assign(const DynArray& other)
    {
        if (&other == this)
            return;
        allocate(other.capacity);
        if (byteSize > 0)
            std::memcpy(data, other.data, size_t(byteSize));
        count = other.count;
    }

    void Resize(int64_t n) { allocate(n); }

    // Copies only the used part of other.
    void AssignUsed(const DynArray& other)
    {
        if (&other == this)
            return;
        allocate(other.count);
        if (byteSize > 0)
            std::memcpy(data, other.data, size_t(byteSize));
    }

protected:
    void allocate(int64_t n)
    {
        Free();
        if (n == 0)
            return;
        if (n < 0 || uint64_t(n) > uint64_t(std::numeric_limits<int32_t>::max()) / sizeof(T))
            throw std::bad_alloc();
        data = static_cast<T*>(std::calloc(size_t(n), sizeof(T)));
        if (!data)
            throw std::bad_alloc();
        count = capacity = int32_t(n);
        byteSize = int32_t(n * int64_t(sizeof(T)));
    }
};

using DynArray16 = DynArray<Point2d>;
using DynArray32 = DynArray<Segment2d>;
using DynArrayInt = DynArray<int32_t>;
// Per-vertex values kept beside triangle data.
using DynArrayIndex = DynArray<int32_t>;

struct DynArray48 : DynArray<Triangle2d> {
    // n zeroed triangles holding the first min(n, other's count) of other.
    void AssignResized(const DynArray48& other, int64_t n)
    {
        if (&other == this)
            return;
        allocate(n);
        count = std::min(count, other.count);
        const int32_t bytes = std::min(byteSize, other.byteSize);
        if (bytes > 0)
            std::memcpy(data, other.data, size_t(bytes));
    }
};
