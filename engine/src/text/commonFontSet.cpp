/*
 * Owns the two shared bitmap fonts, loads them from the native glyph bank and publishes them as a
 * table of plain functions, so code behind that table can measure and draw console text without
 * BitFont. installCommonFonts only registers the table; the glyphs arrive when its load entry is
 * called with a config.
 */
#include "commonFontSet.h"

#include "text/BitFont.h"

#include "common/commonBanks.h"
#include "common/commonFonts.h"
#include "platform/cp_log.h"

namespace {

BitFont g_smallFont;
BitFont g_consoleFont;

void loadFonts(const CommonFontConfig& config)
{
    // The outline font of the stand-by notice is not part of the engine yet.
    cp_log("Common fonts: the vector font %s%s is not available yet\n", config.vectorDirectory.c_str(),
           config.vectorPrefix.c_str());
    const BankFile& bank = getCommonNativeBank();
    if (!g_smallFont.LoadFromBank(&bank, config.smallPrefix.c_str()))
        cp_log("Common fonts: the native bank has no glyphs named %s\n", config.smallPrefix.c_str());
    if (!g_consoleFont.LoadFromBank(&bank, config.consolePrefix.c_str()))
        cp_log("Common fonts: the native bank has no glyphs named %s\n", config.consolePrefix.c_str());
    g_consoleFont.SetSVGMetrics(0);
    // Measured from the loaded letters, so this must follow LoadFromBank; a blank then advances as
    // far as an 'A', cut to a whole number.
    g_consoleFont.SetSpaceWidth(int(g_consoleFont.CharacterWidth('A')));
}

void freeFonts()
{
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

// Filled by position, so the order must match the fields of CommonFontLinks.
const CommonFontLinks kLinks = {loadFonts, freeFonts, resetConsoleFont, consoleTextWidth, consoleLineHeight,
                                drawConsoleText};

} // namespace

void installCommonFonts()
{
    setCommonFontLinks(&kLinks);
}

BitFont& getCommonSmallFont()
{
    return g_smallFont;
}

BitFont& getCommonConsoleFont()
{
    return g_consoleFont;
}
