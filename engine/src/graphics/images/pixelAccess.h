// Reading and writing one packed pixel of 1 to 4 bytes, and finding a pixel in a buffer. A
// 24-bit pixel is three bytes, the lowest first; 16- and 32-bit pixels are read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <int Bytes>
inline uint32_t loadPixel(const uint8_t* p)
{
    if constexpr (Bytes == 1) {
        return *p;
    } else if constexpr (Bytes == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (Bytes == 3) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int Bytes>
inline void storePixel(uint8_t* p, uint32_t v)
{
    if constexpr (Bytes == 1) {
        *p = uint8_t(v);
    } else if constexpr (Bytes == 2) {
        const uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    } else if constexpr (Bytes == 3) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    } else {
        std::memcpy(p, &v, 4);
    }
}

inline uint8_t* pixelAddress(void* base, int pitch, int x, int y, int bytes)
{
    return static_cast<uint8_t*>(base) + ptrdiff_t(y) * pitch + ptrdiff_t(x) * bytes;
}

inline const uint8_t* pixelAddress(const void* base, int pitch, int x, int y, int bytes)
{
    return static_cast<const uint8_t*>(base) + ptrdiff_t(y) * pitch + ptrdiff_t(x) * bytes;
}

// Runs f with the bytes per pixel of a 16-, 24- or 32-bit depth as its template argument;
// any other depth runs nothing and answers false.
template <class F>
bool byDepth(int bitsPerPixel, F&& f)
{
    switch (bitsPerPixel) {
    case 16:
        f.template operator()<2>();
        return true;
    case 24:
        f.template operator()<3>();
        return true;
    case 32:
        f.template operator()<4>();
        return true;
    default:
        return false;
    }
}
