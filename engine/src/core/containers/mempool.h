// A pool of preconstructed items in blocks of a fixed size. Every item of a block is built
// when the block is made and lives until the pool goes; taking and giving back only moves it
// on and off the free chain, so an item taken again keeps what its last use left in it (its
// owner sets every member it relies on). The slot given back last is taken first; a new block
// is taken in address order. Pools only grow. Game thread only.
#pragma once

#include "platform/cp_assert.h"

#include <memory>
#include <vector>

template <class T>
class mempool {
public:
    explicit mempool(int blockSize) : blockSize(blockSize > 0 ? blockSize : 1) {}
    mempool(const mempool&) = delete;
    mempool& operator=(const mempool&) = delete;

    T* alloc()
    {
        if (m_freeList.empty())
            grow();
        CP_ASSERT(!m_freeList.empty() && "m_freeList");
        T* item = m_freeList.back();
        m_freeList.pop_back();
        return item;
    }

    void free(T* item) { m_freeList.push_back(item); }

    // A new block; its slots go on the free chain so that they are taken in address order.
    void grow()
    {
        blocks.push_back(std::make_unique<T[]>(size_t(blockSize)));
        // The chain holds every slot at once at most, so giving slots back never allocates.
        m_freeList.reserve(blocks.size() * size_t(blockSize));
        T* block = blocks.back().get();
        for (int i = blockSize - 1; i >= 0; --i)
            m_freeList.push_back(&block[i]);
    }

    int BlockSize() const { return blockSize; }
    int BlockCount() const { return int(blocks.size()); }
    int FreeCount() const { return int(m_freeList.size()); }

private:
    int blockSize;
    // The head of the chain is the back of the vector.
    std::vector<T*> m_freeList;
    // Destroyed in order; each block destroys its items from the last slot to the first.
    std::vector<std::unique_ptr<T[]>> blocks;
};
