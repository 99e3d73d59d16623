#include "GameBanks.h"

#include "common/art/commonSheets.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/display/cp_screen.h"

namespace {

BankFile g_weaponBank;
BankFile g_iconBank;
BankFile g_hdNativeBank;
BankFile g_hdMultiresBank;
SpriteSheet g_hdSheet;
SpriteSheet g_iconSheet;
double g_iconScale = 1.28;
bool g_hdMultiresLoaded = false;

constexpr int kLargeIconWidth = 1920;

} // namespace

const char* iconBankFileFor(int screenWidth)
{
    return screenWidth < kLargeIconWidth ? "icons128.bbk" : "icons256.bbk";
}

double iconScaleFor(int screenWidth)
{
    return screenWidth < kLargeIconWidth ? 1.28 : 2.56;
}

bool createGameSheets()
{
    if (!g_hdSheet.Create(1920, 1080, 1024))
        return false;
    g_hdSheet.ComputeTransform(cp_getScreenWidth(), cp_getScreenHeight());
    return true;
}

void loadGameBanks()
{
    // There is one HD multi-resolution bank, so it is chosen once.
    if (!g_hdMultiresLoaded) {
        g_hdMultiresBank.Free();
        // The two formatted banks only feed their sheets, whose caches usually hold the pictures.
        g_hdMultiresBank.SetDeferredFormat(true);
        g_hdMultiresBank.Load("hdmultires_art.bbk", true, cp_getPixelFormat());
        g_hdMultiresLoaded = true;
    }
    g_weaponBank.Load("weapons.bbk", false, cp_getPixelFormat());
    const int width = cp_getScreenWidth();
    g_iconScale = iconScaleFor(width);
    g_iconBank.SetDeferredFormat(true);
    g_iconBank.Load(iconBankFileFor(width), true, cp_getPixelFormat());
    g_hdNativeBank.Load("hdnative_art.bbk", false, nullptr);
    packHDSheet();
}

void packHDSheet()
{
    g_hdSheet.SetContentScale(1.0);
    g_hdSheet.BeginRecording("hdsprite");
    g_hdSheet.RecordRestoreEntry(&g_hdMultiresBank, true);
    g_hdSheet.RecordRestoreEntry(&g_hdNativeBank, false);
    g_hdSheet.BuildFromBank();
    // The sheet holds the pictures now.
    g_hdMultiresBank.FreeImageData();
}

void takeIconBankForScreen()
{
    const int width = cp_getScreenWidth();
    const double scale = iconScaleFor(width);
    if (scale == g_iconScale && g_iconBank.DeferImageDataAgain())
        return;
    // Another size class of icons: that bank replaces this one, as a start at this width loads it.
    g_iconScale = scale;
    g_iconBank.SetDeferredFormat(true);
    g_iconBank.Load(iconBankFileFor(width), true, cp_getPixelFormat());
}

void repackHDMultiresBank()
{
    g_hdMultiresBank.DeferImageDataAgain();
}

void encodeWeaponBank()
{
    SpriteEncodeBank(&g_weaponBank, &getCommonNativeSheet(), false);
}

void buildIconSheet()
{
    g_iconSheet.Create(800, 480, 1024);
    g_iconSheet.SetContentScale(g_iconScale);
    g_iconSheet.ComputeTransform(cp_getScreenWidth(), cp_getScreenHeight());
    g_iconSheet.BeginRecording("iconssprite");
    g_iconSheet.RecordRestoreEntry(&g_iconBank, false);
    if (!RestoreState(&g_iconSheet, "iconssprite", false)) {
        g_iconSheet.BuildFromBank();
        // Like the other sheets' pages, each becomes a texture when it is first drawn (in the
        // shop): the intro's first frame does not carry a page it never shows.
        g_iconSheet.RecreateTexturesOnUse();
    }
    g_iconBank.FreeImageData();
}

void reformatGameSheets()
{
    getCommonNativeSheet().ConvertToDisplayFormat();
    g_hdSheet.ConvertToDisplayFormat();
    g_iconSheet.ConvertToDisplayFormat();
}

void recreateGameSheetTextures()
{
    g_hdSheet.RecreateTexturesOnUse();
}

void freeGameBanks()
{
    g_hdSheet.Free();
    g_iconSheet.Free();
    g_weaponBank.Free();
    g_iconBank.Free();
    g_hdNativeBank.Free();
    g_hdMultiresBank.Free();
    g_hdMultiresLoaded = false;
}

BankFile& getWeaponBank()
{
    return g_weaponBank;
}

BankFile& getIconBank()
{
    return g_iconBank;
}

BankFile& getHDNativeBank()
{
    return g_hdNativeBank;
}

BankFile& getHDMultiresBank()
{
    return g_hdMultiresBank;
}

SpriteSheet& getHDSheet()
{
    return g_hdSheet;
}

SpriteSheet& getIconSheet()
{
    return g_iconSheet;
}

double getIconScale()
{
    return g_iconScale;
}
