#include "weaponImages.h"

#include "weaponpacks.h"

#include "graphics/banks/ImageList.h"
#include "platform/display/cp_screen.h"

namespace {

BankFile* iconBank = nullptr;
BankFile* imageBank = nullptr;

Image* loadFromFolderOrBank(const char* name, BankFile* bank)
{
    const std::string path = weaponDataPath(name);
    if (path.empty())
        return nullptr;
    // Before the display has a format (tools, tests) the picture stays as it was read. After,
    // an 8-bit picture (a flame frame, a dirt mask, a palette) still keeps its values.
    const PixelFormat& display = *cp_getPixelFormat();
    const std::string file = resolveDataPath(path.c_str());
    if (display.bitsPerPixel == 0)
        return weaponImageList().Load(file.c_str(), nullptr, bank);
    return weaponImageList().LoadKeepingIndexed(file.c_str(), display, bank);
}

} // namespace

ImageList& weaponImageList()
{
    static ImageList images;
    return images;
}

Image* loadWeaponImage(const char* name)
{
    return loadFromFolderOrBank(name, imageBank);
}

void setWeaponImageBank(BankFile* bank)
{
    imageBank = bank;
}

void setWeaponIconBank(BankFile* bank)
{
    iconBank = bank;
}

Image* loadWeaponIcon(const char* name)
{
    return loadFromFolderOrBank(name, iconBank);
}
