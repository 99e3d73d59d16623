/*
 * Turns existing dirt into rubber or glue by setting a bit in the mask and tinting the colour
 * image. Both public functions go through markDirt and differ in the bit and tint they pass.
 */
#include "dirtMarks.h"

#include "graphics/images/Image.h"
#include "graphics/raster/drawingSurface.h"
#include "platform/cp_app.h"
#include "weapons/WeaponTerrain.h"

namespace {

constexpr uint8_t MARK_OPACITY = 200;

void markDirt(int32_t x, int32_t y, int32_t t, uint8_t bit, uint8_t red, uint8_t green, uint8_t blue)
{
    WeaponTerrain& terrain = weaponTerrain();
    Image* mask = terrain.mask;
    if (t < 1 || !mask || !mask->pixels)
        return;
    // The colour image has no pixels while there is no display format.
    const bool coloured = terrain.image && terrain.image->pixels;
    // Thickness 3 at (10, 10) covers 8 to 12 in both directions, a side of 5.
    const int32_t top = y - t + 1, left = x - t + 1;
    if (top < 0 || left < 0)
        return;
    if (coloured)
        setDrawingSurface(*terrain.image);
    for (int32_t row = top; row <= y + t - 1 && row < terrain.Height(); ++row)
        for (int32_t column = left; column <= x + t - 1 && column < terrain.Width(); ++column) {
            uint8_t& value = mask->pixels[row * mask->pitch + column];
            // Air stays air, and dirt already of this kind is skipped, so repeated marking does
            // not deepen its tint.
            if (value == 0 || (value & bit))
                continue;
            // 0x9f clears both kind bits and keeps the others: 0x45 marked as glue becomes 0x05,
            // then 0x25.
            value = uint8_t((value & 0x9f) | bit);
            if (coloured)
                blendRectOnSurface(column, row, column, row, red, green, blue, MARK_OPACITY);
        }
}

} // namespace

void markBouncyDirt(int32_t x, int32_t y, int32_t thickness)
{
    cp_assertGameThread("markBouncyDirt");
    markDirt(x, y, thickness, DIRT_RUBBER_BIT, 248, 37, 251);
}

void markGlueDirt(int32_t x, int32_t y, int32_t thickness)
{
    cp_assertGameThread("markGlueDirt");
    markDirt(x, y, thickness, DIRT_GLUE_BIT, 233, 233, 0);
}
