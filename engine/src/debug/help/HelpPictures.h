// The pictures the help pages show, read from the help folder once each: a picture that cannot
// be read is remembered and never read again, a page shows at most MAX_PAGE_PICTURES different
// pictures, and all pictures together hold at most PIXEL_ALLOWANCE pixels (a PNG, BMP or
// Targa picture's size is taken from its header, so a picture past it is refused before it is
// decoded). Whatever is
// refused is drawn as the placeholder square, with one log line. Game thread only.
#pragma once

#include "helpLayout.h"

#include "graphics/banks/ImageList.h"
#include "graphics/banks/SpriteSheet.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Image;

class HelpPictures {
public:
    static constexpr int MAX_PAGE_PICTURES = 32;
    static constexpr uint64_t PIXEL_ALLOWANCE = uint64_t(16) << 20;
    static constexpr float PLACEHOLDER_SIZE = 51.2f;

    // Where a shown picture lies on its sheet page; texture -1 for the placeholder.
    struct Texture {
        int texture = -1;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    };

    // Forgets every picture (the sheet stays as it is).
    void Clear();
    // A new page: its pictures are counted from none.
    void BeginPage();
    // The picture of a file of the help folder (an empty path for a name that leaves it).
    HelpPictureSize Picture(const std::string& path);
    Texture TextureOf(int picture);

    uint64_t PixelsInUse() const { return pixelsInUse; }
    // How often a picture file was handed to the decoders.
    int DecodesTried() const { return decodesTried; }

    SpriteSheet sheet;
    ImageList images;

private:
    struct Entry {
        Image* image = nullptr; // null: it could not be read or was refused
        int page = -1;          // the last page that showed it
    };

    bool Affords(const std::string& path) const;
    static HelpPictureSize Placeholder();

    std::map<std::string, int> byPath;
    std::vector<Entry> entries;
    uint64_t pixelsInUse = 0;
    int page = 0;
    int pagePictures = 0;
    bool pageFull = false;
    int decodesTried = 0;
};
