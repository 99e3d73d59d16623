// A named collection of images loaded from files, in load order. Images are kept by the file
// they were read from, not by how its name was spelled: loading any name of a file already
// loaded (another spelling, a link) gives the image already loaded, and a file that no loader
// could read is not read again until the list is emptied. A bank given to a load is asked
// first, so a picture the bank holds is never read from disk. The list can put its images on a
// sprite sheet and remember which are on it and uploaded, and it owns the palettes of its
// 8-bit images, shared between images whose colours are the same.
#pragma once

#include "platform/display/Palette.h"
#include "platform/files/cp_file.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BankFile;
class Image;
class SpriteSheet;
struct PictureWork;

class ImageList {
public:
    ImageList();
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    // Deletes every image and palette.
    void Clear();
    // Forgets every image and palette without deleting them (their new owner keeps them).
    void Reset();

    // The image of the path: from the bank (by the path's stem), already in the list, or loaded
    // by the first loader that reads it (PNG, BMP, TGA, SVG). Null, with a message, when none
    // does. With a format, deeper images are converted and 8-bit ones get a shared palette.
    Image* Load(const char* path, const PixelFormat* format = nullptr, BankFile* bank = nullptr);
    // The same with the converting loaders; such images are reloaded by ReformatAll. With a
    // work record, a file not loaded yet is spent from it (pictureWork.h), and refused before it
    // is decoded or drawn when its limit cannot take it; an image already loaded costs nothing.
    Image* LoadFormatted(const char* path, const PixelFormat& format, BankFile* bank = nullptr,
                         PictureWork* work = nullptr);
    // As Load for an 8-bit picture, which keeps its bytes and gets a shared palette (stamps and
    // masks use the values themselves); as LoadFormatted for a deeper one.
    Image* LoadKeepingIndexed(const char* path, const PixelFormat& format, BankFile* bank = nullptr);
    Image* LoadPNG(const char* path, const PixelFormat* format = nullptr);
    Image* LoadBMP(const char* path, const PixelFormat* format = nullptr);
    Image* LoadTGA(const char* path, const PixelFormat* format = nullptr);
    Image* LoadSVG(const char* path, double scale);
    Image* LoadBMPPalette(const char* path, uint8_t* paletteOut, const PixelFormat* format = nullptr);
    Image* LoadPNGFormatted(const char* path, const PixelFormat& format);
    Image* LoadBMPFormatted(const char* path, const PixelFormat& format);
    Image* LoadTGAFormatted(const char* path, const PixelFormat& format);
    Image* LoadSVGFormatted(const char* path, const PixelFormat& format, double scale, PictureWork* work = nullptr);

    // Position of the first image loaded under exactly that name, or -1.
    int32_t Find(const char* name);
    // Position of the image loaded from the file the path names, however it was named; of the
    // image loaded under exactly that name when no such file is there; else -1.
    int32_t FindFile(const char* path);
    // The image at a position in load order; null outside the list.
    Image* GetByIndex(int32_t position) const;
    int32_t GetCount() const { return int32_t(nodes.size()); }
    int32_t GetPaletteCount() const { return int32_t(palettes.size()); }

    bool AddToSpriteSheet(SpriteSheet* sheet, bool scaleToDesign);
    bool AddNewToSpriteSheet(SpriteSheet* sheet, bool scaleToDesign);
    bool RecreateTextures(SpriteSheet* sheet, bool keepPixels);
    bool UpdateSprites(SpriteSheet* sheet);
    // After a display format change: reloads the converted images and converts the palettes.
    bool ReformatAll(const PixelFormat& format);

private:
    struct Node {
        std::string name;
        CP_FILE_IDENTITY file;
        bool identified = false;
        std::unique_ptr<Image> image;
        uint8_t formatted = 0;
        uint8_t onSheet = 0;
        uint8_t uploaded = 0;
    };
    // A file that no loader could read at a scale, or the SVG loader alone.
    struct Unreadable {
        CP_FILE_IDENTITY file;
        double scale = 1;
        bool svgOnly = false;
    };
    enum class Kind { PNG, BMP, TGA, SVG };
    // Failed files remembered at most; past it a failed file is tried again.
    static constexpr size_t kUnreadableLimit = 4096;

    Image* load(Kind kind, const char* path, const PixelFormat* format, bool formatted, double scale,
                uint8_t* paletteOut, PictureWork* work = nullptr);
    // Whether a file not loaded yet may be tried: not known as unreadable by the same loaders
    // at the scale, and its file (and a raster picture's pixels, by its header) within the
    // work's limit, spent from it.
    bool mayTry(const char* path, double scale, bool svgOnly, PictureWork* work);
    // Remembers a file that the loaders did not read, unless the work's limit refused it.
    void noteUnreadable(const char* path, double scale, bool svgOnly, const PictureWork* work);
    void sharePalette(Image& image, const uint8_t* colours, const PixelFormat& format);

    std::vector<Node> nodes;
    std::vector<Unreadable> unreadable;
    int32_t cursor = -1;
    std::vector<std::unique_ptr<Palette>> palettes;
};
