/*
 * Reads and writes single terrain cells for the weapon objects, asking weaponTerrain() afresh in
 * each call so that no pointer to a terrain is kept here.
 */
#include "objectTerrain.h"

#include "graphics/images/Image.h"
#include "graphics/raster/drawingSurface.h"
#include "graphics/raster/primitives8.h"
#include "weapons/WeaponTerrain.h"

#include <algorithm>

int32_t objectTerrainWidth()
{
    return weaponTerrain().Width();
}

int32_t objectTerrainHeight()
{
    return weaponTerrain().Height();
}

uint8_t terrainMaskAt(int32_t x, int32_t y)
{
    const WeaponTerrain& terrain = weaponTerrain();
    const int32_t w = terrain.Width(), h = terrain.Height();
    if (w <= 0 || h <= 0)
        return 0;
    // In a terrain 800 wide, x = -5 reads column 0 and x = 900 reads column 799.
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return terrain.mask->pixels[y * terrain.mask->pitch + x];
}

const Image& objectTerrainMask()
{
    // Static, so the returned reference stays valid after the call.
    static const Image none;
    const Image* mask = weaponTerrain().mask;
    return mask ? *mask : none;
}

void putTerrainMask(int32_t x, int32_t y, uint8_t value)
{
    const WeaponTerrain& terrain = weaponTerrain();
    const int32_t w = terrain.Width(), h = terrain.Height();
    if (w <= 0 || h <= 0)
        return;
    putPixel8(terrain.mask->pixels, terrain.mask->pitch, ClipRect{0, 0, w - 1, h - 1}, x, y, value);
}

void putTerrainColor(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b)
{
    const WeaponTerrain& terrain = weaponTerrain();
    if (!terrain.image || !terrain.image->pixels)
        return;
    // putPixel takes no target of its own, so the surface must be set first; nothing here restores
    // the earlier one.
    setDrawingSurface(*terrain.image);
    putPixel(x, y, r, g, b);
}
