/*
 * Reads image banks through gzip: an XML header that lists images and palettes, and a data file
 * with the pixels back to back. Load parses the header, takes the pixels raw or converts them to a
 * target format, links alpha masks and updates a cached fingerprint that HasChanged relies on.
 * Image records point into the buffers data and maskData, so their pixels last only as long as
 * these. With deferFormat set, a formatted load works out the layout alone, and ConvertDeferred
 * reads the pixels later. SpriteEncodeBank ranks the images by packed area and hands them to a
 * sprite sheet.
 */
#include "BankFile.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/raster/blit8.h"
#include "graphics/images/pixelConvert.h"
#include "graphics/images/pixelFilters.h"
#include "core/formats/crc32.h"
#include "core/formats/descramble.h"
#include "core/pathnames.h"
#include "core/tokens.h"
#include "graphics/banks/sizeCaches.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_gzip.h"
#include "platform/cp_log.h"
#include "platform/files/cp_contentFault.h"
#include "platform/files/cp_path.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <cstdlib>
#include <cstring>

namespace {

// The first read of a file whose length cannot be told.
constexpr size_t kReadChunk = 65536;

// Rounds up to whole 32-bit words: 13 becomes 16, 16 stays 16. The sum is made in 64 bits, so it
// does not wrap before the cast.
uint32_t align4(uint64_t n)
{
    return uint32_t((n + 3) & ~uint64_t(3));
}

// Zeros the bytes of each row past its pixels, up to the pitch.
void clearRowPadding(uint8_t* rows, size_t pitch, size_t rowBytes, int32_t height)
{
    if (!rows || pitch <= rowBytes)
        return;
    for (int32_t y = 0; y < height; ++y)
        std::memset(rows + size_t(y) * pitch + rowBytes, 0, pitch - rowBytes);
}

// The prefix alone does not count, because LinkMasks takes what follows it as the partner's name.
bool isMaskName(const char* name)
{
    return std::strlen(name) > 5 && std::strncmp(name, "mask_", 5) == 0;
}

int64_t attributeNumber(const XmlTag& tag, const char* name)
{
    const char* value = tag.Attribute(name);
    return value ? std::strtoll(value, nullptr, 10) : 0;
}

// The folder part of a path, its last separator included.
std::string folderOf(const char* path)
{
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            last = p;
    return last ? std::string(path, size_t(last - path + 1)) : std::string();
}

} // namespace

// Reads a whole file into out, trying the path itself and then the path with .gz added. On a
// failed read, or on content longer than limit, out is left empty and the result is false.
bool readGzipFile(const char* path, ByteBuffer& out, size_t limit)
{
    out.clear();
    std::string opened = path;
    gzFile file = cp_gzopen(opened.c_str(), "rb");
    if (!file) {
        opened += ".gz";
        file = cp_gzopen(opened.c_str(), "rb");
    }
    if (!file)
        return false;
    // Room for the whole content at once, one byte more to meet its end, so that a bank's
    // megabytes are neither copied to a larger buffer nor cleared before the read; a wrong
    // size only costs regrowth.
    const int64_t expected = cp_gzcontentSize(opened.c_str());
    size_t room = std::min(expected > 0 ? size_t(expected) : kReadChunk, limit) + 1;
    size_t at = 0;
    for (;;) {
        out.resize(room);
        const unsigned want = unsigned(std::min<size_t>(room - at, size_t(1) << 30));
        const int n = cp_gzread(out.data() + at, want, file);
        if (n < 0) {
            cp_gzclose(file);
            out.clear();
            return false;
        }
        at += size_t(n);
        // A short read marks the end. With 1000 bytes expected the room is 1001, so the first read
        // returns 1000 and the loop stops without growing. Room for limit + 1 bytes lets content
        // that is too long show itself.
        if (unsigned(n) < want || at > limit)
            break;
        if (at == room)
            room = std::min(room * 2, limit + 1);
    }
    cp_gzclose(file);
    out.resize(at);
    if (out.size() > limit) {
        cp_contentFault(path, "%s is longer than the %zu bytes it may have\n", path, limit);
        out.clear();
        return false;
    }
    return true;
}

BankFile::~BankFile()
{
    Free();
}

void BankFile::Reset()
{
    for (auto& image : images)
        image.release();
    for (auto& palette : convertedPalettes)
        palette.release();
    images.clear();
    convertedPalettes.clear();
    nameIndex.clear();
    imageArray.clear();
    data.clear();
    maskData.clear();
    formatted = palettesConverted = formatDeferred = false;
}

// Empties the bank for another load while keeping the Image objects in keptRecords, where
// recordFor finds them again by name. deferFormat is left alone, so that choice holds over
// reloads.
void BankFile::Free()
{
    // Each record is emptied where it lies, as a new one, keeping only its name: screens and
    // weapons hold its address.
    for (auto& image : images) {
        char name[sizeof image->name];
        std::memcpy(name, image->name, sizeof name);
        image->~Image();
        ::new (image.get()) Image();
        std::memcpy(image->name, name, sizeof name);
        keptRecords.emplace(std::string(name), std::move(image));
    }
    images.clear();
    nameIndex.clear();
    imageArray.clear();
    convertedPalettes.clear();
    ByteBuffer().swap(data);
    ByteBuffer().swap(maskData);
    formatted = false;
    formatDeferred = false;
    palettesConverted = false;
    dataFilePath.clear();
    cachedCRC = 0;
    crc = 0;
}

// Hands back the record that Free kept under this name, or a new one, so that addresses held
// elsewhere stay good after a reload.
std::unique_ptr<Image> BankFile::recordFor(const char* name)
{
    // Records keep the name as it fits their field.
    char stored[sizeof(ImageFields::name)];
    // Cut as the name field cuts it; a longer name would otherwise not match its key in
    // keptRecords.
    std::snprintf(stored, sizeof stored, "%s", name);
    const auto kept = keptRecords.find(stored);
    if (kept == keptRecords.end())
        return std::make_unique<Image>();
    std::unique_ptr<Image> record = std::move(kept->second);
    keptRecords.erase(kept);
    return record;
}

// Loads header and pixels. With asFormatted the pixels are converted to target, which must then be
// given; otherwise they stay as stored, and a target serves only to convert the palettes.
bool BankFile::Load(const char* path, bool asFormatted, const PixelFormat* target)
{
    Free();
    if (!LoadImageInfo(path)) {
        if (path && cp_contentFileExists(cp_path(path).c_str()))
            cp_contentFault(path, "Unable to load BankFile %s: LoadImageInfo failed\n", path);
        else
            cp_log("Unable to load BankFile %s: LoadImageInfo failed\n", path);
        return false;
    }
    if (asFormatted) {
        if (!target) {
            cp_log("Unable to load BankFile %s: Invalid TCF\n", path);
            return false;
        }
        if (!FormatLoadImageData(dataFilePath.c_str(), *target)) {
            cp_contentFault(path, "Unable to load BankFile %s: FormatLoadImageData failed\n", path);
            return false;
        }
    } else {
        if (!LoadImageData(dataFilePath.c_str())) {
            cp_contentFault(path, "Unable to load BankFile %s: LoadImageData failed\n", path);
            return false;
        }
        for (auto& image : images)
            if (image->format.bitsPerPixel == 8)
                image->palette = paletteAt(image->paletteNumber);
        if (target)
            FormatPalettes(*target);
    }
    // The order decides which mask wins: an 8-bit image first becomes its own alpha, then a mask_
    // picture bearing its name replaces that. Swapped, the named mask would be lost for 8-bit
    // images.
    makeOwnAlphaChildren();
    LinkMasks();
    formatted = asFormatted;
    // The old value is read before the new one is written, since HasChanged compares the two. If
    // the cache holds 5 and crc is 7, this load reports a change and the next one, with the same
    // files, does not.
    if (!uuid.empty()) {
        cachedUUID = ReadUUIDCache(path);
        WriteUUIDCache(path, uuid);
    } else {
        cachedCRC = ReadCRCCache(path);
        WriteCRCCache(path, crc);
    }
    return true;
}

Palette* BankFile::paletteAt(int32_t number) const
{
    return number >= 0 && size_t(number) < convertedPalettes.size() ? convertedPalettes[size_t(number)].get()
                                                                     : nullptr;
}

// Parses the header into image records and palettes without touching the pixel file. The layout
// fields are filled here, the pixels later by LoadImageData or formatLoad.
bool BankFile::LoadImageInfo(const char* path)
{
    Free();
    ByteBuffer text;
    if (!readGzipFile(cp_path(path).c_str(), text, kMaxHeaderBytes))
        return false;
    descrambleBuffer(text.data(), text.size(), path);
    headerPath = path;
    const char* at = reinterpret_cast<const char*>(text.data());
    const char* end = at + text.size();
    XmlTag tag;
    at = readXmlTag(at, &tag, end);
    const char* dataFile = tag.Attribute("datafile");
    if (tag.count == 0 || !dataFile)
        return false;
    // The data file lies beside its header: a name that climbs out of that folder is refused.
    if (!isContainedPath(dataFile))
        return false;
    totalDataSize = 0;
    const char* uuidValue = tag.Attribute("uuid");
    uuid = uuidValue ? uuidValue : "";
    // Taken over the text after descrambleBuffer. The data loads carry this value on when uuid is
    // empty, so that one crc covers header and pixels.
    if (!uuidValue)
        crc = int64_t(crc32(0, text.data(), text.size()));
    dataFilePath = folderOf(path) + dataFile;
    if (dataFilePath.size() > 1023)
        dataFilePath.resize(1023);

    at = readXmlTag(at, &tag, end); // the image list
    at = readXmlTag(at, &tag, end);
    while (std::strcmp(tag.name, "IMAGE") == 0) {
        const char* name = tag.Attribute("name");
        std::unique_ptr<Image> image = recordFor(name ? name : "");
        image->borrowed = 1;
        // Bad values are clamped to just outside the valid range, not into it, so that
        // checkGeometry still refuses them: -7 becomes -1, and anything huge becomes kMaxSide + 1.
        // Clamping in 64 bits matters, as 4294967297 cast straight to int32_t would turn into 1.
        image->width = int32_t(std::clamp<int64_t>(attributeNumber(tag, "width"), -1, kMaxSide + 1));
        image->height = int32_t(std::clamp<int64_t>(attributeNumber(tag, "height"), -1, kMaxSide + 1));
        image->pitch = int32_t(std::clamp<int64_t>(attributeNumber(tag, "pitch"), -1, int64_t(kMaxSide) * 4 + 4));
        // Original sizes and offsets are forced into range instead; checkGeometry does not look at
        // them.
        image->fullWidth = int32_t(std::clamp<int64_t>(attributeNumber(tag, "originalWidth"), -kMaxSide, kMaxSide));
        image->fullHeight = int32_t(std::clamp<int64_t>(attributeNumber(tag, "originalHeight"), -kMaxSide, kMaxSide));
        image->xOffset = int32_t(std::clamp<int64_t>(attributeNumber(tag, "xOffset"), -kMaxSide, kMaxSide));
        image->yOffset = int32_t(std::clamp<int64_t>(attributeNumber(tag, "yOffset"), -kMaxSide, kMaxSide));
        image->dataSize = int32_t(std::clamp<int64_t>(attributeNumber(tag, "dataSize"), -1, INT32_MAX));
        image->paletteNumber = int32_t(std::clamp<int64_t>(attributeNumber(tag, "paletteNumber"), -1, INT32_MAX));
        PixelFormat::Set(image->format, int32_t(attributeNumber(tag, "bpp")),
                         uint32_t(attributeNumber(tag, "redMask")), uint32_t(attributeNumber(tag, "greenMask")),
                         uint32_t(attributeNumber(tag, "blueMask")), uint32_t(attributeNumber(tag, "alphaMask")));
        std::snprintf(image->name, sizeof image->name, "%s", name ? name : "");
        if (isMaskName(image->name)) {
            image->isMask = 1;
            image->notForSheet = 1;
        }
        // formatLoad overwrites pitch, dataSize and format, yet a later format load starts from
        // the file again and needs the layout as it was stored.
        image->storedDataSize = image->dataSize;
        image->storedPitch = image->pitch;
        image->storedFormat = image->format;
        totalDataSize += uint64_t(std::max(0, image->dataSize));
        image->clipX1 = image->clipY1 = 0;
        image->clipX2 = image->width - 1;
        image->clipY2 = image->height - 1;
        image->handleX = image->handleY = 0;
        // The index is the place the record is about to take. Of two images with the same name,
        // the later one is found by name.
        nameIndex[image->name] = int32_t(images.size());
        images.push_back(std::move(image));
        at = readXmlTag(at, &tag, end);
    }
    at = readXmlTag(at, &tag, end);
    if (std::strcmp(tag.name, "PALETTELIST") == 0) {
        at = readXmlTag(at, &tag, end);
        while (std::strcmp(tag.name, "PALETTE") == 0) {
            auto palette = std::make_unique<Palette>();
            const int64_t used = std::min<int64_t>(attributeNumber(tag, "colorsUsed"), 256);
            if (used >= 1 && tag.content) {
                // Numbers separated by white space, "//" comments allowed.
                const std::string content(tag.content, size_t(tag.contentLength));
                const char* p = content.c_str();
                uint8_t* bytes = reinterpret_cast<uint8_t*>(palette->colors);
                for (int64_t i = 0; i < used * 3; ++i) {
                    char token[64];
                    p = getToken(p, token, -1, nullptr, sizeof token);
                    if (!token[0])
                        break;
                    // Three numbers per colour go into four-byte entries: for i = 4 the place is
                    // (4 / 3) * 4 + 4 % 3 = 5, the second byte of the second colour. The fourth
                    // byte of an entry is not written.
                    bytes[(i / 3) * 4 + i % 3] = uint8_t(std::strtol(token, nullptr, 10));
                }
            }
            // Added even when it has no colours, because images refer to palettes by position.
            convertedPalettes.push_back(std::move(palette));
            at = readXmlTag(at, &tag, end);
            at = readXmlTag(at, &tag, end);
        }
    }
    imageArray.clear();
    for (auto& image : images)
        imageArray.push_back(image.get());
    if (!checkGeometry(path)) {
        Free();
        return false;
    }
    return true;
}

// Sizes, depths and pitches an image can really have; anything else refuses the bank. The
// data size must be exactly the image's rows: the raw load steps through the data by rows,
// the formatted load by data sizes, and copies whole data sizes into room made for the rows.
bool BankFile::checkGeometry(const char* path) const
{
    for (const auto& image : images) {
        const int bits = image->format.bitsPerPixel;
        const bool depth = bits == 8 || bits == 16 || bits == 24 || bits == 32;
        // A 24-bit image 10 wide needs 30 bytes a row; with a pitch of 32 and a height of 5 its
        // dataSize must be exactly 160. The products are made in 64 bits so that large sides
        // cannot wrap.
        const int64_t rowBytes = int64_t(image->width) * (bits / 8);
        if (!depth || image->width < 0 || image->height < 0 || image->width > kMaxSide || image->height > kMaxSide ||
            image->pitch < rowBytes || image->dataSize != int64_t(image->pitch) * image->height) {
            cp_contentFault(path, "BankFile %s: image \"%s\" has a size, depth or pitch no image can have\n", path, image->name);
            return false;
        }
    }
    return true;
}

// Takes the pixels as stored. Images lie in the file in header order with no gaps, so a running
// sum finds each one; bytes past the last image are allowed.
bool BankFile::LoadImageData(const char* path)
{
    ByteBuffer bytes;
    if (!readGzipFile(cp_path(path).c_str(), bytes, kMaxDataBytes))
        return false;
    uint64_t needed = 0;
    for (const auto& image : images)
        needed += uint64_t(image->pitch) * uint64_t(image->height);
    if (needed > bytes.size()) {
        cp_contentFault(path, "BankFile %s: the data file holds %zu bytes of the %llu its images need\n", path, bytes.size(),
               static_cast<unsigned long long>(needed));
        return false;
    }
    if (uuid.empty())
        crc = int64_t(crc32(uint32_t(crc), bytes.data(), bytes.size()));
    data = std::move(bytes);
    size_t at = 0;
    for (auto& image : images) {
        const size_t size = size_t(image->pitch) * size_t(image->height);
        image->pixels = size > 0 ? data.data() + at : nullptr;
        at += size;
    }
    return true;
}

// The bytes the formatted images take: each image in the target's depth with rows of whole
// words, its automatic mask, and the stored bytes of masks and 8-bit images.
uint64_t BankFile::formattedSize(const PixelFormat& target, bool ownAlphaMasks, uint64_t* stored) const
{
    // The result must be at least what formatLoad writes. A 32-bit image of 10 by 4 for a 16-bit
    // target takes align4(20) * 4 = 80 bytes, plus align4(10) * 4 = 48 for its mask, 128 in all. A
    // surplus does no harm, as formatLoad zeroes it.
    const int bytesPerPixel = target.bitsPerPixel / 8;
    uint64_t needed = 0;
    *stored = 0;
    for (const auto& image : images) {
        *stored += uint64_t(image->storedDataSize);
        const uint64_t rows = uint64_t(image->height);
        if (image->isMask) {
            needed += uint64_t(align4(uint64_t(image->storedPitch))) * rows;
            continue;
        }
        needed += uint64_t(align4(uint64_t(bytesPerPixel) * uint64_t(image->width))) * rows;
        if (target.bitsPerPixel > 8 && image->storedFormat.bitsPerPixel == 32 &&
            (ownAlphaMasks || !image->KeepsStoredAlpha(target)))
            needed += uint64_t(align4(uint64_t(image->width))) * rows;
        if (target.bitsPerPixel > 8 && image->storedFormat.bitsPerPixel == 8)
            needed += uint64_t(image->storedDataSize);
    }
    return needed;
}

// Whether every picture is stored in the target format with rows of whole words and no
// padding: the bytes read are then the formatted pictures, and only the automatic masks need
// memory of their own.
bool BankFile::storedRowsServe(const PixelFormat& target) const
{
    // At 16 bits a width of 10 with a pitch of 20 passes; a width of 9 with 18 does not, as 18 is
    // no multiple of 4. One picture that fails sends the whole bank through the copying path.
    // Masks are skipped, since they keep their stored form either way.
    const int64_t bytesPerPixel = target.bitsPerPixel / 8;
    for (const auto& image : images)
        if (!image->isMask && (!PixelFormat::Equals(target, image->storedFormat) ||
                               int64_t(image->storedPitch) != bytesPerPixel * image->width ||
                               image->storedPitch % 4 != 0))
            return false;
    return true;
}

bool BankFile::FormatLoadImageData(const char* path, const PixelFormat& target)
{
    return formatLoad(path, target, true, true);
}

// Lays out the formatted images and, unless deferFormat is set, fills them. The deferred pass runs
// the same loop with null pixel pointers, so sizes, pitches, formats and masks come out without
// the pixels in memory. fingerprint adds the data to crc; ownAlphaMasks gives a mask even to
// images that keep their stored alpha.
bool BankFile::formatLoad(const char* path, const PixelFormat& target, bool fingerprint, bool ownAlphaMasks)
{
    const int bytesPerPixel = target.bitsPerPixel / 8;
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || target.bitsPerPixel % 8 != 0)
        return false;
    uint64_t stored = 0;
    const uint64_t needed = formattedSize(target, ownAlphaMasks, &stored);
    ByteBuffer bytes;
    if (!deferFormat) {
        if (!readGzipFile(cp_path(path).c_str(), bytes, kMaxDataBytes))
            return false;
        if (stored > bytes.size()) {
            cp_contentFault(path, "BankFile %s: the data file holds %zu bytes of the %llu its images need\n", path,
                            bytes.size(), static_cast<unsigned long long>(stored));
            return false;
        }
        if (fingerprint && uuid.empty())
            crc = int64_t(crc32(uint32_t(crc), bytes.data(), size_t(stored)));
    } else if (!fingerprintData(path, stored, fingerprint && uuid.empty())) {
        return false;
    }
    // Pictures stored as the target wants them are not copied: they stay where they were read,
    // and the new buffer holds the automatic masks alone.
    const bool inPlace = !deferFormat && storedRowsServe(target);
    // needed counted each image with at least its stored size, so taking those sizes off cannot go
    // below zero.
    uint64_t outBytes = needed;
    if (inPlace)
        for (const auto& image : images)
            outBytes -= uint64_t(image->storedDataSize);
    // Not cleared: every row is written whole below, and only what the rows leave (their
    // padding, the room past the last image) is zeroed.
    ByteBuffer out(deferFormat ? 0 : size_t(std::max(outBytes, uint64_t(1))));
    // read walks the stored images and at the new buffer. In place, at moves for automatic masks
    // alone.
    size_t read = 0, at = 0;
    for (auto& image : images) {
        uint8_t* const stored = deferFormat ? nullptr : bytes.data() + read;
        const uint8_t* src = stored;
        const size_t storedSize = size_t(image->storedDataSize);
        read += storedSize;
        uint8_t* dst = deferFormat ? nullptr : inPlace ? stored : out.data() + at;
        // Masks keep their stored depth and pitch whatever the target.
        if (image->isMask) {
            if (dst && dst != src)
                std::memcpy(dst, src, storedSize);
            image->pixels = dst;
            image->pitch = image->storedPitch;
            image->dataSize = image->storedDataSize;
            image->format = image->storedFormat;
            if (!inPlace)
                at += storedSize;
            continue;
        }
        const int32_t newPitch = int32_t(align4(uint64_t(bytesPerPixel) * uint64_t(image->width)));
        clearRowPadding(dst, size_t(newPitch), size_t(bytesPerPixel) * size_t(image->width), image->height);
        if (PixelFormat::Equals(target, image->storedFormat)) {
            if (dst && dst != src)
                blitBytes8(dst, newPitch, 0, 0, src, image->storedPitch, 0, 0, image->width * bytesPerPixel,
                           image->height);
        } else {
            const Palette* palette =
                image->storedFormat.bitsPerPixel == 8 ? paletteAt(image->paletteNumber) : nullptr;
            // Without pixels, an image of no size asks only whether the conversion can be made.
            if (!convertPixels(target, dst, newPitch, 0, 0, image->storedFormat, palette ? palette->colors : nullptr,
                               src, image->storedPitch, 0, 0, dst ? image->width : 0, dst ? image->height : 0)) {
                cp_contentFault(path, "BankFile %s: image \"%s\" cannot be converted\n", path, image->name);
                return false;
            }
        }
        image->pixels = dst && image->height > 0 ? dst : nullptr;
        image->pitch = newPitch;
        image->dataSize = newPitch * image->height;
        image->format = target;
        if (!inPlace)
            at += size_t(image->dataSize);

        const int storedBits = image->storedFormat.bitsPerPixel;
        if (target.bitsPerPixel <= 8 || (storedBits != 32 && storedBits != 8) ||
            (!ownAlphaMasks && image->KeepsStoredAlpha(target)))
            continue;
        // Made once and filled again by later format loads, so a pointer to it survives them.
        if (!image->autoMaskImage)
            image->autoMaskImage = new Image;
        Image& mask = *image->autoMaskImage;
        mask.borrowed = 1;
        uint8_t* maskPixels = dst ? out.data() + at : nullptr;
        if (storedBits == 32) {
            mask.pitch = int32_t(align4(uint64_t(image->width)));
            mask.dataSize = mask.pitch * image->height;
            PixelFormat::Set(mask.format, 8, 0, 0, 0, 0);
            clearRowPadding(maskPixels, size_t(mask.pitch), size_t(image->width), image->height);
            if (maskPixels)
                extractAlpha8(maskPixels, mask.pitch, 0, 0, src, image->storedPitch, 0, 0, image->width,
                              image->height);
        } else {
            mask.pitch = image->storedPitch;
            mask.dataSize = image->storedDataSize;
            mask.format = image->storedFormat;
            // In 8-bit images index 0 counts as transparent: 0, 7, 0, 200 gives 0, 255, 0, 255.
            // The stored pitch is kept, so padding bytes go through the same loop.
            for (size_t i = 0; maskPixels && i < storedSize; ++i)
                maskPixels[i] = src[i] ? 255 : 0;
        }
        mask.pixels = maskPixels;
        mask.width = image->width;
        mask.height = image->height;
        mask.clipX1 = mask.clipY1 = 0;
        mask.clipX2 = image->width - 1;
        mask.clipY2 = image->height - 1;
        mask.fullWidth = image->fullWidth;
        mask.fullHeight = image->fullHeight;
        mask.xOffset = image->xOffset;
        mask.yOffset = image->yOffset;
        mask.paletteNumber = image->paletteNumber;
        // Names that do not fit the name field are cut.
        const std::string maskName = std::string("autoMaskImage-") + image->name;
        std::snprintf(mask.name, sizeof mask.name, "%s", maskName.c_str());
        mask.hasAlphaImage = 1;
        mask.alphaImage = mask.defaultAlphaImage = &mask;
        // A default only: LinkMasks, run after this load, puts a named mask in its place.
        image->alphaImage = image->defaultAlphaImage = &mask;
        image->hasAlphaImage = 1;
        at += size_t(mask.dataSize);
    }
    if (at < out.size())
        std::memset(out.data() + at, 0, out.size() - at);
    // The buffers are moved, not copied, because the pixel pointers set above already point into
    // their storage.
    if (inPlace) {
        data = std::move(bytes);
        maskData = std::move(out);
    } else {
        data = std::move(out);
        ByteBuffer().swap(maskData);
    }
    deferredTarget = target;
    formatDeferred = deferFormat;
    return true;
}

// The data file read piece by piece for its length and the fingerprint of the images' bytes,
// keeping none of it.
bool BankFile::fingerprintData(const char* path, uint64_t stored, bool fingerprint)
{
    // Does the work of the full read when formatting is deferred: the same length checks and the
    // same crc, but with only one piece of 1 MiB in memory at a time.
    const std::string file = cp_path(path);
    gzFile in = cp_gzopen(file.c_str(), "rb");
    if (!in)
        in = cp_gzopen((file + ".gz").c_str(), "rb");
    if (!in)
        return false;
    ByteBuffer piece(kReadChunk * 16);
    uint64_t length = 0;
    for (;;) {
        const int n = cp_gzread(piece.data(), unsigned(piece.size()), in);
        if (n < 0) {
            cp_gzclose(in);
            return false;
        }
        // With 1,500,000 bytes stored, the first piece adds 1,048,576 and the second 451,424;
        // anything after them is left out, as in formatLoad.
        if (fingerprint && length < stored)
            crc = int64_t(crc32(uint32_t(crc), piece.data(), size_t(std::min<uint64_t>(uint64_t(n), stored - length))));
        length += uint64_t(n);
        if (size_t(n) < piece.size() || length > kMaxDataBytes)
            break;
    }
    cp_gzclose(in);
    if (length > kMaxDataBytes) {
        cp_contentFault(file.c_str(), "%s is longer than the %zu bytes it may have\n", file.c_str(), kMaxDataBytes);
        return false;
    }
    if (stored > length) {
        cp_contentFault(path, "BankFile %s: the data file holds %llu bytes of the %llu its images need\n", path,
                        static_cast<unsigned long long>(length), static_cast<unsigned long long>(stored));
        return false;
    }
    return true;
}

// Gives the images their pixels once they are wanted. Does nothing and succeeds when none are
// pending.
bool BankFile::ConvertDeferred()
{
    if (!formatDeferred)
        return true;
    // Switched off for one pass, so that formatLoad reads real pixels and, on success, clears
    // formatDeferred; then it is set back for later loads. The fingerprint argument is false
    // because the deferred pass already added these bytes to crc.
    deferFormat = false;
    // Only sprite sheets ask for deferred pictures.
    const bool converted = formatLoad(dataFilePath.c_str(), deferredTarget, false, false);
    deferFormat = true;
    if (!converted) {
        formatDeferred = false;
        return false;
    }
    // formatLoad has pointed images at their automatic masks again, so the links must be redone.
    makeOwnAlphaChildren();
    LinkMasks();
    return true;
}

// Ties 8-bit images to their palettes on the first call after a load; the conversion to the target
// runs on each call.
bool BankFile::FormatPalettes(const PixelFormat& target)
{
    if (!palettesConverted) {
        // The stored depth counts too, since a formatted image no longer shows that it came from 8
        // bits. A palette set earlier by Load is kept.
        for (auto& image : images)
            if (image->format.bitsPerPixel == 8 || image->storedFormat.bitsPerPixel == 8) {
                image->ownPalette = image->sourcePalette = paletteAt(image->paletteNumber);
                if (!image->palette)
                    image->palette = image->ownPalette;
            }
        palettesConverted = true;
    }
    for (auto& palette : convertedPalettes)
        convertPalette8(palette.get(), target, 0, 255);
    return true;
}

void BankFile::makeOwnAlphaChildren()
{
    for (auto& image : images)
        if (image->format.bitsPerPixel == 8) {
            image->hasAlphaImage = 1;
            image->alphaImage = image->defaultAlphaImage = image.get();
        }
}

// Pairs by name: mask_ship becomes the alpha of ship. Each image of that name gets the mask, and a
// mask without a partner is left unlinked.
bool BankFile::LinkMasks()
{
    for (auto& mask : images) {
        if (!mask->isMask || !isMaskName(mask->name))
            continue;
        const char* partner = mask->name + 5;
        for (auto& image : images)
            if (std::strcmp(image->name, partner) == 0) {
                image->defaultAlphaImage = image->alphaImage = mask.get();
                image->hasAlphaImage = 1;
            }
    }
    return true;
}

// Takes a loaded bank to another format. A raw bank has at most its palettes converted; a
// formatted one is read from the data file again, so that file must still be there.
bool BankFile::Reformat(const PixelFormat& target)
{
    if (palettesConverted)
        FormatPalettes(target);
    if (!formatted)
        return true;
    if (!FormatLoadImageData(dataFilePath.c_str(), target))
        return false;
    makeOwnAlphaChildren();
    LinkMasks();
    return true;
}

Image* BankFile::GetImage(const char* name) const
{
    const int32_t index = GetImageIndex(name);
    return index >= 0 ? imageArray[size_t(index)] : nullptr;
}

int32_t BankFile::GetImageIndex(const char* name) const
{
    if (!name)
        return -1;
    const auto it = nameIndex.find(name);
    return it == nameIndex.end() || size_t(it->second) >= imageArray.size() ? -1 : it->second;
}

Image* BankFile::GetImageAt(uint32_t position) const
{
    return position < imageArray.size() ? imageArray[position] : nullptr;
}

// Copies the image's 256 colours of four bytes, 1024 in all, so destination must have that room.
// True means that the image was found; without a palette the destination is left as it was.
bool BankFile::GetPalette(const char* name, uint8_t* destination) const
{
    if (!name || !destination)
        return false;
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    const Image* image = GetImage(lower.c_str());
    if (!image)
        return false;
    if (const Palette* palette = paletteAt(image->paletteNumber))
        std::memcpy(destination, palette->colors, 1024);
    return true;
}

// Meaningful after Load, which fills the cached value before it writes the new one. The uuid
// decides if the header has one, and the crc only without it.
bool BankFile::HasChanged() const
{
    if (!uuid.empty())
        return uuid != cachedUUID;
    return crc != cachedCRC;
}

// Asks ConvertDeferred to read the pixels once more after FreeImageData. Refused while data still
// holds pixels, and for a bank that was not loaded as formatted with deferral on.
bool BankFile::DeferImageDataAgain()
{
    if (!deferFormat || !formatted || images.empty() || !data.empty())
        return false;
    formatDeferred = true;
    return true;
}

// Drops the pixels but keeps records, layout and palettes. Clearing formatDeferred makes
// ConvertDeferred do nothing until DeferImageDataAgain is called.
void BankFile::FreeImageData()
{
    ByteBuffer().swap(data);
    ByteBuffer().swap(maskData);
    formatDeferred = false;
    for (auto& image : images) {
        // These pointed into the buffers just freed.
        image->pixels = nullptr;
        if (image->autoMaskImage)
            image->autoMaskImage->pixels = nullptr;
    }
}

namespace {

// An absent or empty cache file, or one without a value, gives an empty string, which differs from
// a real uuid, so the bank counts as changed.
std::string readCacheValue(const std::string& path)
{
    std::vector<char> text;
    if (!cp_readFile(path.c_str(), text) || text.empty())
        return {};
    XmlTag tag;
    readXmlTag(text.data(), &tag, text.data() + text.size());
    const char* value = tag.Attribute("value");
    return value ? value : "";
}

void writeCacheLine(const std::string& path, const std::string& line)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // Unwritten, the next start finds no fingerprint and builds the sheet again.
    if (!cp_writeFileAtomic(path.c_str(), line.data(), line.size()))
        cp_log("WARNING: the bank cache %s cannot be written (%s)\n", path.c_str(), std::strerror(errno));
}

} // namespace

std::string BankFile::ReadUUIDCache(const char* bankPath)
{
    return readCacheValue(sizeCachePath(SizeCacheKind::BankUuid, bankPath));
}

void BankFile::WriteUUIDCache(const char* bankPath, const std::string& value)
{
    writeCacheLine(sizeCachePath(SizeCacheKind::BankUuid, bankPath), "<BBK_UUID value=\"" + value + "\"/>\n");
}

int64_t BankFile::ReadCRCCache(const char* bankPath)
{
    const std::string value = readCacheValue(sizeCachePath(SizeCacheKind::BankCrc, bankPath));
    return value.empty() ? 0 : std::strtoll(value.c_str(), nullptr, 10);
}

void BankFile::WriteCRCCache(const char* bankPath, int64_t value)
{
    writeCacheLine(sizeCachePath(SizeCacheKind::BankCrc, bankPath), "<BBK_CRC value=\"" + std::to_string(value) + "\"/>\n");
}

// Adds the bank's images to the sheet, largest packed area first. order holds indices into images,
// so the bank's own list stays as it is. A null bank counts as nothing to do.
bool SpriteEncodeBank(BankFile* bank, SpriteSheet* sheet, bool scaleToDesign)
{
    if (!bank)
        return true;
    const std::vector<Image*>& images = bank->GetImages();
    std::vector<size_t> order(images.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<int64_t> keys(images.size(), 0);
    for (size_t i = 0; i < images.size(); ++i) {
        // Null images keep key 0 and so end up behind every picture with an area.
        if (!images[i] || !sheet)
            continue;
        const IntPoint size = sheet->GetPackedSize(images[i]->width, images[i]->height, scaleToDesign);
        keys[i] = int64_t(size.x) * size.y;
    }
    // Selection by swaps: equal keys may leave header order, and the restore files rely on
    // this very order.
    for (size_t k = 0; k < order.size(); ++k) {
        // With areas A 4, B 4 and C 9, C is swapped with A and the result is C, B, A. A stable
        // sort would give C, A, B, so replacing this loop changes the order.
        size_t best = k;
        int64_t bestKey = keys[order[k]];
        for (size_t j = k + 1; j < order.size(); ++j) {
            const int64_t candidate = keys[order[j]];
            if (candidate > bestKey) {
                best = j;
                bestKey = candidate;
            }
        }
        std::swap(order[k], order[best]);
    }
    // Pictures are copied unless a cache or a restore file holds them.
    if (sheet && !sheet->IsLayoutOnly() && !sheet->IsRestoring())
        bank->ConvertDeferred();
    for (size_t index : order) {
        Image* image = images[index];
        if (!sheet) {
            cp_log("error in SpriteEncodeBank missing spritePtr line 372\n");
            continue;
        }
        if (!image) {
            cp_log("error in SpriteEncodeBank missing image line 362\n");
            continue;
        }
        cp_checkGraphicsLost();
        image->AddToSpriteSheet(sheet, scaleToDesign);
    }
    return true;
}
