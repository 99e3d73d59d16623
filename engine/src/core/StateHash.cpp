/*
 * Folds values into one running 64-bit hash; the Add methods all end in AddBytes, so the order of
 * calls affects the result.
 */
#include "StateHash.h"

#include <cstring>

void StateHash::AddBytes(const void* bytes, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint64_t h = value;
    for (size_t i = 0; i < count; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    value = h;
}

void StateHash::AddU32(uint32_t v)
{
    // Shifts make the bytes independent of the machine's own order: 0x01020304 adds 04, 03, 02,
    // 01.
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    AddBytes(bytes, sizeof bytes);
}

void StateHash::AddU64(uint64_t v)
{
    AddU32(uint32_t(v));
    AddU32(uint32_t(v >> 32));
}

void StateHash::AddDouble(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    AddU64(bits);
}

void StateHash::AddText(const char* text)
{
    // Null counts as an empty text and adds just the terminator.
    AddBytes(text ? text : "", std::strlen(text ? text : "") + 1);
}
