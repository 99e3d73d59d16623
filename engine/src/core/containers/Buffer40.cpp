/*
 * Releases the block and zeroes every field, so a repeated call is harmless.
 */
#include "Buffer40.h"

#include <cstdlib>

void Buffer40::Free()
{
    std::free(data);
    data = nullptr;
    values[0] = values[1] = values[2] = values[3] = 0;
}
