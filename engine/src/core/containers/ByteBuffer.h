// Bytes whose buffer grows without being cleared first: for data that is read or decoded into
// it at once, where clearing megabytes only to overwrite them costs a pass over the memory.
#pragma once

#include "platform/files/cp_mappedFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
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
    // A bank's megabytes are read into their buffer 4 KB after 4 KB, each a page fault unless
    // the buffer is faulted in large pieces: from a large page's size it takes cp_allocateLarge.
    T* allocate(size_t n)
    {
        if (!isLarge(n))
            return std::allocator<T>::allocate(n);
        void* block = cp_allocateLarge(n * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (isLarge(n))
            std::free(p);
        else
            std::allocator<T>::deallocate(p, n);
    }

private:
    static bool isLarge(size_t n) { return n >= kLargePageBytes / sizeof(T) && n <= SIZE_MAX / sizeof(T); }
};

using ByteBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;
