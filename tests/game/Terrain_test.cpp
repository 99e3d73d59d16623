/*
 * Generates terrains from fixed seeds and compares their masks, colours and surfaces byte for
 * byte. Generation draws from the shared game generator, so a test must seed it first, and the
 * state it ends in counts as part of the result. The mask holds one byte per pixel, with 128 for
 * solid ground and lower bits for surface marks; snapshots, marking and surface walks all work on
 * that mask.
 */
#include "game/match/NetRandom.h"
#include "game/terrain/Terrain.h"
#include "game/match/gameRandom.h"

#include "weapons/terrainSurface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const PixelFormat kTerrainFormat = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);

// Copies whole rows by pitch, so any padding at the end of a row is compared as well.
std::vector<uint8_t> bytes(const Image& image)
{
    return std::vector<uint8_t>(image.pixels, image.pixels + size_t(image.pitch) * size_t(image.height));
}

// Seeding right before generating makes the result depend on the arguments alone, whatever earlier
// tests drew from the shared generator.
void generate(Terrain& terrain, uint32_t seed, int32_t type, int32_t width = 800, int32_t height = 425)
{
    getGameRandom().SetSeed(seed);
    ASSERT_TRUE(terrain.Generate(width, height, type, kTerrainFormat));
}

// The first solid row of a column, or the height when the column is all air.
int32_t surface(const Terrain& terrain, int32_t x)
{
    int32_t y = 0;
    while (y < terrain.Height() && terrain.MaskAt(x, y) == 0)
        ++y;
    // Testing the height first keeps the mask lookup inside the terrain when the column is all
    // air.
    return y;
}

TEST(Terrain, EveryTypeIsTheSameForTheSameSeedAndDiffersForAnother)
{
    for (int32_t type = 0; type <= 4; ++type) {
        SCOPED_TRACE(type);
        Terrain a, b, c;
        generate(a, 1234, type);
        const uint32_t after = getGameRandom().GetState();
        generate(b, 1234, type);
        // Equal end states mean that later draws from the shared generator also agree after the
        // same generation.
        EXPECT_EQ(getGameRandom().GetState(), after);
        generate(c, 98765, type);
        EXPECT_EQ(bytes(a.Mask()), bytes(b.Mask()));
        EXPECT_EQ(bytes(a.ColorImage()), bytes(b.ColorImage()));
        EXPECT_NE(bytes(a.Mask()), bytes(c.Mask()));
        // Every column is solid from its surface to the bottom, and the surface stays below
        // the highest row a generated surface may reach.
        for (int32_t x = 0; x < a.Width(); x += 37) {
            const int32_t top = surface(a, x);
            EXPECT_GE(top, a.MinTop());
            EXPECT_LT(top, a.Height());
            EXPECT_EQ(a.MaskAt(x, a.Height() - 1), 128);
        }
    }
}

TEST(Terrain, TheRandomTypeDrawsItsTypeFirst)
{
    for (uint32_t seed : {3u, 77u, 4242u}) {
        Terrain random, drawn;
        generate(random, seed, TERRAIN_RANDOM);
        const uint32_t after = getGameRandom().GetState();
        getGameRandom().SetSeed(seed);
        // Repeats by hand the draw that the random type makes before anything else. If generation
        // drew anything ahead of it, both the type and the end state would differ.
        const int32_t type = commonNetRndAt(4, __FILE__, __LINE__);
        ASSERT_TRUE(drawn.Generate(800, 425, type, kTerrainFormat));
        EXPECT_EQ(getGameRandom().GetState(), after);
        EXPECT_EQ(bytes(random.Mask()), bytes(drawn.Mask()));
        // The terrain remembers the type it was asked for, not the one it drew.
        EXPECT_EQ(random.Type(), TERRAIN_RANDOM);
    }
}

TEST(Terrain, ProfilesKeepTheirBounds)
{
    Terrain flat;
    // Type 9 is none of the types 0 to 4 and gives level ground from row 353 down, which other
    // tests use as a known surface.
    generate(flat, 5, 9);
    for (int32_t x = 0; x < 800; ++x)
        ASSERT_EQ(surface(flat, x), 353) << x;

    for (uint32_t seed = 1; seed < 40; ++seed) {
        Terrain valley;
        generate(valley, seed, TERRAIN_VALLEY);
        for (int32_t x = 0; x < 800; ++x)
            ASSERT_GE(surface(valley, x), 109) << "seed " << seed << " column " << x;
    }
}

TEST(Terrain, SizesOutOfRangeAreRefusedAndKeepTheTerrain)
{
    Terrain terrain;
    generate(terrain, 11, TERRAIN_HILL);
    const std::vector<uint8_t> mask = bytes(terrain.Mask());
    // 10 x 10 is refused too, so there is a lower limit above zero as well as an upper one.
    for (auto [w, h] : {std::pair{0, 425}, {800, 0}, {-5, 425}, {100000, 425}, {800, 100000}, {10, 10}}) {
        EXPECT_FALSE(terrain.Generate(w, h, TERRAIN_HILL, kTerrainFormat)) << w << " x " << h;
        EXPECT_EQ(terrain.Width(), 800);
        EXPECT_EQ(bytes(terrain.Mask()), mask);
    }
}

TEST(Terrain, SnapshotsRestoreAndCompareTheMask)
{
    Terrain terrain;
    generate(terrain, 21, TERRAIN_CLIFF);
    std::vector<uint8_t> snapshot(8192);
    const int32_t length = terrain.SaveSnapshot(snapshot.data(), int32_t(snapshot.size()));
    ASSERT_GT(length, 0);
    EXPECT_TRUE(terrain.CompareSnapshot(snapshot.data(), length));
    // A buffer too small for the snapshot gives -1 instead of a shortened snapshot.
    EXPECT_EQ(terrain.SaveSnapshot(snapshot.data(), 16), -1);

    const std::vector<uint8_t> saved = bytes(terrain.Mask());
    // Flips the solid bit of the pixel at column 400, row 200, the smallest change that the
    // comparison has to notice.
    terrain.Mask().pixels[200 * terrain.Mask().pitch + 400] ^= 0x80;
    EXPECT_FALSE(terrain.CompareSnapshot(snapshot.data(), length));
    EXPECT_TRUE(terrain.RestoreSnapshot(snapshot.data(), length));
    EXPECT_EQ(bytes(terrain.Mask()), saved);
}

TEST(Terrain, ABadSnapshotLeavesTheMaskUntouched)
{
    Terrain other;
    generate(other, 8, TERRAIN_HILL, 640, 425);
    std::vector<uint8_t> otherSize(8192);
    const int32_t otherLength = other.SaveSnapshot(otherSize.data(), int32_t(otherSize.size()));
    ASSERT_GT(otherLength, 0);

    Terrain terrain;
    generate(terrain, 9, TERRAIN_FLATS);
    std::vector<uint8_t> own(8192);
    // Taken before the probe byte is changed, so restoring even the first rows of it would
    // overwrite the 77.
    const int32_t length = terrain.SaveSnapshot(own.data(), int32_t(own.size()));
    // A mask that inflates past the terrain's size.
    Terrain tall;
    // Same type and width but 25 rows more, so only the amount of data is wrong.
    generate(tall, 9, TERRAIN_FLATS, 800, 450);
    std::vector<uint8_t> larger(8192);
    const int32_t largerLength = tall.SaveSnapshot(larger.data(), int32_t(larger.size()));
    ASSERT_GT(largerLength, 0);

    // Damage one byte of the mask so that a partial restore would show.
    uint8_t& probe = terrain.Mask().pixels[10 * terrain.Mask().pitch + 10];
    // The reference points into the mask itself, and the copy for comparison has to be taken after
    // this write.
    probe = 77;
    const std::vector<uint8_t> before = bytes(terrain.Mask());
    std::vector<uint8_t> corrupt(own.begin(), own.begin() + length);
    // Keeps the length right and inverts one byte in the middle, so a check of the length alone
    // would miss it.
    corrupt[length / 2] ^= 0xFF;
    const struct {
        const char* what;
        const uint8_t* data;
        int32_t length;
    } cases[] = {
        {"another size", otherSize.data(), otherLength},
        {"inflates past the mask", larger.data(), largerLength},
        {"truncated", own.data(), length / 2},
        {"corrupt", corrupt.data(), length},
        {"empty", own.data(), 0},
        {"null", nullptr, length},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(terrain.RestoreSnapshot(c.data, c.length)) << c.what;
        EXPECT_FALSE(terrain.CompareSnapshot(c.data, c.length)) << c.what;
        EXPECT_EQ(bytes(terrain.Mask()), before) << c.what;
    }
}

TEST(Terrain, ASquareMarkCrossingTheRightEdgeStopsAtItsFirstRow)
{
    Terrain terrain;
    generate(terrain, 1, 9); // flat ground from row 353
    // Size 3 reaches two pixels each way from the centre: columns 796 to 800 and rows 358 to 362.
    // Column 800 is past the edge, so marking ends there, after 796 to 799 of row 358.
    terrain.MarkSquareA(798, 360, 3);
    for (int32_t x = 796; x < 800; ++x)
        EXPECT_EQ(terrain.MaskAt(x, 358), 128 | 0x40) << x;
    for (int32_t y = 359; y <= 362; ++y)
        EXPECT_EQ(terrain.MaskAt(797, y), 128) << y;

    // Glue replaces the bouncy bit; air and squares reaching past the left edge stay as they are.
    terrain.MarkSquareB(400, 353, 2);
    EXPECT_EQ(terrain.MaskAt(400, 353), 128 | 0x20);
    EXPECT_EQ(terrain.MaskAt(400, 352), 0);
    // Size 2 reaches one pixel each way, so this square covers row 353 again and swaps its 0x20
    // for 0x40. A pixel holds one of the two marks, not both.
    terrain.MarkSquareA(400, 354, 2);
    EXPECT_EQ(terrain.MaskAt(400, 354), 128 | 0x40);
    EXPECT_EQ(terrain.MaskAt(400, 353), 128 | 0x40);
    // The square would start at column -1, so nothing is marked, not even the columns inside the
    // terrain.
    terrain.MarkSquareA(1, 400, 3);
    EXPECT_EQ(terrain.MaskAt(1, 400), 128);
}

TEST(Terrain, SurfaceWalksFollowTheGeneratedGround)
{
    Terrain terrain;
    generate(terrain, 1, 9);
    EXPECT_EQ(airDirectionLeft(terrain.Mask(), 400.5, 353.5), 3);
    int x = 400, y = 353, direction = 3;
    // Position and direction are passed in and updated in place. On level ground each of the ten
    // steps moves one column to the left, from 400 to 390.
    traceSurfaceLeft(terrain.Mask(), x, y, direction, 10);
    EXPECT_EQ(x, 390);
    EXPECT_EQ(y, 353);
}

} // namespace
