// Integer-exact drawing into 8-bit byte buffers (pitch in bytes) with a byte value: the
// terrain's collision mask, where 0 is air, is carved and filled with these on both devices of
// a match, so every byte they write is part of the match state. The shapes are those of the
// colour primitives; the clipped forms write only inside the clip, which the caller keeps
// inside the buffer, and fillRect8 trusts the caller.
#pragma once

#include "graphics/raster/ClipRect.h"

#include <cstdint>

void putPixel8(void* pixels, int pitch, const ClipRect& clip, int x, int y, uint8_t value);
void fillRect8(void* pixels, int pitch, int x1, int y1, int x2, int y2, uint8_t value);
void fillRectClipped8(void* pixels, int pitch, const ClipRect& clip, int x1, int y1, int x2, int y2, uint8_t value);
void drawThickLine8(void* pixels, int pitch, const ClipRect& clip, int x1, int y1, int x2, int y2, int thickness,
                    uint8_t value);
void drawCircle8(void* pixels, int pitch, const ClipRect& clip, int cx, int cy, int radius, uint8_t value);
// Rows cy -/+ x and cy -/+ y of every step of the midpoint walk, 2w pixels wide from
// cx - w + 1: radius 0 draws nothing, radius 2 the 16 pixels of rows cy +/- 2 at cx..cx + 1 and
// rows cy - 1..cy + 1 at cx - 1..cx + 2.
void fillCircle8(void* pixels, int pitch, const ClipRect& clip, int cx, int cy, int radius, uint8_t value);
