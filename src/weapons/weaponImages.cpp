#include "weaponImages.h"

#include "weaponpacks.h"

#include "graphics/ImageList.h"
#include "platform/cp_screen.h"

namespace {

BankFile* iconBank = nullptr;

// Icons are drawn as sprites, so they are converted to the display's format. The weapon
// objects' pictures keep 8 bits when they have them: plasma frames, fire and fog frames and
// the explosion's palette images are read as palette indices and colour tables.
Image* loadFromFolderOrBank(const char* name, BankFile* bank, bool keepPaletted)
{
    const std::string path = weaponDataPath(name);
    if (path.empty())
        return nullptr;
    // Before the display has a format (tools, tests) the picture stays as it was read.
    const PixelFormat& display = *cp_getPixelFormat();
    const std::string file = resolveDataPath(path.c_str());
    if (display.bitsPerPixel == 0)
        return weaponImageList().Load(file.c_str(), nullptr, bank);
    if (keepPaletted)
        return weaponImageList().Load(file.c_str(), &display, bank);
    return weaponImageList().LoadFormatted(file.c_str(), display, bank);
}

} // namespace

ImageList& weaponImageList()
{
    static ImageList images;
    return images;
}

Image* loadWeaponImage(const char* name)
{
    return loadFromFolderOrBank(name, nullptr, true);
}

void setWeaponIconBank(BankFile* bank)
{
    iconBank = bank;
}

Image* loadWeaponIcon(const char* name)
{
    return loadFromFolderOrBank(name, iconBank, false);
}
