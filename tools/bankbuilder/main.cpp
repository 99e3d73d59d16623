// The image-bank builder: makes a ".bbk" bank from source pictures (SVG, PNG, BMP, TGA), lists
// a bank and extracts one of its images as a PNG file.
//
//   bankbuilder build BANK.bbk [--gzip] [--uuid TEXT] [--scale S] [--trim | --no-trim] PICTURE...
//   bankbuilder list BANK.bbk
//   bankbuilder extract BANK.bbk NAME OUT.png
//
// An image is named after its file's stem; a picture named mask_NAME becomes the mask of NAME.
// "--scale" and "--trim" hold for the pictures that follow them: SVG pictures are rasterised
// at the scale (1 until given), and trimmed pictures are stored as the smallest rectangle that
// holds their visible pixels, with its place in the whole picture kept as the image's offset.
#include "BankWriter.h"
#include "rgbaPng.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "core/pathnames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: bankbuilder build BANK.bbk [--gzip] [--uuid TEXT] [--scale S] [--trim | --no-trim] "
                         "PICTURE...\n"
                         "       bankbuilder list BANK.bbk\n"
                         "       bankbuilder extract BANK.bbk NAME OUT.png\n");
    return 2;
}

// A grey picture with alpha loads as 16-bit pixels of a grey byte and an alpha byte, with no
// colour channels, which the bank would keep as black: it goes in as RGBA.
bool greyAlphaToRgba(Image& image)
{
    const PixelFormat& f = image.format;
    if (f.bitsPerPixel != 16 || f.redMask || f.greenMask || f.blueMask)
        return true;
    static const PixelFormat rgba = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    std::vector<uint8_t> pixels(size_t(image.width) * size_t(image.height) * 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* from = image.pixels + size_t(y) * size_t(image.pitch) + size_t(x) * 2;
            uint8_t* to = &pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            to[0] = to[1] = to[2] = from[0];
            to[3] = from[1];
        }
    const int width = image.width, height = image.height;
    image.Free();
    return image.CreateFromPixels(pixels.data(), width * 4, width, height, rgba);
}

bool isSvg(const char* path)
{
    const size_t n = std::strlen(path);
    return n > 4 && strcasecmp(path + n - 4, ".svg") == 0;
}

int build(int argc, char** argv)
{
    BankWriter writer;
    bool compress = false, trim = false;
    double scale = 1.0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            char* end = nullptr;
            scale = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(scale > 0 && scale <= 64)) {
                std::fprintf(stderr, "bankbuilder: bad scale %s\n", argv[i]);
                return 2;
            }
            continue;
        }
        if (std::strcmp(argv[i], "--trim") == 0 || std::strcmp(argv[i], "--no-trim") == 0) {
            trim = argv[i][2] == 't';
            continue;
        }
        if (std::strcmp(argv[i], "--gzip") == 0) {
            compress = true;
            continue;
        }
        if (std::strcmp(argv[i], "--uuid") == 0 && i + 1 < argc) {
            writer.SetUUID(argv[++i]);
            continue;
        }
        Image image;
        uint8_t palette[1024] = {};
        if (!(isSvg(argv[i]) ? image.LoadSVG(argv[i], scale) : image.Load(argv[i], palette))) {
            std::fprintf(stderr, "bankbuilder: cannot read %s\n", argv[i]);
            return 1;
        }
        if (!greyAlphaToRgba(image)) {
            std::fprintf(stderr, "bankbuilder: cannot convert %s to RGBA\n", argv[i]);
            return 1;
        }
        if (trim)
            image.Trim();
        const std::string name = getFileStem(argv[i]);
        if (!writer.AddImage(name, image, image.format.bitsPerPixel == 8 && image.format.alphaMask == 0 ? palette
                                                                                                       : nullptr)) {
            std::fprintf(stderr, "bankbuilder: cannot store %s as \"%s\"\n", argv[i], name.c_str());
            return 1;
        }
    }
    if (!writer.Write(argv[2], compress)) {
        std::fprintf(stderr, "bankbuilder: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

bool loadRaw(BankFile& bank, const char* path)
{
    // Header and data only: listing a bank writes no fingerprint cache.
    if (!bank.LoadImageInfo(path) || !bank.LoadImageData(bank.GetDataFilePath().c_str())) {
        std::fprintf(stderr, "bankbuilder: cannot read the bank %s\n", path);
        return false;
    }
    bank.FormatPalettes(PixelFormat::Make(32, 0xff, 0xff00, 0xff0000, 0xff000000));
    return true;
}

int list(const char* path)
{
    BankFile bank;
    if (!loadRaw(bank, path))
        return 1;
    std::printf("%s: %d images, %d palettes%s%s\n", path, bank.GetImageCount(), bank.GetPaletteCount(),
                bank.GetUUID().empty() ? "" : ", uuid ", bank.GetUUID().c_str());
    for (const Image* image : bank.GetImages())
        std::printf("%-32s %5d x %-5d %2d bpp  pitch %-6d offset (%d, %d) of %d x %d%s\n", image->name,
                    image->width, image->height, image->format.bitsPerPixel, image->pitch, image->xOffset,
                    image->yOffset, image->fullWidth, image->fullHeight, image->isMask ? "  mask" : "");
    return 0;
}

int extract(const char* path, const char* name, const char* out)
{
    BankFile bank;
    if (!loadRaw(bank, path))
        return 1;
    const Image* image = bank.GetImage(name);
    if (!image) {
        std::fprintf(stderr, "bankbuilder: %s holds no image \"%s\"\n", path, name);
        return 1;
    }
    Image copy;
    const PixelFormat rgba = PixelFormat::Make(32, 0xff, 0xff00, 0xff0000, 0xff000000);
    if (!copy.Copy(*image) || !copy.Reformat(rgba, image->palette)) {
        std::fprintf(stderr, "bankbuilder: cannot convert \"%s\"\n", name);
        return 1;
    }
    // Pictures without alpha of their own (palette images) are opaque.
    if (image->format.alphaMask == 0)
        for (int32_t y = 0; y < copy.height; ++y)
            for (int32_t x = 0; x < copy.width; ++x)
                copy.pixels[size_t(y) * size_t(copy.pitch) + size_t(x) * 4 + 3] = 255;
    if (!saveRgbaPng(out, copy.width, copy.height, copy.pitch, copy.pixels)) {
        std::fprintf(stderr, "bankbuilder: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "build") == 0)
        return build(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return list(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "extract") == 0)
        return extract(argv[2], argv[3], argv[4]);
    return usage();
}
