/*
 * Checks the layout of text lines against a second, slow layout that works on plain strings. A
 * test sets the block's fields and runs the block's own layout; ReferenceLayout then reads the
 * same fields, measures with the same font and returns the expected lines, which are compared with
 * the block's character boxes and triangle count. Since the font is shared, its measuring state
 * must be set before each use. Other tests check the line tables, alignment, colours, and very
 * long texts or boxes of no size directly.
 */
#include "EzTextFixture.h"

#include "core/utf8Text.h"
#include "graphics/vector/polygonMeasures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One decoded character with its place in the text: start is its first byte, end the byte after
// its last.
struct CodePoint {
    uint32_t c;
    size_t start, end;
};

// decodeUtf8 moves the pointer past what it read, so the difference gives the byte range. The loop
// ends only because each call moves on by at least one byte, for broken bytes too.
std::vector<CodePoint> decode(const std::string& text)
{
    std::vector<CodePoint> out;
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    for (const char* at = begin; at < end;) {
        const char* start = at;
        const uint32_t c = decodeUtf8(at, end);
        out.push_back({c, size_t(start - begin), size_t(at - begin)});
    }
    return out;
}

// The lines of a text block as its rules read, measured the slow way: one StringWidth per
// prefix. The layout must cut the same lines.
class ReferenceLayout {
public:
    // The font belongs to the block's cache, so the settings left by the last user are replaced
    // first. The font measures in pixels: letter spacing is multiplied by the scale on the way in,
    // and inverse turns widths back into design units.
    ReferenceLayout(TTFont& font, const EzText& block, double pitch) : font(font), block(block), pitch(pitch)
    {
        font.ResetDrawState();
        font.SetColorCodes(block.colorFormattingFlag);
        font.SetVirtualCoordinates(0);
        font.SetExtraSpacing(block.letterSpacing * block.GetScale());
        inverse = 1 / block.GetScale();
    }
    // Takes the letter spacing off the shared font again, so that later measurements are not
    // widened by it.
    ~ReferenceLayout() { font.SetExtraSpacing(0); }

    // The order is part of the rules: the limit counts lines after wrapping, and elision must know
    // whether lines were dropped, because then the last kept line gets dots even if it fits.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines = block.GetLines();
        if (block.wordWrapFlag)
            wrap(lines);
        bool truncated = false;
        while (int(lines.size()) > block.maximumLineCount) {
            lines.pop_back();
            truncated = true;
        }
        if (block.elideFlag)
            elide(lines, truncated);
        return lines;
    }

private:
    double w(const std::string& text) { return font.StringWidth(text.c_str()) * inverse; }
    // Tells whether the character at i takes no part in measuring. For a colour code it also moves
    // i on to the character after the '^', so the caller's own ++i steps over both.
    bool skipped(const std::vector<CodePoint>& cps, size_t& i)
    {
        if (cps[i].c == 3 || cps[i].c == 10)
            return true;
        if (block.colorFormattingFlag && cps[i].c == '^') {
            ++i;
            return true;
        }
        return false;
    }

    void wrap(std::vector<std::string>& lines)
    {
        // In pixels, like the other font widths here, and turned into design units only where it
        // is compared with the box.
        const double margin = 1.25 * font.CharacterSpaceWidth(' ');
        // A box that cannot hold the margin and the widest character is not wrapped at all.
        if (block.width < (margin + font.MaxCharacterWidth(false)) * inverse)
            return;
        // The list grows while it is walked: the rest of a cut line goes in at k + 1 and is itself
        // measured in the next round, until a rest fits.
        for (size_t k = 0; k < lines.size(); ++k) {
            const std::string line = lines[k];
            // A whole line is tested without the margin, a cut with it. With a box of 100 and a
            // margin of 5, a line of 98 stays whole, but a line of 101 is cut at the first
            // character that ends beyond 95.
            if (w(line) <= block.width)
                continue;
            const std::vector<CodePoint> cps = decode(line);
            size_t afterSpace = std::string::npos;
            for (size_t i = 0; i < cps.size(); ++i) {
                if (skipped(cps, i))
                    continue;
                // Noted before the width is tested, so a space that itself crosses the limit still
                // stays at the end of its line.
                if (cps[i].c == ' ')
                    afterSpace = cps[i].end;
                if ((margin + font.StringWidth(line.substr(0, cps[i].end).c_str())) * inverse > block.width) {
                    // The cut goes behind the last space if there was one, otherwise in front of
                    // the character that crosses the limit. If that would leave an empty line, the
                    // character is taken along; without this the same rest would be inserted again
                    // and again.
                    size_t cut = afterSpace != std::string::npos ? afterSpace : cps[i].start;
                    if (cut == 0)
                        cut = cps[i].end;
                    lines[k] = line.substr(0, cut);
                    lines.insert(lines.begin() + long(k) + 1, line.substr(cut));
                    break;
                }
            }
        }
    }

    void elide(std::vector<std::string>& lines, bool truncated)
    {
        // Drops lines from the end until the rest fits the height, but keeps the first. Five lines
        // in a box of 2.5 line heights become two.
        if (lines.size() >= 2 && pitch * double(lines.size()) > block.height) {
            do
                lines.pop_back();
            while (lines.size() > 1 && pitch * double(lines.size()) > block.height);
            truncated = true;
        }
        // Dots are due when lines were lost above or by the limit, or when the last line is too
        // wide.
        if (lines.empty() || !(truncated || w(lines.back()) > block.width))
            return;
        const std::string line = lines.back();
        const std::vector<CodePoint> cps = decode(line);
        // The longest start of the line that still fits with its dots. It begins as the dots
        // alone, which remain if not even the first character fits beside them.
        std::string candidate = "...";
        for (size_t i = 0; i < cps.size(); ++i) {
            if (skipped(cps, i))
                continue;
            const std::string next = line.substr(0, cps[i].end) + "...";
            if (w(next) > block.width) {
                lines.back() = candidate;
                return;
            }
            candidate = next;
            // The whole line fits with dots added, which matters only when lines were dropped. A
            // line feed at the end is skipped before this point, so such a line is left without
            // dots.
            if (truncated && i + 1 == cps.size()) {
                lines.back() = candidate;
                return;
            }
        }
    }

    TTFont& font;
    const EzText& block;
    double pitch;
    double inverse = 1;
};

// Spaces, line feeds and code 3 draw nothing, and a colour code is passed over with the character
// after it: "A^2B" has two visible glyphs.
int visibleGlyphs(const std::string& text, bool colorCodes)
{
    const std::vector<CodePoint> cps = decode(text);
    int n = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (colorCodes && cps[i].c == '^') {
            ++i;
            continue;
        }
        n += cps[i].c != 3 && cps[i].c != 10 && cps[i].c != ' ';
    }
    return n;
}

class EzTextLayoutTest : public EzTextTest {
protected:
    // Lays the block out and checks it against the reference: the boxes of each expected line
    // share one line and the next line starts with a new one; one quad per visible glyph.
    void expectReferenceLines(const std::string& label)
    {
        // The update has to come first: it loads the font and fixes the line pitch that the
        // reference uses.
        update();
        const std::vector<std::string> expected = ReferenceLayout(font(), block, pitch()).Lines();
        const std::vector<Matrix4::Rect>& boxes = block.GetCharBoxes();
        size_t box = 0;
        int glyphs = 0;
        for (size_t k = 0; k < expected.size(); ++k) {
            // Each character has a box, including line feeds and both characters of a colour code,
            // so all of them are counted. The box of the end position is left over, hence a limit
            // and not an equality.
            const size_t n = decode(expected[k]).size();
            ASSERT_LE(box + n, boxes.size()) << label;
            for (size_t i = box; i < box + n; ++i)
                EXPECT_DOUBLE_EQ(boxes[i].y1, boxes[box].y1) << label << ": line " << k << " \"" << expected[k] << "\"";
            if (k > 0 && n > 0) {
                EXPECT_GT(boxes[box].y1, boxes[box - 1].y1) << label << ": line " << k << " starts a new line";
            }
            box += n;
            glyphs += visibleGlyphs(expected[k], block.colorFormattingFlag);
        }
        // Comparing boxes cannot show dropped or added glyphs on the last line, such as dots; the
        // triangle count does.
        EXPECT_EQ(block.GetBaseMesh().TriangleCount(), 2 * glyphs) << label;
    }
};

} // namespace

TEST_F(EzTextLayoutTest, WrappingMatchesTheRules)
{
    // The block has no font until it is refreshed, and width() and the font's measures below need
    // one.
    ASSERT_TRUE(refresh());
    const double margin = 1.25 * width(" ");
    struct Case {
        std::string text;
        double width;
        bool wrap, colorCodes;
    };
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    // Covers a text left unwrapped, a box one unit too narrow, a word without spaces that must be
    // cut inside, runs of spaces, colour codes and broken UTF-8. The string pieces after the
    // dashes are separate, since a hex escape would take the letters "da" of "dash" as further
    // digits.
    const Case cases[] = {
        {"no wrapping here, the line runs over the edge", 60, false, false},
        {"two words", width("two words") - 1, true, false},
        {alphabet + alphabet, width("abcdefghij"), true, false},
        {"The quick brown fox jumps over the lazy dog.\nA second paragraph, short.", 150, true, false},
        {"spaces   in   a   row   and   a   tail", 90, true, false},
        {"^2red ^3orange ^4yellow ^5green ^6cyan ^7blue", 100, true, true},
        {"^2abcdefgh^3ijklmnop^4qrstuvwxyz", 70, true, true},
        {"wide\xe2\x80\x94" "dash\xe2\x80\x94" "words and \xff broken bytes", 80, true, false},
    };
    for (const Case& c : cases) {
        block.text = c.text;
        block.width = c.width;
        block.wordWrapFlag = c.wrap;
        block.colorFormattingFlag = c.colorCodes;
        expectReferenceLines(c.text);
    }
    // Too narrow for the margin and the widest glyph: never wrapped.
    block.colorFormattingFlag = false;
    block.text = "narrow box";
    // One unit below the smallest width that is wrapped, with the sheet drawn one to one so that
    // pixels and units agree.
    block.width = margin + font().MaxCharacterWidth(true) - 1;
    update();
    EXPECT_EQ(block.GetLineFirstChar().size(), 1u);
}

TEST_F(EzTextLayoutTest, AWrappedLineKeepsItsSpaceAtTheRightEdge)
{
    ASSERT_TRUE(refresh());
    block.text = "two words";
    block.width = width("two words") - 1;
    block.wordWrapFlag = true;
    block.horizontalAlignment = EzText::right;
    update();
    const std::vector<Matrix4::Rect>& boxes = block.GetCharBoxes();
    // "two " takes characters 0 to 3 with its space, so the second line starts at 4; "words" ends
    // at 8 and the end position is 9.
    ASSERT_EQ(block.GetLineFirstChar(), (std::vector<int>{0, 4}));
    EXPECT_NEAR(boxes[3].x2, block.width, 1e-9) << "the trailing space ends at the right edge";
    EXPECT_LT(boxes[2].x2, block.width);
    EXPECT_NEAR(boxes[9].x2, block.width, 1e-9) << "the end character closes the second line";
}

// A character wider than the box on its own still takes a line, so wrapping ends.
TEST_F(EzTextLayoutTest, ACharacterWiderThanTheBoxTakesALineOfItsOwn)
{
    ASSERT_TRUE(refresh());
    const double margin = 1.25 * width(" ");
    const double widest = font().MaxCharacterWidth(true);
    std::string wide;
    // Looks for a character wider than what the font gives as its widest. Only such a one can
    // cross the limit alone in a box that is still wide enough to be wrapped.
    for (const char* candidate : {"\xe2\x80\xb1", "\xe2\xb8\xbb", "\xef\xb7\xbd", "\xe2\x80\x94", "\xe2\x98\x83"})
        if (width(candidate) > widest + 1) {
            wide = candidate;
            break;
        }
    ASSERT_FALSE(wide.empty()) << "no glyph wider than the font's widest";
    block.text = "x" + wide + "y" + wide + wide;
    // Exactly the smallest width at which wrapping takes place.
    block.width = margin + widest;
    block.wordWrapFlag = true;
    expectReferenceLines("wide");
    // Each of the five characters ends up on a line of its own.
    EXPECT_GE(block.GetLineFirstChar().size(), 5u);
}

TEST_F(EzTextLayoutTest, LineLimitAndElision)
{
    ASSERT_TRUE(refresh());
    struct Case {
        std::string text;
        double width, heightInPitches;
        int limit;
        bool wrap, elide;
        size_t lines;
    };
    const std::string four = "aaaa bbbb cccc dddd";
    // Wide enough for one word with its space and the margin, plus one unit. The first letter of
    // the next word crosses the limit, so the four words give four lines.
    const double wordWidth = width("aaaa ") + 1.25 * width(" ") + 1;
    const Case cases[] = {
        {four, wordWidth, 10, 2147483647, true, false, 4},
        {four, wordWidth, 10, 2, true, false, 2},
        // The limit applies after wrapping; the kept last line is elided.
        {four, wordWidth, 10, 2, true, true, 2},
        // Lines that do not fit the height go; a kept line ending in a line feed gets no dots.
        {"l1\nl2\nl3\nl4\nl5", 400, 2.5, 2147483647, false, true, 2},
        // One line too wide for the box is shortened to fit with its dots.
        {"a single line far too wide for this box", 120, 10, 2147483647, false, true, 1},
        {"fits", 400, 10, 2147483647, false, true, 1},
        // Never fewer than one line, however low the box.
        {"l1\nl2", 400, 0.1, 2147483647, false, true, 1},
        {"no lines at all", 400, 10, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        block.text = c.text;
        block.width = c.width;
        block.height = c.heightInPitches * pitch();
        block.maximumLineCount = c.limit;
        block.wordWrapFlag = c.wrap;
        block.elideFlag = c.elide;
        const std::string label = c.text + " limit " + std::to_string(c.limit) + (c.elide ? " elided" : "");
        expectReferenceLines(label);
        // The block has just been compared with the reference; here the reference is held to a
        // count given by hand, so that both cannot agree on a wrong number of lines.
        const std::vector<std::string> lines = ReferenceLayout(font(), block, pitch()).Lines();
        EXPECT_EQ(lines.size(), c.lines) << label;
    }
    // Spot checks of the reference itself.
    block.elideFlag = true;
    block.wordWrapFlag = false;
    block.text = "l1\nl2\nl3\nl4\nl5";
    block.height = 2.5 * pitch();
    // The last case above left a limit of 0, which would drop all lines.
    block.maximumLineCount = 2147483647;
    update();
    // Two lines of the five fit 2.5 line heights. Both end in a line feed, so the second has no
    // dots although lines were dropped.
    EXPECT_EQ(ReferenceLayout(font(), block, pitch()).Lines(), (std::vector<std::string>{"l1\n", "l2\n"}));
    block.wordWrapFlag = true;
    block.text = four;
    block.width = wordWidth;
    block.maximumLineCount = 2;
    update();
    const std::vector<std::string> elided = ReferenceLayout(font(), block, pitch()).Lines();
    ASSERT_EQ(elided.size(), 2u);
    EXPECT_EQ(elided[1].substr(elided[1].size() - 3), "...");
}

TEST_F(EzTextLayoutTest, LineTablesBoxesAndAlignment)
{
    ASSERT_TRUE(refresh());
    block.text = "ab\ncde";
    block.horizontalAlignment = EzText::hCenter;
    update();
    // Six characters and the end position make seven entries. The line feed belongs to the line it
    // ends and the end position to the last line, so the lines run from 0 to 2 and from 3 to 6.
    EXPECT_EQ(block.GetCharByteOffsets(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(block.GetCharLine(), (std::vector<int>{0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(block.GetLineFirstChar(), (std::vector<int>{0, 3}));
    EXPECT_EQ(block.GetLineLastChar(), (std::vector<int>{2, 6}));
    const std::vector<Matrix4::Rect>& boxes = block.GetCharBoxes();
    // The first line's boxes start at y = 0 and are one font height tall; the line feed and
    // the end character have no width.
    EXPECT_EQ(boxes[0].y1, 0);
    EXPECT_DOUBLE_EQ(boxes[0].y2, font().MaxCharacterHeight(true));
    EXPECT_DOUBLE_EQ(boxes[3].y1, pitch());
    EXPECT_EQ(boxes[2].x1, boxes[2].x2);
    EXPECT_EQ(boxes[6].x1, boxes[6].x2);
    // Each line is centred in the box by its own width.
    EXPECT_NEAR((boxes[0].x1 + boxes[2].x2) / 2, block.width / 2, 1e-9);
    EXPECT_NEAR((boxes[3].x1 + boxes[6].x2) / 2, block.width / 2, 1e-9);

    // A line height of 0 puts every line on one baseline: one line in the tables.
    block.lineHeight = 0;
    update();
    // A line in the tables begins where the baseline changes, not at each line feed.
    EXPECT_EQ(block.GetLineFirstChar().size(), 1u);

    // An empty text is one zero-width box and no triangles.
    block.text = "";
    update();
    ASSERT_EQ(block.GetCharBoxes().size(), 1u);
    EXPECT_EQ(block.GetCharBoxes()[0].x1, block.GetCharBoxes()[0].x2);
    EXPECT_EQ(block.GetBaseMesh().TriangleCount(), 0);
}

TEST_F(EzTextLayoutTest, TrianglesAreWoundOneWayAndColouredByCodes)
{
    ASSERT_TRUE(refresh());
    block.text = "A^2B";
    block.colorFormattingFlag = true;
    block.color.Parse("#33669980");
    update();
    const TextMesh& mesh = block.GetBaseMesh();
    // Two glyphs with two triangles each; the colour code draws nothing.
    ASSERT_EQ(mesh.TriangleCount(), 4);
    // Turns a colour part into a byte by cutting, not rounding: 0.5 gives 127.
    auto byte = [](double c) { return int(uint8_t(int(c * 255))); };
    // Triangles are counted by colour because the mesh is sorted by texture, so their order need
    // not follow the text.
    int red = 0, base = 0;
    for (int t = 0; t < mesh.TriangleCount(); ++t) {
        const Triangle2d& p = mesh.positions.data[t];
        // Zero is allowed, so a flat triangle passes, but none may turn the other way.
        EXPECT_GE(triangleSignedArea(p.a, p.b, p.c), 0);
        const uint8_t* rgba = reinterpret_cast<const uint8_t*>(&mesh.colors.data[3 * t]);
        EXPECT_EQ(rgba[3], byte(block.color.a)) << "alpha from the base colour";
        red += rgba[0] == 255 && rgba[1] == 0 && rgba[2] == 0;
        base += rgba[0] == byte(block.color.r) && rgba[1] == byte(block.color.g) && rgba[2] == byte(block.color.b);
        if (t > 0) {
            EXPECT_GE(mesh.keys.data[t], mesh.keys.data[t - 1]) << "sorted by texture";
        }
    }
    EXPECT_EQ(red, 2);
    EXPECT_EQ(base, 2);
}

// A megabyte of text, wrapped into a narrow box and cut to a few lines, lays out.
// Wrapping a megabyte is one pass over it; the glyphs of a long text are laid out in full.
TEST_F(EzTextLayoutTest, LongTextsLayOutInBoundedTime)
{
    ASSERT_TRUE(refresh());
    std::string text;
    // Stops at 13108 words of five bytes, 65540 bytes in all. With four letters to a word and two
    // triangles to a letter, 104864 triangles are expected.
    while (text.size() < (1u << 16))
        text += "word ";
    block.text = text;
    block.width = 300;
    block.wordWrapFlag = true;
    update();
    const size_t lines = block.GetLineFirstChar().size();
    EXPECT_GT(lines, 600u);
    EXPECT_EQ(block.GetBaseMesh().TriangleCount(), 2 * 4 * int(text.size() / 5));

    // Doubling four times takes the text to 1048640 bytes, just over the megabyte.
    while (text.size() < (1u << 20))
        text += text;
    block.text = text;
    block.maximumLineCount = 3;
    block.elideFlag = true;
    update();
    EXPECT_EQ(block.GetLineFirstChar().size(), 3u);
    // A generous bound of 80 glyphs a line, which shows that the text behind the third line adds
    // no triangles.
    EXPECT_LE(block.GetBaseMesh().TriangleCount(), 2 * 3 * 80);
    // Boxes of no size or below zero lay out too.
    for (double size : {0.0, -50.0}) {
        // Nothing is left inside such a box after the crop, so the visual size must be 0 and not
        // negative.
        block.width = block.height = size;
        block.fitMode = EzText::scaleDown;
        block.cropFlag = true;
        update();
        EXPECT_EQ(block.textVisualWidth, 0);
        EXPECT_EQ(block.textVisualHeight, 0);
    }
}
