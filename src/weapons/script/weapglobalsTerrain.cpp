// Reading and changing the terrain pixel by pixel, its size, and walks along its surface.
#include "weapons/WeaponTerrain.h"
#include "weapons/imagePixels.h"
#include "weapons/terrainSurface.h"
#include "weapglobals.h"

#include "graphics/images/Image.h"
#include "lua/LuaFunction.h"

#include <tuple>

namespace {

// The terrain's images, or an image without pixels while there is none.
const Image& noImage()
{
    // Static, so the reference handed out stays valid after the return. It is const because every
    // caller shares it; writers must go through maskImage or colourImage instead.
    static const Image empty;
    return empty;
}
Image* maskImage()
{
    // The pointer is read from the terrain on each call and may be null, so it should not be kept
    // across a change of terrain.
    return weaponTerrain().mask;
}
const Image& mask()
{
    return maskImage() ? *maskImage() : noImage();
}
Image* colourImage()
{
    // Unlike the mask, the colour image has no empty substitute here, so its users test for null
    // themselves.
    return weaponTerrain().image;
}

std::tuple<double, double> traceShiftToAir(double x, double y, double vx, double vy)
{
    // x and y are this function's own copies, which shiftToAir moves; the pair carries the new
    // position back, since Lua numbers cannot be changed by the callee.
    shiftToAir(mask(), x, y, vx, vy);
    return {x, y};
}

// The direction is returned with the position so that a script can pass all three to the next call
// and continue the walk where it stopped.
std::tuple<int, int, int> traceLeft(int x, int y, int direction, int steps)
{
    traceSurfaceLeft(mask(), x, y, direction, steps);
    return {x, y, direction};
}

std::tuple<int, int, int> traceRight(int x, int y, int direction, int steps)
{
    traceSurfaceRight(mask(), x, y, direction, steps);
    return {x, y, direction};
}

} // namespace

void registerTerrainGlobals(lua_State* L)
{
    kvlua::def(L, "boundGetPixel", [](int x, int y) { return int(readImagePixel(mask(), x, y)); });
    // Tests the real pointer rather than using mask(), whose fallback is shared and const. Without
    // a mask the write is dropped silently.
    kvlua::def(L, "boundSetPixel", [](int x, int y, uint8_t value) {
        if (Image* image = maskImage())
            writeImagePixel(*image, x, y, value);
    });
    // With no colour image the result is a value-initialised RGBA, which a script cannot tell from
    // a pixel of that same value.
    kvlua::def(L, "getTerrainRGBA", [](int x, int y) {
        return colourImage() ? readImageRGBA(*colourImage(), x, y) : RGBA{};
    });
    kvlua::def(L, "setTerrainRGBA", [](int x, int y, RGBA colour) {
        if (Image* image = colourImage())
            writeImageRGBA(*image, x, y, colour);
    });
    // Rows count from 0, so a terrain 480 high has its bottom at 479, and a height of 0 gives -1.
    kvlua::def(L, "getTerrainBottom", [] { return weaponTerrain().Height() - 1; });
    kvlua::def(L, "getTerrainWidth", [] { return weaponTerrain().Width(); });
    kvlua::def(L, "getTerrainHeight", [] { return weaponTerrain().Height(); });
    kvlua::def(L, "traceShiftToAir", &traceShiftToAir);
    kvlua::def(L, "traceMoveToAirLeft", [](double x, double y) { return airDirectionLeft(mask(), x, y); });
    kvlua::def(L, "traceMoveToAirRight", [](double x, double y) { return airDirectionRight(mask(), x, y); });
    kvlua::def(L, "traceLeft", &traceLeft);
    kvlua::def(L, "traceRight", &traceRight);
    kvlua::def(L, "getTerrainAngle", [](double x, double y, double vx, double vy, int steps) {
        return terrainAngle(mask(), x, y, vx, vy, steps);
    });
}
