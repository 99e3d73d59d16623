/*
 * Loads the game's fonts and hands them out by reference. The chisel glyphs come from SVG files,
 * the c64 glyphs from the common native bank, and one TrueType face is loaded at four sizes. The
 * chisel and interface fonts then go onto the common native sheet, so that sheet and its bank must
 * exist before loadGameFonts runs. The font objects are shared file-level state that lives as long
 * as the program.
 */
#include "GameFonts.h"

#include "common/art/commonBanks.h"
#include "common/art/commonSheets.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/display/cp_screen.h"
#include "text/fonts/BitFont.h"
#include "text/fonts/TTFont.h"
#include "text/fonts/commonFontSet.h"

#include <algorithm>
#include <string>

namespace {

const char* const kInterfaceFace = "fonts\\Lato-Bold.ttf";
// Stands in for the interface face when that cannot be read.
const char* const kFallbackFace = "fallback_unicode.ttf";
// Same order as g_interface and as font11 to font20 in GameFonts: index 2 is 16 points.
constexpr int kPointSizes[4] = {11, 13, 16, 20};

BitFont g_chisel;
BitFont g_c64;
TTFont g_interface[4];

void loadInterfaceFont(TTFont& font, int points, int dpi)
{
    if (font.Load(cp_path(kInterfaceFace).c_str(), points, dpi, nullptr, nullptr))
        return;
    cp_log("Game fonts: %s at %i points falls back to %s\n", kInterfaceFace, points, kFallbackFace);
    font.Load(cp_path(kFallbackFace).c_str(), points, dpi, nullptr, nullptr);
}

} // namespace

GameFonts getGameFonts()
{
    // The members are references to the file-level fonts, so a GameFonts kept by a caller still
    // refers to the same objects after a reload.
    return {g_chisel, g_c64, g_interface[0], g_interface[1], g_interface[2], g_interface[3]};
}

void loadGameFonts()
{
    SpriteSheet& sheet = getCommonNativeSheet();
    const std::string chiselFolder = cp_path("fonts\\chisel_svg\\");
    g_chisel.LoadSVG(chiselFolder.c_str(), "chisel_svg_", nullptr, true,
                     loadedCommonMultiresbankfileScaleFactor() * 0.125);
    g_chisel.SetCharacterSpacing(-2);
    g_chisel.SetSpaceWidth(int(g_chisel.MaxCharacterWidth(false) / 1.5));
    g_chisel.SetSVGMetrics(1);

    if (!g_c64.LoadFromBank(&getCommonNativeBank(), "c64font_"))
        cp_log("Game fonts: the native bank has no glyphs named c64font_\n");
    g_c64.SetCharacterSpacing(0);
    g_c64.SetSVGMetrics(0);
    const int width = cp_getScreenWidth();
    // Tested from the widest down, so the first match wins: 1920 gives 4, 1366 gives 3 and 1024
    // gives 2.
    if (width >= 1920)
        g_c64.SetScale(4);
    else if (width > 1300)
        g_c64.SetScale(3);
    else if (width > 699)
        g_c64.SetScale(2);

    // The design screen read as 7.75757575 x 5.2 inches gives the resolution of the points.
    const int dpi = int(std::min(sheet.ScaleX(800) / 7.75757575, sheet.ScaleY(480) / 5.2));
    // The smaller of the two resolutions is used, so text fits both ways: a design screen scaled
    // to 1600 x 960 gives 206.25 and 184.6, hence 184.
    for (int i = 0; i < 4; ++i) {
        loadInterfaceFont(g_interface[i], kPointSizes[i], dpi);
        g_interface[i].SetTopAligned(true);
    }

    g_chisel.PackGlyphs(&sheet, true);
    for (TTFont& font : g_interface)
        font.AttachSpriteSheet(&sheet, false);
    g_chisel.ResetDrawState();
    getCommonSmallFont().ResetDrawState();
    g_c64.ResetDrawState();
    for (TTFont& font : g_interface)
        font.ResetDrawState();
}

void freeGameFonts()
{
    g_chisel.Free();
    g_c64.Free();
    for (TTFont& font : g_interface)
        font.Free();
}
