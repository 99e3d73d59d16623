// The current drawing surface: process-wide state that the OnSurface operations (and putPixel)
// draw on. Whoever draws sets it right before a group of calls (the terrain sets the collision
// mask, carves it, sets the colour image and carves that the same way). It keeps a pointer to
// pixels it does not own, its size and format, and a clip rectangle that is always the whole
// surface. Game thread only.
//
// The colour operations take the surface's format (16, 24 or 32 bits; other depths draw
// nothing); the 8-bit operations write byte values whatever its format. Every operation stays
// inside the surface, whatever its coordinates.
#pragma once

#include "platform/display/PixelFormat.h"

#include <cstdint>

class Image;

// The image's pixels, pitch, size and format; its own clip rectangle is not used.
void setDrawingSurface(const Image& image);
// A null format keeps the previous one.
void setDrawingBuffer(void* pixels, int pitch, int width, int height, const PixelFormat* format);

void putPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b);
void fillRectOnSurface(int x1, int y1, int x2, int y2, uint8_t r, uint8_t g, uint8_t b);
void blendRectOnSurface(int x1, int y1, int x2, int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void drawThickLineOnSurface(int x1, int y1, int x2, int y2, int thickness, uint8_t r, uint8_t g, uint8_t b);
void drawCircleOnSurface(int cx, int cy, int radius, uint8_t r, uint8_t g, uint8_t b);
// The filled circle's spans, each row blended once: a blended disc of radius 2 covers rows
// cy - 1..cy + 1 at columns cx - 1..cx + 2 only.
void blendFillCircleOnSurface(int cx, int cy, int radius, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

void drawLine8OnSurface(int x1, int y1, int x2, int y2, uint8_t value);
void fillRect8OnSurface(int x1, int y1, int x2, int y2, uint8_t value);
void drawThickLine8OnSurface(int x1, int y1, int x2, int y2, int thickness, uint8_t value);
void drawCircle8OnSurface(int cx, int cy, int radius, uint8_t value);
void fillCircle8OnSurface(int cx, int cy, int radius, uint8_t value);
