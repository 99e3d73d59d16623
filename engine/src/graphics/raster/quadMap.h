// Maps a source image onto a destination quadrilateral, scan line by scan line: every
// destination pixel inside the quadrilateral and the clip rectangle takes the nearest source
// pixel, found by linear interpolation along the quadrilateral's edges and across each scan
// line in 16.16 fixed point. The corners go round the quadrilateral in order, source corner i
// landing on destination corner i. A mask, placed over the destination, limits the pixels
// written. Integer-exact, so both devices of a match write the same bytes.
#pragma once

#include "core/math/rects.h"
#include "graphics/raster/ClipRect.h"

#include <cstdint>

struct PixelFormat;

struct QuadMapMask {
    const uint8_t* pixels = nullptr; // null: every pixel is allowed
    int32_t pitch = 0;
    int32_t width = 0, height = 0;
    // Destination pixel (x, y) reads the mask at (x + offsetX, y + offsetY); outside the
    // mask nothing is written.
    int32_t offsetX = 0, offsetY = 0;
    // Allowed where the mask is not 0 (true) or where it is 0 (false).
    bool allowSet = true;
};

struct QuadMapSource {
    const uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    int32_t width = 0, height = 0;
    IntPoint corners[4];
};

// 8-bit: a destination pixel becomes value where its source pixel is not 0.
void mapQuadIndex8(uint8_t* dst, int32_t dstPitch, const IntPoint corners[4], const QuadMapSource& source,
                   uint8_t value, const QuadMapMask& mask, const ClipRect& clip);

// 32-bit, the source in the destination's format: the source tinted by the colour (bytes r,
// g, b, a) is blended in with alpha (source alpha x colour alpha) / 255; the destination's
// alpha grows by it, up to 255. A format without alpha reads as opaque. Other depths write
// nothing.
void mapQuadColor32(uint8_t* dst, int32_t dstPitch, const PixelFormat& format, const IntPoint corners[4],
                    const QuadMapSource& source, const uint8_t colour[4], const QuadMapMask& mask,
                    const ClipRect& clip);
