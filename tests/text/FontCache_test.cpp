#include "EzTextFixture.h"

#include "graphics/images/Image.h"

#include <deque>
#include <vector>

namespace {

// The characters of a bulletin's line: each a glyph of its own.
const char* const kLine = "KELVADOR NEWS 0123456789 abcdefghijklmnopqrstuvwxyz";

} // namespace

class FontCacheTest : public EzTextTest {
protected:
    // A block of the cache and sheet at a size, updated as the text widget updates it.
    EzText& addBlock(std::deque<EzText>& blocks, FontCache& fonts, SpriteSheet& sheet, double points,
                     const char* line = kLine)
    {
        EzText& added = blocks.emplace_back();
        EXPECT_TRUE(added.Init(&design, &vector, &fonts, &sheet, nullptr, true, 0, 0, 4000, 400));
        added.font = FONT_LATO_BOLD;
        added.text = line;
        added.pointSize = points;
        updateBlock(added);
        return added;
    }
    void updateBlock(EzText& text)
    {
        const bool changed = text.Refresh("", fontFolder.c_str(), FONT_DEJAVU_SANS, &errors);
        text.UpdateGeometry(changed, Matrix4());
    }
    std::string log() { return readTextFile(folders.Save("log.txt")); }
};

// The shapes of hostile bulletins: a few texts at huge sizes, many of them, and many texts
// at distinct sizes below the largest. Whatever they ask, the cache keeps at most its fonts,
// their glyphs at most its pixels and the sheet at most its pages, and says what it refused.
TEST_F(FontCacheTest, TextsAtManySizesStayWithinTheFontsGlyphsAndPages)
{
    struct Case {
        const char* shape;
        int count;
        double firstSize;
        const char* logged; // in the errors of the blocks, or the log
    };
    const Case cases[] = {
        {"ten sizes past the largest", 10, 1291, "TEXT pointSize - larger than 200: 1300\n"},
        {"sixty sizes past the largest", 60, 1241, "TEXT pointSize - larger than 200: 1241\n"},
        {"two hundred small sizes", 200, 1, "FontCache: the 64 fonts kept are all in use"},
        {"a hundred large sizes", 100, 101, "TrueType: the glyphs of the interface's fonts would pass 8388608 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        writeTextFile(folders.Save("log.txt"), "");
        errors.clear();
        std::string allErrors;
        FontCache fonts;
        SpriteSheet sheet;
        ASSERT_TRUE(sheet.Create(800, 480, 1024));
        sheet.SetPageByteLimit(FontCache::kMaxGlyphPageBytes);
        std::deque<EzText> blocks;
        for (int i = 0; i < c.count; ++i) {
            EzText& text = addBlock(blocks, fonts, sheet, c.firstSize + i);
            allErrors += errors;
            if (c.firstSize + i > EzText::kMaxPointSize) {
                EXPECT_EQ(text.GetPixelSize(), EzText::kDefaultPointSize * text.GetScale())
                    << "a refused size shows the default";
                EXPECT_GT(text.GetFinalMesh().TriangleCount(), 0);
            }
        }
        EXPECT_LE(fonts.GetFontCount(), FontCache::kMaxFonts);
        EXPECT_LE(fonts.GetGlyphAllowance().GetUsed(), FontCache::kMaxGlyphPixels);
        EXPECT_LE(sheet.GetPageBytes(), FontCache::kMaxGlyphPageBytes);
        EXPECT_NE((allErrors + log()).find(c.logged), std::string::npos) << allErrors << log();
    }
}

// A text that changes its size as a script may, through more sizes than the cache keeps: the
// fonts no text holds go, the least recently used first, and give their room on a small sheet
// to the new sizes; a font a text holds stays, however long ago it was asked for.
TEST_F(FontCacheTest, FontsNoTextHoldsMakeRoomLeastRecentlyUsedFirst)
{
    FontCache fonts;
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(800, 480, 256));
    sheet.SetPageByteLimit(4 * 256 * 256 * 4);
    std::deque<EzText> blocks;
    EzText& held = addBlock(blocks, fonts, sheet, 12);
    const std::weak_ptr<TTFont> heldFont = fonts.Get(FONT_LATO_BOLD, 12, 72, " ", FONT_DEJAVU_SANS);
    const int heldTriangles = held.GetFinalMesh().TriangleCount();
    ASSERT_GT(heldTriangles, 0);

    // Two glyphs of up to 200 pixels: a page of the sheet holds one size's, and the sheet a few.
    EzText& moving = addBlock(blocks, fonts, sheet, 20, "Kv");
    const int movingTriangles = moving.GetFinalMesh().TriangleCount();
    ASSERT_GT(movingTriangles, 0);
    const std::weak_ptr<TTFont> firstFont = fonts.Get(FONT_LATO_BOLD, 20, 72, " ", FONT_DEJAVU_SANS);
    std::weak_ptr<TTFont> recentFont;
    for (int size = 21; size <= 200; ++size) {
        moving.pointSize = size;
        updateBlock(moving);
        ASSERT_NE(moving.GetFont(), nullptr) << size;
        EXPECT_EQ(moving.GetFinalMesh().TriangleCount(), movingTriangles) << "every glyph found room at " << size;
        EXPECT_LE(fonts.GetFontCount(), FontCache::kMaxFonts) << size;
        if (size == 199)
            recentFont = fonts.Get(FONT_LATO_BOLD, 199, 72, " ", FONT_DEJAVU_SANS);
    }
    EXPECT_TRUE(firstFont.expired());
    EXPECT_FALSE(recentFont.expired());
    EXPECT_FALSE(heldFont.expired());
    EXPECT_EQ(held.GetFont(), heldFont.lock().get());
    updateBlock(held);
    held.UpdateGeometry(true, Matrix4());
    EXPECT_EQ(held.GetFinalMesh().TriangleCount(), heldTriangles) << "the held font still draws";
    EXPECT_LE(sheet.GetPageCount(), 4);
}

// A document may name one font file in many ways: "./", doubled separators, a link. Each of
// them is the one font, read once.
TEST_F(FontCacheTest, EverySpellingOfAFontFileAndEveryLinkToItIsOneFont)
{
    const std::filesystem::path folder = folders.Data("fonts");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(FONT_LATO_BOLD, folder / "face.ttf");
    std::filesystem::create_symlink(folder / "face.ttf", folder / "link.ttf");
    const std::string root = folder.string();
    const std::string spellings[] = {root + "/face.ttf", root + "/./face.ttf", root + "//face.ttf",
                                     root + "/././/face.ttf", root + "/../fonts/face.ttf", root + "/link.ttf"};
    FontCache fonts;
    const std::shared_ptr<TTFont> first = fonts.Get(spellings[0].c_str(), 20, 72, " ", FONT_DEJAVU_SANS);
    ASSERT_NE(first, nullptr);
    for (const std::string& spelling : spellings)
        EXPECT_EQ(fonts.Get(spelling.c_str(), 20, 72, " ", FONT_DEJAVU_SANS), first) << spelling;
    EXPECT_EQ(fonts.GetFontCount(), 1u);
    EXPECT_NE(fonts.Get(spellings[1].c_str(), 21, 72, " ", FONT_DEJAVU_SANS), first) << "another size is another font";
}

// Texts of one font stand on one baseline and take one line height whatever letters the texts
// before them brought: a text of short letters laid out first, then taller ones, then the short
// one again. The taller letters are the Latin set's own, Latin capitals with marks above them
// that the set leaves out, and letters only the fallback face has, reaching above and below.
TEST_F(FontCacheTest, ATextStandsOnTheSameBaselineBeforeAndAfterTallerLettersAreCached)
{
    const struct {
        const char* what;
        const char* letters;
    } rows[] = {
        {"brackets of the Latin set", "|([{}])"},
        {"capitals with marks above", "\u00C5\u01FA\u1EA4"},
        {"letters of the fallback face", "\u0623\u1402\u2503"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FontCache fonts;
        SpriteSheet sheet;
        ASSERT_TRUE(sheet.Create(800, 480, 256));
        std::deque<EzText> blocks;
        const EzText& before = addBlock(blocks, fonts, sheet, 14, "ace");
        const EzText& taller = addBlock(blocks, fonts, sheet, 14, row.letters);
        const EzText& after = addBlock(blocks, fonts, sheet, 14, "ace");
        ASSERT_GT(taller.GetFinalMesh().TriangleCount(), 0) << "the letters draw";
        ASSERT_GT(before.GetFinalMesh().TriangleCount(), 0);
        ASSERT_EQ(before.GetFinalMesh().TriangleCount(), after.GetFinalMesh().TriangleCount());
        EXPECT_EQ(before.GetFinalMesh().positions.data[0].a.y, after.GetFinalMesh().positions.data[0].a.y);
        EXPECT_EQ(before.naturalHeight, after.naturalHeight);
        EXPECT_EQ(taller.naturalHeight, before.naturalHeight);
    }
}
