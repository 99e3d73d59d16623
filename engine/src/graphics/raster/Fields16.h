// The red, green and blue fields of a 16-bit format, each of at most 7 bits, as the vector
// blend loops take them: each field's mask shifted down, and its shift; filled when they cover
// all 16 bits, so that alpha 0 gives the destination pixel back unchanged. A plain record that
// the 16- and 32-byte vector builds share; it has no code.
#pragma once

#include <cstdint>

struct Fields16 {
    uint16_t field[3];
    int shift[3];
    bool filled;
};
