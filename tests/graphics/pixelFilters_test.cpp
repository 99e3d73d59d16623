/*
 * Runs small filters over 32-bit pixels held in byte vectors and compares the resulting bytes
 * exactly. A helper lays pixel lists out as one row for two of the colour filters. The alpha test
 * passes one image through several calls, so each step starts from the bytes the last one left.
 */
#include "graphics/images/pixelFilters.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Pixel = std::vector<int>;

// Each pixel must have exactly four components, because the result is read back four bytes at a
// time.
std::vector<Pixel> filtered(void (*filter)(void*, int, int, int), const std::vector<Pixel>& pixels)
{
    std::vector<uint8_t> buffer;
    for (const Pixel& p : pixels)
        for (int c : p)
            buffer.push_back(uint8_t(c));
    filter(buffer.data(), int(buffer.size()), int(pixels.size()), 1);
    std::vector<Pixel> out;
    for (size_t i = 0; i < pixels.size(); ++i)
        out.push_back({buffer[4 * i], buffer[4 * i + 1], buffer[4 * i + 2], buffer[4 * i + 3]});
    return out;
}

TEST(PixelFilters, PremultiplySkipsTransparentPixels)
{
    // Alpha 0 leaves the colours as they are, where multiplying would give 0; 200 at alpha 128
    // becomes 100.
    EXPECT_EQ(filtered(premultiplyAlpha, {{200, 100, 50, 0}, {200, 100, 50, 128}, {255, 7, 1, 255}}),
              (std::vector<Pixel>{{200, 100, 50, 0}, {100, 50, 25, 128}, {255, 7, 1, 255}}));
}

TEST(PixelFilters, SrgbToLinearTruncates)
{
    // On the sRGB curve 10 comes to about 0.77, which is cut to 0 where rounding would give 1.
    EXPECT_EQ(filtered(srgbToLinear, {{255, 0, 10, 77}, {128, 188, 1, 0}}),
              (std::vector<Pixel>{{255, 0, 0, 77}, {55, 128, 0, 0}}));
}

TEST(PixelFilters, ClearBelowAlphaKeepsAlpha)
{
    std::vector<uint8_t> px = {9, 9, 9, 10, 9, 9, 9, 11, 9, 9, 9, 0};
    // The limit itself is cleared: alpha 10 loses its colours, 11 keeps them.
    clearBelowAlpha(px.data(), 12, 3, 1, 10);
    EXPECT_EQ(px, (std::vector<uint8_t>{0, 0, 0, 10, 9, 9, 9, 11, 0, 0, 0, 0}));
}

TEST(PixelFilters, AlphaBytesMoveBetweenMasksAndPixels)
{
    // A 2 x 2 rectangle at (1, 0) of a 3 x 2 image; pitch 12, mask pitch 4.
    std::vector<uint8_t> image(12 * 2, 0x11);
    const std::vector<uint8_t> mask = {0, 0, 0, 0, 0, 128, 0, 0, 0, 0, 255, 0};
    // Reading starts at (1, 1) of the mask, so mask bytes 5, 6, 9 and 10 land in image bytes 7,
    // 11, 19 and 23.
    writeAlphaFromMask8(image.data(), 12, 1, 0, mask.data(), 4, 1, 1, 2, 2);
    EXPECT_EQ(image[7], 128);
    EXPECT_EQ(image[11], 0);
    EXPECT_EQ(image[12 + 7], 0);
    EXPECT_EQ(image[12 + 11], 255);
    EXPECT_EQ(image[3], 0x11); // outside the rectangle
    EXPECT_EQ(image[4], 0x11); // colours untouched

    std::vector<uint8_t> back(8, 0xEE);
    extractAlpha8(back.data(), 4, 1, 0, image.data(), 12, 1, 0, 2, 2);
    EXPECT_EQ(back, (std::vector<uint8_t>{0xEE, 128, 0, 0xEE, 0xEE, 0, 255, 0xEE}));

    // Mask bytes 128 and 255 both become the given 200, while 0 stays 0.
    writeAlphaFromKey8(image.data(), 12, 1, 0, mask.data(), 4, 1, 1, 2, 2, 200);
    EXPECT_EQ(image[7], 200);
    EXPECT_EQ(image[11], 0);
    EXPECT_EQ(image[12 + 11], 200);

    fillAlpha32(image.data(), 12, 0, 1, 3, 1, 9);
    EXPECT_EQ(image[12 + 3], 9);
    EXPECT_EQ(image[12 + 11], 9);
    EXPECT_EQ(image[7], 200);
}

} // namespace
