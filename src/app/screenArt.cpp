#include "screenArt.h"

#include "art/GameBanks.h"
#include "art/GameFonts.h"

#include "common/art/commonBanks.h"
#include "common/art/commonFonts.h"
#include "common/art/commonSheets.h"
#include "graphics/banks/BankFile.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "text/fonts/BitFont.h"
#include "text/fonts/commonFontSet.h"

namespace {

// What the art on the sheets was made for: the screen and the native sheet's fit of it (the
// safe area moves the fit without changing the screen).
struct ArtSize {
    int width = 0, height = 0;
    double scaleX = 0, scaleY = 0;
    int offsetX = 0, offsetY = 0;
    bool operator==(const ArtSize&) const = default;
};
ArtSize g_artSize;

ArtSize currentArtSize()
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    return {cp_getScreenWidth(), cp_getScreenHeight(), sheet.GetScaleX(), sheet.GetScaleY(), sheet.GetOffsetX(),
            sheet.GetOffsetY()};
}

void packCommonArt()
{
    SpriteSheet& sheet = getCommonNativeSheet();
    sheet.SetContentScale(loadedCommonMultiresbankfileScaleFactor());
    sheet.BeginRecording("sprite");
    spriteCacheCommonBankfiles();
    sheet.BuildFromBank();
    // The sheet holds the pictures now.
    getCommonMultiresBank().FreeImageData();
    g_artSize = currentArtSize();
}

} // namespace

void loadCommonArt()
{
    loadCommonMultiresBankfile(getCommonNativeSheet().GetScale());
    loadCommonNativeBankfile();
    packCommonArt();
}

void scaleCommonSmallFont()
{
    const int width = cp_getScreenWidth();
    BitFont& font = getCommonSmallFont();
    if (width > 1919)
        font.SetScale(4);
    else if (width > 1300)
        font.SetScale(3);
    else if (width >= 700)
        font.SetScale(2);
}

bool rebuildScreenArt()
{
    if (currentArtSize() == g_artSize)
        return false;
    // In the order of a start: sprite indices and page layouts come out as that start's.
    createCommonNativeSheet();
    createGameSheets();
    // The images keep their records (fonts and the interface point at them); only their pixels
    // come back. The native bank kept its own.
    if (!loadCommonMultiresBankfile(getCommonNativeSheet().GetScale()))
        getCommonMultiresBank().DeferImageDataAgain();
    packCommonArt();
    repackHDMultiresBank();
    packHDSheet();
    takeIconBankForScreen();
    loadGameFonts();
    initCommonFonts();
    encodeWeaponBank();
    getCommonNativeSheet().RecreateTexturesOnUse();
    recreateGameSheetTextures();
    buildIconSheet();
    scaleCommonSmallFont();
    cp_log("Screen art: made again for a %i x %i screen\n", g_artSize.width, g_artSize.height);
    return true;
}
