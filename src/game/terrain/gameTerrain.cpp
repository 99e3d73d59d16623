#include "gameTerrain.h"

#include "Terrain.h"
#include "game/match/Match.h"
#include "game/effects/gameEffects.h"

#include "common/art/commonBanks.h"

#include "graphics/images/Image.h"
#include "platform/display/cp_screen.h"
#include "weapons/WeaponTerrain.h"

namespace {

// The particle lists hold the game's particle mask; it borrows the terrain mask's bytes, so
// every cut and every pile of dirt hides particles at once.
void showMaskToParticles(const Image& mask)
{
    Image& view = getGameParticleMask();
    static_cast<ImageFields&>(view) = ImageFields();
    view.pixels = mask.pixels;
    view.width = mask.width;
    view.height = mask.height;
    view.pitch = mask.pitch;
    view.format = mask.format;
    view.dataSize = mask.dataSize;
    view.clipX2 = mask.width - 1;
    view.clipY2 = mask.height - 1;
    view.borrowed = 1;
}

} // namespace

Terrain& getTerrain()
{
    return getMatch().terrain;
}

void forgetGameTerrain()
{
    WeaponTerrain& scripts = weaponTerrain();
    scripts.mask = nullptr;
    scripts.image = nullptr;
    static_cast<ImageFields&>(getGameParticleMask()) = ImageFields();
}

bool generateGameTerrain(int32_t width, int32_t height, int32_t type)
{
    Terrain& terrain = getTerrain();
    // The strata paint the rock pictures of the native bank.
    terrain.SetArtBank(&getCommonNativeBank());
    if (!terrain.Generate(width, height, type, *cp_getPixelFormat()))
        return false;
    WeaponTerrain& scripts = weaponTerrain();
    scripts.mask = &terrain.Mask();
    scripts.image = &terrain.ColorImage();
    showMaskToParticles(terrain.Mask());
    return true;
}
