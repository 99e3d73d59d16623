/*
 * Keeps two art banks in globals: the native one and the multi-resolution one chosen for the
 * design scale. setCommonMultiresBankfile stores names and scales in the common config, the load
 * functions read them from there, and g_multiresIndex remembers the choice. The scale factor and
 * the restore list need that choice, so loadCommonMultiresBankfile has to come before them.
 */
#include "commonBanks.h"

#include "common/commonServices.h"
#include "commonSheets.h"
#include "common/commonState.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/display/cp_screen.h"

namespace {

BankFile g_nativeBank;
BankFile g_multiresBank;
// Index into the config's multiresBankFiles and multiresScales; -1 while no bank is chosen.
int g_multiresIndex = -1;

bool requireBankFiles(const char* operation)
{
    if (commonState().config.bankFilesConfigured)
        return true;
    failCommonStep(operation);
    return false;
}

} // namespace

void setCommonMultiresBankfile(const char* nativeBank, const char* const* multiresBanks, const double* scales,
                               int count, double threshold)
{
    CommonConfig& config = commonState().config;
    config.bankFilesConfigured = true;
    config.nativeBankFile = nativeBank ? nativeBank : "";
    config.multiresBankFiles.clear();
    config.multiresScales.clear();
    for (int i = 0; i < count; ++i) {
        // A null name becomes an empty one instead of being skipped, so that files and scales keep
        // the same index.
        config.multiresBankFiles.emplace_back(multiresBanks[i] ? multiresBanks[i] : "");
        config.multiresScales.push_back(scales[i]);
    }
    config.multiresThreshold = threshold;
    // The old index could lie past the end of the new lists, and keeping it would let the next
    // load mistake a new file for the one already loaded.
    g_multiresIndex = -1;
}

bool loadCommonMultiresBankfile(double designScale)
{
    if (!requireBankFiles("loadCommonMultiresBankfile"))
        return false;
    const CommonConfig& config = commonState().config;
    if (config.multiresScales.empty())
        return false;
    const int index = selectCommonMultiresIndex(config.multiresScales.data(), int(config.multiresScales.size()),
                                                config.multiresThreshold, designScale);
    if (index == g_multiresIndex)
        return false;
    g_multiresBank.Free();
    // Its pictures only go onto the native sheet, whose cache usually holds them already.
    g_multiresBank.SetDeferredFormat(true);
    g_multiresBank.Load(config.multiresBankFiles[size_t(index)].c_str(), true, cp_getPixelFormat());
    // Set whatever Load answered, so a file that failed is not tried again until another index is
    // chosen or this one is put back to -1.
    g_multiresIndex = index;
    return true;
}

bool loadCommonNativeBankfile()
{
    if (!requireBankFiles("loadCommonNativeBankfile"))
        return false;
    return g_nativeBank.Load(commonState().config.nativeBankFile.c_str(), false, nullptr);
}

double loadedCommonMultiresbankfileScaleFactor()
{
    if (!requireBankFiles("loadedCommonMultiresbankfileScaleFactor"))
        return 1.0;
    if (g_multiresIndex < 0) {
        failCommonStep("loadedCommonMultiresbankfileScaleFactor");
        return 1.0;
    }
    return commonState().config.multiresScales[size_t(g_multiresIndex)];
}

void spriteCacheCommonBankfiles()
{
    if (!requireBankFiles("spriteCacheCommonBankfiles"))
        return;
    if (g_multiresIndex < 0) {
        failCommonStep("spriteCacheCommonBankfiles");
        return;
    }
    SpriteSheet& sheet = getCommonNativeSheet();
    // The list gets the addresses of the globals, which stay the same when another scale is loaded
    // into g_multiresBank.
    sheet.RecordRestoreEntry(&g_multiresBank, true);
    sheet.RecordRestoreEntry(&g_nativeBank, false);
}

void reformatCommonBankfiles(const PixelFormat& format)
{
    g_multiresBank.Reformat(format);
    g_nativeBank.Reformat(format);
}

void freeCommonBankfiles()
{
    g_nativeBank.Free();
    g_multiresBank.Free();
    g_multiresIndex = -1;
}

BankFile& getCommonNativeBank()
{
    return g_nativeBank;
}

BankFile& getCommonMultiresBank()
{
    return g_multiresBank;
}
