/*
 * Checks how a pixel format is derived from a bit depth and four channel masks, and how palette
 * colours are converted into such a format. PixelFormat::Make supplies the target layouts that
 * convertPalette8 then applies to a range of colors. The results are read from entries16 for
 * 16-bit formats and from entries32 for 32-bit ones. Both ends of the range are included.
 */
#include "platform/display/Palette.h"

#include <gtest/gtest.h>

namespace {

struct ChannelCase {
    const char* name;
    int bits;
    uint32_t r, g, b, a;
    // Indexed red, green, blue, alpha. A loss is 8 minus the width, so a channel without a mask
    // loses all 8 bits.
    int shifts[4], widths[4], losses[4];
};

TEST(PixelFormat, DerivesShiftBitsAndLossOfEveryChannel)
{
    // In the 565 row, red mask 0xF800 has its lowest set bit at 11 and five bits set: shift 11,
    // width 5, loss 3. In the gap row, 0x0F0F counts only the run from bit 0, giving width 4, and
    // the 16-bit alpha mask gives a loss of -8.
    const ChannelCase cases[] = {
        {"8-bit ignores colour masks", 8, 0x1234, 0x5678, 0x9ABC, 255, {16, 8, 0, 0}, {8, 8, 8, 8}, {0, 0, 0, 0}},
        {"565", 16, 0xF800, 0x07E0, 0x001F, 0, {11, 5, 0, 0}, {5, 6, 5, 0}, {3, 2, 3, 8}},
        {"555", 16, 0x7C00, 0x03E0, 0x001F, 0, {10, 5, 0, 0}, {5, 5, 5, 0}, {3, 3, 3, 8}},
        {"display", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, {0, 8, 16, 24}, {8, 8, 8, 8}, {0, 0, 0, 0}},
        {"gap counts first run only", 16, 0x0F0F, 0, 0, 0x0000FFFF, {0, 0, 0, 0}, {4, 0, 0, 16}, {4, 8, 8, -8}},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelFormat f = PixelFormat::Make(c.bits, c.r, c.g, c.b, c.a);
        const int shifts[4] = {f.redShift, f.greenShift, f.blueShift, f.alphaShift};
        const int widths[4] = {f.redBits, f.greenBits, f.blueBits, f.alphaBits};
        const int losses[4] = {f.redLoss, f.greenLoss, f.blueLoss, f.alphaLoss};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(shifts[i], c.shifts[i]) << "channel " << i;
            EXPECT_EQ(widths[i], c.widths[i]) << "channel " << i;
            EXPECT_EQ(losses[i], c.losses[i]) << "channel " << i;
        }
    }
}

TEST(PixelFormat, EqualityFollowsTheArguments)
{
    EXPECT_TRUE(PixelFormat::Equals(PixelFormat::Make(16, 0xF800, 0x07E0, 0x1F, 0),
                                    PixelFormat::Make(16, 0xF800, 0x07E0, 0x1F, 0)));
    // At 8 bits the colour masks have no influence, but the alpha argument still tells two formats
    // apart.
    EXPECT_TRUE(PixelFormat::Equals(PixelFormat::Make(8, 1, 2, 3, 0), PixelFormat::Make(8, 4, 5, 6, 0)));
    EXPECT_FALSE(PixelFormat::Equals(PixelFormat::Make(8, 1, 2, 3, 0), PixelFormat::Make(8, 1, 2, 3, 255)));
}

TEST(Palette, ConvertsColoursIntoTheTargetLayout)
{
    Palette p;
    p.colors[1] = {255, 255, 255, 9};
    p.colors[2] = {255, 0, 0, 9};
    p.colors[3] = {12, 34, 56, 9};
    p.colors[4] = {255, 128, 1, 9};

    convertPalette8(&p, PixelFormat::Make(16, 0xF800, 0x07E0, 0x001F, 0), 1, 3);
    EXPECT_EQ(p.entries16[1], 0xFFFF);
    EXPECT_EQ(p.entries16[2], 0xF800);
    // 12, 34 and 56 lose 3, 2 and 3 low bits and become 1, 8 and 7; shifted by 11, 5 and 0 they
    // add up to 0x0907.
    EXPECT_EQ(p.entries16[3], 0x0907);

    convertPalette8(&p, PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000), 4, 4);
    EXPECT_EQ(p.entries32[4], 0x000180FFu); // no alpha bits
}

TEST(Palette, ConvertsOnlyTheGivenRange)
{
    Palette p;
    for (int i = 0; i < 256; ++i)
        p.colors[i] = {uint8_t(i), 0, 0, 0};
    // A marker that no conversion here produces, so untouched entries can be recognised.
    for (int i = 0; i < 256; ++i)
        p.entries32[i] = 0xDEADBEEF;
    const PixelFormat display = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

    // A range whose first index is above its last converts nothing.
    convertPalette8(&p, display, 10, 9);
    EXPECT_EQ(p.entries32[9], 0xDEADBEEFu);
    EXPECT_EQ(p.entries32[10], 0xDEADBEEFu);

    convertPalette8(&p, display, 7, 7);
    EXPECT_EQ(p.entries32[6], 0xDEADBEEFu);
    EXPECT_EQ(p.entries32[7], 7u);
    EXPECT_EQ(p.entries32[8], 0xDEADBEEFu);

    // A range past the table is cut to it.
    convertPalette8(&p, display, -5, 1000);
    EXPECT_EQ(p.entries32[0], 0u);
    EXPECT_EQ(p.entries32[255], 255u);
    convertPalette8(nullptr, display, 0, 255);
}

TEST(Palette, CopyOwnsItsEntries)
{
    Palette a;
    a.colors[5] = {1, 2, 3, 0};
    convertPalette8(&a, PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0), 0, 255);
    Palette b = a;
    EXPECT_EQ(b.entries32[5], a.entries32[5]);
    // The copy has to use its own storage; entries still aimed at the storage of a would change
    // with it and dangle once it is gone.
    EXPECT_EQ(static_cast<void*>(b.entries32), static_cast<void*>(b.entryStorage));
}

} // namespace
