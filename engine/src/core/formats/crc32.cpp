#include "crc32.h"

#include <zlib.h>

uint32_t crc32(uint32_t previous, const void* buffer, size_t length)
{
    if (!buffer)
        return 0;
    // zlib's own, which reads several bytes a step: the banks' fingerprints cover megabytes.
    return uint32_t(crc32_z(previous, static_cast<const Bytef*>(buffer), length));
}
