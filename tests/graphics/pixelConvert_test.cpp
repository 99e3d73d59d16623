/*
 * Checks pixel format conversion, tiling and resampling on buffers small enough to work out by
 * hand. Destinations usually start with a filler value, so a missing write or one outside the
 * rectangle shows up in the comparison. Expected values are whole pixel words or single channels,
 * and they pin down edge behaviour too: dropped low bits, what alpha becomes, negative tile
 * starts, and calls that must leave the destination alone.
 */
#include "graphics/images/pixelConvert.h"
#include "graphics/images/resample.h"
#include "TestImages.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

const PixelFormat& kRgba = kDisplay;
const PixelFormat kBgra = PixelFormat::Make(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
const PixelFormat kRgbx = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0);
const PixelFormat kBgr24 = PixelFormat::Make(24, 0xFF0000, 0xFF00, 0xFF, 0);
const PixelFormat kGrey16 = PixelFormat::Make(16, 0, 0, 0, 0xFFFF); // decoded 16-bit PNG
// No whole number of bytes holds such a pixel; it serves as the format that conversion must refuse
// in either direction.
const PixelFormat k12 = PixelFormat::Make(12, 0xF00, 0xF0, 0xF, 0);

// One pixel of up to four bytes, lowest byte first.
std::vector<uint8_t> bytesOf(uint32_t value, int bytes)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

TEST(ConvertPixels, OnePixelBetweenFormats)
{
    PaletteColor palette[256] = {};
    // The fourth value, 99, must not reach the output: the first case expects alpha 255.
    palette[7] = {10, 20, 30, 99};
    struct Case {
        const char* name;
        const PixelFormat& from;
        uint32_t in;
        const PixelFormat& to;
        uint32_t out;
    };
    // Narrow fields are shifted up without filling the low bits, so 565 white gives 31 << 3 = 0xF8
    // and 63 << 2 = 0xFC. The other way, 0xFF0F8FFF has red 0xFF, green 0x8F and blue 0x0F, which
    // become 31, 35 and 1, packed as 0xFC61. A 24-bit source gets alpha 255, while a 32-bit one
    // without an alpha mask gets 0.
    const Case cases[] = {
        {"palette index to 32 bits, alpha 255", kIndexed, 7, kRgba, 0xFF1E140A},
        {"565 white keeps its dropped low bits dropped", k565, 0xFFFF, kRgba, 0xFFF8FCF8},
        {"32 to 565 drops low bits", kRgba, 0xFF0F8FFF, k565, 0xFC61},
        {"24-bit bytes are the word lowest first", kBgr24, 0x112233, kRgba, 0xFF332211},
        {"32 to 24 writes no alpha", kRgba, 0x80112233, kBgr24, 0x332211},
        {"swapped channels", kRgba, 0x40302010, kBgra, 0x40102030},
        {"no alpha field reads alpha 0", kRgbx, 0xFF302010, kRgba, 0x00302010},
        {"16-bit sources are opaque whatever their fields", kGrey16, 0xAB12, kRgba, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int inBytes = c.from.bitsPerPixel / 8, outBytes = c.to.bitsPerPixel / 8;
        std::vector<uint8_t> src = bytesOf(c.in, inBytes), dst(size_t(outBytes), 0xEE);
        ASSERT_TRUE(convertPixels(c.to, dst.data(), outBytes, 0, 0, c.from, palette, src.data(), inBytes, 0, 0, 1, 1));
        EXPECT_EQ(dst, bytesOf(c.out, outBytes));
    }
}

TEST(ConvertPixels, RefusesWhatItCannotConvertAndWritesNothing)
{
    PaletteColor palette[256] = {};
    std::vector<uint8_t> src(64, 0x55), dst(64, 0xEE);
    const std::vector<uint8_t> untouched = dst;
    // Refused in turn: a 12-bit source, a 12-bit destination, an indexed source without a palette,
    // and an indexed destination even with one.
    EXPECT_FALSE(convertPixels(kRgba, dst.data(), 16, 0, 0, k12, nullptr, src.data(), 8, 0, 0, 2, 2));
    EXPECT_FALSE(convertPixels(k12, dst.data(), 16, 0, 0, kRgba, nullptr, src.data(), 8, 0, 0, 2, 2));
    EXPECT_FALSE(convertPixels(kRgba, dst.data(), 16, 0, 0, kIndexed, nullptr, src.data(), 8, 0, 0, 2, 2));
    EXPECT_FALSE(convertPixels(kIndexed, dst.data(), 16, 0, 0, kRgba, palette, src.data(), 8, 0, 0, 2, 2));
    EXPECT_EQ(dst, untouched);
    // A rectangle of zero width is a success that writes nothing, not a refusal.
    EXPECT_TRUE(convertPixels(kRgba, dst.data(), 16, 0, 0, k565, nullptr, src.data(), 8, 0, 0, 0, 5));
    EXPECT_EQ(dst, untouched);
}

TEST(ConvertPixels, WholeRectangleWithPitchesAndOffsets)
{
    // A 3 x 2 rectangle from (1, 1) of a 565 buffer to (2, 0) of a 24-bit one; everything
    // around it stays.
    std::vector<uint16_t> src(5 * 4);
    // 0x0841 adds 1 to the red and blue fields but 2 to the six-bit green one, so all three
    // channels widen to the same value: i << 3 equals (2 * i) << 2. The largest i, 19, overflows
    // no field.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint16_t(0x0841 * i); // red, green and blue all step by 1
    // Six 24-bit pixels take 18 bytes; the other two are padding, so a pitch mistaken for the
    // row's width would shift the second row.
    const int dstPitch = 20;
    std::vector<uint8_t> dst(size_t(dstPitch) * 3, 0xEE);
    ASSERT_TRUE(convertPixels(kBgr24, dst.data(), dstPitch, 2, 0, k565, nullptr, src.data(), 10, 1, 1, 3, 2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint8_t* p = &dst[size_t(y * dstPitch + x * 3)];
            if (y < 2 && x >= 2 && x < 5) {
                // Maps a destination pixel back to its source index: (2, 0) comes from (1, 1),
                // which is 1 * 5 + 0 + 1 = 6, so each channel reads 48.
                const unsigned i = unsigned((y + 1) * 5 + (x - 2) + 1);
                EXPECT_EQ(p[2], i << 3) << x << "," << y; // red
                EXPECT_EQ(p[1], (2 * i) << 2) << x << "," << y;
                EXPECT_EQ(p[0], i << 3) << x << "," << y;
            } else {
                EXPECT_EQ(p[0], 0xEE) << x << "," << y;
            }
        }
}

TEST(TileConvert, WrapsNegativeStartsAndLeavesAlphaZero)
{
    // A 3 x 2 tile of 565 pixels, pixel value = 1 + index in the red field.
    std::vector<uint16_t> tile(6);
    for (int i = 0; i < 6; ++i)
        tile[size_t(i)] = uint16_t((i + 1) << 11);
    std::vector<uint32_t> dst(4 * 3, 0xDEADBEEF);
    // The start must wrap upwards: -4 + 2 * 3 = 2, where a plain % would give -1. The first pixel
    // is thus index 5, value 6 in the red field, expected as 6 << 3 = 48 with a zero top byte
    // replacing the filler's 0xDE.
    tileConvert(dst.data(), 16, kRgba, 0, 0, tile.data(), 6, k565, 3, 2, -4, -1, 4, 3);
    // Column -4 wraps to 2, row -1 to 1.
    const int expectedIndex[3][4] = {{5, 3, 4, 5}, {2, 0, 1, 2}, {5, 3, 4, 5}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst[size_t(y * 4 + x)], uint32_t((expectedIndex[y][x] + 1) << 3)) << x << "," << y;
}

// Rows of one value per column, in the red channel of a 32-bit buffer.
std::vector<uint32_t> redRows(const std::vector<int>& row, int height)
{
    // Identical rows keep vertical filtering from changing a value, so the expected numbers depend
    // on the horizontal weights alone.
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y)
        for (int v : row)
            out.push_back(uint32_t(v) | 0xFF000000u);
    return out;
}

std::vector<int> redOfRow24(const std::vector<uint8_t>& buffer, int pitch, int y, int width)
{
    std::vector<int> out;
    // Red is the third byte of a kBgr24 pixel, since its mask is 0xFF0000 and the lowest byte
    // comes first.
    for (int x = 0; x < width; ++x)
        out.push_back(buffer[size_t(y * pitch + x * 3 + 2)]);
    return out;
}

TEST(Resample, BetweenFormatsWithKnownRows)
{
    struct Case {
        const char* name;
        std::vector<int> row;
        int kernel, width;
        std::vector<int> expected;
    };
    // Output column i is centred on source column 2i. In the step case, column 2 takes 0 / 4 + 200
    // / 2 + 200 / 4 = 150. For the box, 50 is the mean of 0 and 100 and 150 that of 100 and 200,
    // so the 255 counts nowhere.
    const Case cases[] = {
        {"box halves to pair averages", {0, 100, 200, 255}, 0, 2, {50, 150}},
        {"index 7 is the box too", {0, 100, 200, 255}, 7, 2, {50, 150}},
        // Halving with the triangle: five taps around 2i weighing 0, 1/4, 1/2, 1/4, 0.
        {"triangle halving weights", {0, 0, 200, 0, 0, 0, 0, 0}, 1, 4, {0, 100, 0, 0}},
        {"triangle halving of a step", {0, 0, 0, 0, 200, 200, 200, 200}, 1, 4, {0, 0, 150, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int sw = int(c.row.size()), sh = 4;
        const std::vector<uint32_t> src = redRows(c.row, sh);
        // Rounds the row up to a multiple of four bytes: two pixels take 6 bytes and get a pitch
        // of 8.
        const int pitch = (c.width * 3 + 3) & ~3;
        std::vector<uint8_t> dst(size_t(pitch) * 2, 0xEE);
        // Rectangles here are given by inclusive corners, unlike the width and height
        // convertPixels takes, hence each - 1.
        resample(dst.data(), pitch, kBgr24, 0, 0, c.width - 1, 1, src.data(), sw * 4, kRgba, 0, 0, sw - 1, sh - 1,
                 c.kernel);
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(redOfRow24(dst, pitch, y, c.width), c.expected) << "row " << y;
    }
}

TEST(Resample, SourcesTooSmallToFilterAndInvertedRectanglesWriteNothing)
{
    std::vector<uint32_t> src(10 * 10, 0xFF808080);
    std::vector<uint8_t> dst(64 * 64, 0xEE);
    const std::vector<uint8_t> untouched = dst;
    resample(dst.data(), 64, kBgr24, 0, 0, 1, 19, src.data(), 4, kRgba, 0, 0, 0, 9, 1);  // 1 x 10 to 2 x 20
    resample(dst.data(), 64, kBgr24, 0, 0, 3, 3, src.data(), 8, kRgba, 0, 0, 1, 1, 1);    // 2 x 2
    // The source is a full 10 x 10, so only the right edge lying left of the left one can stop
    // this call.
    resample(dst.data(), 64, kBgr24, 5, 0, 4, 3, src.data(), 40, kRgba, 0, 0, 9, 9, 1);   // inverted
    resample(dst.data(), 64, kRgba, 0, 0, 1, 19, src.data(), 4, kRgba, 0, 0, 0, 9, 1);    // same format
    EXPECT_EQ(dst, untouched);
}

TEST(Resample, EqualSizesCopyOrConvert)
{
    std::vector<uint16_t> src = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<uint16_t> same(4, 0);
    // A 2 x 2 source is too small to filter, yet works here because equal sizes need no filtering;
    // kernel 5 leaves no trace in the result.
    resample(same.data(), 4, k565, 0, 0, 1, 1, src.data(), 4, k565, 0, 0, 1, 1, 5);
    EXPECT_EQ(same, src);
    std::vector<uint32_t> converted(4, 0);
    // With differing formats the pixels are converted instead, and the 565 source gains alpha 255.
    resample(converted.data(), 8, kRgba, 0, 0, 1, 1, src.data(), 4, k565, 0, 0, 1, 1, 5);
    EXPECT_EQ(converted, (std::vector<uint32_t>{0xFF0000F8, 0xFF00FC00, 0xFFF80000, 0xFFF8FCF8}));
}

} // namespace
