// Formats and small images that the image and drawing tests share.
#pragma once

#include "graphics/images/Image.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <string>
#include <vector>

inline const PixelFormat kDisplay = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
inline const PixelFormat k565 = PixelFormat::Make(16, 0xF800, 0x07E0, 0x001F, 0);
inline const PixelFormat k24 = PixelFormat::Make(24, 0xFF0000, 0xFF00, 0xFF, 0);
inline const PixelFormat kIndexed = PixelFormat::Make(8, 0, 0, 0, 0);

// Fills an 8-bit image from text rows: '.' 0, '#' 255, '+' 128, a digit its value.
inline void fill8(Image& image, const std::vector<std::string>& rows, const PixelFormat& format = kIndexed)
{
    ASSERT_TRUE(image.Create(int(rows[0].size()), int(rows.size()), &format));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            image.pixels[y * image.pitch + x] = uint8_t(c == '.' ? 0 : c == '#' ? 255 : c == '+' ? 128 : c - '0');
        }
}

// The pixel that fill32 puts at (x, y).
inline uint32_t source32(int x, int y)
{
    return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
}

inline uint32_t pixel32(const Image& image, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, image.pixels + y * image.pitch + x * 4, 4);
    return v;
}

inline void setPixel32(Image& image, int x, int y, uint32_t v)
{
    std::memcpy(image.pixels + y * image.pitch + x * 4, &v, 4);
}

// A display-format image whose pixel (x, y) is source32(x, y).
inline void fill32(Image& image, int w, int h)
{
    ASSERT_TRUE(image.Create(w, h, &kDisplay));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel32(image, x, y, source32(x, y));
}

// A palette whose entry i is (i, 2i, 3i), converted to the display format.
inline Palette rampPalette()
{
    Palette p;
    for (int i = 0; i < 256; ++i)
        p.colors[i] = {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 0};
    convertPalette8(&p, kDisplay, 0, 255);
    return p;
}

// A file of the image fixtures, and whole files as bytes.
inline std::string imageFixture(const std::string& name)
{
    return std::string(IMAGE_FIXTURES) + "/" + name;
}

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
