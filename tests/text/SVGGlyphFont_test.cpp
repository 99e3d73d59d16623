#include "GlTestScreen.h"
#include "support/TempFolders.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "text/fonts/SVGGlyphFont.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const PixelFormat kDisplay = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

// Glyph files of rectangles 20 high: A spans x 2..12, B 1..7, and every letter of the notice
// and the dot get a box of their own. Code 67 (C) has no file, code 81 (Q) a broken one.
struct GlyphBox {
    int code;
    int x1, x2;
};
const GlyphBox kGlyphs[] = {
    {'A', 2, 12}, {'B', 1, 7}, {'P', 1, 9},  {'L', 1, 8}, {'E', 1, 8}, {'S', 1, 9},
    {'T', 0, 10}, {'N', 1, 10}, {'D', 1, 10}, {'Y', 0, 10}, {'.', 1, 3},
};

std::string writeGlyphs(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (const GlyphBox& g : kGlyphs) {
        char name[32];
        std::snprintf(name, sizeof name, "box_%03d.svg", g.code);
        std::ofstream(folder / name) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" height=\"20\">"
                                     << "<path d=\"M" << g.x1 << " 0 H" << g.x2 << " V20 H" << g.x1
                                     << " Z\" fill=\"#fff\"/></svg>\n";
    }
    // A broken file is an empty glyph, as a missing one.
    std::ofstream(folder / "box_081.svg") << "<svg";
    return folder.string() + "/";
}

class SVGGlyphFontTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        ASSERT_TRUE(sheet.Create(kWidth, kHeight, 64));
        ASSERT_TRUE(brush.Create(8, 8, &kDisplay));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                std::memset(brush.pixels + y * brush.pitch + 4 * x, 0xFF, 4);
        ASSERT_TRUE(brush.AddToSpriteSheet(&sheet, false));
        ASSERT_TRUE(sheet.RecreateTextures(true));
        vector.Init(&sheet);
        vector.SetLineBrush(&brush);
        vector.SetLineThickness(2);
        cp_3d_setBlendMode(1);
        cp_3d_clear(0, 0, 0, 1);
        font.Load(&vector, writeGlyphs(std::filesystem::path(folders.Root()) / "glyphs").c_str(), "box_");
    }

    TempFolders folders;
    SpriteSheet sheet;
    Image brush;
    VGrafx vector;
    SVGGlyphFont font;
};

} // namespace

TEST_F(SVGGlyphFontTest, GlyphsTakeTheirBoundsAndTheDefaults)
{
    const SVGGlyphFont::Glyph& a = font.GetGlyph('A');
    EXPECT_DOUBLE_EQ(a.minX, 2);
    EXPECT_DOUBLE_EQ(a.maxX, 12);
    EXPECT_DOUBLE_EQ(a.width, 10);
    EXPECT_DOUBLE_EQ(a.height, 20);
    EXPECT_DOUBLE_EQ(a.xShift, -2);
    EXPECT_DOUBLE_EQ(a.advance, 12);
    EXPECT_DOUBLE_EQ(font.GetFixedAdvance(), 10);
    EXPECT_DOUBLE_EQ(font.GetSpaceWidth(), 5);
    for (int missing : {int('C'), int('Q'), 'B' + 0x80, 0}) {
        const SVGGlyphFont::Glyph& g = font.GetGlyph(missing);
        ASSERT_NE(g.shape, nullptr) << missing;
        EXPECT_EQ(g.shape->segments.count, 0) << missing;
        EXPECT_EQ(g.width, 0) << missing;
    }
    EXPECT_DOUBLE_EQ(font.GetRed(), 1) << "white after loading";
    EXPECT_DOUBLE_EQ(font.GetBlue(), 1);
}

// Each outline may be thousands of segments: Load reads A alone, and every other glyph is read
// the first time text measures or draws it, so a file that appears later still counts.
TEST_F(SVGGlyphFontTest, GlyphsAreReadWhenFirstUsed)
{
    const std::filesystem::path folder = std::filesystem::path(folders.Root()) / "later";
    std::filesystem::create_directories(folder);
    const auto box = [&](const char* name, int x2) {
        std::ofstream(folder / name) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" height=\"20\">"
                                     << "<path d=\"M0 0 H" << x2 << " V20 H0 Z\"/></svg>\n";
    };
    box("f_065.svg", 10);
    SVGGlyphFont later;
    later.Load(&vector, (folder.string() + "/").c_str(), "f_");
    box("f_066.svg", 4);
    box("f_067.svg", 6);
    EXPECT_DOUBLE_EQ(later.StringWidth("B"), 10) << "fixed pitch: the width of A";
    later.SetProportional(true);
    EXPECT_DOUBLE_EQ(later.StringWidth("BC"), 4 + 1 + 6) << "both read on first use";
    std::filesystem::remove(folder / "f_066.svg");
    EXPECT_DOUBLE_EQ(later.GetGlyph('B').width, 4) << "read once, then kept";
}

TEST_F(SVGGlyphFontTest, WidthsInFixedAndProportionalSpacing)
{
    struct Case {
        const char* text;
        bool proportional, colorCodes;
        double scale;
        double width;
    };
    const Case cases[] = {
        // Fixed pitch: n advances of A and n - 1 spacings of 1.
        {"ABBA", false, false, 1, 4 * 10 + 3},
        {"ABBA", false, false, 2, 2 * (4 * 10 + 3)},
        {"A C", false, false, 1, 3 * 10 + 2},
        // Proportional: glyph widths, half an A for a space, and a spacing between each.
        {"AB", true, false, 1, 10 + 1 + 6},
        {" ", true, false, 1, 5},
        {"A C", true, false, 1, 10 + 1 + 5 + 1 + 0},
        // Escapes add nothing while colour codes are on, and are characters while off.
        {"^2A^3B", true, true, 1, 10 + 1 + 6},
        {"^2A^3B", false, false, 1, 6 * 10 + 5},
        {"AB^", true, true, 1, 10 + 1 + 6},
        {"", false, false, 1, 0},
    };
    for (const Case& c : cases) {
        font.ResetDrawState();
        font.SetProportional(c.proportional);
        font.SetColorCodes(c.colorCodes);
        font.SetTransform(0, c.scale, 1, 1);
        EXPECT_DOUBLE_EQ(font.StringWidth(c.text), c.width) << c.text << (c.proportional ? " proportional" : " fixed");
    }
    // Spacing and the proportional flag outlive a reset of the draw state.
    font.SetFixedSpacing(4);
    font.SetProportional(false);
    font.ResetDrawState();
    EXPECT_DOUBLE_EQ(font.StringWidth("AB"), 2 * 10 + 4);
}

TEST_F(SVGGlyphFontTest, DrawnAreaFollowsTheJustification)
{
    const Matrix4::Rect none{-1, -1, -1, -1};
    const Matrix4::Rect empty = font.Draw(10, 10, "");
    EXPECT_EQ(empty.x1, none.x1);
    EXPECT_EQ(empty.y2, none.y2);
    const Matrix4::Rect unseen = font.Draw(10, 10, "C  C");
    EXPECT_EQ(unseen.x1, none.x1) << "glyphs without files draw nothing";

    struct Case {
        bool proportional;
        int justification;
        double left, right;
    };
    // "AB" at x = 100: fixed pitch puts B's outline (1..7) one spacing after A's advance of 10;
    // proportional puts each outline's left edge on the pen; centred, the pen starts at 91.5.
    const Case cases[] = {
        {false, 0, 102, 100 + 11 + 7},
        {true, 0, 100, 100 + 17},
        {true, 1, 100 - 17, 100},
        {true, 2, 91, 108},
    };
    for (const Case& c : cases) {
        font.ResetDrawState();
        font.SetProportional(c.proportional);
        font.SetJustification(c.justification);
        font.SetTransform(0, 1, 2, 1);
        const Matrix4::Rect area = font.Draw(100, 50, "AB");
        EXPECT_DOUBLE_EQ(area.x1, c.left) << c.proportional << " " << c.justification;
        EXPECT_DOUBLE_EQ(area.x2, c.right) << c.proportional << " " << c.justification;
        EXPECT_DOUBLE_EQ(area.y1, 50);
        EXPECT_DOUBLE_EQ(area.y2, 50 + 2 * 20) << "y scale";
    }
    font.ResetDrawState();
    font.SetProportional(false);
    const Matrix4::Rect formatted = font.Drawf(100, 50, "%c%c", 'A', 'B');
    EXPECT_DOUBLE_EQ(formatted.x2, 118);
}

TEST_F(SVGGlyphFontTest, TheStandByNoticeDrawsInFourGreys)
{
    const char* notice = "^gPLEASE ^fSTAND ^eBY^d...";
    font.SetProportional(false);
    font.SetFixedSpacing(2);
    font.ResetDrawState();
    font.SetJustification(2);
    font.SetColorCodes(true);
    const double plain = font.StringWidth("PLEASE STAND BY...");
    EXPECT_DOUBLE_EQ(font.StringWidth(notice), plain);
    const double s = kWidth * 0.9 / plain;
    font.SetTransform(0, s, s, 1);
    const Matrix4::Rect area = font.Drawf(kWidth / 2, kHeight / 2, "%s", notice);
    // Centred: the text's advances span the middle, the P's outline starting 1 into its cell.
    EXPECT_NEAR(area.x1, kWidth / 2 - plain * s / 2 + 1 * s, 1);
    EXPECT_LE(area.x2, kWidth / 2 + plain * s / 2);

    // Along the middle of the line the lit outlines run through the four greys in order.
    const int y = int(kHeight / 2 + 10 * s);
    CP_SNAPSHOT shot = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&shot));
    std::vector<int> greys;
    for (int x = 0; x < kWidth; ++x) {
        const Rgba p = pixelAt(shot, x, y);
        if (p[0] < 40 || p[0] != p[1] || p[1] != p[2])
            continue;
        if (greys.empty() || std::abs(greys.back() - p[0]) > 3)
            greys.push_back(p[0]);
    }
    const std::vector<double> expected = {0.58, 0.5, 0.416, 0.333};
    ASSERT_EQ(greys.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(greys[k], expected[k] * 255, 3) << k;
    EXPECT_NEAR(font.GetRed(), 0.333, 1e-9) << "the last code stays current";
}
