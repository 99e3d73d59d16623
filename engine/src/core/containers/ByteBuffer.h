// Bytes whose buffer grows without being cleared first: for data that is read or decoded into
// it at once, where clearing megabytes only to overwrite them costs a pass over the memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Makes new elements without a value (default-initialised), so resize leaves them as they are.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using ByteBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;
