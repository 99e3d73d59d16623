/*
 * Keeps one current drawing target for the whole program and draws lines, rectangles, circles and
 * pixels on it. A setter must run first to store the buffer, its pitch, format and clip; the
 * drawing functions then read that shared state. Colour functions pack the colour for the stored
 * format and pass a target object for the pixel size to a shape routine, while the 8-bit ones
 * write a plain byte value.
 */
#include "drawingSurface.h"

#include "graphics/images/Image.h"
#include "graphics/raster/primitives8.h"
#include "graphics/raster/softRaster.h"
#include "platform/cp_app.h"

#include <type_traits>

using namespace soft_raster;

namespace {

// The buffer is borrowed: it must stay alive until another one is set or drawing stops.
struct DrawingSurface {
    uint8_t* pixels = nullptr;
    int pitch = 0, width = 0, height = 0;
    // Edges are inclusive, so a right edge below the left one makes a clip that holds no pixel.
    ClipRect clip = {0, 0, -1, -1};
    PixelFormat format = PixelFormat::Make(8, 0, 0, 0, 0);
};

DrawingSurface g_surface;

// Tests for a missing buffer on behalf of its callers. The target's type changes with B, so draw
// has to be a generic callable.
template <class Draw>
void withSolid(uint8_t r, uint8_t g, uint8_t b, Draw draw)
{
    const DrawingSurface& s = g_surface;
    if (s.pixels)
        colourDepth(s.format, [&]<int B>() { draw(Solid<B>{s.pixels, s.pitch, packColor(s.format, r, g, b)}); });
}

template <class Draw>
void withBlend(uint8_t r, uint8_t g, uint8_t b, uint8_t a, Draw draw)
{
    const DrawingSurface& s = g_surface;
    if (s.pixels)
        colourDepth(s.format,
                    [&]<int B>() { draw(Blend<B>{s.pixels, s.pitch, s.format, packColor(s.format, r, g, b), a}); });
}

// The surface's format plays no part here, so the caller must know that the buffer holds 8-bit
// pixels.
Byte surfaceBytes(uint8_t value)
{
    return {g_surface.pixels, g_surface.pitch, value};
}

} // namespace

void setDrawingSurface(const Image& image)
{
    cp_assertGameThread("setDrawingSurface");
    setDrawingBuffer(image.pixels, image.pitch, image.width, image.height, &image.format);
}

void setDrawingBuffer(void* pixels, int pitch, int width, int height, const PixelFormat* format)
{
    // The shared state has no lock, so setting it and drawing belong on the same thread.
    cp_assertGameThread("setDrawingBuffer");
    DrawingSurface& s = g_surface;
    s.pixels = static_cast<uint8_t*>(pixels);
    s.pitch = pitch;
    s.width = width;
    s.height = height;
    // The clip is reset to the full buffer on each call; a width of 640 gives columns 0 to 639.
    s.clip = {0, 0, width - 1, height - 1};
    // A null format keeps the one from the previous call.
    if (format)
        s.format = *format;
}

void putPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    // The clip test comes first because pixel() receives no clip.
    if (inside(g_surface.clip, x, y))
        withSolid(r, g, b, [&](const auto& t) { t.pixel(x, y); });
}

// Unclipped where it is called, but a rectangle can only be drawn where the surface is.
void fillRectOnSurface(int x1, int y1, int x2, int y2, uint8_t r, uint8_t g, uint8_t b)
{
    withSolid(r, g, b, [&](const auto& t) { rectClipped(t, g_surface.clip, x1, y1, x2, y2); });
}

void blendRectOnSurface(int x1, int y1, int x2, int y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    withBlend(r, g, b, a, [&](const auto& t) { rectClipped(t, g_surface.clip, x1, y1, x2, y2); });
}

void drawThickLineOnSurface(int x1, int y1, int x2, int y2, int thickness, uint8_t r, uint8_t g, uint8_t b)
{
    withSolid(r, g, b, [&](const auto& t) {
        thickLineSolid(t, g_surface.clip, x1, y1, x2, y2, thickness);
    });
}

void drawCircleOnSurface(int cx, int cy, int radius, uint8_t r, uint8_t g, uint8_t b)
{
    withSolid(r, g, b, [&](const auto& t) { circleOutline(t, g_surface.clip, cx, cy, radius); });
}

void blendFillCircleOnSurface(int cx, int cy, int radius, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Blending a pixel twice makes the colour stronger than blending it once, so a blended shape
    // must not visit a pixel again.
    withBlend(r, g, b, a, [&](const auto& t) { circleFillOnce(t, g_surface.clip, cx, cy, radius); });
}

// Unclipped where it is called: the pixels of the line that fall on the surface are drawn.
void drawLine8OnSurface(int x1, int y1, int x2, int y2, uint8_t value)
{
    if (g_surface.pixels)
        lineBounded(surfaceBytes(value), g_surface.clip, x1, y1, x2, y2);
}

void fillRect8OnSurface(int x1, int y1, int x2, int y2, uint8_t value)
{
    if (g_surface.pixels)
        rectClipped(surfaceBytes(value), g_surface.clip, x1, y1, x2, y2);
}

void drawThickLine8OnSurface(int x1, int y1, int x2, int y2, int thickness, uint8_t value)
{
    drawThickLine8(g_surface.pixels, g_surface.pitch, g_surface.clip, x1, y1, x2, y2, thickness, value);
}

void drawCircle8OnSurface(int cx, int cy, int radius, uint8_t value)
{
    drawCircle8(g_surface.pixels, g_surface.pitch, g_surface.clip, cx, cy, radius, value);
}

void fillCircle8OnSurface(int cx, int cy, int radius, uint8_t value)
{
    fillCircle8(g_surface.pixels, g_surface.pitch, g_surface.clip, cx, cy, radius, value);
}
