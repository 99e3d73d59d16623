/*
 * Draws text with TTFont on a GL screen and judges the result by the pixels read back. The fixture
 * puts the font on a sprite sheet, builds the textures and clears the screen to black, so whatever
 * is lit afterwards comes from the text. Each test then draws, takes a snapshot and either
 * compares it with a stored picture or uses litBox to find where the ink lies and which colour it
 * has. The areas that Draw returns are checked as well, some against that ink and some against the
 * position asked for.
 */
#include "GlTestScreen.h"
#include "support/TempFolders.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "text/fonts/TTFont.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// The masks put red in the lowest byte and alpha in the highest, matching the byte order in which
// the tests index snapshot pixels: p[0] is red, p[1] green.
const PixelFormat kGlyphRgba = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

// The bounding box of pixels brighter than the threshold in the region, or x1 = -1.
ClipRect litBox(const CP_SNAPSHOT& s, int x1, int y1, int x2, int y2, int threshold = 100)
{
    ClipRect box{-1, -1, -1, -1};
    // Both ends of the region are inclusive and nothing is clipped here, so callers must pass a
    // region that lies inside the snapshot.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            // The brightest channel decides, so a pure red or pure green glyph counts as lit just
            // as a white one does.
            const uint8_t* p = s.pixels + size_t(y) * size_t(s.pitch) + size_t(x) * 4;
            if (std::max({p[0], p[1], p[2]}) <= threshold)
                continue;
            // The first lit pixel sets all four sides; taking the minimum with the initial -1
            // would leave x1 and y1 at -1 for good.
            if (box.x1 < 0)
                box = {x, y, x, y};
            box = {std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
        }
    return box;
}

class TTFontDrawTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        ASSERT_TRUE(sheet.Create(kWidth, kHeight, 512));
        ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 24, 72, nullptr, nullptr));
        // The font joins the sheet before RecreateTextures builds the textures; keep this order.
        font.AttachSpriteSheet(&sheet, false);
        ASSERT_TRUE(sheet.RecreateTextures(true));
        font.ResetDrawState();
        cp_3d_setBlendMode(1);
        cp_3d_clear(0, 0, 0, 1);
    }

    static CP_SNAPSHOT snapshot()
    {
        CP_SNAPSHOT s = {};
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // function has to return one.
        EXPECT_TRUE(cp_3d_getSnapshot(&s));
        return s;
    }

    SpriteSheet sheet;
    TTFont font;
};

} // namespace

// The text drawn headless against a stored picture of it (made on Mesa's software renderer).
TEST_F(TTFontDrawTest, TextDrawsAsTheReferencePicture)
{
    TempFolders folders;
    font.Draw(10, 40, "Kelvador 42!");
    const CP_SNAPSHOT s = snapshot();
    constexpr int kX = 0, kY = 10, kW = 200, kH = 40;
    Image actual;
    // Crops without copying first: the start moves down 10 rows while the pitch stays that of the
    // full snapshot, so each step still lands on the next screen row.
    ASSERT_TRUE(actual.CreateFromPixels(s.pixels + kY * s.pitch + kX * 4, s.pitch, kW, kH, kGlyphRgba));
    const std::string reference = std::string(TEXT_FIXTURES) + "/lato24_kelvador.png";
    // With the variable set, the reference is replaced before it is loaded, so that run compares
    // the picture with itself.
    if (std::getenv("KELVADOR_WRITE_REFERENCE")) {
        ASSERT_TRUE(actual.SavePNG(reference.c_str()));
    }
    Image expected;
    ASSERT_TRUE(expected.LoadPNG(reference.c_str()));
    ASSERT_EQ(expected.width, kW);
    ASSERT_EQ(expected.height, kH);
    // lit guards against a blank reference, which a blank drawing would match without one
    // differing pixel.
    int lit = 0, off = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* a = actual.pixels + y * actual.pitch + x * 4;
            const uint8_t* e = expected.pixels + y * expected.pitch + x * 4;
            lit += e[0] > 128;
            for (int c = 0; c < 3; ++c)
                if (std::abs(a[c] - e[c]) > 32) {
                    // A pixel counts once however many of its channels differ. The limit below is
                    // 200 * 40 / 200 = 40 pixels.
                    ++off;
                    break;
                }
        }
    EXPECT_GT(lit, 300) << "the reference shows the glyphs";
    EXPECT_LE(off, kW * kH / 200) << "pixels that differ from the reference";
    if (off > kW * kH / 200)
        actual.SavePNG(folders.Save("actual.png").c_str());
}

TEST_F(TTFontDrawTest, ColourCodesTintEachGlyph)
{
    font.SetColorCodes(true);
    const ClipRect area = font.Draw(20, 100, "^2I^5I");
    const CP_SNAPSHOT s = snapshot();
    const ClipRect first = litBox(s, 20, 60, 20 + int(font.StringWidth("I")), 110);
    ASSERT_GE(first.x1, 0);
    const uint8_t* red = s.pixels + size_t((first.y1 + first.y2) / 2) * size_t(s.pitch) + size_t((first.x1 + first.x2) / 2) * 4;
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 60);
    const ClipRect all = litBox(s, 0, 60, 319, 110);
    // The right edge of all the ink belongs to the second I; two pixels inwards the sample is on
    // its stem instead of its softened edge.
    const uint8_t* green = s.pixels + size_t((all.y1 + all.y2) / 2) * size_t(s.pitch) + size_t(all.x2 - 2) * 4;
    EXPECT_LT(green[0], 60);
    EXPECT_GT(green[1], 200);
    EXPECT_LE(area.x1, all.x1);
    EXPECT_GE(area.x2, all.x2);
    // The escape's colour stays current after the draw.
    EXPECT_EQ(font.GetRed(), 0);
    EXPECT_EQ(font.GetGreen(), 1);
}

TEST_F(TTFontDrawTest, JustificationAndTopAlignment)
{
    font.SetJustification(1);
    const ClipRect right = font.Draw(300, 100, "End");
    EXPECT_NEAR(right.x2, 300, 1);
    font.SetJustification(2);
    const ClipRect centred = font.Draw(160, 200, "Middle");
    EXPECT_NEAR((centred.x1 + centred.x2) / 2.0, 160, 2);

    // Top aligned: the tallest glyphs' tops sit at y.
    font.SetJustification(0);
    font.SetTopAligned(true);
    cp_3d_clear(0, 0, 0, 1);
    // Only the glyph that rises highest above the baseline touches y when top aligned, so it is
    // searched for instead of assumed.
    uint32_t tallest = '!';
    for (uint32_t c = '!'; c <= '~'; ++c)
        if (font.GetGlyph(c, false).bearingY > font.GetGlyph(tallest, false).bearingY)
            tallest = c;
    const char text[2] = {char(tallest), 0};
    font.Draw(50, 300, text);
    // The threshold drops from 100 to 40 so that a faint, partly covered top row still counts as
    // ink.
    const ClipRect ink = litBox(snapshot(), 0, 250, 319, 400, 40);
    EXPECT_NEAR(ink.y1, 300, 1);
}

TEST_F(TTFontDrawTest, LongTextsAndNewCharactersDrawSafely)
{
    const std::string huge(5000, 'W');
    font.Draw(0, 400, huge.c_str());
    // A character first met while drawing is rendered and placed on the sheet then.
    cp_3d_clear(0, 0, 0, 1);
    // The screen was cleared just before, so any lit pixel in the region comes from this one
    // character.
    font.Draw(20, 100, "\xD0\x96"); // Cyrillic Zhe
    EXPECT_GE(litBox(snapshot(), 0, 60, 120, 110).x1, 0);
    // Formatted text is cut at the buffer's size.
    const ClipRect area = font.Drawf(0, 200, "%s", huge.c_str());
    EXPECT_GE(area.x2, 0);
}
