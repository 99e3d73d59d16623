// Scanline fills of a convex polygon with affine texture coordinates (16.16 fixed point), drawn
// through a clip rectangle and a stencil: the debris weapon stamps textured ground into the
// terrain's collision mask and colour image ring by ring with these, on both devices of a
// match, so every byte they write is part of the match state. Integer arithmetic only.
//
// The polygon's vertices run clockwise on the screen (y down): walking backwards from the top
// vertex follows its left boundary; others draw nothing or a wrong area, never outside the
// clip. Rows from the top vertex down to one above the bottom vertex are drawn; each row runs
// from the left edge's x to the right edge's x, both included. Texel and stencil reads are
// clamped to their planes, so coordinates of any size read inside them.
#pragma once

#include "core/math/rects.h"
#include "graphics/raster/ClipRect.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>

// Pixels to read, with their size.
struct TexturePlane {
    const uint8_t* pixels;
    int pitch, width, height;
};

// An 8-bit plane that allows drawing pixel by pixel: the byte for destination (x, y) is at
// (x + offsetX, y + offsetY); drawWhereSet draws where it is non-zero, else where it is zero.
// A missing stencil allows nothing.
struct PolygonStencil {
    const uint8_t* pixels;
    int pitch, width, height;
    int offsetX, offsetY;
    bool drawWhereSet;
};

// One boundary of the polygon at the current row: it walks to lower vertex indices (direction
// -1, the left edge) or higher ones (+1). x advances by a whole step and an error term that
// puts it at x0 + ceil(k dx / dy) on its k-th row; u and v (16.16 texels) by du, dv.
struct PolygonEdge {
    int direction;
    int64_t rowsLeft;
    int endVertex;
    int64_t u, v;
    int64_t du, dv;
    int64_t x;
    int64_t step;
    int carry;
    int64_t error, errorIncrement, errorDecrement;
};

// Writes value into the 8-bit buffer wherever the 8-bit texture's texel is non-zero.
void fillTexturedPolygon8(uint8_t* pixels, int pitch, const IntPoint* textureCoordinates, const IntPoint* vertices,
                          int count, const TexturePlane& texture, uint8_t value, const PolygonStencil& stencil,
                          const ClipRect& clip);

// Blends the colour, modulated by the 32-bit texture (in the destination's format), into the
// 32-bit buffer: coverage is texel alpha x colour alpha / 255, the colour channels move towards
// texel x colour by it, and the destination's alpha grows by it up to 255.
void fillTexturedPolygon32(uint8_t* pixels, int pitch, const PixelFormat& format, const IntPoint* textureCoordinates,
                           const IntPoint* vertices, int count, const TexturePlane& texture, uint8_t r, uint8_t g,
                           uint8_t b, uint8_t a, const PolygonStencil& stencil, const ClipRect& clip);
