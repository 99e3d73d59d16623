/*
 * Checks how TTFont loads faces, caches and measures glyphs, and how the text helpers strip colour
 * codes and break lines. Expected widths are mostly built from the font's own glyph metrics or
 * from a second measurement, so they hold at whatever size the face is loaded. The TTFont tests
 * cover loading, fallback, refused glyphs, shared font files and malformed text; the FontText
 * tests cover escapes and FitLine, some without loading a face. Several tests depend on their
 * order of calls, because a lookup or a measurement adds to the font's cache.
 */
#include "GlTestScreen.h"
#include "support/TempFolders.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "text/fonts/TTFont.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>

namespace {

// A character Lato has no glyph for and DejaVu Sans has: a snowman.
constexpr uint32_t kSnowman = 0x2603;

} // namespace

TEST(TTFont, WidthsFollowAdvancesAndEndAtTheLastGlyphsInk)
{
    TTFont font;
    ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 20, 96, nullptr, nullptr));
    const TTFont::Glyph a = font.GetGlyph('A', false);
    const TTFont::Glyph b = font.GetGlyph('B', false);
    ASSERT_TRUE(a.loaded && b.loaded);
    EXPECT_GT(a.advance, 0);
    // The last glyph counts up to the right edge of its ink, bearing plus width, and not by its
    // advance.
    EXPECT_DOUBLE_EQ(font.StringWidth("A"), a.width + a.bearingX);
    font.SetExtraSpacing(3);
    // Extra spacing goes between glyphs only: two letters get the 3 once, and none follows the
    // last one.
    EXPECT_DOUBLE_EQ(font.StringWidth("AB"), a.advance + 3 + b.width + b.bearingX);
    font.SetExtraSpacing(0);
    // Line breaks and code point 3 neither draw nor move the pen.
    EXPECT_DOUBLE_EQ(font.StringWidth("A\nB"), font.StringWidth("AB"));
    // The literal is split because B is a hex digit: written in one piece, \x03B would be read as
    // a single escape.
    EXPECT_DOUBLE_EQ(font.StringWidth("A\x03" "B"), font.StringWidth("AB"));
    // The transform's x scale scales widths.
    font.SetTransform(0, 2, 1, 1);
    // The factor applies to the whole sum, the bearing and ink of the last glyph included.
    EXPECT_DOUBLE_EQ(font.StringWidth("AB"), 2 * (a.advance + b.width + b.bearingX));
    EXPECT_EQ(font.StringWidth(""), 0);
    EXPECT_EQ(font.StringWidth(nullptr), 0);
}

TEST(TTFont, TheSpaceIsCachedWhenFirstMetAndMeasuresAsItsAdvance)
{
    TTFont font;
    ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 16, 72, nullptr, nullptr));
    font.SetVirtualCoordinates(1);
    // With design coordinates, a character is measured from the cache without rendering it.
    EXPECT_EQ(font.CharacterSpaceWidth(' '), 0);
    // Measuring the string is what brings the space into the cache. The check for 0 above
    // therefore has to come first, and the same call returns the real width afterwards.
    const double width = font.StringWidth(" ");
    EXPECT_GT(width, 0);
    EXPECT_EQ(font.CharacterSpaceWidth(' '), width);
    EXPECT_EQ(font.CharacterWidth(' '), width);
}

TEST(TTFont, OnlyTheAsciiAndLatinPartOfTheDefaultSetSetsTheMaxima)
{
    TTFont font;
    ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 40, 72, nullptr, nullptr));
    double widest = 0;
    // Works out the expected maximum by hand from the printable ASCII characters and the six signs
    // listed below. A wider character elsewhere in the default set must not raise it.
    for (uint32_t c = '!'; c <= '~'; ++c) {
        const TTFont::Glyph& g = font.GetGlyph(c, false);
        widest = std::max(widest, g.width + g.bearingX);
    }
    for (uint32_t c : {0xB0u, 0xA5u, 0xA3u, 0xA2u, 0xA4u, 0xB7u}) {
        const TTFont::Glyph& g = font.GetGlyph(c, false);
        widest = std::max(widest, g.width + g.bearingX);
    }
    EXPECT_DOUBLE_EQ(font.MaxCharacterWidth(true), widest);

    // Cached as the only text, the euro sign sets them.
    ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 40, 72, "\u20AC", nullptr));
    // The second Load on the same font starts the maxima afresh; had the earlier letters still
    // counted, a wider or taller one would break the equalities below.
    const TTFont::Glyph& euro = font.GetGlyph(0x20AC, false);
    EXPECT_DOUBLE_EQ(font.MaxCharacterWidth(true), euro.width + euro.bearingX);
    EXPECT_DOUBLE_EQ(font.MaxCharacterHeight(true), euro.height);
    EXPECT_DOUBLE_EQ(font.GetAscent(), euro.bearingY);
}

TEST(TTFont, FallbackFaceAndMissingGlyph)
{
    TTFont plain;
    ASSERT_TRUE(plain.Load(FONT_LATO_BOLD, 20, 72, nullptr, nullptr));
    // Without a fallback face this is the missing glyph. It still counts as loaded, so the flag
    // does not tell whether the face really has the character.
    const TTFont::Glyph snowman = plain.GetGlyph(kSnowman, false);
    EXPECT_TRUE(snowman.loaded);
    EXPECT_FALSE(snowman.fromFallback);
    // HasCharacter is true here too, although the face only has the missing glyph to show for it.
    EXPECT_TRUE(plain.HasCharacter(int(kSnowman)));
    // Every character the face lacks shows one missing glyph.
    EXPECT_EQ(plain.GetLetterImage(0x2200), plain.GetLetterImage(int(kSnowman)));
    EXPECT_DOUBLE_EQ(plain.CharacterSpaceWidth(int(kSnowman)), plain.CharacterSpaceWidth(0x2200));

    TTFont withFallback;
    ASSERT_TRUE(withFallback.Load(FONT_LATO_BOLD, 20, 72, nullptr, FONT_DEJAVU_SANS));
    const TTFont::Glyph drawn = withFallback.GetGlyph(kSnowman, false);
    EXPECT_TRUE(drawn.loaded);
    EXPECT_TRUE(drawn.fromFallback);
    // A different advance shows that the fallback's own snowman was used and not the missing glyph
    // of the first face.
    EXPECT_NE(drawn.advance, snowman.advance);
    // The fallback serves only characters the first face lacks; A still comes from Lato.
    EXPECT_FALSE(withFallback.GetGlyph('A', false).fromFallback);
}

TEST(TTFont, FilesThatAreMissingOrNotFontsFailWithALogLine)
{
    TempFolders folders;
    writeTextFile(folders.Data("notafont.ttf"), "this is not a font file at all");
    writeTextFile(folders.Data("empty.ttf"), "");
    struct Case {
        std::string path, fallback, message;
    };
    // An empty fallback stands for none and is passed to Load as a null pointer. The last case has
    // a good main face, which shows that a bad fallback alone makes Load fail.
    const Case cases[] = {
        {folders.Data("missing.ttf"), "", "Unable to load font face " + folders.Data("missing.ttf")},
        {folders.Data("notafont.ttf"), "", "Unable to load font face " + folders.Data("notafont.ttf")},
        {folders.Data("empty.ttf"), "", "Unable to load font face " + folders.Data("empty.ttf")},
        {FONT_LATO_BOLD, folders.Data("missing.ttf"), "Unable to load font face " + folders.Data("missing.ttf")},
    };
    for (const Case& c : cases) {
        TTFont font;
        EXPECT_FALSE(font.Load(c.path.c_str(), 20, 72, nullptr, c.fallback.empty() ? nullptr : c.fallback.c_str()))
            << c.path;
        // The message is searched for within the log, so other lines may stand around it.
        EXPECT_NE(readTextFile(folders.Save("log.txt")).find(c.message), std::string::npos) << c.message;
        // An empty font measures and draws nothing, and does not crash.
        EXPECT_EQ(font.StringWidth("abc"), 0);
        EXPECT_EQ(font.Draw(0, 0, "abc").x1, -1);
    }
    TTFont font;
    // The file is fine here and the size is what fails, which gives a different message from the
    // cases above.
    EXPECT_FALSE(font.Load(FONT_LATO_BOLD, 100000, 72, nullptr, nullptr));
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("Unable to set DPI"), std::string::npos);
    EXPECT_FALSE(font.LoadPixelSize(FONT_LATO_BOLD, -4, 10, nullptr, nullptr));
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("TrueType: Unable to set pixel sizes"), std::string::npos);
}

// huge-glyph.ttf is tests/fuzz/support/tinyFont.py --huge-b: 'A' an ordinary triangle, 'B' a
// box 30 em square.
TEST(TTFont, AGlyphManyTimesLargerThanItsSizeIsRefusedBeforeItIsRendered)
{
    TempFolders folders;
    const std::string file = std::string(TEXT_FIXTURES) + "/huge-glyph.ttf";
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(256, 256, 256));
    sheet.SetLayoutOnly(true);
    // At 72 dpi a point is a pixel, so the 30 em box measures 30 times the size: 6 gives 180, 37
    // gives 1110 and 200 gives 6000. The limits in the messages fit 4 * size + 8: 32, 156 and 808.
    const struct {
        int points;
        const char* reported;
    } cases[] = {
        {6, "180 x 180 pixels at a size of 6, more than 32 a side"},
        {37, "1110 x 1110 pixels at a size of 37, more than 156 a side"},
        {200, "6000 x 6000 pixels at a size of 200, more than 808 a side"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        TTFont font;
        ASSERT_TRUE(font.Load(file.c_str(), c.points, 72, "AB", nullptr));
        font.AttachSpriteSheet(&sheet, false);
        // A is in the same file and still loads: the refusal concerns one glyph and not the font.
        EXPECT_TRUE(font.GetGlyph('A', true).loaded);
        EXPECT_FALSE(font.GetGlyph('B', true).loaded);
        EXPECT_EQ(font.StringWidth("B"), 0);
        // A long text of the refused glyph lays out only the glyphs that were drawn.
        const std::string text = std::string(3000, 'B') + "A";
        // The 3000 refused glyphs must add no vertices, so the count equals that of a lone A.
        const int vertices = font.CountStringVertices(text.c_str());
        EXPECT_EQ(vertices, font.CountStringVertices("A"));
        EXPECT_LE(vertices, 6 * 9);
        const std::string log = readTextFile(folders.Save("log.txt"));
        // The report names the glyph by its index in the font, not by its character. The size is
        // part of the line, so the three cases look for three different lines.
        const std::string line = "TrueType: glyph 3 of " + file + " is " + c.reported + "; it is not drawn\n";
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << log;
        // Searching again from one past the first hit finds a second report, if the repeated
        // lookups above had written one.
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "reported once, whatever the lookups: " << log;
    }
}

TEST(TTFont, AFontFileIsReadOnceWhileAnyFontUsesIt)
{
    TempFolders folders;
    const std::string copy = folders.Data("shared.ttf");
    std::filesystem::copy_file(FONT_LATO_BOLD, copy);
    TTFont small, large;
    ASSERT_TRUE(small.Load(copy.c_str(), 11, 72, nullptr, nullptr));
    // Deleting the file while small is still loaded leaves the bytes in memory as the only source
    // for the next Load.
    std::filesystem::remove(copy);
    // The second size comes from the bytes the first one read.
    ASSERT_TRUE(large.Load(copy.c_str(), 20, 72, nullptr, nullptr));
    // Freeing the first user must not take the bytes from large, which still measures with them.
    small.Free();
    EXPECT_GT(large.StringWidth("Kelvador"), 0);
    // The file is still gone, so this Load succeeds only because large has kept the bytes alive.
    ASSERT_TRUE(small.Load(copy.c_str(), 13, 72, nullptr, nullptr));
    small.Free();
    large.Free();
    // With both freed the bytes are gone, and so is the file.
    EXPECT_FALSE(small.Load(copy.c_str(), 13, 72, nullptr, nullptr));
}

TEST(TTFont, MalformedUtf8ReadsAsReplacementCharacters)
{
    TTFont font;
    ASSERT_TRUE(font.Load(FONT_DEJAVU_SANS, 20, 72, nullptr, nullptr));
    const double replaced = font.StringWidth("A\uFFFD" "B");
    EXPECT_DOUBLE_EQ(font.StringWidth("A\xFF" "B"), replaced);
    // E2 announces three bytes and only two are there. The pair becomes one replacement character,
    // not two, and the B after it is kept.
    EXPECT_DOUBLE_EQ(font.StringWidth("A\xE2\x82" "B"), replaced); // a sequence cut short
    // C0 AF is a two-byte spelling of the slash, which UTF-8 forbids; it also counts as a single
    // replacement.
    EXPECT_DOUBLE_EQ(font.StringWidth("A\xC0\xAF" "B"), font.StringWidth("A\uFFFD" "B")); // overlong
    // F0 announces four bytes but the terminator follows at once, so decoding has to stop there
    // and still yield something to measure.
    EXPECT_GT(font.StringWidth("\xF0"), 0);                                      // cut at the end
}

TEST(TTFont, WideTextsAreUtf16)
{
    std::string out;
    // Each element holds one UTF-16 unit. The pair combines to 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, four bytes in UTF-8.
    const uint32_t pair[] = {'A', 0xD83D, 0xDE00, 0};
    ASSERT_TRUE(TTFont::ToUtf8(pair, out));
    EXPECT_EQ(out, "A\xF0\x9F\x98\x80");
    // A high surrogate has to be followed by a low one; here B follows, so the conversion fails.
    // The next case is a low surrogate with nothing before it.
    const uint32_t lone[] = {'A', 0xD83D, 'B', 0};
    EXPECT_FALSE(TTFont::ToUtf8(lone, out));
    const uint32_t trailing[] = {0xDE00, 0};
    EXPECT_FALSE(TTFont::ToUtf8(trailing, out));

    TTFont font;
    ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 20, 72, nullptr, nullptr));
    const uint32_t ab[] = {'A', 'B', 0};
    EXPECT_DOUBLE_EQ(font.StringWidthW(ab), font.StringWidth("AB"));
    // Text that cannot be converted measures 0; the valid A in front of the lone surrogate is not
    // measured on its own.
    EXPECT_EQ(font.StringWidthW(lone), 0);
}

TEST(FontText, ColourCodesAreStrippedAndFound)
{
    struct Case {
        const char* text;
        const char* stripped;
        const char* last; // the last escape's code character, whole
        int code;         // the colour it selects
    };
    // A doubled caret is an escape whose code is the caret itself, not a way to write a caret, so
    // "^2a^^b" leaves "ab". A caret at the end has no code: it is dropped and does not count as
    // the last escape.
    const Case cases[] = {
        {"^2x^5y", "xy", "5", '5'},
        {"^2a^^b", "ab", "^", '^'},
        {"abc^", "abc", "", 0},
        {"^", "", "", 0},
        {"plain", "plain", "", 0},
        {"", "", "", 0},
        // A code of two, three and four UTF-8 bytes is one character: U+00E9, U+20AC (low byte
        // 0xAC), U+0132 (low byte 0x32, the code "2") and U+1F600.
        {"a^\xC3\xA9" "b", "ab", "\xC3\xA9", 0xE9},
        {"^1x^\xE2\x82\xAC" "y", "xy", "\xE2\x82\xAC", 0xAC},
        {"^\xC4\xB2" "z", "z", "\xC4\xB2", '2'},
        {"^\xF0\x9F\x98\x80", "", "\xF0\x9F\x98\x80", 0x00},
    };
    // No face is loaded: stripping and finding escapes needs only the text.
    TTFont font;
    for (const Case& c : cases) {
        EXPECT_STREQ(font.StripColorCodes(c.text), c.stripped) << c.text;
        const std::string last = font.LastColorEscape(c.text);
        EXPECT_EQ(last, c.last) << c.text;
        // The colour is the low byte of the code point, so 0 is returned both for no escape and
        // for U+1F600. Only the escape string tells the two apart.
        EXPECT_EQ(font.ColorCodeOf(last.c_str()), c.code) << c.text;
    }
    const uint32_t wide[] = {'^', '2', 'a', '^', 0};
    const uint32_t* stripped = font.StripColorCodesW(wide);
    EXPECT_EQ(stripped[0], uint32_t('a'));
    EXPECT_EQ(stripped[1], 0u);
    // Longer texts than the buffer are cut, never overrun.
    const std::string huge(10000, 'x');
    // 2047 characters and the terminator make 2048.
    EXPECT_EQ(std::string(font.StripColorCodes(huge.c_str())).size(), 2047u);
}

TEST(FontText, LongUtf8TextsAreStrippedToWholeCharacters)
{
    TTFont font;
    std::string huge;
    for (int i = 0; i < 1500; ++i)
        huge += "\xC3\xA9"; // 3000 bytes
    const std::string stripped = font.StripColorCodes(huge.c_str());
    // Each character takes two bytes, so 1023 of them fill 2046. The one byte left before the
    // limit of 2047 would hold only half of the next.
    EXPECT_EQ(stripped.size(), 2046u) << "cut before the character that does not fit";
    EXPECT_EQ(stripped, huge.substr(0, 2046));
    EXPECT_STREQ(font.StripColorCodes("a^\xC3\xA9" "b"), "ab") << "an escape takes a whole character";
}

TEST(FontText, EscapesAreNotMeasuredWhileColourCodesAreOn)
{
    TTFont font;
    ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 20, 72, nullptr, nullptr));
    font.SetColorCodes(true);
    EXPECT_DOUBLE_EQ(font.StringWidth("^2A^5B"), font.StringWidth("AB"));
    EXPECT_DOUBLE_EQ(font.StringWidth("AB^"), font.StringWidth("AB"));
    font.SetColorCodes(false);
    // With the codes off, the two carets are ordinary characters and add their own width to
    // "2A5B".
    EXPECT_GT(font.StringWidth("^2A^5B"), font.StringWidth("2A5B"));
    // Resetting the draw state switches colour codes off for TrueType fonts.
    font.SetColorCodes(true);
    font.ResetDrawState();
    EXPECT_FALSE(font.GetColorCodes());
}

TEST(FontText, FitLineBreaksAtSpacesThenCharactersThenLineBreaks)
{
    TTFont font;
    ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 20, 72, nullptr, nullptr));
    // The midpoint of two widths makes a limit that the shorter text fits and the longer one
    // exceeds, clear of rounding and independent of the face's metrics.
    auto between = [&](const char* a, const char* b) { return (font.StringWidth(a) + font.StringWidth(b)) / 2; };
    struct Case {
        const char* text;
        int maxChars;
        double width;
        // Counted in bytes of the input, including the space or line feed the line ended at, which
        // the line itself leaves out: "hello" is five bytes, but 6 are used.
        int used;
        const char* line;
    };
    const Case cases[] = {
        {"hello world", -1, between("hello", "hello w"), 6, "hello"},
        {"abcdef", -1, between("abc", "abcd"), 3, "abc"},
        {"ab\ncd", -1, 1000, 3, "ab"},
        {"ab\r\ncd", -1, 1000, 3, "ab"},
        {"wide", -1, 1, 1, "w"},      // one character stays even when too wide
        {"abcdef", 2, 1000, 3, "abc"}, // at most maxChars + 1 characters
        {"all of it", -1, 1000, 9, "all of it"},
        {"", -1, 1000, 0, ""},
        {"\xE2\x82\xAC\xE2\x82\xAC", -1, 1, 3, "\xE2\x82\xAC"}, // never half a character
    };
    for (const Case& c : cases) {
        // FitLine returns how far the input was used and keeps the line for GetFitLine, so the two
        // are checked as a pair.
        EXPECT_EQ(font.FitLine(c.text, c.maxChars, c.width), c.used) << c.text;
        EXPECT_STREQ(font.GetFitLine(), c.line) << c.text;
    }
    // A line longer than the buffer ends at its end.
    const std::string huge(5000, 'x');
    EXPECT_EQ(font.FitLine(huge.c_str(), -1, 1e9), AFont::kTextBufferSize - 1);
}

TEST(FontText, FitLineMeasuresUtf8TextByWholeCharacters)
{
    TTFont font;
    ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 20, 72, nullptr, nullptr));
    // The line of the same fit done character by character: the first character that makes
    // the line too wide ends it, at the last space up to it when there is one.
    auto fitted = [&](const std::string& text, double width) {
        std::string line;
        for (size_t i = 0; i < text.size();) {
            size_t n = 1;
            // Bytes of the form 10xxxxxx continue a character, so n grows until it spans the whole
            // of it: 3 for the euro sign.
            while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
                ++n;
            const std::string longer = line + text.substr(i, n);
            if (font.StringWidth(longer.c_str()) > width) {
                const size_t space = longer.rfind(' ');
                // If "ab c" is too wide, the cut at its last space gives "ab". Without a space the
                // line before this character stands, and a first character that is too wide alone
                // is kept so that the line is not empty.
                return space != std::string::npos ? longer.substr(0, space) : line.empty() ? longer : line;
            }
            line = longer;
            i += n;
        }
        return line;
    };
    // The literal is split after \x9F because the e that follows is a hex digit and would join the
    // escape.
    const char* const words[] = {"\xC3\xA9t\xC3\xA9", "Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x82\xAC" "uro",
                                 "\xCE\xA9mega", "\xD0\xB6\xD1\x83\xD0\xBA", "d\xC3\xA9j\xC3\xA0", "ab",
                                 "\xE6\x97\xA5\xE6\x9C\xAC"};
    // A fixed seed gives the same sequence of numbers on every run, so a failure can be repeated.
    std::mt19937 random(7);
    int checked = 0;
    for (int k = 0; k < 300; ++k) {
        std::string text;
        // One to six words, with a space in about two gaps out of three. Words joined without one
        // make lines that have to break between characters.
        for (int i = 0, n = 1 + int(random() % 6); i < n; ++i)
            text += std::string(i > 0 && random() % 3 ? " " : "") + words[random() % std::size(words)];
        const double full = font.StringWidth(text.c_str());
        // At a share of 1.0 the limit equals the full width, and the whole text must fit: only a
        // width above the limit ends a line.
        for (double share : {0.3, 0.5, 0.7, 1.0}) {
            font.FitLine(text.c_str(), -1, full * share);
            EXPECT_EQ(font.GetFitLine(), fitted(text, full * share)) << text << " in " << share;
            ++checked;
        }
    }
    // 300 texts at four widths each; the count shows that no combination was left out.
    EXPECT_EQ(checked, 1200);
}
