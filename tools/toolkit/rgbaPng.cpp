/*
 * Encodes RGBA rows through libpng; the outer function owns the file and libpng structs, so a jump
 * out of the helper still reaches their cleanup.
 */
#include "rgbaPng.h"

#include <cstdio>
#include <png.h>

namespace {

// libpng reports errors by a long jump back here; nothing set up before it changes after it.
bool writeImage(png_structp png, png_infop info, FILE* file, int width, int height, int pitch,
                const uint8_t* pixels)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + size_t(y) * size_t(pitch));
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool saveRgbaPng(const char* path, int width, int height, int pitch, const uint8_t* pixels)
{
    // Four bytes per pixel: width 100 needs a pitch of at least 400, and any excess is skipped as
    // row padding.
    if (!path || !pixels || width < 1 || height < 1 || pitch < width * 4)
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = info && writeImage(png, info, file, width, height, pitch, pixels);
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed even when ok is false; a failed final flush
    // also returns false.
    return (std::fclose(file) == 0) && ok;
}
