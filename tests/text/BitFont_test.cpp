/*
 * Checks how a bitmap font finds its glyphs, measures text and draws it. The first tests load
 * fonts from banks written on the spot, from the built art bank and from SVG files, then compare
 * widths and heights with the glyph images themselves. Printing is checked in a plain memory
 * buffer, and drawing is checked on a GL screen through a fixture that packs the glyphs into a
 * sprite sheet first. Both ways of drawing return the rectangle they touched, with inclusive
 * corners, or -1 when nothing was visible.
 */
#include "GlTestScreen.h"

#include "BankWriter.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "text/fonts/BitFont.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One mask per channel, the fourth in the top byte; checks that only care about colour mask a
// pixel with 0xFFFFFF to leave that byte out.
const PixelFormat kRgba = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
const std::string kNativeBank = std::string(BUILT_DATA) + "/native_art.bbk";

// A w x h opaque white picture.
Image* whiteImage(Image& image, int w, int h)
{
    image.Create(w, h, &kRgba);
    // The fill goes by bytes, not pixels: 255 in each byte fills the four channel masks whatever
    // their order, the alpha included.
    std::fill(image.pixels, image.pixels + image.dataSize, uint8_t(255));
    return &image;
}

// An SVG glyph of a w x h cell with a filled box inside it.
std::string boxGlyph(int w, int h, int x, int y, int bw, int bh)
{
    // The box is meant to be smaller than the cell, so that trimming has a margin to remove: (10,
    // 12, 2, 3, 5, 6) leaves 2 empty columns on the left and 3 on the right.
    return "<svg width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"><rect x=\"" +
           std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(bw) + "\" height=\"" +
           std::to_string(bh) + "\" fill=\"#ffffff\"/></svg>";
}

} // namespace

// Of the five images only two may become glyphs, 65 ('A') and 97 ('a'). "badge" and "x64font_66"
// lack the prefix, and 300 has the prefix but lies beyond the last code, 255.
TEST(BitFont, GlyphsComeFromBankImagesNamedWithThePrefix)
{
    TempFolders folders;
    BankWriter writer;
    Image a, lower, other, outside, zero;
    ASSERT_TRUE(writer.AddImage("badge", *whiteImage(other, 2, 2), nullptr));
    ASSERT_TRUE(writer.AddImage("c64font_65", *whiteImage(a, 6, 8), nullptr));
    ASSERT_TRUE(writer.AddImage("c64font_97", *whiteImage(lower, 5, 6), nullptr));
    ASSERT_TRUE(writer.AddImage("x64font_66", *whiteImage(other, 2, 2), nullptr));
    ASSERT_TRUE(writer.AddImage("c64font_300", *whiteImage(outside, 2, 2), nullptr));
    ASSERT_TRUE(writer.Write(folders.Data("font.bbk"), false));
    BankFile bank;
    ASSERT_TRUE(bank.Load(folders.Data("font.bbk").c_str(), false, nullptr));

    BitFont font;
    ASSERT_TRUE(font.LoadFromBank(&bank, "c64font_"));
    // Goes through the whole code range rather than the two expected letters, so a wrongly
    // accepted image shows up too: 300 cut to a byte would appear as 44, the comma.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(font.HasCharacter(c), c == 'A' || c == 'a') << c;
    EXPECT_EQ(font.GetLetterImage(256), nullptr);
    EXPECT_EQ(font.GetBevelledLetterImage(256), nullptr);
    // The maximum is taken over the loaded glyphs: 6 of 6 and 5, and 8 of 8 and 6.
    EXPECT_EQ(font.MaxCharacterWidth(true), 6);
    EXPECT_EQ(font.MaxCharacterHeight(true), 8);

    // A bank without a matching image is a failure, as is no bank; LoadSVG, tested further down,
    // accepts a folder without glyphs.
    EXPECT_FALSE(font.LoadFromBank(&bank, "nofont_"));
    EXPECT_FALSE(font.LoadFromBank(nullptr, "c64font_"));
}

TEST(BitFont, WidthsOnTheBuiltConsoleFont)
{
    TempFolders folders;
    BankFile bank;
    ASSERT_TRUE(bank.Load(kNativeBank.c_str(), false, nullptr));
    BitFont font;
    ASSERT_TRUE(font.LoadFromBank(&bank, "profont_"));
    // Unscaled, on no sheet, spacing 1: the sum of the cells plus one per character.
    const char* text = "Kelvador";
    double cells = 0;
    for (const char* p = text; *p; ++p)
        cells += font.GetLetterImage(*p)->fullWidth;
    // The last character gets its spacing as well, hence 8 for the 8 letters and not 7.
    EXPECT_DOUBLE_EQ(font.StringWidth(text), cells + 8);
    EXPECT_DOUBLE_EQ(font.CharacterSpaceWidth('K'), font.GetLetterImage('K')->fullWidth + 1);
    EXPECT_DOUBLE_EQ(font.CharacterWidth('K'), font.GetLetterImage('K')->fullWidth);
    // The space has no glyph: it advances by the space width and the spacing; a character
    // without a glyph advances by nothing.
    EXPECT_DOUBLE_EQ(font.StringWidth(" "), 4 + 1);
    EXPECT_DOUBLE_EQ(font.CharacterWidth(' '), 4);
    // The hex escape ends at K, which is no hex digit, so the text is K, byte 1, K. Byte 1 adds
    // neither a cell nor the spacing.
    EXPECT_DOUBLE_EQ(font.StringWidth("K\x01K"), font.StringWidth("KK"));
    font.SetColorCodes(true);
    // A caret and its digit take no width once colour codes are on.
    EXPECT_DOUBLE_EQ(font.StringWidth("^2K^5K"), font.StringWidth("KK"));
    // Without spacing the expected width below depends on the glyph cells alone.
    font.SetCharacterSpacing(0);
    font.SetScale(2);
    // The second argument stretches widths only: two glyphs x 1.5 x scale 2 give six cell widths,
    // while the height below grows by the scale of 2 and nothing else.
    font.SetTransform(0, 1.5, 1, 1);
    EXPECT_DOUBLE_EQ(font.StringWidth("KK"), 2 * 1.5 * 2 * font.GetLetterImage('K')->fullWidth);
    EXPECT_DOUBLE_EQ(font.StringHeight("Kg"), 2 * font.GetLetterImage('g')->fullHeight);
    // Wide text ends at a 0 element. The euro sign, above 255, measures like a space, unlike byte
    // 1 in the narrow text above, which adds nothing.
    const uint32_t wide[] = {'K', 0x20AC, 'K', 0};
    EXPECT_DOUBLE_EQ(font.StringWidthW(wide), font.StringWidth("K K"));
}

TEST(BitFont, SvgGlyphsAreTrimmedAndSvgMetricsMeasureTheirInk)
{
    TempFolders folders;
    // 'A': a 10 x 12 cell with ink at (2, 3) sized 5 x 6; 'B' has no file.
    writeTextFile(folders.Data("glyphs/t_065.svg"), boxGlyph(10, 12, 2, 3, 5, 6));
    writeTextFile(folders.Data("glyphs/t_067.svg"), "<svg"); // unreadable
    BitFont font;
    // The folder is passed with its closing slash, and a file name is the prefix followed by the
    // code in three digits. The broken file for 'C' must not make the whole load fail.
    ASSERT_TRUE(font.LoadSVG((folders.Data("glyphs") + "/").c_str(), "t_", nullptr, false, 1.0));
    ASSERT_TRUE(font.HasCharacter('A'));
    EXPECT_FALSE(font.HasCharacter('B'));
    EXPECT_FALSE(font.HasCharacter('C'));
    const Image* a = font.GetLetterImage('A');
    // Trimming keeps the 5 columns of ink as the image, the 2 columns cut on the left as its
    // offset, and the original cell of 10 as fullWidth, so the layout does not change.
    EXPECT_EQ(a->width, 5);
    EXPECT_EQ(a->xOffset, 2);
    EXPECT_EQ(a->fullWidth, 10);
    EXPECT_DOUBLE_EQ(font.StringWidth("A"), 10 + 1);
    // From here on the ink is measured instead of the cell: the width falls from 10 + 1 to 5 + 1,
    // and the height is the box's 6 instead of the cell's 12.
    font.SetSVGMetrics(1);
    EXPECT_DOUBLE_EQ(font.StringWidth("A"), 5 + 1);
    EXPECT_DOUBLE_EQ(font.StringHeight("A"), 6);
    // The widest character counts its left offset with its ink, 2 + 5, so it is neither the cell's
    // 10 nor the ink's 5.
    EXPECT_EQ(font.MaxCharacterWidth(true), 2 + 5);

    // A folder without glyphs still loads, with no glyph at all.
    EXPECT_TRUE(font.LoadSVG("/nonexistent/", "t_", nullptr, false, 1.0));
    // 'A' came from the first load; a new load replaces the glyphs rather than adding to them.
    EXPECT_FALSE(font.HasCharacter('A'));
}

TEST(BitFont, PrintDrawsIntoASurfaceAndAnOutlineGrowsTheArea)
{
    // An 8-bit glyph of 4 x 6 pixels of index 255; a bank's 8-bit images are their own
    // coverage masks, so 255 is opaque.
    TempFolders folders;
    const PixelFormat indexed = PixelFormat::Make(8, 0, 0, 0, 0);
    Image glyph;
    ASSERT_TRUE(glyph.Create(4, 6, &indexed));
    std::fill(glyph.pixels, glyph.pixels + glyph.dataSize, uint8_t(255));
    // The bank's own palette stays zero, so the white found on the surface must come from the
    // palette given to SetTPal.
    uint8_t colours[1024] = {};
    BankWriter writer;
    ASSERT_TRUE(writer.AddImage("p_65", glyph, colours));
    ASSERT_TRUE(writer.Write(folders.Data("print.bbk"), false));
    BankFile bank;
    ASSERT_TRUE(bank.Load(folders.Data("print.bbk").c_str(), false, nullptr));
    BitFont font;
    ASSERT_TRUE(font.LoadFromBank(&bank, "p_"));
    Palette white;
    // The colour is set before convertPalette8 turns the palette into kRgba pixels. Only entry 255
    // matters, as the glyph has no other index.
    white.colors[255] = {255, 255, 255, 0};
    convertPalette8(&white, kRgba, 0, 255);
    font.SetTPal(&white);

    std::vector<uint32_t> surface(40 * 20, 0);
    // The second argument is the length of a row in bytes, 40 pixels of 4 bytes; the last two are
    // the size in pixels.
    font.SetDestinationSurface(surface.data(), 40 * 4, &kRgba, 40, 20);
    // The first glyph covers columns 10 to 13, column 14 is spacing, and the second covers 15 to
    // 18. Rows run from 5 to 5 + 6 - 1 = 10.
    const ClipRect plain = font.Print(10, 5, "AA");
    EXPECT_EQ(plain.x1, 10);
    EXPECT_EQ(plain.y1, 5);
    EXPECT_EQ(plain.x2, 10 + 5 + 3);
    EXPECT_EQ(plain.y2, 10);
    EXPECT_EQ(surface[size_t(7 * 40 + 11)] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(surface[size_t(7 * 40 + 14)], 0u) << "the spacing between the glyphs";

    Palette outline;
    convertPalette8(&outline, kRgba, 0, 255);
    font.SetOutlineTPal(&outline);
    // The outline adds one pixel on each side, so the area becomes 9..19 by 4..11.
    const ClipRect outlined = font.Print(10, 5, "AA");
    EXPECT_EQ(outlined.x1, plain.x1 - 1);
    EXPECT_EQ(outlined.y1, plain.y1 - 1);
    EXPECT_EQ(outlined.x2, plain.x2 + 1);
    EXPECT_EQ(outlined.y2, plain.y2 + 1);
    // Turned off again because the areas checked below are those of the glyphs alone.
    font.SetOutlineTPal(nullptr);

    EXPECT_EQ(font.Print(0, 0, "").x1, -1);
    // Text that runs off the surface is cut at its edges, with or without clipping.
    EXPECT_EQ(font.Print(36, 16, "AAAA").x1, 36);
    font.SetClipping(true);
    // Clip corners are inclusive too: the first glyph (10 to 13) is cut after column 12, and the
    // second, from 15 on, falls outside.
    font.SetClipRect(0, 0, 12, 19);
    EXPECT_EQ(font.Print(10, 5, "AA").x2, 12);
    EXPECT_EQ(font.Print(30, 5, "A").x1, -1) << "nothing visible inside the clip rectangle";
}

// A GL screen with the built font packed into a sprite sheet, ready to draw.
class BitFontDrawTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the textures and the cp_3d calls below need its
        // screen. The glyphs are packed before RecreateTextures, so that the textures are made
        // from a sheet that already holds them.
        GlScreenTest::SetUp();
        ASSERT_TRUE(bank.Load(kNativeBank.c_str(), false, nullptr));
        ASSERT_TRUE(sheet.Create(kWidth, kHeight, 256));
        ASSERT_TRUE(font.LoadFromBank(&bank, "profont_"));
        ASSERT_TRUE(font.PackGlyphs(&sheet, false));
        ASSERT_TRUE(sheet.RecreateTextures(true));
        font.ResetDrawState();
        cp_3d_setBlendMode(1);
        // Starting from black means that a coloured pixel can only come from the test's own
        // drawing.
        cp_3d_clear(0, 0, 0, 1);
    }

    // Members are destroyed in reverse order, so the font goes before the sheet it refers to.
    TempFolders folders;
    BankFile bank;
    SpriteSheet sheet;
    BitFont font;
};

TEST_F(BitFontDrawTest, GlyphsDrawThroughTheSheetInTheirColourCodes)
{
    ASSERT_TRUE(font.IsSpriteSheetReady());
    ASSERT_EQ(font.GetSpriteSheet(), &sheet);
    font.SetColorCodes(true);
    const ClipRect area = font.Draw(20, 30, "^2I^5I");
    EXPECT_EQ(area.x1, 20);
    EXPECT_EQ(area.y1, 30);
    // An area wider than one glyph shows that the second letter was drawn as well.
    EXPECT_GT(area.x2, 20 + font.GetLetterImage('I')->width);
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    int red = 0, green = 0;
    // The corners are inclusive, hence <= in both loops.
    for (int y = area.y1; y <= area.y2; ++y)
        for (int x = area.x1; x <= area.x2; ++x) {
            const Rgba p = pixelAt(s, x, y);
            // Each comparison adds 0 or 1. The thresholds demand a clearly red or green pixel and
            // skip the dim ones at a glyph's edge.
            red += p[0] > 128 && p[1] < 64;
            green += p[1] > 128 && p[0] < 64;
        }
    EXPECT_GT(red, 4);
    EXPECT_GT(green, 4);

    // Batched drawing gives the same pixels as one draw call per glyph.
    font.SetColorCodes(false);
    cp_3d_clear(0, 0, 0, 1);
    font.Draw(100, 100, "Kv");
    const Rgba single = readPixel(100 + 3, 100 + 6);
    font.SetTextureDrawing(true);
    // Cleared again so that the pixel read below comes from the batched draw and not from the one
    // before.
    cp_3d_clear(0, 0, 0, 1);
    font.Draw(100, 100, "Kv");
    EXPECT_TRUE(nearRgba(readPixel(100 + 3, 100 + 6), single, 2));

    const ClipRect empty = font.Draw(5, 5, "");
    EXPECT_EQ(empty.x1, -1);
    EXPECT_EQ(empty.y2, -1);
}

TEST_F(BitFontDrawTest, RightAndCentreJustificationShiftByTheWidth)
{
    font.SetJustification(1);
    const ClipRect right = font.Draw(200, 50, "End");
    // The text may end up to two pixels short of x = 200 but not beyond it.
    EXPECT_LE(right.x2, 200);
    EXPECT_GE(right.x2, 200 - 2);
    font.SetJustification(2);
    const ClipRect centre = font.Draw(160, 100, "Middle");
    // Dividing by 2.0 keeps the half pixel that an area of even width has at its middle.
    EXPECT_NEAR((centre.x1 + centre.x2) / 2.0, 160, 2);
}
