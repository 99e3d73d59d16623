/*
 * Reads and writes single pixels through one address helper, so clamping, the test for missing
 * pixels and the 1 to 4 byte limit are decided in one place. The RGBA pair only converts: it
 * unpacks or packs channels by the image's format and leaves memory access to the raw pair.
 */
#include "imagePixels.h"

#include "graphics/images/Image.h"
#include "graphics/images/pixelChannels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The address of the clamped point, or null when the image has no pixels.
uint8_t* pixelAt(const Image& image, int x, int y, int* bytes)
{
    *bytes = image.format.BytesPerPixel();
    if (!image.pixels || image.width <= 0 || image.height <= 0 || *bytes < 1 || *bytes > 4)
        return nullptr;
    // std::clamp needs an upper bound not below 0, which the width and height test above ensures;
    // with width 10, x = 12 becomes 9.
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    return image.pixels + std::ptrdiff_t(y) * image.pitch + std::ptrdiff_t(x) * *bytes;
}

} // namespace

uint32_t readImagePixel(const Image& image, int x, int y)
{
    int bytes;
    const uint8_t* p = pixelAt(image, x, y, &bytes);
    uint32_t value = 0;
    if (p)
        std::memcpy(&value, p, size_t(bytes)); // the lowest byte first, as the pixels are stored
    return value;
}

void writeImagePixel(Image& image, int x, int y, uint32_t value)
{
    int bytes;
    if (uint8_t* p = pixelAt(image, x, y, &bytes))
        std::memcpy(p, &value, size_t(bytes));
}

RGBA readImageRGBA(const Image& image, int x, int y)
{
    const uint32_t pixel = readImagePixel(image, x, y);
    const PixelFormat& f = image.format;
    return RGBA{uint8_t(redOf(pixel, f)), uint8_t(greenOf(pixel, f)), uint8_t(blueOf(pixel, f)),
                uint8_t(alphaOf(pixel, f))};
}

void writeImageRGBA(Image& image, int x, int y, const RGBA& colour)
{
    writeImagePixel(image, x, y, packColor(image.format, colour.r, colour.g, colour.b, colour.a));
}
