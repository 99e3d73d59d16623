/*
 * Writes a plain byte value through the same shape walks as the colour primitives, so a shape
 * drawn here covers the pixels of its solid colour counterpart given the same arguments. Each
 * function checks for a null buffer, builds a Byte target and hands it to one walk; there is no
 * format and no depth to choose.
 */
#include "primitives8.h"

#include "graphics/raster/softRaster.h"

using namespace soft_raster;

namespace {

Byte bytes(void* pixels, int pitch, uint8_t value)
{
    return {static_cast<uint8_t*>(pixels), pitch, value};
}

} // namespace

void putPixel8(void* pixels, int pitch, const ClipRect& clip, int x, int y, uint8_t value)
{
    if (pixels && inside(clip, x, y))
        bytes(pixels, pitch, value).pixel(x, y);
}

void fillRect8(void* pixels, int pitch, int x1, int y1, int x2, int y2, uint8_t value)
{
    // Nothing limits the corners here; fillRectClipped8 is the form for a rectangle that may cross
    // the buffer's edge.
    if (pixels)
        rect(bytes(pixels, pitch, value), x1, y1, x2, y2);
}

void fillRectClipped8(void* pixels, int pitch, const ClipRect& clip, int x1, int y1, int x2, int y2, uint8_t value)
{
    if (pixels)
        rectClipped(bytes(pixels, pitch, value), clip, x1, y1, x2, y2);
}

void drawThickLine8(void* pixels, int pitch, const ClipRect& clip, int x1, int y1, int x2, int y2, int thickness,
                    uint8_t value)
{
    if (pixels)
        thickLineSolid(bytes(pixels, pitch, value), clip, x1, y1, x2, y2, thickness);
}

void drawCircle8(void* pixels, int pitch, const ClipRect& clip, int cx, int cy, int radius, uint8_t value)
{
    if (pixels)
        circleOutline(bytes(pixels, pitch, value), clip, cx, cy, radius);
}

void fillCircle8(void* pixels, int pitch, const ClipRect& clip, int cx, int cy, int radius, uint8_t value)
{
    if (pixels)
        circleFill(bytes(pixels, pitch, value), clip, cx, cy, radius);
}
