/*
 * Hands out numbers from 0 up, atomically, so concurrent first uses get different ones.
 */
#include "typeIndex.h"

#include <atomic>

namespace kvlua {

uint32_t nextTypeIndex()
{
    static std::atomic<uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace kvlua
