// Integer-exact drawing into 16-, 24- and 32-bit pixel buffers given explicitly (pixels, pitch
// in bytes, format): pixels, lines, thick lines, rectangles and circles, solid or blended. The
// terrain's colour image is deformed with these on both devices of a match, so every pixel
// they write is part of the match state.
//
// Colours are bytes packed into the format by dropping their low bits; written pixels have 0
// in their alpha field. A blend moves each channel by floor((s - d) x a / 256) and clears the
// alpha field even at a = 0. Corners are inclusive. The forms without a clip rectangle trust
// the caller to keep every pixel inside the buffer; the clipped forms write only inside the
// clip, which the caller keeps inside the buffer. Depths other than 16, 24 and 32 draw nothing.
// The 16/24/32-suffixed forms are the depth variants for callers that know their depth.
#pragma once

#include "graphics/raster/ClipRect.h"
#include "graphics/raster/PixelRing.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>

void putPixelUnclipped(void* pixels, int pitch, const PixelFormat& format, int x, int y, uint8_t r, uint8_t g,
                       uint8_t b);
void blendPixel(void* pixels, int pitch, const PixelFormat& format, int x, int y, uint8_t r, uint8_t g, uint8_t b,
                uint8_t a);
void blendPixelClipped(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x, int y,
                       uint8_t r, uint8_t g, uint8_t b, uint8_t a);

void fillRect(void* pixels, int pitch, const PixelFormat& format, int x1, int y1, int x2, int y2, uint8_t r,
              uint8_t g, uint8_t b);
void fillRectClipped(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1,
                     int x2, int y2, uint8_t r, uint8_t g, uint8_t b);
void blendRect(void* pixels, int pitch, const PixelFormat& format, int x1, int y1, int x2, int y2, uint8_t r,
               uint8_t g, uint8_t b, uint8_t a);
// Blends each pixel the ring has not seen, rows top to bottom, each row left to right.
void blendRectOnce16(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void blendRectOnce24(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void blendRectOnce32(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// Lines step as LineSteps describes (an x-major line ends one row short of y2). The clipped
// forms step from the end points that clipLine leaves.
void drawLine(void* pixels, int pitch, const PixelFormat& format, int x1, int y1, int x2, int y2, uint8_t r,
              uint8_t g, uint8_t b);
void drawLineClipped16(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1,
                       int x2, int y2, uint8_t r, uint8_t g, uint8_t b);
void drawLineClipped24(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1,
                       int x2, int y2, uint8_t r, uint8_t g, uint8_t b);
void drawLineClipped32(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1,
                       int x2, int y2, uint8_t r, uint8_t g, uint8_t b);
void blendLine(void* pixels, int pitch, const PixelFormat& format, int x1, int y1, int x2, int y2, uint8_t r,
               uint8_t g, uint8_t b, uint8_t a);
void blendLineClipped(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1,
                      int x2, int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Blends each visited pixel the ring has not seen, so the shared end of consecutive segments of
// a trail is blended once.
void blendLineOnce16(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void blendLineOnce24(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void blendLineOnce32(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, int x1, int y1, int x2,
                     int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// A square of thickness + 1 pixels at each step of the thin line, starting thickness / 2 up
// and left of (x1, y1), cut to the clip; thickness 0 or less draws the thin clipped line.
void drawThickLine(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int x1, int y1, int x2,
                   int y2, int thickness, uint8_t r, uint8_t g, uint8_t b);
// The same squares blended through the ring, so a pixel that overlapping squares share is
// blended once while the ring remembers it.
void blendThickLineOnce(void* pixels, int pitch, const PixelFormat& format, PixelRing& ring, const ClipRect& clip,
                        int x1, int y1, int x2, int y2, int thickness, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// The circle's outline points, each blended once.
void blendCircle32(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int cx, int cy,
                   int radius, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Columns x1..x2 of row y, cut to the clip.
void blendSpan24(void* pixels, int pitch, const PixelFormat& format, const ClipRect& clip, int y, int x1, int x2,
                 uint8_t r, uint8_t g, uint8_t b, uint8_t a);
