/*
 * Runs the shared fonts through one full life cycle in a single test, where each stage builds on
 * the state the last one left. The native bank is loaded first, then fonts are initialised without
 * links, with links, and again with a different glyph folder. Finally the fonts are freed,
 * followed by the bank files.
 */
#include "common/art/commonBanks.h"
#include "common/art/commonFonts.h"
#include "graphics/images/Image.h"
#include "text/fonts/BitFont.h"
#include "text/fonts/SVGGlyphFont.h"
#include "text/fonts/commonFontSet.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>

TEST(CommonFontSet, TheCommonFontsComeFromTheNativeBankThroughTheLinks)
{
    TempFolders folders;
    const std::string native = std::string(BUILT_DATA) + "/native_art.bbk";
    const double scales[] = {1};
    const char* banks[] = {native.c_str()};
    setCommonMultiresBankfile(native.c_str(), banks, scales, 1, 0.2);
    ASSERT_TRUE(loadCommonNativeBankfile());
    setCommonFonts("fonts/quorvec/", "quorvec_", 10, "st_sfont_", "profont_");
    // Clears links that earlier code in the same process may have installed, so the init below
    // really runs without them.
    setCommonFontLinks(nullptr);
    initCommonFonts();
    EXPECT_FALSE(getCommonConsoleFont().HasCharacter('A')) << "nothing loads before the links are installed";

    installCommonFonts();
    ASSERT_NE(getCommonFontLinks(), nullptr);
    initCommonFonts();
    BitFont& console = getCommonConsoleFont();
    ASSERT_TRUE(console.HasCharacter('A'));
    EXPECT_TRUE(getCommonSmallFont().HasCharacter('A'));
    EXPECT_NE(getCommonSmallFont().GetLetterImage('A'), console.GetLetterImage('A'));
    // The console font's space is as wide as its A.
    EXPECT_DOUBLE_EQ(console.StringWidth(" "), console.CharacterWidth('A') + 1);
    const CommonFontLinks& links = *getCommonFontLinks();
    links.resetConsoleFont();
    EXPECT_DOUBLE_EQ(links.consoleTextWidth("42"), console.StringWidth("42"));
    EXPECT_DOUBLE_EQ(links.consoleLineHeight(), console.MaxCharacterHeight(false));
    // The glyph file number is the character code padded to three digits: 'A' is 65, hence 065.
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("the vector font has no glyph file fonts/quorvec/quorvec_065.svg"),
              std::string::npos)
        << "the test's resource folder holds no glyph files";
    EXPECT_EQ(getCommonVectorFont().GetGlyph('A').width, 0);

    // With the built glyph set the notice font has its letters and the configured spacing.
    const std::string glyphs = std::string(BUILT_DATA) + "/fonts/quorvec/";
    // The new folder is picked up by the init that follows, which replaces the zero-width 'A' seen
    // above.
    setCommonFonts(glyphs.c_str(), "quorvec_", 10, "st_sfont_", "profont_");
    initCommonFonts();
    SVGGlyphFont& vector = getCommonVectorFont();
    EXPECT_GT(vector.GetGlyph('A').width, 0);
    EXPECT_DOUBLE_EQ(vector.GetFixedAdvance(), vector.GetGlyph('A').width);
    // The spacing of 10 counts once, between the two letters, not after each.
    EXPECT_DOUBLE_EQ(vector.StringWidth("AA"), 2 * vector.GetFixedAdvance() + 10);

    freeCommonFonts();
    EXPECT_FALSE(console.HasCharacter('A'));
    freeCommonBankfiles();
}
