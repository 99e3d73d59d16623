// The terrain globals, exercised by Lua scripts against a small terrain of two plain images:
//
//   y 0  ........
//   y 1  ........
//   y 2  .....#..      # dirt, . air; 8 x 6
//   y 3  ########
//   y 4  ########
//   y 5  ########
#include "WeapScriptFixture.h"

#include "weapons/WeaponTerrain.h"

#include "graphics/Image.h"

namespace {

const PixelFormat kArgb = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
const PixelFormat kRgb = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);

class TerrainGlobalsTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        ASSERT_TRUE(mask.Create(8, 6));
        ASSERT_TRUE(image.Create(8, 6, &kArgb));
        for (int y = 3; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                mask.pixels[y * mask.pitch + x] = 1;
        mask.pixels[2 * mask.pitch + 5] = 1;
        weaponTerrain() = {&mask, &image};
    }
    void TearDown() override
    {
        weaponTerrain() = {};
        WeapScriptTest::TearDown();
    }
    // Runs a script of assertions; a failed one fails the test with its message.
    void Check(const std::string& script)
    {
        const size_t start = ScriptLog().size();
        EXPECT_EQ(Run(script), WEAPSCRIPT_OK) << ScriptLog().substr(start);
    }
    uint8_t MaskAt(int x, int y) const { return mask.pixels[y * mask.pitch + x]; }

    Image mask;
    Image image;
};

TEST_F(TerrainGlobalsTest, PixelsAreReadAndWrittenAtClampedPoints)
{
    Check(R"(
        boundSetPixel(8, 0, 7)
        assert(boundGetPixel(7, 0) == 7, 'x past the right edge writes the last column')
        boundSetPixel(0, 5, 9)
        assert(boundGetPixel(-5, 10000) == 9, 'reads clamp to (0, H - 1)')
        assert(boundGetPixel(3, 4) == 1 and boundGetPixel(3, 1) == 0)
        boundSetPixel(-1, -1, 300)
        assert(boundGetPixel(0, 0) == 255, 'a byte value')
        assert(getTerrainWidth() == 8 and getTerrainHeight() == 6)
        assert(getTerrainBottom() == getTerrainHeight() - 1)
    )");
    EXPECT_EQ(MaskAt(7, 0), 7);
    EXPECT_EQ(MaskAt(0, 5), 9);
}

TEST_F(TerrainGlobalsTest, ColoursGoThroughThePixelFormat)
{
    Check(R"(
        local c = RGBA() c.r = 10 c.g = 20 c.b = 30 c.a = 40
        setTerrainRGBA(1, 100, c)
        local d = getTerrainRGBA(1, 5)
        assert(d.r == 10 and d.g == 20 and d.b == 30 and d.a == 40, 'the same colour comes back')
        c.r = 99
        assert(getTerrainRGBA(1, 5).r == 10, 'the colour was copied in')
        local e = getTerrainRGBA(-3, -3)
        assert(e.r == 0 and e.g == 0 and e.b == 0 and e.a == 0)
    )");
    uint32_t stored;
    std::memcpy(&stored, image.pixels + 5 * image.pitch + 4, 4);
    EXPECT_EQ(stored, 0x280A141Eu);

    Image opaque;
    ASSERT_TRUE(opaque.Create(8, 6, &kRgb));
    weaponTerrain().image = &opaque;
    Check(R"(
        local c = RGBA() c.r = 1 c.g = 2 c.b = 3 c.a = 200
        setTerrainRGBA(0, 0, c)
        local d = getTerrainRGBA(0, 0)
        assert(d.r == 1 and d.b == 3 and d.a == 0, 'a format without alpha reads an alpha of 0')
    )");
}

TEST_F(TerrainGlobalsTest, WalksFollowTheSurface)
{
    Check(R"(
        local function same(t, x, y, d) return t[1] == x and t[2] == y and t[3] == d end
        -- Flat ground: left walks go left, right walks go right.
        assert(traceMoveToAirLeft(2, 3) == 3 and traceMoveToAirRight(2, 3) == 1)
        assert(same({traceLeft(3, 3, 3, 2)}, 1, 3, 3), 'two pixels left along the surface')
        assert(same({traceRight(1, 3, 1, 2)}, 3, 3, 1))
        -- The bump at (5, 2): a right walk climbs over it.
        assert(same({traceRight(3, 3, 1, 3)}, 5, 2, 0), 'the bump turns the walk upwards')
        assert(same({traceLeft(3, 4, 0, 1)}, 4, 4, 1), 'dirt on every side: the clockwise turn, right')
        assert(same({traceLeft(1, 1, 0, 1)}, 1, 2, 2), 'air on every side: down')
        assert(same({traceLeft(3, 6, 2, 1)}, 2, 6, 3), 'below the last row a left walk goes left')
        assert(same({traceRight(3, 6, 2, 1)}, 4, 6, 1))
        assert(same({traceLeft(3, 3, 1, 0)}, 3, 3, 1), 'no steps')
        assert(same({traceLeft(3, 3, 7, 5)}, 3, 3, 7), 'no such direction')
        assert(traceMoveToAirLeft(2, 5) == 3 and traceMoveToAirRight(2, 5) == 1, 'inside solid dirt')
        local x = traceLeft(0, 0, 0, 2147483647)
        assert(type(x) == 'number', 'a walk of any length ends')
        -- Shifting out of the corner below the bump: only x moves, against the motion.
        local sx, sy = traceShiftToAir(5.5, 3.25, 1, 1)
        assert(sx == 4.5 and sy == 3.25)
        sx, sy = traceShiftToAir(5.5, 3.25, -1, 1)
        assert(sx == 6.5, 'moving left and down, the corner on the right')
        sx, sy = traceShiftToAir(5.5, 3.25, 1, -1)
        assert(sx == 5.5, 'moving right and up there is no corner to leave')
        -- Slopes in degrees.
        assert(getTerrainAngle(2.5, 3.5, 0, 0, 0) == 0, 'no steps, no slope')
        assert(math.abs(getTerrainAngle(2.2, 3.7, 0, 0, 1) - 180) < 1e-4, 'flat ground')
    )");
}

TEST_F(TerrainGlobalsTest, WithoutATerrainTheGlobalsAnswerNeutrally)
{
    weaponTerrain() = {};
    Check(R"(
        boundSetPixel(1, 1, 5)
        assert(boundGetPixel(1, 1) == 0)
        assert(getTerrainWidth() == 0 and getTerrainHeight() == 0 and getTerrainBottom() == -1)
        setTerrainRGBA(0, 0, RGBA())
        assert(getTerrainRGBA(0, 0).r == 0)
        local x, y, d = traceLeft(1, 1, 0, 3)
        assert(type(x) == 'number' and type(d) == 'number')
        assert(getTerrainAngle(1, 1, 0, 0, 3) ~= nil)
    )");
}

} // namespace
