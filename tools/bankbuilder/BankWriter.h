// Writes image banks: the scrambled ".bbk" header listing every image and the bank's
// palettes, and the data file beside it holding the images' pixels back to back, as stored.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Image;

class BankWriter {
public:
    // Adds the image's pixels in its own format. An 8-bit image takes the palette given
    // (1024 bytes of red, green, blue and a fourth byte), shared with an identical one already
    // in the bank; without one it has no palette. False for an image without pixels or with a
    // name that does not fit.
    bool AddImage(const std::string& name, const Image& image, const uint8_t* palette);
    void SetUUID(const std::string& value) { uuid = value; }
    int ImageCount() const { return int(entries.size()); }
    // Writes the header at the path and the data file beside it (the header's stem + ".dat"),
    // both gzip-compressed when asked.
    bool Write(const std::string& headerPath, bool compress) const;

private:
    struct Entry {
        std::string name;
        int width, height, pitch, fullWidth, fullHeight, xOffset, yOffset, bits, paletteNumber;
        uint32_t red, green, blue, alpha;
        std::vector<uint8_t> pixels; // pitch x height
    };
    std::vector<Entry> entries;
    std::vector<std::array<uint8_t, 1024>> palettes;
    std::string uuid;
};
