/*
 * Shares one static terrain record between callers and takes its size from the mask, not the
 * image.
 */
#include "WeaponTerrain.h"

#include "graphics/images/Image.h"

int WeaponTerrain::Width() const
{
    return mask && mask->pixels ? mask->width : 0;
}

int WeaponTerrain::Height() const
{
    return mask && mask->pixels ? mask->height : 0;
}

WeaponTerrain& weaponTerrain()
{
    static WeaponTerrain terrain;
    return terrain;
}
