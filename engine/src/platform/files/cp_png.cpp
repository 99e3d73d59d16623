/*
 * Decodes PNG files into rows that the caller supplies and encodes pixel buffers as PNG, both
 * through libpng. A load goes through signature, header, size checks, conversion settings,
 * destination and rows in that order, so the picture's memory is asked for only after its header
 * has passed. The overload with a vector runs the same load with a destination that sizes a buffer
 * of its own. Errors inside libpng leave through pngError, which jumps to the setjmp of the load
 * or save that is running. A save builds the whole PNG in memory before it touches the disk.
 */
#include "cp_png.h"

#include "cp_file.h"
#include "cp_pictureLimits.h"
#include "platform/cp_log.h"
#include "cp_path.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <png.h>

namespace {

constexpr png_uint_32 MAX_PNG_SIDE = png_uint_32(CP_MAX_PICTURE_SIDE);
constexpr size_t MAX_PNG_BYTES = size_t(CP_MAX_PICTURE_BYTES);
// Deflate makes at most 1032 bytes of each byte it reads; the margin covers the filter bytes
// of interlaced passes.
constexpr uint64_t MAX_INFLATE_RATIO = 1040;

// Frees the libpng structures on each way out of a load, the return after a jump included. Either
// pointer may still be null when creation failed.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// libpng requires that its error handler does not return, so this jumps to the setjmp made on the
// same png structure.
void pngError(png_structp png, png_const_charp message)
{
    cp_consolePrintf("PNG: %s\n", message);
    longjmp(png_jmpbuf(png), 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Reads channel c (0..255) out of a packed pixel by its mask.
uint8_t channel(uint32_t pixel, int32_t mask, int32_t shift, int32_t bits)
{
    // A format without this channel gives 0, and bits of 0 must stop here because full would be 0
    // and the last line divides by it.
    if (mask == 0 || bits == 0)
        return 0;
    uint32_t v = (pixel & uint32_t(mask)) >> shift;
    // A wide field keeps its top eight bits: 1023 in 10 bits becomes 1023 >> 2 = 255.
    if (bits >= 8)
        return uint8_t(v >> (bits - 8));
    // Spread a narrow field over the full byte so white stays white.
    uint32_t full = (1u << bits) - 1;
    // In 5 bits, 31 becomes 255 and 16 becomes 4080 / 31 = 131.
    return uint8_t(v * 255 / full);
}

void writeToVector(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the vector that cp_savePNG registered; libpng hands over the file in
    // pieces, which are appended in order.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flush, but a null in its place would make libpng use its default, which treats
// the io pointer as a FILE.
void flushNothing(png_structp) {}

} // namespace

// Checks only the sides, since the byte total depends on the format that cp_loadPNG decodes to.
// Width and height are written on success alone.
bool cp_readPNGSize(const char* path, int& width, int& height)
{
    // The signature, then the header chunk, which must come first: its length, its name and
    // the width and height, each four bytes, most significant first.
    unsigned char head[24];
    FILE* file = cp_openRegularFile(cp_path(path).c_str(), CP_READ_FILE_LIMIT);
    if (!file)
        return false;
    const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fclose(file);
    if (!read || png_sig_cmp(head, 0, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    // Bytes 00 00 04 00 give 1024. The casts come before the shifts so that a high byte of 128 or
    // more does not shift into the sign of an int.
    const auto number = [&](int at) {
        return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3];
    };
    // Compared while still unsigned, so a huge value is refused here instead of turning negative
    // as an int.
    if (number(16) > MAX_PNG_SIDE || number(20) > MAX_PNG_SIDE)
        return false;
    width = int(number(16));
    height = int(number(20));
    return true;
}

// The FILE has no owner object, so each return after the open must close it by hand, whereas
// PngReader cleans up by itself.
bool cp_loadPNG(const char* path, const PngDestination& destination)
{
    FILE* file = cp_openRegularFile(cp_path(path).c_str(), CP_READ_FILE_LIMIT);
    if (!file)
        return false;
    unsigned char sig[8];
    if (std::fread(sig, 1, 8, file) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        std::fclose(file);
        return false;
    }
    PngReader r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (r.png)
        r.info = png_create_info_struct(r.png);
    if (!r.png || !r.info) {
        std::fclose(file);
        return false;
    }
    // Everything with a destructor lives above the jump target: libpng errors longjmp here.
    std::vector<png_bytep> rows;
    // The direct call gives 0 and goes on; an error in a libpng call below comes back here with 1.
    if (setjmp(png_jmpbuf(r.png))) {
        std::fclose(file);
        return false;
    }
    png_init_io(r.png, file);
    // The signature has already been read from the file, so libpng must be told to start after it.
    png_set_sig_bytes(r.png, 8);
    // The limits must be set before png_read_info, which applies them while it parses the header.
    png_set_user_limits(r.png, MAX_PNG_SIDE, MAX_PNG_SIDE);
    png_read_info(r.png, r.info);

    const png_uint_32 w = png_get_image_width(r.png, r.info);
    const png_uint_32 h = png_get_image_height(r.png, r.info);
    // The header's size decides the allocation below; a file too short to hold that many
    // rows is refused before any of it is made.
    const uint64_t rawBytes = (uint64_t(png_get_rowbytes(r.png, r.info)) + 1) * h;
    // A negative size counts as 0, which refuses the picture instead of becoming a huge number in
    // the cast.
    const uint64_t fileSize = uint64_t(std::max<int64_t>(cp_getFileSize(file), 0));
    // The row size is the stored one, before any conversion, plus a filter byte per row. An RGBA
    // picture of 1000x1000 at 8 bits needs 4001 * 1000 bytes, so a file below 3848 bytes is
    // refused.
    if (rawBytes > fileSize * MAX_INFLATE_RATIO) {
        cp_log("PNG: %s claims %ux%u pixels, more than its %llu bytes can hold\n", path, unsigned(w), unsigned(h),
               static_cast<unsigned long long>(fileSize));
        std::fclose(file);
        return false;
    }
    // Taken before the conversions, because the tests below ask how the file stores its pixels.
    const int colorType = png_get_color_type(r.png, r.info);
    png_set_strip_16(r.png);
    png_set_packing(r.png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(r.png);
    // Scales the values as well: a 1-bit 1 becomes 255, where packing alone would leave it 1.
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(r.png, r.info) < 8)
        png_set_expand_gray_1_2_4_to_8(r.png);
    // A tRNS chunk becomes a real alpha channel, which turns grey into two channels and RGB or
    // palette into four.
    const bool transparency = png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    if (transparency)
        png_set_tRNS_to_alpha(r.png);
    // Opaque colour gets a fourth byte of 255, since three channels are refused below.
    if ((colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_PALETTE) && !transparency)
        png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    // Must follow the conversion settings: from here on the channel count and row size describe
    // the converted rows.
    png_read_update_info(r.png, r.info);
    const int channels = png_get_channels(r.png, r.info);
    const size_t rowBytes = png_get_rowbytes(r.png, r.info);
    // The row test proves one byte per channel. 8192x8192 at four channels is exactly 256 MiB and
    // passes, while 16384x16384 would need 1 GiB.
    if (w == 0 || h == 0 || rowBytes != size_t(w) * size_t(channels) || rowBytes * h > MAX_PNG_BYTES) {
        std::fclose(file);
        return false;
    }
    PixelFormat format{};
    // Grey formats have no colour masks and keep everything under the alpha mask, grey and alpha
    // together in the 16-bit case.
    switch (channels) {
    case 1:
        PixelFormat::Set(format, 8, 0, 0, 0, 0xFF);
        break;
    case 2:
        PixelFormat::Set(format, 16, 0, 0, 0, 0xFFFF);
        break;
    case 4:
        PixelFormat::Set(format, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
        break;
    default:
        std::fclose(file);
        return false;
    }
    // Starting at 0 refuses a destination that forgets to set the pitch, as a row has at least one
    // byte.
    int pitch = 0;
    uint8_t* first = destination(int(w), int(h), format, pitch);
    if (!first || pitch < 0 || size_t(pitch) < rowBytes) {
        std::fclose(file);
        return false;
    }
    try {
        rows.resize(h);
    } catch (const std::bad_alloc&) {
        cp_log("PNG: not enough memory for the rows of %s\n", path);
        std::fclose(file);
        return false;
    }
    // Rows lie pitch bytes apart, so padding after a row is left alone. With a pitch of 4096, row
    // 3 starts at byte 12288.
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = first + y * size_t(pitch);
    // Takes all row pointers at once because an interlaced picture visits its rows in several
    // passes.
    png_read_image(r.png, rows.data());
    // Reads the chunks after the pixels; an error there still makes the load fail, though the rows
    // are filled.
    png_read_end(r.png, nullptr);
    std::fclose(file);
    return true;
}

bool cp_loadPNG(const char* path, int& width, int& height, int& pitch, PixelFormat& format,
                std::vector<uint8_t>& pixels)
{
    // The callback fills these locals, and the caller's variables change only after the whole
    // decode has succeeded.
    std::vector<uint8_t> buffer;
    int w = 0, h = 0, rowPitch = 0;
    PixelFormat decoded{};
    const bool loaded = cp_loadPNG(path, [&](int dw, int dh, const PixelFormat& df, int& dp) -> uint8_t* {
        // Rows are packed without padding: 100 pixels of 32 bits give a pitch of 400.
        dp = dw * (df.bitsPerPixel / 8);
        try {
            buffer.resize(size_t(dp) * size_t(dh));
        } catch (const std::bad_alloc&) {
            cp_log("PNG: not enough memory for the %ix%i pixels of %s\n", dw, dh, path);
            return nullptr;
        }
        w = dw;
        h = dh;
        rowPitch = dp;
        decoded = df;
        return buffer.data();
    });
    if (!loaded)
        return false;
    width = w;
    height = h;
    pitch = rowPitch;
    format = decoded;
    // Hands the memory over without a copy; the caller's former pixels go when buffer is
    // destroyed.
    pixels.swap(buffer);
    return true;
}

bool cp_savePNG(const char* path, int width, int height, int pitch, const PixelFormat& format,
                const void* pixels, const void* palette)
{
    if (palette || format.bitsPerPixel <= 8) {
        cp_log("cp_savePNG: palettes not supported on iOS\n");
        return false;
    }
    if (width <= 0 || height <= 0 || !pixels || pitch < width * format.BytesPerPixel())
        return false;

    const int bpp = format.BytesPerPixel();
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(pixels) + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x) {
            uint32_t p = 0;
            // Builds the pixel from its lowest byte up, so 34 12 becomes 0x1234 and 3-byte pixels
            // need no aligned read.
            for (int b = 0; b < bpp; ++b)
                p |= uint32_t(src[x * bpp + b]) << (8 * b);
            uint8_t* dst = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            dst[0] = channel(p, format.redMask, format.redShift, format.redBits);
            dst[1] = channel(p, format.greenMask, format.greenShift, format.greenBits);
            dst[2] = channel(p, format.blueMask, format.blueShift, format.blueBits);
        }
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    // Declared before setjmp, like rgb, so that a jump does not skip its construction or
    // destructor.
    std::vector<uint8_t> encoded;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &encoded, writeToVector, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, &rgb[size_t(y) * size_t(width) * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The data is complete only after png_write_end, so an encoding error leaves the disk
    // untouched.
    return cp_writeFileAtomic(cp_path(path).c_str(), encoded.data(), encoded.size());
}
