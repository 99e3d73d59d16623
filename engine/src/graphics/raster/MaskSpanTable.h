// The run-length form of an 8-bit alpha mask (0 transparent, 255 opaque, anything else
// translucent), as the span blitters read it. A block of 32-bit words: the table's size in
// bytes, the width and the height, then for every row records of (transparent count,
// translucent count n, n alpha bytes padded with zeros to a 4-byte boundary, opaque count)
// until the row's counts add up to its width. Every row ends with a complete record, so a row
// of width 0 holds one record of three zero words. The block is allocated with room for a
// final zero word: a table of height 0 says 16 bytes.
#pragma once

#include <cstdint>

struct MaskSpanTable {
    uint32_t size;
    uint32_t width;
    uint32_t height;

    // Null, with a log line, when the mask is missing or its table would not fit the 32-bit
    // size word.
    static MaskSpanTable* Build(const uint8_t* mask, int pitch, int width, int height);
    static void Release(MaskSpanTable* table);
};
