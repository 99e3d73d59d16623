/*
 * Packs a terrain's mask and the alpha of its colour image into one byte buffer, and puts them
 * back. Both parts are a length followed by a compressed stream, the mask first, so the mask's
 * length also locates the alpha. On reading, the mask decides success: it is checked and restored
 * before the colour image is touched. The alpha comes last, because copying the colour image would
 * overwrite it, and a bad alpha stream does not undo the restore.
 */
#include "roundTerrainFile.h"

#include "Terrain.h"

#include "graphics/images/Image.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_gzip.h"

#include <algorithm>
#include <limits>

namespace {

// The alpha byte of every pixel of a 32-bit image whose format has one, row by row; empty for
// any other image.
std::vector<uint8_t> roundAlphaPlane(const Image& image)
{
    const PixelFormat& format = image.format;
    if (format.bitsPerPixel != 32 || format.alphaBits != 8 || !image.pixels)
        return {};
    // The plane is packed without row padding, so its index uses the width while the image's rows
    // use the pitch.
    std::vector<uint8_t> plane(size_t(image.width) * size_t(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.pixels + size_t(y) * size_t(image.pitch));
        for (int32_t x = 0; x < image.width; ++x)
            plane[size_t(y) * size_t(image.width) + size_t(x)] =
                uint8_t((row[x] & uint32_t(format.alphaMask)) >> format.alphaShift);
    }
    return plane;
}

// Replaces the alpha bits and leaves the colour bits alone. The plane must hold width times height
// bytes and the image must be 32-bit; the caller ensures both by sizing the plane with
// roundAlphaPlane.
void putRoundAlphaPlane(Image& image, const std::vector<uint8_t>& plane)
{
    const PixelFormat& format = image.format;
    for (int32_t y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.pixels + size_t(y) * size_t(image.pitch));
        for (int32_t x = 0; x < image.width; ++x)
            row[x] = (row[x] & ~uint32_t(format.alphaMask)) |
                     (uint32_t(plane[size_t(y) * size_t(image.width) + size_t(x)]) << format.alphaShift);
    }
}

void appendRoundStream(std::vector<uint8_t>& bytes, const uint8_t* stream, int32_t length)
{
    const size_t at = bytes.size();
    bytes.resize(at + 4 + size_t(length));
    cp_storeInt(length, bytes.data() + at);
    std::copy(stream, stream + length, bytes.begin() + std::ptrdiff_t(at + 4));
}

// The caller must make sure four bytes exist at the offset. Going through uint8_t keeps a negative
// char from spreading its sign into the higher bytes.
uint32_t roundStoredLength(const std::vector<char>& file, size_t at)
{
    return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 |
           uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 3])) << 24;
}

// The image's alpha plane from the stream at the offset, when there is one that fits the
// image; otherwise the image keeps the alpha it was read with.
void restoreRoundAlphaPlane(Image& image, const std::vector<char>& file, size_t at, int32_t round)
{
    // The current alpha is read mainly for its size: an empty plane means the image has no place
    // for one.
    std::vector<uint8_t> plane = roundAlphaPlane(image);
    if (plane.empty() || file.size() < at + 4)
        return;
    const uint32_t length = roundStoredLength(file, at);
    // The size test above keeps the subtraction from wrapping. The stream must unpack to exactly
    // one byte per pixel, and it unpacks into the separate plane, so a failure leaves the image's
    // alpha alone.
    if (length == 0 || length > file.size() - at - 4 || length > uint32_t(std::numeric_limits<int32_t>::max()) ||
        cp_uncompress(file.data() + at + 4, int32_t(length), plane.data(), int32_t(plane.size())) !=
            int32_t(plane.size())) {
        cp_log("Game: round terrain %i has an alpha plane that does not fit its image; not used\n", round);
        return;
    }
    putRoundAlphaPlane(image, plane);
}

} // namespace

std::vector<uint8_t> roundMaskFileBytes(const Terrain& terrain)
{
    // The mask stream gets at most one byte per pixel, the same limit roundMaskLength applies when
    // reading.
    std::vector<uint8_t> buffer(size_t(std::max(terrain.Width(), 0)) * size_t(std::max(terrain.Height(), 0)));
    const int32_t length = terrain.SaveSnapshot(buffer.data(), int32_t(buffer.size()));
    if (length <= 0)
        return {};
    std::vector<uint8_t> bytes;
    appendRoundStream(bytes, buffer.data(), length);
    const std::vector<uint8_t> alpha = roundAlphaPlane(terrain.ColorImage());
    if (!alpha.empty()) {
        // Leaves room for data that grows when compressed: 340000 alpha bytes get a buffer of
        // 343464.
        std::vector<uint8_t> packed(alpha.size() + alpha.size() / 100 + 64);
        const int32_t packedLength =
            cp_compress(alpha.data(), int32_t(alpha.size()), packed.data(), int32_t(packed.size()));
        // If compression fails, the file simply ends after the mask, a form the reader accepts.
        if (packedLength > 0)
            appendRoundStream(bytes, packed.data(), packedLength);
    }
    return bytes;
}

int32_t roundMaskLength(const Terrain& terrain, const std::vector<char>& maskFile, int32_t round)
{
    if (maskFile.size() < 4)
        return 0;
    // The stored length is the file's word: it must fit both the file and this terrain's mask.
    const size_t limit = size_t(std::max(terrain.Width(), 0)) * size_t(std::max(terrain.Height(), 0));
    const uint32_t length = roundStoredLength(maskFile, 0);
    if (length == 0 || length > limit || length > maskFile.size() - 4) {
        cp_log("Game: round terrain %i has a mask of %u bytes in a file of %zu; not loaded\n", round, length,
               maskFile.size());
        return 0;
    }
    return int32_t(length);
}

bool restoreRoundTerrain(Terrain& terrain, const std::vector<char>& maskFile, const Image& image, int32_t round)
{
    const int32_t length = roundMaskLength(terrain, maskFile, round);
    if (length == 0)
        return false;
    // Checked before RestoreSnapshot, so an image of the wrong size leaves the mask unchanged.
    if (image.width != terrain.Width() || image.height != terrain.Height()) {
        cp_log("Game: round terrain %i has no image of this terrain's size; not loaded\n", round);
        return false;
    }
    if (!terrain.RestoreSnapshot(reinterpret_cast<const uint8_t*>(maskFile.data()) + 4, length))
        return false;
    terrain.ColorImage().Copy(image);
    // The alpha's length field follows the mask stream directly: a mask of 5000 bytes puts it at
    // offset 5004.
    restoreRoundAlphaPlane(terrain.ColorImage(), maskFile, 4 + size_t(length), round);
    return true;
}
