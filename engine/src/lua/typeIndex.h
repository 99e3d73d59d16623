// A small dense number per C++ type, the same in every Lua state of the process, so a state
// finds its record of a class by indexing instead of hashing.
#pragma once

#include <cstdint>

namespace kvlua {

uint32_t nextTypeIndex();

template <class T>
uint32_t typeIndex()
{
    static const uint32_t index = nextTypeIndex();
    return index;
}

} // namespace kvlua
