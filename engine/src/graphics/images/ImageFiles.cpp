// The file side of Image: the loaders and writers of PNG, BMP, TGA and SVG pictures.
#include "Image.h"

#include "graphics/svg/SvgDocument.h"
#include "graphics/svg/SvgRasterizer.h"
#include "graphics/images/imageCodecs.h"
#include "graphics/images/pictureWork.h"
#include "graphics/images/pixelFilters.h"
#include "core/pathnames.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/files/cp_png.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The largest side of a rasterised SVG picture.
constexpr double kMaxSvgSide = 8192;

// Letter case does not matter, and the extension is passed with its dot, as in ".bmp".
bool hasExtension(const char* path, const char* extension)
{
    return strcasecmp(getFileExtension(path).c_str(), extension) == 0;
}

// A picture's name can come from a downloaded document: no picture file of the game comes
// near this, and a name of a device or a huge file is refused before it is read.
constexpr size_t kPictureFileLimit = size_t(32) << 20;

bool readWhole(const char* path, std::vector<char>& bytes)
{
    return cp_readFile(cp_path(path).c_str(), bytes, kPictureFileLimit);
}

} // namespace

// The loaders run in order and the first success ends the search. PNG and SVG are tried whatever
// the extension, BMP and TGA just for their own. LoadPNG frees the image before it decodes, so a
// failed Load can lose the earlier picture too.
bool Image::Load(const char* path, uint8_t* paletteOut)
{
    if (LoadPNG(path) || LoadBMP(path, paletteOut) || LoadTGA(path) || LoadSVG(path, 1.0))
        return true;
    cp_consolePrintf("Unable to load %s at %s:%i\n", path, "engine/src/image", 1753);
    return false;
}

// A picture that loads but cannot be reformatted counts as a miss, and the next loader is tried.
// BMP has its own path because an 8-bit file needs its palette for the conversion.
bool Image::LoadFormatted(const char* path, const PixelFormat& target)
{
    if ((LoadPNG(path) && Reformat(target)) || LoadBMPFormatted(path, target) || (LoadTGA(path) && Reformat(target)) ||
        (LoadSVG(path, 1.0) && Reformat(target)))
        return true;
    cp_consolePrintf("Unable to load %s at %s:%i\n", path, "engine/src/image", 1790);
    return false;
}

bool Image::LoadPNG(const char* path)
{
    if (borrowed || !path)
        return false;
    Free();
    // Decoded straight into this image's rows: no second copy of a picture that may be a
    // whole screen.
    const bool loaded = cp_loadPNG(cp_path(path).c_str(), [this](int w, int h, const PixelFormat& decoded,
                                                                 int& rowPitch) -> uint8_t* {
        if (!Create(w, h, &decoded))
            return nullptr;
        // The row step is the pitch of the created image, so the decoder is told it rather than
        // deriving it from the width.
        rowPitch = pitch;
        return pixels;
    });
    if (!loaded) {
        // Decoding can fail after the callback has made the rows, so a half-filled picture is
        // dropped.
        Free();
        return false;
    }
    // A 32-bit picture also gets its alpha as a separate 8-bit image of the same size, which
    // AddToSpriteSheet can then use as the mask.
    if (format.bitsPerPixel == 32) {
        static const PixelFormat kMask = PixelFormat::Make(8, 0, 0, 0, 255);
        auto* mask = new Image;
        if (!mask->Create(width, height, &kMask)) {
            // The mask is not attached to this image yet, so it has to be deleted by hand.
            delete mask;
            Free();
            return false;
        }
        extractAlpha8(mask->pixels, mask->pitch, 0, 0, pixels, pitch, 0, 0, width, height);
        alphaImage = mask;
        hasAlphaImage = 1;
        ownsAlphaImage = 1;
    }
    // The name is kept so that ReformatFromImageFile can load the picture again.
    SetFileName(path);
    return true;
}

// When given, paletteOut needs room for 1024 bytes, which decodeBMP writes whatever the depth of
// the file.
bool Image::LoadBMP(const char* path, uint8_t* paletteOut)
{
    if (borrowed || !path || !hasExtension(path, ".bmp"))
        return false;
    std::vector<char> bytes;
    if (!readWhole(path, bytes))
        return false;
    if (!decodeBMP(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, *this, paletteOut))
        return false;
    SetFileName(path);
    return true;
}

bool Image::LoadTGA(const char* path)
{
    if (borrowed || !path || !hasExtension(path, ".tga"))
        return false;
    std::vector<char> bytes;
    if (!readWhole(path, bytes))
        return false;
    if (!decodeTGA(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, *this))
        return false;
    SetFileName(path);
    return true;
}

// The image is not touched before Create, so a file refused for its size or its cost leaves the
// earlier picture in place. Without a work allowance just the fixed limits count.
bool Image::LoadSVG(const char* path, double scale, PictureWork* work)
{
    if (borrowed || !path)
        return false;
    std::vector<char> bytes;
    if (!readWhole(path, bytes))
        return false;
    SvgDocument document;
    std::string why;
    if (!parseSvg(bytes.data(), bytes.size(), document, &why)) {
        cp_log("Failed to parse SVG image: %s.\n", path);
        return false;
    }
    // Rounding up keeps a partly covered last column or row: a width of 100.5 at scale 1 gives 101
    // pixels.
    const double w = std::ceil(document.width * scale), h = std::ceil(document.height * scale);
    // Negating the whole test makes a NaN size fail it as well, and the range must hold before the
    // casts to integers below.
    if (!(w >= 1 && h >= 1 && w <= kMaxSvgSide && h <= kMaxSvgSide)) {
        cp_log("SVG image %s: a size of %g x %g at scale %g is out of range\n", path, double(document.width),
               double(document.height), scale);
        return false;
    }
    // The pixels are spent before the drawing is reckoned, so the reckoning stops at what is
    // left of either allowance.
    if (work && !work->Take(picturePixelSteps(int64_t(w), int64_t(h))))
        return false;
    // Left() already lacks the pixel steps spent above, 2,097,152 for a picture of 256 x 256.
    const uint64_t limit = work ? std::min(kMaxSvgDrawSteps, work->Left()) : kMaxSvgDrawSteps;
    const uint64_t cost = svgDrawCost(document, 0, 0, float(scale), int(w), int(h), limit);
    if (cost > limit) {
        // The reckoning took about what it was allowed. Past what is left to the caller the
        // caller says why; past the picture's own allowance the picture is at fault.
        const bool callersLimit = limit < kMaxSvgDrawSteps;
        if (work) {
            // Capped at what is left, this Take fits and cannot raise overLimit itself; the next
            // line sets it by whose limit was hit. With 1000 steps left and a cost of 1001, it
            // spends 1000 and marks the load refused.
            work->Take(std::min(cost, work->Left()));
            work->overLimit = callersLimit;
        }
        if (callersLimit)
            return false;
        cp_log("SVG image %s: drawing it at scale %g would take more than %llu steps; it is not drawn\n", path, scale,
               static_cast<unsigned long long>(kMaxSvgDrawSteps));
        return false;
    }
    // The cost is at most the limit, which is at most what is left, so this Take succeeds and its
    // result needs no check.
    if (work)
        work->Take(cost);
    static const PixelFormat kRgba = PixelFormat::Make(32, 0xff, 0xff00, 0xff0000, 0xff000000);
    if (!Create(int32_t(w), int32_t(h), &kRgba))
        return false;
    rasterizeSvg(document, 0, 0, float(scale), pixels, width, height, pitch);
    return true;
}

bool Image::LoadPNGFormatted(const char* path, const PixelFormat& target)
{
    return LoadPNG(path) && Reformat(target);
}

bool Image::LoadBMPFormatted(const char* path, const PixelFormat& target)
{
    Palette filePalette;
    if (!LoadBMP(path, reinterpret_cast<uint8_t*>(filePalette.colors)))
        return false;
    // The format tested here is still the file's own. Deeper files have no palette to convert
    // through, so they pass null.
    if (!Reformat(target, format.bitsPerPixel == 8 ? &filePalette : nullptr))
        return false;
    // BMP files carry no usable alpha.
    if (format.bitsPerPixel == 32 && format.alphaMask != 0)
        for (int32_t y = 0; y < height; ++y) {
            // Setting all alpha bits makes each pixel opaque: with a mask of 0xff000000,
            // 0x00123456 becomes 0xff123456.
            auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(pitch));
            for (int32_t x = 0; x < width; ++x)
                row[x] |= uint32_t(format.alphaMask);
        }
    return true;
}

bool Image::LoadTGAFormatted(const char* path, const PixelFormat& target)
{
    return LoadTGA(path) && Reformat(target);
}

bool Image::LoadSVGFormatted(const char* path, const PixelFormat& target, double scale, PictureWork* work)
{
    return LoadSVG(path, scale, work) && Reformat(target);
}

bool Image::ReformatFromImageFile(const PixelFormat& target)
{
    if (!fileName) {
        cp_log("Attempted to ReformatFromImageFile() with invalid file\n");
        return false;
    }
    // The path is copied because loading replaces fileName while the loaders still use the path
    // they were given.
    const std::string path = fileName;
    return LoadFormatted(path.c_str(), target);
}

bool Image::SavePNG(const char* path, const Palette* withPalette) const
{
    if (!path || !pixels)
        return false;
    return cp_savePNG(cp_path(path).c_str(), width, height, pitch, format, pixels, withPalette);
}

bool Image::SaveBMP(const char* path, const Palette* withPalette) const
{
    if (!path)
        return false;
    const std::string target = cp_path(path);
    const std::vector<uint8_t> file = encodeBMP(*this, withPalette);
    // The whole file is encoded in memory first, so an image that cannot be encoded never gets as
    // far as writing.
    if (file.empty() || !cp_writeFileAtomic(target.c_str(), file.data(), file.size())) {
        std::printf("cp_fopen failed in %s at line %d while attempting to open %s\n", "engine/src/image", 2237,
                    target.c_str());
        return false;
    }
    return true;
}
