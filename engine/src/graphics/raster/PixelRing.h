// The pixels a once-blending operation touched last: a ring of capacity (x, y) slots that its
// owner keeps across calls (a bullet keeps one for the trail it leaves), so that a pixel shared
// by two segments or two squares is blended only once while the ring remembers it. The caller
// owns the storage and zero-fills it before first use.
#pragma once

#include "core/math/rects.h"

#include <cstdint>

struct PixelRing {
    int32_t capacity;
    int32_t next;
    IntPoint* pixels;
};

// True when (x, y) was not in the ring, which then records it in the next slot; false when it
// was, and for a ring without storage. A coordinate of 0 is kept as 0x7FFFFFFF, so that an
// empty slot never matches a real pixel (and (0, 0) matches (0x7FFFFFFF, 0x7FFFFFFF)).
bool markPixelOnce(PixelRing& ring, int x, int y);
