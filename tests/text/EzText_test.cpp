/*
 * Follows one text block from Init to its final mesh: which contexts it needs, which file a font
 * name resolves to, how the shown text is formed and measured, and what a copy keeps. Font and
 * text go through Refresh, which loads, measures and reports whether anything changed, and then
 * through UpdateGeometry, which builds the triangles. Settings made on a block carry over to the
 * later steps of the same test, so the order of those steps matters. Blocks drawing from one cache
 * share its fonts, which the tests check by comparing font pointers.
 */
#include "EzTextFixture.h"

#include "core/Translator.h"

#include <filesystem>

TEST(EzTextInit, EveryContextButTheTranslatorIsRequired)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(800, 480, 512));
    VGrafx vector;
    FontCache cache;
    struct Case {
        SpriteSheet* design;
        VGrafx* vector;
        FontCache* cache;
        SpriteSheet* glyphs;
    };
    // Each row nulls one of the four pointers and the translator is null throughout, so a failing
    // Init can only come from that row's missing context.
    for (const Case& c : {Case{nullptr, &vector, &cache, &sheet}, Case{&sheet, nullptr, &cache, &sheet},
                          Case{&sheet, &vector, nullptr, &sheet}, Case{&sheet, &vector, &cache, nullptr}}) {
        EzText block;
        // Set before Init so that the check below proves a failing Init clears the text.
        block.text = "kept?";
        EXPECT_FALSE(block.Init(c.design, c.vector, c.cache, c.glyphs, nullptr, true, 0, 0, 10, 10));
        EXPECT_EQ(block.text, "") << "the block is left empty";
        EXPECT_EQ(block.pointSize, 0);
        EXPECT_FALSE(block.SetFont(false, "", "", FONT_DEJAVU_SANS, nullptr));
        EXPECT_EQ(block.GetFont(), nullptr);
        EXPECT_FALSE(block.Refresh("", "", FONT_DEJAVU_SANS, nullptr));
    }
    EzText block;
    ASSERT_TRUE(block.Init(&sheet, &vector, &cache, &sheet, nullptr, true, 1, 2, 30, 40));
    EXPECT_EQ(block.pointSize, 25);
    EXPECT_EQ(block.maximumLineCount, 2147483647);
    EXPECT_TRUE(block.translateTextFlag);
    EXPECT_EQ(block.styleColor.a, 1);
    EXPECT_EQ(block.tint.g, 1);
    EXPECT_EQ(block.width, 30);
    // Without defaults the parameters stay empty for the widget to fill.
    ASSERT_TRUE(block.Init(&sheet, &vector, &cache, &sheet, nullptr, false, 0, 0, 30, 40));
    // The same block had 25 here after the first Init, so a repeated Init must also reset what the
    // earlier one set.
    EXPECT_EQ(block.pointSize, 0);
    EXPECT_EQ(block.blitStyle, 1);
}

// Which file a font name resolves to, and the exact messages when it does not load.
TEST_F(EzTextTest, FontResolutionAndItsMessages)
{
    // The bare name exercises the join with the font folder; the full path in FONT_LATO_BOLD must
    // come through unchanged.
    const std::string latoName = std::filesystem::path(FONT_LATO_BOLD).filename().string();
    writeTextFile(folders.Data("fonts/broken.ttf"), "not a font at all");
    const std::string broken = folders.Data("fonts/broken.ttf");
    struct Case {
        std::string font, defaultName, fallback, path, errors;
    };
    const std::string notFound = "TEXT font - file not found: nofont.ttf\n(switching to default/fallback font)\n";
    const std::string notLoaded = "Error loading font file: broken.ttf\n(switching to fallback font)\n";
    const Case cases[] = {
        // Relative names are joined with the font folder.
        {latoName, "", FONT_DEJAVU_SANS, fontFolder + "\\" + latoName, ""},
        {FONT_LATO_BOLD, "", FONT_DEJAVU_SANS, FONT_LATO_BOLD, ""},
        // A missing file falls to the default name, or without one to the fallback path.
        {"nofont.ttf", "", FONT_DEJAVU_SANS, FONT_DEJAVU_SANS, notFound},
        {"nofont.ttf", latoName, FONT_DEJAVU_SANS, fontFolder + "\\" + latoName, notFound},
        {"", latoName, FONT_DEJAVU_SANS, fontFolder + "\\" + latoName, ""},
    };
    // One block and one error string serve all rows, so LoadFont has to replace the string, not
    // append: the last row expects it empty right after a row that filled it.
    for (const Case& c : cases) {
        block.font = c.font;
        block.LoadFont(c.defaultName.c_str(), fontFolder.c_str(), c.fallback.c_str(), &errors);
        EXPECT_EQ(block.GetFontPath(), c.path) << c.font;
        EXPECT_EQ(errors, c.errors) << c.font;
        EXPECT_NE(block.GetFont(), nullptr) << c.font;
    }
    // A file that is no font falls to the fallback path.
    block.font = "broken.ttf";
    block.LoadFont("", folders.Data("fonts").c_str(), FONT_DEJAVU_SANS, &errors);
    EXPECT_EQ(errors, notLoaded);
    EXPECT_EQ(block.GetFontPath(), FONT_DEJAVU_SANS);

    // Nothing loads at all: the block stays without a font and says so, naming each file.
    block.LoadFont("", folders.Data("fonts").c_str(), broken.c_str(), &errors);
    // Both failures are reported in order: the first message names the font as broken.ttf, the
    // second gives the whole fallback path.
    EXPECT_EQ(errors, notLoaded + "Error loading font file: " + broken + "\n(nothing of the text is drawn)\n");
    EXPECT_EQ(block.GetFont(), nullptr);
    block.text = "text";
    // The steps are called singly to keep the state without a font that LoadFont left; each must
    // cope with the null font.
    block.BuildDisplayText();
    block.Layout();
    EXPECT_EQ(block.naturalWidth, 0);
    EXPECT_TRUE(block.GetLines().empty());
    block.UpdateGeometry(false, Matrix4());
    EXPECT_EQ(block.GetFinalMesh().TriangleCount(), 0);

    // Null folders or names do nothing.
    errors = "kept";
    block.LoadFont(nullptr, fontFolder.c_str(), FONT_DEJAVU_SANS, &errors);
    EXPECT_EQ(errors, "kept");
}

TEST_F(EzTextTest, ALocalizedFontFileIsPreferred)
{
    writeTextFile(folders.Data("lang/languages.tr"),
                  "<TRANSLATOR version=\"1\" dataDirectory=\"tables\">\n"
                  "  <L id=\"en\" fileDirectory=\"\" lookUpTableFilename=\"en.csv\"/>\n"
                  "  <L id=\"de\" fileDirectory=\"de\" lookUpTableFilename=\"de.csv\"/>\n"
                  "</TRANSLATOR>\n");
    writeTextFile(folders.Data("lang/tables/de.csv"), "Play,,Spielen\n");
    std::filesystem::create_directories(folders.Data("lang/tables/de"));
    // The file holds a different face, which is enough because only the name is matched:
    // Lato-Bold.ttf asked for in language de becomes Lato-Bold-de.ttf.
    std::filesystem::copy_file(FONT_DEJAVU_SANS, folders.Data("lang/tables/de/Lato-Bold-de.ttf"));
    Translator translator;
    ASSERT_TRUE(translator.Load(folders.Data("lang/languages.tr").c_str()));
    // Index 1 is the second L element, de, whose table turns Play into Spielen.
    ASSERT_TRUE(translator.LoadTable(1, false));
    ASSERT_TRUE(block.Init(&design, &vector, &cache, &glyphs, &translator, true, 0, 0, 400, 200));
    block.font = "Lato-Bold.ttf";
    block.text = "_tr(|Play|)";
    ASSERT_TRUE(refresh());
    EXPECT_EQ(block.GetFontPath(), folders.Data("lang/tables/de/Lato-Bold-de.ttf"));
    EXPECT_EQ(block.displayText, "Spielen\x03");
    block.translateTextFlag = false;
    ASSERT_TRUE(refresh());
    EXPECT_EQ(block.displayText, "_tr(|Play|)\x03");
}

TEST_F(EzTextTest, DisplayTextAndMeasures)
{
    ASSERT_TRUE(refresh());
    // The display text ends with the character \x03 even when there is no text, so an empty block
    // still has one line and a line's height.
    EXPECT_EQ(block.displayText, "\x03");
    ASSERT_EQ(block.GetLines().size(), 1u);
    EXPECT_EQ(block.naturalWidth, width("\x03"));
    EXPECT_DOUBLE_EQ(block.naturalHeight, pitch());
    EXPECT_DOUBLE_EQ(pitch(), font().MaxCharacterHeight(true));

    block.text = "a\nb";
    ASSERT_TRUE(refresh());
    EXPECT_EQ(block.GetLines(), (std::vector<std::string>{"a\n", "b\x03"}));
    EXPECT_DOUBLE_EQ(block.naturalHeight, 2 * pitch());
    // The wider line decides, and the expected widths come from the letters alone, without the
    // newline or the end character.
    EXPECT_DOUBLE_EQ(block.naturalWidth, std::max(width("a"), width("b")));

    block.overrideText = "over\nride\nthree";
    block.maximumLineCount = 1;
    ASSERT_TRUE(refresh());
    // The override replaces "a\nb", and the limit of 1 keeps the first of its three lines. The end
    // character belonged to the last line, so it is cut off with it.
    EXPECT_EQ(block.GetLines(), (std::vector<std::string>{"over\n"}));
    EXPECT_DOUBLE_EQ(block.naturalWidth, width("over"));

    block.lineHeightMode = EzText::fixed;
    block.lineHeight = 30;
    ASSERT_TRUE(refresh());
    // The line limit of 1 still applies, so the height is one line of 30.
    EXPECT_EQ(block.naturalHeight, 30);

    // A size below one pixel loads the font at one pixel.
    block.pointSize = 0.2;
    ASSERT_TRUE(refresh());
    EXPECT_EQ(block.GetPixelSize(), 1);
}

TEST_F(EzTextTest, RefreshDoesOnlyWhatTheChangeNeeds)
{
    block.text = "Refresh";
    ASSERT_TRUE(refresh());
    TTFont* loaded = block.GetFont();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(refresh()) << "nothing changed";
    const double wide = block.naturalWidth;

    // Spacing alone re-measures without loading again.
    block.letterSpacing = 4;
    EXPECT_TRUE(refresh());
    EXPECT_EQ(block.GetFont(), loaded);
    // Spacing goes between letters, not after the last: the 7 letters of "Refresh" have 6 gaps,
    // adding 4 * 6 = 24.
    EXPECT_DOUBLE_EQ(block.naturalWidth, wide + 4 * 6);
    EXPECT_FALSE(refresh());

    // A new text is measured; the same text set again is no change.
    block.text = "Refreshed";
    EXPECT_TRUE(refresh());
    block.text = "Refreshed";
    EXPECT_FALSE(refresh());

    // Another size is another font of the cache; the first size comes back shared.
    block.pointSize = 30;
    EXPECT_TRUE(refresh());
    EXPECT_NE(block.GetFont(), loaded);
    block.pointSize = 20;
    EXPECT_TRUE(refresh());
    EXPECT_EQ(block.GetFont(), loaded);

    EzText other;
    ASSERT_TRUE(other.Init(&design, &vector, &cache, &glyphs, nullptr, true, 0, 0, 100, 100));
    other.font = FONT_LATO_BOLD;
    other.pointSize = 20;
    other.Refresh("", fontFolder.c_str(), FONT_DEJAVU_SANS, nullptr);
    // File and size match, so the cache hands out the same font although the first block has a
    // letter spacing of 4 and this one does not.
    EXPECT_EQ(other.GetFont(), loaded);
}

// The cache attaches a new font's glyphs and then uploads them: each glyph takes one sprite,
// as many as the font put on a sheet of its own once.
TEST_F(EzTextTest, TheFontCachePlacesEachGlyphOnce)
{
    block.text = "Hello";
    ASSERT_TRUE(refresh());
    SpriteSheet once;
    ASSERT_TRUE(once.Create(800, 480, 1024));
    TTFont alone;
    ASSERT_TRUE(alone.Load(FONT_LATO_BOLD, 20, 72, " ", FONT_DEJAVU_SANS));
    // The end character is cached too because the block's display text contains it; without it the
    // two sprite counts could differ.
    alone.CacheString("Hello\x03", false);
    alone.AttachSpriteSheet(&once, false);
    EXPECT_GT(once.GetSpriteCount(), 0);
    EXPECT_EQ(glyphs.GetSpriteCount(), once.GetSpriteCount());
    // Refresh has already placed this font, so a further attach and upload must add no sprites.
    cache.AttachNewFonts(&glyphs);
    cache.UploadNewFonts(&glyphs);
    EXPECT_EQ(glyphs.GetSpriteCount(), once.GetSpriteCount());

    EXPECT_EQ(cache.Get("/no/such/font.ttf", 20, 72, " ", nullptr), nullptr);
    EXPECT_EQ(cache.Get(FONT_LATO_BOLD, 20, 72, " ", FONT_DEJAVU_SANS).get(), block.GetFont());
}

TEST_F(EzTextTest, ACopyRebuildsInFull)
{
    block.text = "Copy me";
    update();
    ASSERT_GT(block.textVisualWidth, 0);
    EzText copy = block;
    EXPECT_EQ(copy.GetFont(), block.GetFont());
    EXPECT_EQ(copy.GetFinalMesh().TriangleCount(), block.GetFinalMesh().TriangleCount());
    // The copy takes over font and mesh but not the measured visual width, so it counts as changed
    // until its own Refresh and UpdateGeometry have run.
    EXPECT_EQ(copy.textVisualWidth, 0);
    EXPECT_TRUE(copy.HasChanged());
    EXPECT_FALSE(block.HasChanged());
    EXPECT_TRUE(copy.Refresh("", fontFolder.c_str(), FONT_DEJAVU_SANS, nullptr));
    EXPECT_TRUE(copy.UpdateGeometry(false, Matrix4()));
    EXPECT_EQ(copy.textVisualWidth, block.textVisualWidth);
}
