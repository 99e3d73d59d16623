// The weapon images, the scratch bank of terrain blocks and the sound cache, as the weapon
// scripts reach them.
#include "weapons/ScratchBank.h"
#include "weapons/WeaponTerrain.h"
#include "weapons/imagePixels.h"
#include "weapglobals.h"
#include "weapons/packs/weaponImages.h"

#include "common/sound/SoundCache.h"
#include "graphics/images/Image.h"
#include "graphics/banks/ImageList.h"
#include "lua/LuaFunction.h"

#include <string>

namespace {

// The image at a position of the weapon image list, or null outside it.
const Image* imageAt(int position)
{
    // The range test comes before GetByIndex, so the list is never asked for a bad position. With
    // 3 images, 0 to 2 are looked up, while -1 and 3 give null.
    const ImageList& images = weaponImageList();
    return position >= 0 && position < images.GetCount() ? images.GetByIndex(position) : nullptr;
}

// Reads the image's separate alpha image, not its colours. A bad position, an image without alpha
// and a flag set with no alpha image behind it all give 0, the same as a mask pixel of 0.
int getImageMask(int position, int x, int y)
{
    const Image* image = imageAt(position);
    const Image* mask = image && image->hasAlphaImage ? image->alphaImage : nullptr;
    // Only the low byte of the pixel counts: 0x1FF would come back as 255.
    return mask ? int(readImagePixel(*mask, x, y) & 0xFF) : 0;
}

RGBA getImageRGBA(int position, int x, int y)
{
    const Image* image = imageAt(position);
    // A position outside the list gives a value-initialised RGBA instead of an error in the
    // script.
    return image ? readImageRGBA(*image, x, y) : RGBA{};
}

} // namespace

// The functions bound here fetch the image list, terrain, bank and sound cache anew on each call.
// Nothing is captured at registration, so a later change of terrain needs no new registration.
void registerImageGlobals(lua_State* L)
{
    kvlua::def(L, "getImagePosition", [](std::string name) { return int(weaponImageList().Find(name.c_str())); });
    // A width or height of 0 is how a script sees that the position holds no image.
    kvlua::def(L, "getImageWidth", [](int position) { return imageAt(position) ? imageAt(position)->width : 0; });
    kvlua::def(L, "getImageHeight", [](int position) { return imageAt(position) ? imageAt(position)->height : 0; });
    kvlua::def(L, "getImageMask", &getImageMask);
    kvlua::def(L, "getImageRGBA", &getImageRGBA);

    // The slot chosen here is the one a script passes again to pasteTerrain or to the bank pixel
    // functions.
    kvlua::def(L, "copyTerrain", [](int slot, int x, int y, int w, int h) {
        getScratchBank().Copy(weaponTerrain(), slot, x, y, w, h);
    });
    kvlua::def(L, "pasteTerrain", [](int slot, int x, int y, int w, int h, int sx, int sy) {
        getScratchBank().Paste(weaponTerrain(), slot, x, y, w, h, sx, sy);
    });
    // For a position outside the list imageAt passes on a null image, so CopyMasked, and likewise
    // PasteMasked, decides what a missing mask means.
    kvlua::def(L, "copyTerrainMasked", [](int slot, int image, int x, int y, int w, int h) {
        getScratchBank().CopyMasked(weaponTerrain(), slot, imageAt(image), x, y, w, h);
    });
    kvlua::def(L, "pasteTerrainMasked", [](int slot, int image, int x, int y, int w, int h, int sx, int sy) {
        getScratchBank().PasteMasked(weaponTerrain(), slot, imageAt(image), x, y, w, h, sx, sy);
    });
    kvlua::def(L, "getBankPixel", [](int slot, int x, int y) { return int(getScratchBank().GetPixel(slot, x, y)); });
    kvlua::def(L, "setBankPixel",
               [](int slot, int x, int y, uint8_t value) { getScratchBank().SetPixel(slot, x, y, value); });
    kvlua::def(L, "getBankRGBA", [](int slot, int x, int y) { return getScratchBank().GetRGBA(slot, x, y); });
    kvlua::def(L, "setBankRGBA",
               [](int slot, int x, int y, RGBA colour) { getScratchBank().SetRGBA(slot, x, y, colour); });

    kvlua::def(L, "getSoundPosition", [](std::string name) { return getSoundCache().CacheFind(name.c_str()); });
    kvlua::def(L, "getSoundPositionWithSuffix",
               [](std::string text) { return getSoundCache().CacheFindSuffix(text.c_str()); });
    // Takes an index as the two lookups above return it. The second argument is fixed, so a script
    // chooses only the sound.
    kvlua::def(L, "playSound", [](int index) { getSoundCache().CachePlay(index, -1); });
}
