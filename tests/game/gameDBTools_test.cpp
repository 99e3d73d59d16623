/*
 * Tests the debug tools' input rules and the terrain brush. Typed tank values, memory limits and
 * file names go through small functions that bound or refuse them, so these are tested as plain
 * tables without a window. The brush tests paint on a generated terrain and read back both its
 * mask and its colours.
 */
#include "gamedebug/gameDBTools.h"
#include "gamedebug/terrainViewer.h"

#include "game/terrain/Terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <limits>

namespace {

TEST(TankViewer, TypedValuesAreBoundedBeforeTheyReachTheTank)
{
    struct Case {
        double (*bound)(double);
        double typed, stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Degrees wrap into 0 up to but not including 360: -30 + 360 is 330, and 725 - 720 is 5. The
    // other values are clamped, x to 15 to 785, y to at most 424 and power to 0 to 100, while a
    // NaN angle or power becomes 0.
    const Case cases[] = {
        {normaliseTankDegrees, -30, 330},  {normaliseTankDegrees, 725, 5},   {normaliseTankDegrees, 360, 0},
        {normaliseTankDegrees, -1e300, 0}, {normaliseTankDegrees, -720, 0},  {normaliseTankDegrees, nan, 0},
        {boundTankX, 900, 785},            {boundTankX, 5, 15},              {boundTankX, 400, 400},
        {boundTankY, 500, 424},            {boundTankY, -3, 0},              {boundTankPower, 150, 100},
        {boundTankPower, -1, 0},           {boundTankPower, nan, 0},
    };
    for (const Case& c : cases) {
        const double stored = c.bound(c.typed);
        // Also catches a NaN result, as any comparison with NaN is false.
        EXPECT_GE(stored, 0) << c.typed;
        EXPECT_NEAR(stored, c.stored, 1e-9) << c.typed;
    }
    // -1e-20 + 360 rounds to exactly 360 in a double, so adding a full turn is not enough here.
    EXPECT_LT(normaliseTankDegrees(-1e-20), 360) << "never 360 itself";
}

TEST(TankViewer, ShowsTheAngleThePanelShows)
{
    // The panel's 60 is the tank's 300; straight up is 90 either way, flat to the right is 0.
    const double cases[][2] = {{300, 60}, {60, 300}, {90, 270}, {270, 90}, {0, 0}, {180, 180}};
    // The conversion is 360 minus the angle, with 0 kept at 0, so applying it twice gives the
    // angle back.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(panelTankDegrees(c[0]), c[1]) << c[0];
        EXPECT_DOUBLE_EQ(panelTankDegrees(panelTankDegrees(c[0])), c[0]) << c[0];
    }
}

TEST(WeapLuaMemWatch, AMemoryLimitOf1024OrLessBecomes1024)
{
    EXPECT_EQ(boundWeapLuaMemoryLimit(500), 1024);
    EXPECT_EQ(boundWeapLuaMemoryLimit(-5), 1024);
    EXPECT_EQ(boundWeapLuaMemoryLimit(1025), 1025);
}

TEST(TerrainViewer, OnlyAPlainNameIsSaved)
{
    // Single dots are fine, but two in a row are refused even in the middle of a name.
    for (const char* name : {"terrain.png", "a..png.x", "x"})
        EXPECT_EQ(isPlainFileName(name), std::string(name) != "a..png.x") << name;
    for (const char* name : {"", "../up.png", "sub/t.png", "c:\\t.png", ".."})
        EXPECT_FALSE(isPlainFileName(name)) << name;
}

// The erase brush of one pixel makes air of solid ground and paints it white.
TEST(TerrainViewer, ErasingOnePixelMakesAirAndWhite)
{
    Terrain terrain;
    const PixelFormat format = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    ASSERT_TRUE(terrain.Generate(800, 425, TERRAIN_FLATS, format));
    const int x = 400, y = 420;
    ASSERT_NE(terrain.MaskAt(x, y), 0);
    TerrainBrush erase;
    erase.size = 1;
    erase.flags = 0;
    for (float& c : erase.colour)
        c = 1;
    paintTerrainBrush(terrain, erase, x, y);
    EXPECT_EQ(terrain.MaskAt(x, y), 0);
    const Image& image = terrain.ColorImage();
    uint32_t pixel = 0;
    // Copying the four bytes avoids reading a uint32_t through a byte pointer.
    std::memcpy(&pixel, image.pixels + size_t(y) * size_t(image.pitch) + size_t(x) * 4, 4);
    EXPECT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(terrain.MaskAt(x + 1, y), 0) << "one pixel only";

    // A square brush stays inside the terrain at its corner.
    TerrainBrush glue;
    glue.size = 36;
    glue.flags = 32;
    // Centred on the last column and row, so most of the square falls outside. The flags replace
    // the whole mask byte, giving 32 and not 128 | 32.
    paintTerrainBrush(terrain, glue, 799, 424);
    EXPECT_EQ(terrain.MaskAt(799, 424), 32);
}

} // namespace
