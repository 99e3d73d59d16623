// The terrain globals, exercised by Lua scripts against a small terrain of two plain images:
//
//   y 0  ........
//   y 1  ........
//   y 2  .....#..      # dirt, . air; 8 x 6
//   y 3  ########
//   y 4  ########
//   y 5  ########
#include "WeapScriptFixture.h"

#include "weapons/ScratchBank.h"
#include "weapons/WeaponTerrain.h"
#include "weapons/packs/weaponImages.h"

#include "graphics/images/Image.h"
#include "graphics/banks/ImageList.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const PixelFormat kArgb = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
const PixelFormat kRgb = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);

// The terrain holds only pointers to the two member images, so TearDown clears it before they are
// destroyed with the fixture. Both are built afresh for each test.
class TerrainGlobalsTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        std::filesystem::create_directories(folders.Data("weapdata"));
        ASSERT_TRUE(mask.Create(8, 6));
        ASSERT_TRUE(image.Create(8, 6, &kArgb));
        for (int y = 3; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                mask.pixels[y * mask.pitch + x] = 1;
        mask.pixels[2 * mask.pitch + 5] = 1;
        // Every colour pixel its own: 0x00XY0000 + mask byte.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // Red carries the position, x in its high four bits and y in its low four, and
                // blue carries the mask byte. Dirt at (7, 3) is 0x00730001, so red is 0x73 and
                // blue 1. The mask has to be filled first, since MaskAt reads it.
                const uint32_t colour = uint32_t(x) << 20 | uint32_t(y) << 16 | MaskAt(x, y);
                std::memcpy(image.pixels + y * image.pitch + x * 4, &colour, 4);
            }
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
    // Both images, byte for byte.
    std::string Snapshot() const
    {
        return std::string(reinterpret_cast<const char*>(mask.pixels), size_t(mask.dataSize)) +
               std::string(reinterpret_cast<const char*>(image.pixels), size_t(image.dataSize));
    }
    // An 8-bit selection image of the weapon image list, saved and loaded as a file; its
    // position in the list.
    int Selection(const std::string& name, int width, int height, const std::vector<int>& selectedPixels)
    {
        Image selection;
        EXPECT_TRUE(selection.Create(width, height));
        // Indices count row by row: with width 2, index 3 is row 3 / 2 = 1 and column 3 % 2 = 1.
        // The value 255 marks the pixel as selected.
        for (int index : selectedPixels)
            selection.pixels[(index / width) * selection.pitch + index % width] = 255;
        const std::string path = "weapdata\\" + name + ".bmp";
        EXPECT_TRUE(selection.SaveBMP(path.c_str()));
        EXPECT_NE(weaponImageList().Load(path.c_str()), nullptr);
        return weaponImageList().Find(path.c_str());
    }

    Image mask;
    Image image;
};

TEST_F(TerrainGlobalsTest, PixelsAreReadAndWrittenAtClampedPoints)
{
    // In a terrain 8 wide, x 8 becomes 7, and (-5, 10000) becomes (0, 5), where the 9 was just
    // written. The value is limited too: 300 is stored as 255, not wrapped to 300 - 256 = 44.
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
    // Row 100 was clamped to 5, and column 1 starts 4 bytes into the row. From the highest byte
    // down the stored value is alpha 40 = 0x28, red 10 = 0x0A, green 20 = 0x14 and blue 30 = 0x1E.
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

// The walks take x, y, a direction and a number of steps, and return the point and direction they
// end with. Directions run clockwise: 0 up, 1 right, 2 down, 3 left. From (3, 3) going right,
// three steps lead over (4, 3) and (5, 3) up to (5, 2), so the direction ends as 0.
TEST_F(TerrainGlobalsTest, WalksFollowTheSurface)
{
    // traceShiftToAir takes a point and its motion. At (5.5, 3.25) with motion (1, 1), x goes one
    // pixel back to 4.5, and with (-1, 1) it goes to 6.5. Flat ground has an angle of 180, while 0
    // is the answer when no steps are asked for.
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
    // Both pointers become null. The bottom is the height minus 1, so it answers -1 here. For the
    // walk only the types of the results are checked, not their values.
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

TEST_F(TerrainGlobalsTest, CopyingIntoTheScratchBank)
{
    // copyTerrain(4, 5, 2, 6, 2) asks for columns 5 to 10, of which 5 to 7 exist: slot columns 0
    // to 2 are filled and 3 to 5 stay zero. Slot pixel (2, 1) is therefore terrain (7, 3), with
    // red 0x73. A negative start moves to 0 and the size is kept, so pixel (1, 1) of slot 5 is
    // terrain (1, 1), with red 0x11.
    Check(R"(
        copyTerrain(3, 0, 0, 2, 2)
        assert(getBankPixel(1, 0, 0) == 0 and getBankRGBA(1, 0, 0).r == 0, 'slots 0 to 2 are empty')
        assert(getBankPixel(3, 0, 1) == 0 and getBankPixel(3, 1, 0) == 0)
        -- A block past the right edge: the columns that exist, the others zero.
        copyTerrain(4, 5, 2, 6, 2)
        assert(getBankPixel(4, 0, 0) == 1 and getBankPixel(4, 0, 1) == 1, 'column 5: the bump and the ground')
        assert(getBankPixel(4, 1, 0) == 0 and getBankPixel(4, 2, 1) == 1)
        assert(getBankPixel(4, 3, 1) == 0 and getBankPixel(4, 5, 1) == 0, 'past the terrain: zero')
        assert(getBankRGBA(4, 2, 1).r == 0x73 and getBankRGBA(4, 2, 1).b == 1 and getBankRGBA(4, 3, 1).r == 0)
        assert(getBankPixel(4, 100, 100) == 0 and getBankPixel(4, -1, -1) == 1, 'points clamp into the slot')
        -- Negative coordinates start the block at the edge; it still lands at (0, 0).
        copyTerrain(5, -3, -3, 2, 2)
        assert(getBankRGBA(5, 1, 1).r == 0x11)
        setBankPixel(5, 9, 9, 42)
        assert(getBankPixel(5, 1, 1) == 42)
        local c = RGBA() c.r = 1 c.g = 2 c.b = 3 c.a = 4
        setBankRGBA(5, 0, 0, c)
        local d = getBankRGBA(5, 0, 0)
        assert(d.r == 1 and d.g == 2 and d.b == 3 and d.a == 4)
        -- Slots that are not there, and sizes that are refused.
        setBankPixel(-1, 0, 0, 9) setBankPixel(99, 0, 0, 9) setBankRGBA(99, 0, 0, c)
        assert(getBankPixel(-1, 0, 0) == 0 and getBankPixel(99, 0, 0) == 0 and getBankRGBA(99, 0, 0).a == 0)
        copyTerrain(6, 0, 0, 0, 5)
        assert(getBankPixel(6, 0, 0) == 0, 'an empty block makes no slot')
        copyTerrain(-1, 0, 0, 2, 2)
        copyTerrain(256, 0, 0, 2, 2)
        copyTerrain(7, 0, 0, 5000, 2)
        assert(getBankPixel(7, 0, 5) == 0)
    )");
    // The bank grows up to the slot asked for, so slot 7 makes 8 slots, 0 to 7, even though its
    // width of 5000 is refused. Slots -1 and 256 leave the count alone.
    EXPECT_EQ(getScratchBank().SlotCount(), 8) << "slot 7 was made, empty; 256 is past the bank";
    host().Init();
    EXPECT_EQ(getScratchBank().SlotCount(), 0) << "the host's Init empties the bank";
}

TEST_F(TerrainGlobalsTest, PastingPutsBackWhatWasCopied)
{
    const std::string before = Snapshot();
    // The loops overwrite exactly the copied block, columns 1 to 4 of rows 2 to 4, in the mask and
    // in the colours, so the paste has to bring back both.
    Check(R"(
        copyTerrain(0, 1, 2, 4, 3)
        for y = 2, 4 do for x = 1, 4 do boundSetPixel(x, y, 0) setTerrainRGBA(x, y, RGBA()) end end
        pasteTerrain(0, 1, 2, 4, 3, 0, 0)
    )");
    EXPECT_EQ(Snapshot(), before) << "paste after copy restores the terrain";

    // Unlike a copy, a paste at a negative x drops columns: at -5 the slot's column 5 lands at 0
    // and column 7 at 2. With x 6 and sx 2, slot columns 2 and 3 land at 6 and 7, and the rest
    // falls off the edge. An sx of 100 becomes 7, which leaves one column to paste, so (1, 0)
    // still holds 0x63 from the first paste.
    Check(R"(
        copyTerrain(1, 0, 3, 8, 1)       -- the row y = 3
        pasteTerrain(1, -5, 0, 8, 1, 0, 0)
        assert(getTerrainRGBA(0, 0).r == 0x53 and getTerrainRGBA(2, 0).r == 0x73, 'columns 5 to 7 at 0 to 2')
        assert(boundGetPixel(0, 0) == 1, 'with their dirt')
        assert(getTerrainRGBA(3, 0).r == 0x30 and boundGetPixel(3, 0) == 0, 'the rest as it was')
        pasteTerrain(1, 6, 1, 8, 1, 2, 0)
        assert(getTerrainRGBA(6, 1).r == 0x23 and getTerrainRGBA(7, 1).r == 0x33, 'cut at the right edge')
        pasteTerrain(1, 0, 0, 8, 1, 100, 0)
        assert(getTerrainRGBA(0, 0).r == 0x73 and getTerrainRGBA(1, 0).r == 0x63, 'sx clamps to the last column')
    )");
    const std::string after = Snapshot();
    // Column 8 is just past the right edge, and a block 8 wide at -9 ends at column -2. Slot 2 was
    // not filled in this test, -1 is no slot, and the last block has no width.
    Check("pasteTerrain(1, 8, 0, 4, 1, 0, 0) pasteTerrain(1, -9, 0, 8, 1, 0, 0) pasteTerrain(2, 0, 0, 4, 4, 0, 0) "
          "pasteTerrain(-1, 0, 0, 4, 4, 0, 0) pasteTerrain(1, 0, 0, 0, 1, 0, 0)");
    EXPECT_EQ(Snapshot(), after) << "nothing inside the terrain, no slot, nothing to paste";
}

TEST_F(TerrainGlobalsTest, MaskedCopiesAndPastesTakeOnlyTheSelectedPixels)
{
    const int corner = Selection("corner", 2, 2, {3});
    const int none = Selection("none", 2, 2, {});
    const int wide = Selection("wide", 3, 2, {0, 1, 2, 3, 4, 5});
    // Lua locals last for one script only, so this line is put in front of each script that names
    // the selections.
    const std::string positions = "local corner, none, wide = " + std::to_string(corner) + ", " +
                                  std::to_string(none) + ", " + std::to_string(wide) + "\n";
    // The arguments are slot, selection, x, y, width and height, and the selection must have the
    // block's size. Only (1, 1) is set in corner, so (0, 0) keeps its 77 while (1, 1) takes
    // terrain (1, 1), red 0x11. Slot 3 is copied from rows 3 and 4, which are dirt, so its zeros
    // show that nothing was taken.
    Check(positions + R"(
        copyTerrain(0, 4, 4, 2, 2)
        setBankPixel(0, 0, 0, 77)
        copyTerrainMasked(0, corner, 0, 0, 2, 2)
        assert(getBankPixel(0, 0, 0) == 77, 'an unselected pixel keeps its content')
        assert(getBankRGBA(0, 1, 1).r == 0x11, 'the selected one is copied')
        copyTerrainMasked(0, none, 0, 0, 3, 3)
        assert(getBankPixel(0, 0, 0) == 77, 'a selection of another size does nothing')
        copyTerrainMasked(2, wide, 0, 0, 2, 2)
        assert(getBankPixel(1, 0, 0) == 0, 'but the bank has grown')
        copyTerrainMasked(3, none, 0, 3, 2, 2)
        assert(getBankPixel(3, 0, 0) == 0 and getBankPixel(3, 1, 1) == 0, 'a slot made afresh stays zero')
        copyTerrainMasked(0, 999, 0, 0, 2, 2)
        assert(getBankPixel(0, 0, 0) == 77, 'no such image')
    )");
    const std::string before = Snapshot();
    Check(positions + "pasteTerrainMasked(0, none, 0, 0, 2, 2, 0, 0) pasteTerrainMasked(0, wide, 0, 0, 2, 2, 0, 0)");
    EXPECT_EQ(Snapshot(), before) << "an empty selection, or one of another size, changes nothing";
    // The selection is cut together with the slot: placed at (-1, -1), only pixel (1, 1) falls
    // inside the terrain, at (0, 0). Placed at (2, 0), the same pixel lands at (3, 1). The 6 in
    // the unselected slot pixel (0, 0) would show up at (2, 0) if the selection were ignored.
    Check(positions + R"(
        setBankPixel(0, 1, 1, 5)
        pasteTerrainMasked(0, corner, -1, -1, 2, 2, 0, 0)
        assert(boundGetPixel(0, 0) == 5 and getTerrainRGBA(0, 0).r == 0x11, 'selection (1, 1) lands at (0, 0)')
        setBankPixel(0, 0, 0, 6)
        pasteTerrainMasked(0, corner, 2, 0, 2, 2, 0, 0)
        assert(boundGetPixel(2, 0) == 0 and boundGetPixel(3, 1) == 5, 'only the selected pixel')
    )");
}

} // namespace
