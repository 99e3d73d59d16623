#include "crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> TABLE = makeTable();

} // namespace

uint32_t crc32(uint32_t previous, const void* buffer, size_t length)
{
    if (!buffer)
        return 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    uint32_t c = previous ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        c = TABLE[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
