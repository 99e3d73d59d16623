// The clip rectangle of software drawing: both corners inclusive, so a pixel (x, y) is inside
// when x1 <= x <= x2 and y1 <= y <= y2. It has the layout of an Image's clip fields.
#pragma once

#include <cstdint>

struct ClipRect {
    int32_t x1, y1, x2, y2;
};
