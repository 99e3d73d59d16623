/*
 * Turns BMP files in memory into images and images back into BMP files. The decoder takes the size
 * from the same header reader that size queries use, then checks depth, masks, pixel extent and
 * palette, and creates the image only when all of them hold. Rows are then unpacked or copied in
 * reverse order, since the file stores the bottom row first. The encoder goes the other way: it
 * converts deep images to the BMP channel layout if needed, then appends headers, palette and
 * padded rows. No state is kept between calls.
 */
#include "imageCodecs.h"

#include "graphics/images/Image.h"
#include "platform/cp_log.h"
#include "platform/files/cp_pictureLimits.h"

#include <algorithm>
#include <cstring>

namespace {

// Built from single bytes, the value depends neither on the alignment of the pointer nor on the
// byte order of the machine.
uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t le32(const uint8_t* p)
{
    // Each byte is widened before its shift, as a top byte of 128 or more shifted by 24 would not
    // fit a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Just the low 16 bits are written, which lets put32 pass its whole value first and the upper half
// second.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v);
    put16(out, v >> 16);
}

constexpr size_t kFileHeader = 14;
constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kInfoHeader = 40;

// Returns false so that a failed check can log its reason and leave in one statement.
bool refuse(const char* name, const char* why)
{
    cp_log("BMP: %s: %s\n", name, why);
    return false;
}

} // namespace

// Needs 18 bytes to learn the kind of header, then 26 in all for the short one or 54 for the
// longer ones. On false, width and height are not written.
bool bmpHeaderSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height)
{
    if (size < kFileHeader + 4 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t infoSize = le32(data + 14);
    if (infoSize == kCoreHeader && size >= kFileHeader + kCoreHeader) {
        width = le16(data + kFileHeader + 4);
        height = le16(data + kFileHeader + 6);
        return true;
    }
    if (infoSize < kInfoHeader || size < kFileHeader + kInfoHeader)
        return false;
    // The cast keeps the sign, so a stored height of 0xffffff9c comes out as -100 and the caller
    // can tell a top-down file.
    width = int32_t(le32(data + kFileHeader + 4));
    height = int32_t(le32(data + kFileHeader + 8));
    return true;
}

// Every check on the file comes before Create, so a refused file costs no pixel memory.
bool decodeBMP(const uint8_t* data, size_t size, const char* name, Image& image, uint8_t* paletteOut)
{
    if (image.borrowed)
        return false;
    if (size < 2 || data[0] != 'B' || data[1] != 'M') {
        cp_consolePrintf("File is not a Windows BMP file: %s\n", name);
        return false;
    }
    if (size < kFileHeader + 4)
        return refuse(name, "the header is cut short");
    const uint32_t dataOffset = le32(data + 10);
    const uint32_t infoSize = le32(data + 14);
    const bool core = infoSize == kCoreHeader;
    if (!core && infoSize < kInfoHeader)
        return refuse(name, "unknown information header");
    if (kFileHeader + size_t(infoSize) > size)
        return refuse(name, "the header is cut short");
    const uint8_t* info = data + kFileHeader;
    int64_t width = 0, height = 0;
    // The result needs no check: the signature, the header kind and the bytes of the whole header
    // were tested above, which is all this call can fail on.
    bmpHeaderSize(data, size, width, height);
    uint32_t bits, compression = 0, colorsUsed = 0;
    if (core) {
        bits = le16(info + 10);
    } else {
        bits = le16(info + 14);
        compression = le32(info + 16);
        colorsUsed = le32(info + 32);
    }
    if (compression != 0 && compression != 3)
        return refuse(name, "compressed files are not read");
    // Rows stored top-down (a negative height) are not read.
    if (width < 1 || height < 1)
        return refuse(name, "the size is out of range");
    uint32_t red, green, blue;
    int depth;
    // The file's bits and the image's depth differ for some files: 1 and 4 bits are unpacked to 8,
    // and 15 is held as 16. The masks set here are the defaults, which bit fields may replace
    // below.
    switch (bits) {
    case 1:
    case 4:
    case 8:
        depth = 8;
        red = green = blue = 0;
        break;
    case 15:
    case 16:
        depth = 16;
        red = 0x7c00, green = 0x3e0, blue = 0x1f;
        break;
    case 24:
    case 32:
        depth = int(bits);
        red = 0xff0000, green = 0xff00, blue = 0xff;
        break;
    default:
        return refuse(name, "the depth is not 1, 4, 8, 15, 16, 24 or 32 bits");
    }
    if (!cp_pictureFits(width, height, depth / 8))
        return refuse(name, "the picture is larger than any picture may be");
    if (compression == 3) {
        if (bits != 15 && bits != 16 && bits != 32)
            return refuse(name, "bit fields on a depth that has none");
        // The three masks are read from bytes 54 to 65, straight after the first 40 bytes of the
        // information header.
        if (kFileHeader + kInfoHeader + 12 > size)
            return refuse(name, "the bit-field masks are cut short");
        red = le32(data + kFileHeader + kInfoHeader);
        green = le32(data + kFileHeader + kInfoHeader + 4);
        blue = le32(data + kFileHeader + kInfoHeader + 8);
    }
    // Every row of the file must be there before the image is made.
    // 15-bit pixels take two bytes like 16-bit ones.
    const uint32_t storedBits = bits == 15 ? 16 : bits;
    // File rows are padded to a multiple of 4 bytes. Five pixels of 24 bits take 15 bytes and are
    // stored in 16; ten pixels of 1 bit take 2 and are stored in 4.
    const uint64_t fileRow = ((uint64_t(width) * storedBits + 7) / 8 + 3) & ~uint64_t(3);
    // The offset is tested first, so the subtraction cannot wrap below zero.
    if (dataOffset > size || fileRow * uint64_t(height) > size - dataOffset)
        return refuse(name, "the pixel data is cut short");

    uint8_t palette[1024] = {};
    if (depth == 8) {
        // Without a count the file holds a whole palette of its depth; either way no more
        // entries than lie between the header and the pixels.
        uint32_t entries = colorsUsed == 0 ? 1u << bits : colorsUsed;
        // The local palette has room for 256 entries, whatever count the file gives.
        if (entries > 256)
            entries = 256;
        const size_t entrySize = core ? 3 : 4;
        const size_t at = kFileHeader + infoSize;
        // With the palette at byte 54 and the pixels at 118, the 64 bytes between them hold 16
        // entries of 4 bytes.
        if (dataOffset > at)
            entries = uint32_t(std::min<size_t>(entries, (dataOffset - at) / entrySize));
        if (at + entries * entrySize > size)
            return refuse(name, "the palette is cut short");
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = data + at + i * entrySize;
            // The file stores blue, green, red; the palette is kept as red, green, blue.
            palette[i * 4] = e[2];
            palette[i * 4 + 1] = e[1];
            palette[i * 4 + 2] = e[0];
            palette[i * 4 + 3] = core ? 0 : e[3];
        }
    }
    const PixelFormat format = PixelFormat::Make(depth, red, green, blue, 0);
    if (!image.Create(int32_t(width), int32_t(height), &format))
        return false;
    // Copied after Create has succeeded, so a failed decode leaves the caller's palette alone.
    // Files deeper than 8 bits hand over zeros.
    if (paletteOut)
        std::memcpy(paletteOut, palette, sizeof palette);
    const size_t copyBytes = size_t(width) * size_t(depth / 8);
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = data + dataOffset + size_t(row) * fileRow;
        uint8_t* dst = image.pixels + size_t(height - 1 - row) * size_t(image.pitch);
        if (bits == 1) {
            // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 and shifts it
            // right by 5.
            for (int64_t x = 0; x < width; ++x)
                dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
        } else if (bits == 4) {
            // The even pixel is the upper half of the byte, so 0x3a gives 3 and then 10.
            for (int64_t x = 0; x < width; ++x)
                dst[x] = (x & 1) ? (src[x >> 1] & 0x0f) : (src[x >> 1] >> 4);
        } else {
            std::memcpy(dst, src, copyBytes);
        }
    }
    return true;
}

std::vector<uint8_t> encodeBMP(const Image& image, const Palette* palette)
{
    const int bits = image.format.bitsPerPixel;
    if (!image.pixels || image.width < 1 || image.height < 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return {};
    // Rows are read from the image itself unless a conversion is needed. The converted copy is
    // declared at this level because the pointer to it is used until the end.
    const Image* rows = &image;
    Image converted;
    if (bits > 8) {
        const PixelFormat bmp = bits == 16 ? PixelFormat::Make(16, 0x7c00, 0x3e0, 0x1f, 0)
                                           : PixelFormat::Make(bits, 0xff0000, 0xff00, 0xff, 0);
        if (!PixelFormat::Equals(bmp, image.format)) {
            if (!converted.Copy(image) || !converted.Reformat(bmp))
                return {};
            rows = &converted;
        }
    }
    const uint32_t rowBytes = uint32_t(image.width) * uint32_t(bits / 8);
    // The outer remainder turns a padding of 4 into 0: 15 bytes get 1 more, 16 get none.
    const uint32_t padding = (4 - rowBytes % 4) % 4;
    const uint32_t headerSize = bits <= 8 ? 54 + 1024 : 54;
    const uint64_t imageSize = uint64_t(image.height) * (rowBytes + padding);
    // The file size is a 32-bit field, so a larger file cannot be written.
    if (imageSize + headerSize > 0xffffffffu)
        return {};
    std::vector<uint8_t> out;
    out.reserve(size_t(headerSize + imageSize));
    out.push_back('B');
    out.push_back('M');
    put32(out, uint32_t(imageSize + headerSize));
    put16(out, 0);
    put16(out, 0);
    put32(out, headerSize);
    put32(out, 40);
    put32(out, uint32_t(image.width));
    // A positive height declares bottom-up rows, which the loop at the end must match and
    // decodeBMP requires.
    put32(out, uint32_t(image.height));
    put16(out, 1);
    put16(out, uint32_t(bits));
    put32(out, 0);
    put32(out, uint32_t(imageSize));
    put32(out, 3780);
    put32(out, 3780);
    put32(out, bits <= 8 ? 256 : 0);
    put32(out, 0);
    if (bits <= 8)
        for (int i = 0; i < 256; ++i) {
            const PaletteColor c = palette ? palette->colors[i] : PaletteColor{uint8_t(i), uint8_t(i), uint8_t(i), 0};
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
            out.push_back(c.unused);
        }
    for (int32_t row = image.height - 1; row >= 0; --row) {
        // The step is the pitch of the rows being read, which may differ between the image and its
        // converted copy.
        const uint8_t* src = rows->pixels + size_t(row) * size_t(rows->pitch);
        out.insert(out.end(), src, src + rowBytes);
        out.insert(out.end(), padding, 0);
    }
    return out;
}
