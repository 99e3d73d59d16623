// A picture of one colour written as a PNG file, for the tests that read pictures the game
// loads by name.
#pragma once

#include "platform/files/cp_png.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

inline void writeOneColourPicture(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    const PixelFormat rgba = PixelFormat::Make(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    ASSERT_TRUE(cp_savePNG(path.c_str(), width, height, width * 4, rgba, pixels.data(), nullptr));
}
