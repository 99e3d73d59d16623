// The pictures the interface draws from: the cache banks that image objects fill, the
// root's own pictures, the sprite sheets they are packed into, and the engine's named banks.
#include "Zoom.h"

#include "core/pathnames.h"
#include "graphics/banks/ImageList.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_assert.h"
#include "platform/display/cp_screen.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

// The sheet takes the view's design size, page size and fit modes, and its transform comes from
// the screen's size at this moment. A new screen size therefore needs the sheet made again. With
// no view the sheet stays as it was.
void Zoom::CreateRootSpriteSheet(SpriteSheet& sheet)
{
    if (!view)
        return;
    sheet.Create(view->GetDesignWidth(), view->GetDesignHeight(), view->GetPageSize(), view->GetFitModeX(),
                 view->GetFitModeY());
    sheet.ComputeTransform(cp_getScreenWidth(), cp_getScreenHeight());
}

// OnResize and OnRetranslate call this first, then the root's own pass, then RebuildAllSprites.
// The bank and sheet lists end empty, so an index into them means nothing until they are filled
// again.
void Zoom::ReleaseImageCaches()
{
    for (auto& bank : imageCacheBanks)
        if (bank)
            bank->Clear();
    for (auto& sheet : imageCacheSheets)
        if (sheet)
            sheet->Destroy();
    imageCacheBanks.clear();
    imageCacheSheets.clear();
    // A kept listing would hide files added or removed since the folder was read.
    folderListings.clear();
    ++imageCacheGeneration;
    if (imageTable)
        imageTable->Clear();
    // Only the contents go: the sheet object stays, because RebuildSpriteSheet uses it again.
    if (spriteSheet)
        spriteSheet->Destroy();
}

// The folder is listed once and the listing answers later lookups. It is keyed by device and
// inode, so two spellings of one folder share it. A folder that cannot be identified is searched
// without a listing.
std::string Zoom::FindScaledFile(const std::string& name, double* scale, double* inverseScale)
{
    const double wanted = view->GetScale();
    const std::string folder = getFileDirectory(name.c_str());
    const std::string directory = folder.empty() ? std::string(".") : folder;
    CP_FILE_IDENTITY identity;
    if (!cp_folderIdentity(cp_path(directory.c_str()).c_str(), &identity))
        return getScaledFilename(name.c_str(), scale, inverseScale, wanted);
    // The second value is true only for an entry just made, so the folder is read on the first
    // lookup and not again until ReleaseImageCaches.
    auto [at, listed] = folderListings.try_emplace({identity.device, identity.inode});
    if (listed)
        at->second = FolderListing(directory);
    return getScaledFilename(name.c_str(), scale, inverseScale, wanted, at->second);
}

// Both the bank and the sheet at the index must exist. The loops over all banks check this before
// they call.
void Zoom::EncodeImageCacheListToSprite(bool rebuild, size_t index)
{
    CP_ASSERT(index < imageCacheBanks.size() && index < imageCacheSheets.size());
    ImageList* bank = imageCacheBanks[index].get();
    SpriteSheet* sheet = imageCacheSheets[index].get();
    CP_ASSERT(bank && sheet);
    if (!rebuild) {
        bank->AddNewToSpriteSheet(sheet, false);
        bank->UpdateSprites(sheet);
        return;
    }
    CreateRootSpriteSheet(*sheet);
    bank->AddToSpriteSheet(sheet, false);
    bank->RecreateTextures(sheet, true);
    // The next Draw sees the flag and refreshes the objects' sprites once, however many sheets
    // were rebuilt before it.
    spritesRebuilt = true;
}

void Zoom::RebuildSpriteSheet(bool rebuild)
{
    if (!rebuild) {
        imageTable->AddNewToSpriteSheet(spriteSheet.get(), false);
        imageTable->UpdateSprites(spriteSheet.get());
        return;
    }
    CreateRootSpriteSheet(*spriteSheet);
    imageTable->AddToSpriteSheet(spriteSheet.get(), false);
    imageTable->RecreateTextures(spriteSheet.get(), true);
    spritesRebuilt = true;
}

void Zoom::RebuildAllSprites()
{
    for (size_t i = 0; i < imageCacheBanks.size() && i < imageCacheSheets.size(); ++i)
        if (imageCacheBanks[i] && imageCacheSheets[i])
            EncodeImageCacheListToSprite(true, i);
    RebuildSpriteSheet(true);
}

// After an object was made: only the new pictures are placed.
void Zoom::TopUpSprites()
{
    for (size_t i = 0; i < imageCacheBanks.size() && i < imageCacheSheets.size(); ++i)
        if (imageCacheBanks[i] && imageCacheSheets[i])
            EncodeImageCacheListToSprite(false, i);
    RebuildSpriteSheet(false);
}

void Zoom::RefreshSpritesIfRebuilt()
{
    if (!spritesRebuilt)
        return;
    root.RefreshSprites(true);
    spritesRebuilt = false;
}

// The bank is kept by pointer, so it must live as long as it can be found. Both lists grow
// together, since FindImageBank uses one index for the two.
bool Zoom::RegisterImageBank(BankFile* bank, const char* name)
{
    if (!bank || !name || !*name)
        return false;
    imageBankNames.push_back(name);
    imageBanks.push_back(bank);
    return true;
}

// The match is exact, case included. Of two banks under one name, the one registered first is
// found.
BankFile* Zoom::FindImageBank(const std::string& name) const
{
    for (size_t i = 0; i < imageBankNames.size(); ++i)
        if (imageBankNames[i] == name)
            return imageBanks[i];
    return nullptr;
}

// Empties one bank and lets the image objects in the tree fill it again, which drops the pictures
// none of them asks for.
void Zoom::OptimizeImageCacheBankMemory(int bank)
{
    if (bank < 0 || size_t(bank) >= imageCacheBanks.size() || size_t(bank) >= imageCacheSheets.size() ||
        !imageCacheBanks[size_t(bank)] || !imageCacheSheets[size_t(bank)])
        return;
    imageCacheBanks[size_t(bank)]->Clear();
    ++imageCacheGeneration;
    CreateRootSpriteSheet(*imageCacheSheets[size_t(bank)]);
    std::vector<ZObject*> users;
    root.FindAllByAttribute(users, "imageCacheBank", std::to_string(bank), 0, 0);
    for (ZObject* object : users)
        if (object->GetTag() == "IMAGE")
            object->ReloadImageSource();
    // Packing comes after the reloads, so the new sheet holds what they put into the bank.
    EncodeImageCacheListToSprite(true, size_t(bank));
}
