/*
 * Reads true-colour TGA data, plain or run-length packed, into an Image. decodeTGA checks the
 * header fields against the data size before it uses them, unpacks runs through decodeRuns when
 * needed, and creates the image only once all the pixels are at hand, so a refused file leaves the
 * image as it was. Rows are then copied in the order the header gives. tgaHeaderSize reads the
 * dimensions alone.
 */
#include "imageCodecs.h"

#include "graphics/images/Image.h"
#include "platform/cp_log.h"
#include "platform/files/cp_pictureLimits.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kHeader = 18;

// Always false, so a caller can log the reason and fail in one statement.
bool refuse(const char* name, const char* why)
{
    cp_log("TGA: %s: %s\n", name, why);
    return false;
}

// Decodes run-length packets into width x height pixels in file order. Runs may carry on into
// the next row, as many writers make them; none may pass the last pixel.
bool decodeRuns(const uint8_t* data, size_t size, size_t at, size_t bytesPerPixel, size_t pixelCount,
                std::vector<uint8_t>& out)
{
    out.resize(pixelCount * bytesPerPixel);
    size_t filled = 0;
    while (filled < pixelCount) {
        // From here on at is no greater than size, which keeps the subtractions size - at below
        // from wrapping round.
        if (at >= size)
            return false;
        const uint8_t header = data[at++];
        // The low seven bits hold the count less one, so a packet covers 1 to 128 pixels: 0x83
        // repeats one pixel 4 times, 0x03 is followed by 4 separate pixels.
        const size_t count = size_t(header & 0x7f) + 1;
        // Compared with the room left before anything is written, so the copies below stay inside
        // out.
        if (count > pixelCount - filled)
            return false;
        if (header & 0x80) {
            if (bytesPerPixel > size - at)
                return false;
            for (size_t i = 0; i < count; ++i)
                std::memcpy(&out[(filled + i) * bytesPerPixel], data + at, bytesPerPixel);
            at += bytesPerPixel;
        } else {
            if (count * bytesPerPixel > size - at)
                return false;
            std::memcpy(&out[filled * bytesPerPixel], data + at, count * bytesPerPixel);
            at += count * bytesPerPixel;
        }
        filled += count;
    }
    return true;
}

} // namespace

bool tgaHeaderSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height)
{
    if (size < kHeader)
        return false;
    // Low byte first: 0x80, 0x02 is 640. Both results are left alone when the header is too short,
    // and no other field is checked.
    width = data[12] | data[13] << 8;
    height = data[14] | data[15] << 8;
    return true;
}

bool decodeTGA(const uint8_t* data, size_t size, const char* name, Image& image)
{
    if (image.borrowed)
        return false;
    if (size < kHeader)
        return refuse(name, "the header is cut short");
    const size_t idLength = data[0];
    const int type = data[2];
    const size_t mapLength = size_t(data[5] | data[6] << 8);
    // Entry sizes are given in bits and rounded up to whole bytes, so 15 bits take 2. A
    // true-colour file may still carry a colour map, which has to be skipped.
    const size_t mapEntryBytes = (size_t(data[7]) + 7) / 8;
    int64_t width = 0, height = 0;
    tgaHeaderSize(data, size, width, height);
    const int bits = data[16];
    const bool topDown = (data[17] & 0x20) != 0;
    if (type != 2 && type != 10)
        return refuse(name, "only true-colour files (types 2 and 10) are read");
    // The masks describe the pixels as they lie in the file, so rows can be copied without
    // conversion. In 16-bit pixels the top bit belongs to no channel.
    uint32_t red, green, blue, alpha = 0;
    switch (bits) {
    case 16:
        red = 0x7c00, green = 0x3e0, blue = 0x1f;
        break;
    case 24:
        red = 0xff0000, green = 0xff00, blue = 0xff;
        break;
    case 32:
        red = 0xff0000, green = 0xff00, blue = 0xff, alpha = 0xff000000;
        break;
    default:
        return refuse(name, "the depth is not 16, 24 or 32 bits");
    }
    if (width < 1 || height < 1)
        return refuse(name, "the image is empty");
    const size_t bytesPerPixel = size_t(bits / 8);
    // Asked before the pixel count is used to size a buffer, since the dimensions come straight
    // from the file.
    if (!cp_pictureFits(width, height, int64_t(bytesPerPixel)))
        return refuse(name, "the picture is larger than any picture may be");
    const size_t pixelCount = size_t(width) * size_t(height);
    const size_t start = kHeader + idLength + mapLength * mapEntryBytes;
    // Also guarantees that size - start does not wrap in the checks that follow.
    if (start > size)
        return refuse(name, "the header is cut short");
    // Declared outside the branch because pixels may point into it until the last row is copied.
    std::vector<uint8_t> decoded;
    const uint8_t* pixels = data + start;
    if (type == 2) {
        if (pixelCount * bytesPerPixel > size - start)
            return refuse(name, "the pixel data is cut short");
    } else {
        // One packet byte and one pixel give at most 128 pixels: a file this short cannot
        // hold the image, whatever its header says.
        if (pixelCount / 128 > (size - start) / (1 + bytesPerPixel))
            return refuse(name, "the run-length data is too short for the image");
        if (!decodeRuns(data, size, start, bytesPerPixel, pixelCount, decoded))
            return refuse(name, "the run-length data is cut short or runs past the image");
        pixels = decoded.data();
    }
    const PixelFormat format = PixelFormat::Make(bits, red, green, blue, alpha);
    if (!image.Create(int32_t(width), int32_t(height), &format))
        return false;
    const size_t rowBytes = size_t(width) * bytesPerPixel;
    for (int64_t row = 0; row < height; ++row) {
        // Without the top-down flag the file starts with the bottom row: at height 4, file row 0
        // goes to image row 3.
        const int64_t target = topDown ? row : height - 1 - row;
        // File rows follow each other without padding, while image rows are pitch bytes apart, so
        // each row is copied on its own.
        std::memcpy(image.pixels + size_t(target) * size_t(image.pitch), pixels + size_t(row) * rowBytes, rowBytes);
    }
    return true;
}
