// The CRC-32 of zlib, gzip and PNG (reflected, initial value and final XOR all ones).
#pragma once

#include <cstddef>
#include <cstdint>

// Continues `previous` (0 to start) over the buffer, so chained calls give the CRC of the
// concatenated data. 0 for a missing buffer.
uint32_t crc32(uint32_t previous, const void* buffer, size_t length);
