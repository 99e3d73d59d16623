// Byte order for the network code: values go on the wire big-endian. The 16-bit pair answers
// with a signed value, as the message readers that use it expect (0x00FF gives -256).
#pragma once

#include <cstdint>

inline uint32_t cp_htonl(uint32_t value)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return value;
#else
    return __builtin_bswap32(value);
#endif
}

inline uint32_t cp_ntohl(uint32_t value)
{
    return cp_htonl(value);
}

// The low 16 bits of the argument count.
inline int16_t cp_htons(uint32_t value)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return int16_t(uint16_t(value));
#else
    return int16_t(__builtin_bswap16(uint16_t(value)));
#endif
}

inline int16_t cp_ntohs(uint32_t value)
{
    return cp_htons(value);
}
