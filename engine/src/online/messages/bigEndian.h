// Big-endian numbers in byte buffers, the byte order of the match protocol.
#pragma once

#include <cstdint>

inline void putBigEndian16(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value);
}

inline void putBigEndian32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

inline uint16_t getBigEndian16(const uint8_t* at)
{
    return uint16_t((at[0] << 8) | at[1]);
}

inline uint32_t getBigEndian32(const uint8_t* at)
{
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}
