/*
 * Checks the copy, mask, run-length, palette and tile operations at 16, 24 and 32 bits per pixel,
 * then the single-byte operations and 8-bit convolution. Where pixels are random or patterned, a
 * test draws onto a copy of a base image and compares the result with values computed here:
 * referenceBlend gives the blended pixel, and runLengthMask encodes plain alpha bytes for the
 * run-length calls. Other tests use small literal results worked out by hand. The random
 * generators have fixed seeds, so a failure repeats. Stray writes show up through the Surface
 * guards or by comparing the surroundings with the base.
 */
#include "graphics/raster/blit.h"
#include "graphics/raster/blit8.h"
#include "graphics/images/convolve8.h"
#include "graphics/images/Image.h"
#include "Surface.h"
#include "TestImages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// The blend written out channel by channel, as the reference for every depth.
uint32_t referenceBlend(uint32_t d, uint32_t s, int a, const PixelFormat& f)
{
    // Integer division truncates towards zero, so negative values are rounded down by hand. For v
    // = -50 this gives -((50 + 255) / 256) = -1, where plain division would give 0.
    auto floorDiv256 = [](int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); };
    if (a == 255)
        return s;
    // Alpha 255 has already returned the source whole, including bits that belong to no channel.
    // At 24 bits the channels are the three low bytes, so the masks and shifts of the format are
    // not consulted.
    if (f.bitsPerPixel == 24) {
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k) {
            const int dc = int(d >> (8 * k)) & 255, sc = int(s >> (8 * k)) & 255;
            out |= uint32_t(dc + floorDiv256((sc - dc) * a)) << (8 * k);
        }
        return out;
    }
    // Only masked channels are gathered into the result, so bits outside the masks, such as the
    // top byte of the display format, come out as zero. That holds at alpha 0 too, which is why
    // the tests bypass this function when they expect an untouched pixel.
    uint32_t out = 0;
    const int shifts[3] = {f.redShift, f.greenShift, f.blueShift};
    const uint32_t masks[3] = {uint32_t(f.redMask), uint32_t(f.greenMask), uint32_t(f.blueMask)};
    for (int k = 0; k < 3; ++k) {
        const int dc = int((d & masks[k]) >> shifts[k]), sc = int((s & masks[k]) >> shifts[k]);
        out |= (uint32_t(dc + floorDiv256((sc - dc) * a)) << shifts[k]) & masks[k];
    }
    return out;
}

// Builds the run-length form of a row-major block of alpha bytes.
std::vector<uint8_t> runLengthMask(const std::vector<uint8_t>& alpha, int width, int height)
{
    // The first 12 bytes are reserved for the header, which is filled in last because the total
    // size is known only once the rows are encoded.
    std::vector<uint8_t> block(12);
    // Appends a 32-bit value in the machine's byte order. The position is kept as an offset, since
    // growing the vector may move its storage.
    auto put = [&](uint32_t v) {
        const size_t at = block.size();
        block.resize(at + 4);
        std::memcpy(&block[at], &v, 4);
    };
    for (int y = 0; y < height; ++y) {
        int x = 0;
        // Each pass emits one group: a count of zeros, a count of partial values with their bytes,
        // and a count of 255s. It consumes at least one pixel, because each value falls into one
        // of these classes. The row 0, 0, 128, 1, 255, 255, 0 becomes (2, [128, 1], 2) and (1, [],
        // 0). Groups do not continue across rows.
        while (x < width) {
            uint32_t t = 0, o = 0;
            std::vector<uint8_t> partial;
            while (x < width && alpha[size_t(y * width + x)] == 0)
                ++t, ++x;
            while (x < width && alpha[size_t(y * width + x)] != 0 && alpha[size_t(y * width + x)] != 255)
                partial.push_back(alpha[size_t(y * width + x++)]);
            while (x < width && alpha[size_t(y * width + x)] == 255)
                ++o, ++x;
            put(t);
            // The stored count is the number of real partial bytes, without the padding added
            // below, so a reader has to round it up to a multiple of 4 to find the next count.
            put(uint32_t(partial.size()));
            block.insert(block.end(), partial.begin(), partial.end());
            block.resize((block.size() + 3) & ~size_t(3), 0);
            put(o);
        }
    }
    // The size in the header covers the header itself as well as the padded groups.
    const uint32_t header[3] = {uint32_t(block.size()), uint32_t(width), uint32_t(height)};
    std::memcpy(block.data(), header, 12);
    return block;
}

// Pins blitMaskBlend to literal pixels, so it is checked here without relying on referenceBlend.
// Falling channels round down too: blue goes from 17 to 17 + floor(-17 * 128 / 256) = 17 - 9 = 8.
TEST(Blit, BlendMovesEachChannelByTheFlooredFraction)
{
    struct Case {
        int mask, opacity;
        uint32_t expected;
    };
    // Red 255 onto (51, 34, 17, alpha 128) in the display format.
    const Case cases[] = {
        {128, 255, 0x00081199}, // 153, 17, 8, alpha 0
        {1, 255, 0x00102133},   // 51, 33, 16
        {255, 255, 0x000000FF}, // the source, alpha included
        {0, 255, 0x80112233},   // left
        {255, 128, 0x00081198}, // alpha 127: 51 + floor(204 * 127 / 256) = 152
        {1, 128, 0x80112233},   // alpha 0: left
    };
    for (const Case& c : cases) {
        Surface dst(1, 1, 32), src(1, 1, 32);
        dst.set(0, 0, 0x80112233);
        src.set(0, 0, 0x000000FF);
        const uint8_t mask = uint8_t(c.mask);
        // The single byte acts as a 1 by 1 mask with pitch 1. Below 255 the opacity scales it
        // first, so mask 255 at opacity 128 blends with (128 * 255) >> 8 = 127.
        blitMaskBlend(dst.data(), dst.pitch, kDisplay, 0, 0, src.data(), src.pitch, 0, 0, &mask, 1, 0, 0, 1, 1,
                      c.opacity);
        EXPECT_EQ(dst.get(0, 0), c.expected) << "mask " << c.mask << " opacity " << c.opacity;
    }
    // Half of white over black in 5-6-5: 31 * 128 / 256 = 15 and 63 * 128 / 256 = 31, which pack
    // to 0x7800 + 0x03E0 + 0x000F = 0x7BEF.
    EXPECT_EQ(referenceBlend(0x0000, 0xFFFF, 128, k565), 0x7BEFu);

    Surface black(1, 1, 16), white(1, 1, 16);
    white.set(0, 0, 0xFFFF);
    const uint8_t half = 128;
    // The same half blend through the operation that takes no opacity, so the mask byte is used as
    // the alpha directly.
    blitMaskAlpha(black.data(), black.pitch, k565, 0, 0, white.data(), white.pitch, 0, 0, &half, 1, 0, 0, 1, 1);
    EXPECT_EQ(black.get(0, 0), 0x7BEFu);
}

// Tests the reference itself, since the depth tests below are only as good as it is: a blended
// channel has to stay between its old value and the source, in both directions.
TEST(Blit, BlendNeverOvershootsTheSource)
{
    for (int a = 1; a < 255; ++a)
        for (int d : {0, 1, 77, 200, 255})
            for (int s : {0, 1, 77, 200, 255}) {
                // Only the lowest channel carries a value here; the others are 0 on both sides and
                // are masked off.
                const uint32_t r = referenceBlend(uint32_t(d), uint32_t(s), a, kDisplay) & 0xFF;
                EXPECT_TRUE(s <= d ? int(r) >= s && int(r) <= d : int(r) <= s && int(r) >= d);
            }
    // With alpha 1 a channel moves down by one towards a darker source and stays below a lighter one.
    EXPECT_EQ(referenceBlend(100, 0, 1, kDisplay) & 0xFF, 99u);
    // The step up is floor(155 * 1 / 256) = 0, while the step down from 100 to 0 is floor(-100 /
    // 256) = -1.
    EXPECT_EQ(referenceBlend(100, 255, 1, kDisplay) & 0xFF, 100u);
}

// Every masked operation at every depth against the reference, on rows both shorter and longer
// than the grouped path's threshold.
TEST(Blit, MaskOperationsMatchTheReferenceAtEveryDepth)
{
    std::mt19937 random(7);
    Palette palette;
    for (int i = 0; i < 256; ++i) {
        palette.colors[i] = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
        // All 32 bits are random, including the top byte, so at 32 bits the test also shows
        // whether a copied entry keeps that byte.
        palette.entries32[i] = random();
    }
    for (const PixelFormat* f : {&k565, &k24, &kDisplay}) {
        if (f->bitsPerPixel == 16)
            for (int i = 0; i < 256; ++i)
                palette.entries16[i] = uint16_t(random());
        for (int width : {5, 11, 12, 29}) {
            SCOPED_TRACE(testing::Message() << f->bitsPerPixel << " bits, width " << width);
            const int h = 3;
            // Limits random values to what a pixel can hold, so that what is read back can equal
            // what was set. The 32-bit case is separate because shifting a 32-bit 1 by 32 is
            // undefined.
            const uint32_t valueMask = f->bitsPerPixel == 32 ? 0xFFFFFFFF : (1u << f->bitsPerPixel) - 1;
            // The source has two columns and one row more than the drawn rectangle, leaving room
            // for the origin (1, 1) used below.
            Surface src(width + 2, h + 1, f->bitsPerPixel), base(width, h, f->bitsPerPixel);
            // The mask needs still more room: its first used byte is at column sx + mx = 3 and row
            // sy + my = 2.
            std::vector<uint8_t> mask(size_t((width + 5) * (h + 3)));
            std::vector<uint8_t> indices(size_t((width + 2) * (h + 1)));
            for (int y = 0; y < h + 1; ++y)
                for (int x = 0; x < width + 2; ++x) {
                    src.set(x, y, random() & valueMask);
                    indices[size_t(y * (width + 2) + x)] = uint8_t(random());
                }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < width; ++x)
                    base.set(x, y, random() & valueMask);
            for (size_t i = 0; i < mask.size(); ++i) {
                // About a quarter of the bytes are forced to 0 and a quarter to 255, the values
                // that leave or replace a pixel; purely random bytes would seldom hit them.
                const int kind = int(random() % 4);
                mask[i] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
            }
            // Runs of six start at every 16th byte, with 255 at 0, 32, 64 and zeros at 16, 48. The
            // bound keeps the last run inside the vector.
            for (size_t i = 0; i + 8 < mask.size(); i += 16) // runs of zeros and of 255
                std::memset(&mask[i], i % 32 ? 0 : 255, 6);
            const int mp = width + 5, sx = 1, sy = 1, mx = 2, my = 1;
            // The mask is addressed in source coordinates plus its own offset, so the source
            // origin has to be added here as well. Pixel (0, 0) of the rectangle uses mask row 2,
            // column 3.
            auto maskAt = [&](int i, int j) { return mask[size_t((sy + my + j) * mp + sx + mx + i)]; };
            // Reads the palette entry that the depth uses, through the index at the same source
            // position. At 24 bits the top byte is dropped because the pixel has no place for it.
            auto entry = [&](int i, int j) {
                const uint8_t idx = indices[size_t((sy + j) * (width + 2) + sx + i)];
                if (f->bitsPerPixel == 16)
                    return uint32_t(palette.entries16[idx]);
                return f->bitsPerPixel == 24 ? palette.entries32[idx] & 0xFFFFFF : palette.entries32[idx];
            };
            // Only the two blend operations take the opacity; the others are repeated with the
            // same expected result.
            for (int opacity : {255, 128, 1}) {
                // Each operation starts from its own copy of the base, so no result depends on
                // what an earlier one drew.
                Surface blend = base, alpha = base, pblend = base, copy = base, fill = base, pcopy = base;
                blitMaskBlend(blend.data(), blend.pitch, *f, 0, 0, src.data(), src.pitch, sx, sy, mask.data(), mp, mx,
                              my, width, h, opacity);
                blitMaskAlpha(alpha.data(), alpha.pitch, *f, 0, 0, src.data(), src.pitch, sx, sy, mask.data(), mp, mx,
                              my, width, h);
                blitPaletteMaskBlend(pblend.data(), pblend.pitch, *f, 0, 0, indices.data(), width + 2, &palette, sx,
                                     sy, mask.data(), mp, mx, my, width, h, opacity);
                blitMaskCopy(copy.data(), copy.pitch, *f, 0, 0, src.data(), src.pitch, sx, sy, mask.data(), mp, mx,
                             my, width, h);
                // The fill has no source pixels but still takes sx and sy, because the mask
                // position is counted from the source origin.
                blitMaskFill(fill.data(), fill.pitch, *f, 0, 0, sx, sy, mask.data(), mp, mx, my, width, h, 0x123456);
                blitPaletteMaskCopy(pcopy.data(), pcopy.pitch, *f, 0, 0, indices.data(), width + 2, &palette, sx, sy,
                                    mask.data(), mp, mx, my, width, h);
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < width; ++i) {
                        const int m = maskAt(i, j);
                        // Opacity 255 must use the mask value as it is: scaling would turn 255
                        // into (255 * 255) >> 8 = 254, and opaque pixels would no longer be plain
                        // copies. At opacity 1 even mask 255 gives 0, so the blends have to leave
                        // the whole base as it was.
                        const int a = opacity == 255 ? m : (opacity * m) >> 8;
                        const uint32_t d = base.get(i, j), s = src.get(sx + i, sy + j);
                        // Alpha 0 keeps the destination with all its bits, whereas referenceBlend
                        // would clear those outside the colour masks.
                        const uint32_t expectBlend = a == 0 ? d : referenceBlend(d, s, a, *f);
                        ASSERT_EQ(blend.get(i, j), expectBlend) << i << ", " << j << " opacity " << opacity;
                        ASSERT_EQ(alpha.get(i, j), m == 0 ? d : referenceBlend(d, s, m, *f)) << i << ", " << j;
                        ASSERT_EQ(pblend.get(i, j), a == 0 ? d : referenceBlend(d, entry(i, j), a, *f));
                        // Copies and fills do not blend: a mask value of 1 sets the pixel just as
                        // 255 does.
                        ASSERT_EQ(copy.get(i, j), m ? s : d);
                        ASSERT_EQ(fill.get(i, j), m ? 0x123456 & valueMask : d);
                        ASSERT_EQ(pcopy.get(i, j), m ? entry(i, j) : d);
                    }
                for (const Surface* s : {&blend, &alpha, &pblend, &copy, &fill, &pcopy})
                    EXPECT_TRUE(s->guardsIntact());
            }
        }
    }
}

// Draws a small hand-made mask whose rows contain zero, partial and opaque runs, and checks each
// pixel against the plain alpha bytes that the mask was encoded from.
TEST(Blit, RunLengthOperationsFollowTheirRuns)
{
    const int w = 7, h = 2;
    // The second row, 255, 64, 0, 0, 0, 0, 200, starts with an opaque pixel followed by a partial
    // one. As a group ends with its opaque run, the row needs three: (0, [], 1), (0, [64], 0) and
    // (4, [200], 0).
    const std::vector<uint8_t> alpha = {0, 0, 128, 1, 255, 255, 0, 255, 64, 0, 0, 0, 0, 200};
    const std::vector<uint8_t> rle = runLengthMask(alpha, w, h);
    Palette palette;
    for (int i = 0; i < 256; ++i)
        palette.entries32[i] = 0x00010101u * uint32_t(i);
    for (const PixelFormat* f : {&k565, &k24, &kDisplay}) {
        SCOPED_TRACE(f->bitsPerPixel);
        if (f->bitsPerPixel == 16)
            for (int i = 0; i < 256; ++i)
                palette.entries16[i] = uint16_t(i * 0x0101);
        const uint32_t valueMask = f->bitsPerPixel == 32 ? 0xFFFFFFFF : (1u << f->bitsPerPixel) - 1;
        // The base has an extra column on each side and an extra row on top. Drawing at (1, 1)
        // leaves that border free to show stray writes.
        Surface src(w, h, f->bitsPerPixel), base(w + 2, h + 1, f->bitsPerPixel);
        std::vector<uint8_t> indices(size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                src.set(x, y, (0x9A3C5Eu * uint32_t(x + 3 * y + 1)) & valueMask);
                // The largest index is 40 * 6 + 1 = 241, so no value wraps in the byte and
                // neighbouring pixels use different entries.
                indices[size_t(y * w + x)] = uint8_t(40 * x + y);
            }
        for (int y = 0; y < h + 1; ++y)
            for (int x = 0; x < w + 2; ++x)
                base.set(x, y, (0x3355AAu + uint32_t(x * 77 + y)) & valueMask);
        for (int opacity : {255, 100, 0}) {
            Surface copy = base, fill = base, blend = base, pcopy = base, pblend = base;
            // No width or height is passed, since the block carries its own in the header. Source
            // and indices are read from their first pixel.
            blitRleCopy(copy.data(), copy.pitch, *f, 1, 1, src.data(), src.pitch, rle.data());
            blitRleFill(fill.data(), fill.pitch, *f, 1, 1, rle.data(), 0xABCDEF);
            blitRleBlend(blend.data(), blend.pitch, *f, 1, 1, src.data(), src.pitch, rle.data(), opacity);
            blitPaletteRleCopy(pcopy.data(), pcopy.pitch, *f, 1, 1, indices.data(), w, &palette, rle.data());
            blitPaletteRleBlend(pblend.data(), pblend.pitch, *f, 1, 1, indices.data(), w, &palette, rle.data(),
                                opacity);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int m = alpha[size_t(y * w + x)];
                    const uint32_t d = base.get(x + 1, y + 1), s = src.get(x, y);
                    const uint8_t idx = indices[size_t(y * w + x)];
                    const uint32_t e = f->bitsPerPixel == 16 ? palette.entries16[idx]
                                                             : palette.entries32[idx] & valueMask;
                    // Unlike the byte masks, an opaque run takes the opacity itself: at opacity
                    // 100 it blends with 100, not (100 * 255) >> 8 = 99. Partial values are still
                    // scaled, so 128 gives 50, and 1 gives 0 and leaves the pixel.
                    const int a = opacity == 255 ? m : m == 255 ? opacity : (opacity * m) >> 8;
                    EXPECT_EQ(copy.get(x + 1, y + 1), m ? s : d);
                    EXPECT_EQ(fill.get(x + 1, y + 1), m ? 0xABCDEF & valueMask : d);
                    EXPECT_EQ(blend.get(x + 1, y + 1), a ? referenceBlend(d, s, a, *f) : d) << x << "," << y;
                    EXPECT_EQ(pcopy.get(x + 1, y + 1), m ? e : d);
                    EXPECT_EQ(pblend.get(x + 1, y + 1), a ? referenceBlend(d, e, a, *f) : d);
                }
            // Two opposite corners of the border, both outside the drawn rectangle.
            EXPECT_EQ(copy.get(0, 0), base.get(0, 0));
            EXPECT_EQ(copy.get(w + 1, h), base.get(w + 1, h));
        }
    }
}

// Feeds blocks whose counts or size disagree with the image and checks the guards around the
// destination; the pixels inside are not compared.
TEST(Blit, DamagedRunLengthMaskNeverWritesOutsideTheImage)
{
    // An opaque 4 by 4 block takes one group of 12 bytes per row, (0, [], 4), after the 12-byte
    // header, 60 bytes in all.
    std::vector<uint8_t> rle = runLengthMask(std::vector<uint8_t>(16, 255), 4, 4);
    const uint32_t tooLong = 1000000;
    std::memcpy(&rle[12 + 8], &tooLong, 4); // the first opaque count
    Surface dst(4, 4, 32), src(4, 4, 32, 0x77);
    blitRleCopy(dst.data(), dst.pitch, kDisplay, 0, 0, src.data(), src.pitch, rle.data());
    EXPECT_TRUE(dst.guardsIntact());
    // With 20 bytes the block stops after the zero and partial counts of the first group, so the
    // opaque count at offset 20 lies beyond the stated size. The vector itself keeps its length.
    const uint32_t truncated = 20; // the block ends in the middle of the first row
    std::memcpy(&rle[0], &truncated, 4);
    blitRleFill(dst.data(), dst.pitch, kDisplay, 0, 0, rle.data(), 0xFFFFFFFF);
    EXPECT_TRUE(dst.guardsIntact());
}

// A tile start may be negative or larger than the tile, and the first column drawn is its
// remainder brought into 0 to 7. For -17 the language's remainder is -1, which stands for column
// 7.
TEST(Blit, TilesWrapTheirStartIntoTheTile)
{
    struct Case {
        int startX, firstColumn;
    };
    const Case cases[] = {{-8, 0}, {-1, 7}, {9, 1}, {0, 0}, {-17, 7}};
    for (const PixelFormat* f : {&k565, &k24, &kDisplay}) {
        Surface tile(8, 2, f->bitsPerPixel);
        std::vector<uint8_t> indices(16);
        Palette palette;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x) {
                // Values run from 1 to 8 in the first row and from 11 to 18 in the second, so a
                // wrong row or column shows in the pixel, and they fit at each depth.
                tile.set(x, y, uint32_t(10 * y + x + 1));
                indices[size_t(y * 8 + x)] = uint8_t(10 * y + x + 1);
            }
        // Index i maps to pixel value i, so the palette tile must produce the same picture as the
        // direct one.
        for (int i = 0; i < 256; ++i) {
            palette.entries16[i] = uint16_t(i);
        }
        if (f->bitsPerPixel != 16)
            for (int i = 0; i < 256; ++i)
                palette.entries32[i] = uint32_t(i);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << f->bitsPerPixel << " bits, start " << c.startX);
            // Ten columns over a tile of eight and three rows over two make the pattern wrap
            // inside the rectangle as well as at its start.
            Surface dst(10, 3, f->bitsPerPixel), pdst(10, 3, f->bitsPerPixel);
            blitTile(dst.data(), dst.pitch, *f, 0, 0, tile.data(), tile.pitch, 8, 2, c.startX, -1, 10, 3);
            blitPaletteTile(pdst.data(), pdst.pitch, *f, 0, 0, indices.data(), 8, &palette, 8, 2, c.startX, -1, 10,
                            3);
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 10; ++i) {
                    // The start row -1 wraps to row 1, giving rows 1, 0, 1. With start column 9,
                    // pixel (7, 0) falls on column (1 + 7) % 8 = 0 and has the value 10 + 0 + 1 =
                    // 11.
                    const uint32_t expected = uint32_t(10 * ((1 + j) % 2) + (c.firstColumn + i) % 8 + 1);
                    EXPECT_EQ(dst.get(i, j), expected) << i << ", " << j;
                    EXPECT_EQ(pdst.get(i, j), expected) << i << ", " << j;
                }
            // Row 3 of a tile two rows high is row 1, hence the 10.
            EXPECT_EQ(readTiledPixel(tile.data(), tile.pitch, *f, 8, 2, c.startX, 3), uint32_t(10 + c.firstColumn + 1));
        }
    }
    // A 24-bit pixel is read with its first byte lowest. In a 1 by 1 tile any position, such as
    // (5, -3), leads to the same pixel.
    Surface rgb(1, 1, 24);
    rgb.data()[0] = 0x12, rgb.data()[1] = 0x34, rgb.data()[2] = 0x56;
    EXPECT_EQ(readTiledPixel(rgb.data(), rgb.pitch, k24, 1, 1, 5, -3), 0x563412u);
    // A depth other than 16, 24 or 32 reads as 0, and so does a tile of zero width, for which no
    // remainder exists.
    EXPECT_EQ(readTiledPixel(rgb.data(), rgb.pitch, PixelFormat::Make(8, 0, 0, 0, 0), 1, 1, 0, 0), 0u);
    EXPECT_EQ(readTiledPixel(rgb.data(), rgb.pitch, k24, 0, 1, 0, 0), 0u);
}

TEST(Blit, CopiesAndPalettesAtEveryDepth)
{
    Palette palette;
    palette.colors[3] = {255, 128, 1, 0};
    for (const PixelFormat* f : {&k565, &k24, &kDisplay}) {
        SCOPED_TRACE(f->bitsPerPixel);
        // The palette entries depend on the pixel format, so they are rebuilt for each depth
        // before blitPalette uses them.
        convertPalette8(&palette, *f, 0, 255);
        Surface src(4, 4, f->bitsPerPixel), dst(6, 6, f->bitsPerPixel, 0x11);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                src.set(x, y, uint32_t(x + 16 * y + 1));
        const Surface before = dst;
        // Copies 3 by 2 pixels from (1, 1) to (2, 1). The first is 1 + 16 * 1 + 1 = 18 and the
        // last, from (3, 2), is 3 + 16 * 2 + 1 = 36. The two pixels checked after them lie just
        // right of and just below the rectangle.
        blitCopy(dst.data(), dst.pitch, *f, 2, 1, src.data(), src.pitch, 1, 1, 3, 2);
        EXPECT_EQ(dst.get(2, 1), 18u);
        EXPECT_EQ(dst.get(4, 2), 36u);
        EXPECT_EQ(dst.get(5, 2), before.get(5, 2));
        EXPECT_EQ(dst.get(2, 3), before.get(2, 3));
        // A width of zero and a negative height both have to leave the destination alone.
        blitCopy(dst.data(), dst.pitch, *f, 0, 0, src.data(), src.pitch, 0, 0, 0, 4);
        blitCopy(dst.data(), dst.pitch, *f, 0, 0, src.data(), src.pitch, 0, 0, 4, -1);
        EXPECT_EQ(dst.get(0, 0), before.get(0, 0));

        const uint8_t index = 3;
        blitPalette(dst.data(), dst.pitch, *f, 5, 5, &index, 1, &palette, 0, 0, 1, 1);
        // The colour (255, 128, 1) in each layout. In 5-6-5 it is 31 << 11 plus 32 << 5, and the 1
        // is lost when reduced to five bits; at 24 bits red is the highest byte, in the display
        // format the lowest.
        const uint32_t expected = f->bitsPerPixel == 16 ? 0xFC00u : f->bitsPerPixel == 24 ? 0xFF8001u : 0x000180FFu;
        EXPECT_EQ(dst.get(5, 5), expected);
        EXPECT_TRUE(dst.guardsIntact());
    }
    // Other depths do nothing.
    Surface eight(4, 1, 8, 9), src(4, 1, 8, 1);
    blitCopy(eight.data(), eight.pitch, PixelFormat::Make(8, 0, 0, 0, 0), 0, 0, src.data(), src.pitch, 0, 0, 4, 1);
    EXPECT_EQ(eight.get(0, 0), 9u);
}

// Every operation on a rectangle flush against the bottom-right corner of buffers allocated to
// their exact size, with pitches that are no multiple of 4: nothing outside the rectangle
// changes, and a sanitizer build sees any read or write past the buffers.
TEST(Blit, RectanglesFlushWithTheBufferEdgesStayInside)
{
    // The rectangle starts at (8, 4) and ends with the last pixel of the buffer.
    const int W = 13, H = 7, w = 5, h = 3, dx = W - w, dy = H - h;
    const int SW = 9, SH = 5, sx = SW - w, sy = SH - h, mx = 1, my = 1;
    // The mask is 10 by 6, so its last used byte, at column 4 + 1 + 4 and row 2 + 1 + 2, is also
    // the last one allocated.
    const int MW = sx + mx + w, MH = sy + my + h;
    // The operations capture these by reference, so changing them later changes the size that the
    // same list of calls draws.
    int rw = w, rh = h; // the size passed to the operations that take one
    std::mt19937 random(11);
    auto bytes = [&](size_t n) {
        std::vector<uint8_t> v(n);
        // Yields 0 for a third of the bytes and 255 for two ninths, so masks and keys meet both
        // special values often.
        for (uint8_t& b : v)
            b = uint8_t(random() % 3 == 0 ? 0 : random() % 3 == 0 ? 255 : random());
        return v;
    };
    const std::vector<uint8_t> mask = bytes(size_t(MW * MH));
    const std::vector<uint8_t> indices = bytes(size_t(SW * SH));
    std::vector<uint8_t> alpha = bytes(size_t(w * h));
    // Maps the remaining values into 1 to 254: 254 becomes 1 and 253 becomes 254. The values 0 and
    // 255 stay as they are.
    for (uint8_t& a : alpha)
        a = a == 255 || a == 0 ? a : uint8_t(1 + a % 254);
    const std::vector<uint8_t> rle = runLengthMask(alpha, w, h);
    Palette palette;
    for (int i = 0; i < 256; ++i)
        palette.entries32[i] = random();

    for (const PixelFormat* f : {&k565, &k24, &kDisplay}) {
        const int B = f->bitsPerPixel / 8;
        SCOPED_TRACE(f->bitsPerPixel);
        const std::vector<uint8_t> src = bytes(size_t(SW * SH * B));
        const std::vector<uint8_t> base = bytes(size_t(W * H * B));
        // The order matters: the list of run-length operations further down refers to these by
        // position. The list is rebuilt for each depth because the calls use that depth's format,
        // source and pixel size.
        const std::vector<std::function<void(uint8_t*)>> operations = {
            [&](uint8_t* d) { blitCopy(d, W * B, *f, dx, dy, src.data(), SW * B, sx, sy, rw, rh); },
            [&](uint8_t* d) {
                blitMaskCopy(d, W * B, *f, dx, dy, src.data(), SW * B, sx, sy, mask.data(), MW, mx, my, rw, rh);
            },
            [&](uint8_t* d) { blitMaskFill(d, W * B, *f, dx, dy, sx, sy, mask.data(), MW, mx, my, rw, rh, 0xFFFFFF); },
            [&](uint8_t* d) {
                blitMaskBlend(d, W * B, *f, dx, dy, src.data(), SW * B, sx, sy, mask.data(), MW, mx, my, rw, rh, 128);
            },
            [&](uint8_t* d) {
                blitMaskAlpha(d, W * B, *f, dx, dy, src.data(), SW * B, sx, sy, mask.data(), MW, mx, my, rw, rh);
            },
            [&](uint8_t* d) { blitTile(d, W * B, *f, dx, dy, src.data(), SW * B, SW, SH, -3, 7, rw, rh); },
            [&](uint8_t* d) { blitRleCopy(d, W * B, *f, dx, dy, src.data(), SW * B, rle.data()); },
            [&](uint8_t* d) { blitRleFill(d, W * B, *f, dx, dy, rle.data(), 0xFFFFFF); },
            [&](uint8_t* d) { blitRleBlend(d, W * B, *f, dx, dy, src.data(), SW * B, rle.data(), 100); },
            [&](uint8_t* d) { blitRleAlpha(d, W * B, *f, dx, dy, src.data(), SW * B, rle.data()); },
            [&](uint8_t* d) { blitPalette(d, W * B, *f, dx, dy, indices.data(), SW, &palette, sx, sy, rw, rh); },
            [&](uint8_t* d) {
                blitPaletteMaskCopy(d, W * B, *f, dx, dy, indices.data(), SW, &palette, sx, sy, mask.data(), MW, mx,
                                    my, rw, rh);
            },
            [&](uint8_t* d) {
                blitPaletteMaskBlend(d, W * B, *f, dx, dy, indices.data(), SW, &palette, sx, sy, mask.data(), MW,
                                     mx, my, rw, rh, 77);
            },
            [&](uint8_t* d) {
                blitPaletteMaskAlpha(d, W * B, *f, dx, dy, indices.data(), SW, &palette, sx, sy, mask.data(), MW,
                                     mx, my, rw, rh);
            },
            [&](uint8_t* d) {
                blitPaletteTile(d, W * B, *f, dx, dy, indices.data(), SW, &palette, SW, SH, 5, -11, rw, rh);
            },
            [&](uint8_t* d) { blitPaletteRleCopy(d, W * B, *f, dx, dy, indices.data(), SW, &palette, rle.data()); },
            [&](uint8_t* d) {
                blitPaletteRleBlend(d, W * B, *f, dx, dy, indices.data(), SW, &palette, rle.data(), 200);
            },
            [&](uint8_t* d) { blitPaletteRleAlpha(d, W * B, *f, dx, dy, indices.data(), SW, &palette, rle.data()); },
        };
        for (size_t op = 0; op < operations.size(); ++op) {
            std::vector<uint8_t> dst = base;
            operations[op](dst.data());
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // Only pixels left of or above the rectangle need comparing, since it reaches
                    // the right and bottom edges and anything further lies past the buffer.
                    if (x < dx || y < dy) {
                        ASSERT_EQ(std::memcmp(&dst[size_t((y * W + x) * B)], &base[size_t((y * W + x) * B)],
                                              size_t(B)),
                                  0)
                            << "operation " << op << " wrote (" << x << ", " << y << ")";
                    }
                }
        }
        // An empty or negative size changes nothing; the run-length operations take theirs from the mask.
        const std::vector<size_t> runLength = {6, 7, 8, 9, 15, 16, 17};
        for (const auto& size : {std::array<int, 2>{0, h}, {w, 0}, {-2, h}, {w, -4}}) {
            rw = size[0];
            rh = size[1];
            for (size_t op = 0; op < operations.size(); ++op) {
                // These operations ignore rw and rh and would still draw their full 5 by 3 pixels.
                if (std::find(runLength.begin(), runLength.end(), op) != runLength.end())
                    continue;
                std::vector<uint8_t> dst = base;
                operations[op](dst.data());
                ASSERT_EQ(dst, base) << "operation " << op << " with " << rw << " x " << rh;
            }
        }
        // The full size has to be restored, or the next depth and the byte operations after the
        // loop would run with the last empty size and check nothing.
        rw = w;
        rh = h;
        // Position (-1, -1) wraps to the last pixel of the source, which ends exactly at the end
        // of its buffer.
        EXPECT_EQ(readTiledPixel(src.data(), SW * B, *f, SW, SH, -1, -1),
                  readTiledPixel(src.data(), SW * B, *f, SW, SH, SW - 1, SH - 1));
    }

    const std::vector<uint8_t> bytesSrc = bytes(size_t(SW * SH));
    const std::vector<uint8_t> bytesBase = bytes(size_t(W * H));
    // The byte operations have no pixel format, so one pass outside the depth loop is enough. They
    // share rw and rh with the calls above.
    const std::vector<std::function<void(uint8_t*)>> byteOperations = {
        [&](uint8_t* d) { blitBytes8(d, W, dx, dy, bytesSrc.data(), SW, sx, sy, rw, rh); },
        [&](uint8_t* d) { blitKeyed8(d, W, dx, dy, bytesSrc.data(), SW, sx, sy, rw, rh, 0); },
        [&](uint8_t* d) { fillMask8(d, W, dx, dy, bytesSrc.data(), SW, sx, sy, rw, rh, 9); },
        [&](uint8_t* d) { fillInverseMask8(d, W, dx, dy, bytesSrc.data(), SW, sx, sy, rw, rh, 9); },
        [&](uint8_t* d) { fillNotKey8(d, W, dx, dy, bytesSrc.data(), SW, sx, sy, rw, rh, 3, 9); },
        [&](uint8_t* d) { fillNotZeroNotKey8(d, W, dx, dy, bytesSrc.data(), SW, sx, sy, rw, rh, 3, 9); },
        [&](uint8_t* d) { addSaturate8(d, W, dx, dy, bytesSrc.data(), SW, sx, sy, rw, rh); },
        [&](uint8_t* d) { blitCopy8(d, W, dx, dy, bytesSrc.data(), SW, sx, sy, rw, rh); },
        [&](uint8_t* d) { blitKeyedCopy8(d, W, dx, dy, bytesSrc.data(), SW, sx, sy, rw, rh, 0x100); },
        [&](uint8_t* d) { blitMaskFill8(d, W, dx, dy, bytesSrc.data(), SW, sx, sy, rw, rh, 9); },
    };
    for (size_t op = 0; op < byteOperations.size(); ++op) {
        std::vector<uint8_t> dst = bytesBase;
        byteOperations[op](dst.data());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (x < dx || y < dy) {
                    ASSERT_EQ(dst[size_t(y * W + x)], bytesBase[size_t(y * W + x)]) << "byte operation " << op;
                }
            }
    }
    for (const auto& size : {std::array<int, 2>{0, h}, {w, 0}, {-2, h}, {w, -4}}) {
        rw = size[0];
        rh = size[1];
        for (size_t op = 0; op < byteOperations.size(); ++op) {
            std::vector<uint8_t> dst = bytesBase;
            byteOperations[op](dst.data());
            ASSERT_EQ(dst, bytesBase) << "byte operation " << op << " with " << rw << " x " << rh;
        }
    }
}

struct ByteCase {
    const char* name;
    std::vector<uint8_t> expected;
};

// Runs each byte operation on one row of six pixels. The source holds zeros, small values and 255,
// which is enough to tell masks, keys and saturation apart.
TEST(Blit8, ByteOperations)
{
    const std::vector<uint8_t> src = {0, 5, 9, 200, 0, 255};
    const std::vector<uint8_t> dst = {100, 100, 100, 100, 100, 100};
    // Gives each operation a fresh copy of the row of 100s and returns it, so a 100 in an expected
    // row marks a byte that was left alone.
    auto run = [&](auto op) {
        std::vector<uint8_t> d = dst;
        op(d.data());
        return d;
    };
    const int w = 6;
    EXPECT_EQ(run([&](uint8_t* d) { blitBytes8(d, w, 0, 0, src.data(), w, 0, 0, w, 1); }), src);
    EXPECT_EQ(run([&](uint8_t* d) { blitKeyed8(d, w, 0, 0, src.data(), w, 0, 0, w, 1, 0); }),
              (std::vector<uint8_t>{100, 5, 9, 200, 100, 255}));
    EXPECT_EQ(run([&](uint8_t* d) { fillMask8(d, w, 0, 0, src.data(), w, 0, 0, w, 1, 7); }),
              (std::vector<uint8_t>{100, 7, 7, 7, 100, 7}));
    EXPECT_EQ(run([&](uint8_t* d) { fillInverseMask8(d, w, 0, 0, src.data(), w, 0, 0, w, 1, 7); }),
              (std::vector<uint8_t>{7, 100, 100, 100, 7, 100}));
    EXPECT_EQ(run([&](uint8_t* d) { fillNotKey8(d, w, 0, 0, src.data(), w, 0, 0, w, 1, 0, 7); }),
              (std::vector<uint8_t>{100, 7, 7, 7, 100, 7}));
    // Skips both source value 0 and the key 5, so only 9, 200 and 255 are filled.
    EXPECT_EQ(run([&](uint8_t* d) { fillNotZeroNotKey8(d, w, 0, 0, src.data(), w, 0, 0, w, 1, 5, 7); }),
              (std::vector<uint8_t>{100, 100, 7, 7, 100, 7}));
    // Sums stop at 255 and do not wrap: 100 + 200 gives 255, not 44.
    EXPECT_EQ(run([&](uint8_t* d) { addSaturate8(d, w, 0, 0, src.data(), w, 0, 0, w, 1); }),
              (std::vector<uint8_t>{100, 105, 109, 255, 100, 255}));
    // The key 0x100 has to act as its low byte 0, since the two zero bytes of the source are the
    // ones skipped.
    EXPECT_EQ(run([&](uint8_t* d) { blitKeyedCopy8(d, w, 0, 0, src.data(), w, 0, 0, w, 1, 0x100); }),
              (std::vector<uint8_t>{100, 5, 9, 200, 100, 255}));
    EXPECT_EQ(run([&](uint8_t* d) { blitMaskFill8(d, w, 0, 0, src.data(), w, 0, 0, w, 1, 1); }),
              (std::vector<uint8_t>{100, 1, 1, 1, 100, 1}));
    // Takes 200, 0, 255 from column 3 to column 2. The zero is copied like any other value.
    EXPECT_EQ(run([&](uint8_t* d) { blitCopy8(d, w, 2, 0, src.data(), w, 3, 0, 3, 1); }),
              (std::vector<uint8_t>{100, 100, 200, 0, 255, 100}));
    EXPECT_EQ(run([&](uint8_t* d) { fillMask8(d, w, 0, 0, src.data(), w, 0, 0, 0, 1, 7); }), dst);
    EXPECT_EQ(run([&](uint8_t* d) { addSaturate8(d, w, 0, 0, src.data(), w, 0, 0, w, 0); }), dst);
}

// An 8-bit image of one value.
struct GreyImage {
    Image image;
    GreyImage(int w, int h, uint8_t value)
    {
        image.Create(w, h);
        std::memset(image.pixels, value, size_t(image.dataSize));
    }
    // Rows are stepped by the image's pitch, which need not equal the width. The position is not
    // checked, and the reference lets tests change a pixel.
    uint8_t& at(int x, int y) { return image.pixels[y * image.pitch + x]; }
};

// A 3 by 3 box average over a uniform image. Samples beyond the border count as nothing while the
// divisor stays 9, so edges get darker; with wrapping each pixel has all nine samples.
TEST(Convolve8, BordersDarkenUnlessTheImageWraps)
{
    const int32_t ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    GreyImage src(6, 5, 90), clamped(6, 5, 0), wrapped(6, 5, 0);
    convolveImage8(src.image, clamped.image, ones, 3, 9, 0, 0);
    convolveImage8(src.image, wrapped.image, ones, 3, 9, 0, 1);
    EXPECT_EQ(clamped.at(2, 2), 90);
    EXPECT_EQ(clamped.at(0, 0), 40); // four of nine samples
    // Six of the nine samples lie inside the image at an edge: 6 * 90 / 9 = 60.
    EXPECT_EQ(clamped.at(3, 0), 60);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(wrapped.at(x, y), 90);

    // A region: samples outside it are left out even inside the image; the rest is untouched.
    GreyImage part(6, 5, 7);
    // The region covers columns 2 and 3 and rows 1 and 2. Its corner (2, 1) has only four samples
    // within it, so it drops to 40 although the image has pixels all around.
    convolve8(src.image, part.image, ones, 3, 9, 0, 0, 2, 1, 2, 2);
    EXPECT_EQ(part.at(2, 1), 40);
    EXPECT_EQ(part.at(1, 1), 7);
    EXPECT_EQ(part.at(4, 3), 7);
}

TEST(Convolve8, BiasDivisorAndClamp)
{
    const int32_t sharpen[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    GreyImage src(3, 3, 100), dst(3, 3, 0);
    src.at(1, 1) = 250;
    // Wrapping is on, so the edge pixel (0, 1) takes its left neighbour from column 2 and all four
    // neighbours count.
    convolveImage8(src.image, dst.image, sharpen, 3, 1, 0, 1);
    EXPECT_EQ(dst.at(1, 1), 255); // 5 * 250 - 400, clamped
    EXPECT_EQ(dst.at(0, 1), 0);   // 500 - 250 - 300 = -50, clamped
    const int32_t one[1] = {1};
    // A single-weight kernel isolates the other parameters: the sum is divided by -1 before the
    // bias of 300 is added.
    convolveImage8(src.image, dst.image, one, 1, -1, 300, 0);
    EXPECT_EQ(dst.at(0, 0), 200); // 300 - 100
    // This relies on the call before it, whose 200 must still be there.
    convolveImage8(src.image, dst.image, one, 1, 0, 0, 0); // divisor 0: nothing
    EXPECT_EQ(dst.at(0, 0), 200);
    GreyImage big(8, 8, 1);
    // The images differ in size, and the region has to be cut to both of them before any pixel is
    // touched.
    convolve8(big.image, dst.image, one, 1, 1, 0, 0, -4, -4, 20, 20); // region larger than the images
    EXPECT_EQ(dst.at(2, 2), 1);
    GreyImage wide(8, 8, 7), out(8, 8, 0);
    // The start 4 plus INT32_MAX does not fit in 32 bits. The region still has to reach the last
    // pixel and leave those before column and row 4 alone.
    convolve8(wide.image, out.image, one, 1, 1, 0, 0, 4, 4, INT32_MAX, INT32_MAX); // its far edge overflows
    EXPECT_EQ(out.at(7, 7), 7);
    EXPECT_EQ(out.at(3, 3), 0);
}

} // namespace
