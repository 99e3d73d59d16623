/*
 * Holds the three common fonts as file-level objects and supplies the functions that load, free,
 * measure and draw with them. Other code reaches these through the table of function pointers that
 * installCommonFonts hands over, or takes a font itself by reference. Drawing changes settings on
 * the shared fonts, so a caller cannot count on finding them as it left them.
 */
#include "commonFontSet.h"

#include "BitFont.h"
#include "SVGGlyphFont.h"

#include "common/art/commonBanks.h"
#include "common/art/commonFonts.h"
#include "common/art/commonVector.h"
#include "platform/cp_log.h"

namespace {

SVGGlyphFont g_vectorFont;
BitFont g_smallFont;
BitFont g_consoleFont;

void loadFonts(const CommonFontConfig& config)
{
    g_vectorFont.Load(&getCommonVectorGraphics(), config.vectorDirectory.c_str(), config.vectorPrefix.c_str());
    g_vectorFont.SetFixedSpacing(config.vectorSpacing);
    // 'A' stands in for the whole font: its code is 65, hence the 065.svg in the message. A failed
    // load is only logged, and loading goes on.
    if (g_vectorFont.GetGlyph('A').shape->segments.count <= 0)
        cp_log("Common fonts: the vector font has no glyph file %s%s065.svg\n", config.vectorDirectory.c_str(),
               config.vectorPrefix.c_str());
    const BankFile& bank = getCommonNativeBank();
    if (!g_smallFont.LoadFromBank(&bank, config.smallPrefix.c_str()))
        cp_log("Common fonts: the native bank has no glyphs named %s\n", config.smallPrefix.c_str());
    if (!g_consoleFont.LoadFromBank(&bank, config.consolePrefix.c_str()))
        cp_log("Common fonts: the native bank has no glyphs named %s\n", config.consolePrefix.c_str());
    g_consoleFont.SetSVGMetrics(0);
    // The space takes the width of 'A', cut to a whole pixel.
    g_consoleFont.SetSpaceWidth(int(g_consoleFont.CharacterWidth('A')));
}

void freeFonts()
{
    g_vectorFont = SVGGlyphFont();
    g_smallFont.Free();
    g_consoleFont.Free();
}

void resetConsoleFont()
{
    g_consoleFont.ResetDrawState();
}

double consoleTextWidth(const char* text)
{
    return g_consoleFont.StringWidth(text);
}

double consoleLineHeight()
{
    return g_consoleFont.MaxCharacterHeight(false);
}

void drawConsoleText(int x, int y, const char* text, int justification)
{
    g_consoleFont.SetJustification(justification);
    g_consoleFont.Draw(x, y, text);
}

void drawNoticeText(int x, int y, double width, const char* text)
{
    g_vectorFont.SetProportional(false);
    g_vectorFont.ResetDrawState();
    g_vectorFont.SetJustification(2);
    g_vectorFont.SetColorCodes(true);
    // Measured after the reset above, so no earlier scale enters the width.
    const double natural = g_vectorFont.StringWidth(text);
    if (natural <= 0)
        return;
    // One factor for both axes keeps the letters' proportions: a text 400 wide in a width of 800
    // is drawn at scale 2.
    g_vectorFont.SetTransform(0, width / natural, width / natural, 1);
    g_vectorFont.Draw(x, y, text);
    g_vectorFont.ResetDrawState();
}

// The entries are matched to the table's members by position, so their order matters.
const CommonFontLinks kFontSetLinks = {loadFonts,         freeFonts,       resetConsoleFont, consoleTextWidth,
                                consoleLineHeight, drawConsoleText, drawNoticeText};

} // namespace

void installCommonFonts()
{
    setCommonFontLinks(&kFontSetLinks);
}

SVGGlyphFont& getCommonVectorFont()
{
    return g_vectorFont;
}

BitFont& getCommonSmallFont()
{
    return g_smallFont;
}

BitFont& getCommonConsoleFont()
{
    return g_consoleFont;
}
