// The particle texture: an image file decoded to premultiplied linear RGBA and uploaded into
// a power-of-two texture.
#include "ParticleEmitter.h"

#include "graphics/gles/cp_3d.h"
#include "graphics/images/pixelConvert.h"
#include "graphics/images/pixelFilters.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"

#include <climits>
#include <cstring>
#include <stb_image.h>

namespace {

// Doubling starts from 2, so a side of 1 becomes 2, 100 becomes 128 and 128 stays as it is.
// decodeRgba limits n to kMaxTextureSide; a limit above 2^30 would let the doubling overflow.
int32_t powerOfTwoAtLeast(int32_t n)
{
    int32_t size = 2;
    while (size < n)
        size *= 2;
    return size;
}

// Four bytes per pixel, whatever the file holds. The size is checked before anything is
// decoded, so a small file that claims a huge picture allocates nothing.
bool decodeRgba(const uint8_t* bytes, size_t count, std::vector<uint8_t>& pixels, int& width, int& height)
{
    // The decoder takes the length as an int, so a larger count would be cut by the casts below.
    if (!bytes || count == 0 || count > size_t(INT_MAX))
        return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, int(count), &w, &h, &channels) || w <= 0 || h <= 0 ||
        w > ParticleEmitter::kMaxTextureSide || h > ParticleEmitter::kMaxTextureSide)
        return false;
    // The final 4 makes the decoder expand its output to four channels, while channels still
    // receives the file's own number. The copy below relies on that 4 for its length.
    stbi_uc* decoded = stbi_load_from_memory(bytes, int(count), &w, &h, &channels, 4);
    if (!decoded)
        return false;
    pixels.assign(decoded, decoded + size_t(w) * size_t(h) * 4);
    stbi_image_free(decoded);
    width = w;
    height = h;
    return true;
}

} // namespace

ParticleEmitter::Texture2D::Texture2D(const uint8_t* bytes, size_t count)
{
    if (bytes && count > 0)
        fileBytes.assign(bytes, bytes + count);
    if (!decodeRgba(bytes, count, pixels, width, height)) {
        cp_log("ParticleEmitter: failed to load texture image\n");
        pixels.clear();
        width = height = 0;
        return;
    }
    // These masks put red in the lowest byte and alpha in the highest, which on a little-endian
    // machine is the decoder's R, G, B, A byte order.
    PixelFormat::Set(format, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    const int pitch = width * 4;
    // The sRGB curve is not linear, so it has to be undone on the plain colours, before
    // premultiplyAlpha scales them by their opacity.
    srgbToLinear(pixels.data(), pitch, width, height);
    clearBelowAlpha(pixels.data(), pitch, width, height, 0);
    premultiplyAlpha(pixels.data(), pitch, width, height);
    textureWidth = powerOfTwoAtLeast(width);
    textureHeight = powerOfTwoAtLeast(height);
    // Upload needs the padded sizes set just above, and it may change both pixels and format.
    Upload();
    // The image fills only part of a padded texture: 100 pixels in 128 give a uMax of 0.78125, and
    // sampling past it would reach the padding.
    uMax = float(width) / float(textureWidth);
    vMax = float(height) / float(textureHeight);
    loaded = true;
}

ParticleEmitter::Texture2D::~Texture2D()
{
    if (textureIndex != -1)
        cp_3d_freeTexture(textureIndex);
}

void ParticleEmitter::Texture2D::Upload()
{
    if (pixels.empty())
        return;
    // Textures take the display's 32-bit layout; any other display format is left alone.
    const PixelFormat& display = *cp_getPixelFormat();
    // The conversion writes over its own source, which works because both layouts use four bytes
    // per pixel and the same pitch. format changes only after a successful conversion, so it keeps
    // describing what pixels holds.
    if (display.bitsPerPixel == 32 && !PixelFormat::Equals(display, format) &&
        convertPixels(display, pixels.data(), width * 4, 0, 0, format, nullptr, pixels.data(), width * 4, 0, 0, width,
                      height))
        format = display;
    if (width == textureWidth && height == textureHeight) {
        textureIndex = cp_3d_createTexture(pixels.data(), textureWidth, textureHeight);
        return;
    }
    // The image sits in the first rows and columns, and the zero fill is transparent in
    // premultiplied colour. Rows are copied singly because the pitches differ: 100 pixels fill 400
    // bytes of a 512-byte row.
    std::vector<uint8_t> padded(size_t(textureWidth) * size_t(textureHeight) * 4, 0);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&padded[size_t(y) * size_t(textureWidth) * 4], &pixels[size_t(y) * size_t(width) * 4],
                    size_t(width) * 4);
    textureIndex = cp_3d_createTexture(padded.data(), textureWidth, textureHeight);
}
