// A round's mask file is read back as outside input: a mask that does not fit refuses the
// whole round and leaves the terrain alone, while a missing or damaged alpha plane only costs
// the plane (the picture's own alpha stays).
#include "game/match/NetRandom.h"
#include "game/match/gameRandom.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/roundTerrainFile.h"

#include "platform/files/cp_file.h"
#include "platform/files/cp_gzip.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes whole rows by pitch, so any padding is compared as well. It serves the mask and the 32-bit
// colour image alike.
Bytes pixelBytes(const Image& image)
{
    return Bytes(image.pixels, image.pixels + size_t(image.pitch) * size_t(image.height));
}

// Every pixel's alpha byte of a 32-bit image with its alpha in the top byte.
Bytes alphaOf(const Image& image)
{
    Bytes alpha;
    // Steps by width within each row, leaving out padding. Offset 3 is the top byte of a pixel
    // stored low byte first.
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            alpha.push_back(image.pixels[size_t(y) * size_t(image.pitch) + size_t(x) * 4 + 3]);
    return alpha;
}

// Sets each pixel's alpha from its position and leaves the colour bytes as they are.
void setAlpha(Image& image, const std::function<uint8_t(int32_t, int32_t)>& alpha)
{
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            image.pixels[size_t(y) * size_t(image.pitch) + size_t(x) * 4 + 3] = alpha(x, y);
}

// A length and a zlib stream of the bytes, as the file holds each part.
Bytes stream(const Bytes& raw)
{
    // Leaves room for data that does not shrink: 12800 raw bytes get 12800 + 128 + 64 = 12992. The
    // buffer is then cut to the length the compressor returned.
    Bytes packed(raw.size() + raw.size() / 100 + 64);
    const int32_t length = cp_compress(raw.data(), int32_t(raw.size()), packed.data(), int32_t(packed.size()));
    packed.resize(size_t(length));
    Bytes out(4);
    cp_storeInt(length, out.data());
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

std::vector<char> asFile(const Bytes& bytes) { return std::vector<char>(bytes.begin(), bytes.end()); }

// Builds a terrain, keeps its mask, colours and file bytes as the expected result, and then
// changes the terrain. A restore that does nothing therefore cannot pass for a successful one.
class RoundTerrainFileTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 320, kHeight = 40;
    Terrain terrain;
    // What the PNG beside the mask file reads back as: the colours, every alpha byte 255.
    Image picture;
    // The file holds two parts, each a four-byte length and a zlib stream: first the mask, then
    // the alpha plane. planeAt is the offset of the second part's length.
    Bytes file, savedMask, savedColour;
    size_t planeAt = 0;

    void SetUp() override
    {
        // A fixed seed gives the same hill in every run.
        getGameRandom().SetSeed(7);
        ASSERT_TRUE(terrain.Generate(kWidth, kHeight, TERRAIN_HILL,
                                     PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)));
        terrain.MarkSquareA(30, 30, 8);
        // Neighbouring pixels get different values, so a shifted plane would show. The sum wraps
        // at 256: x = 100, y = 10 gives 310, stored as 54.
        setAlpha(terrain.ColorImage(), [](int32_t x, int32_t y) { return uint8_t(x * 3 + y); });
        savedMask = pixelBytes(terrain.Mask());
        savedColour = pixelBytes(terrain.ColorImage());
        file = roundMaskFileBytes(terrain);
        ASSERT_GT(file.size(), 8u);
        // Reads the mask's length low byte first and steps over it. Bytes 2C 01 00 00 mean 44 +
        // 256 = 300, which puts the plane at 304.
        planeAt = 4 + size_t(file[0] | file[1] << 8 | file[2] << 16 | file[3] << 24);
        ASSERT_LT(planeAt, file.size());
        ASSERT_TRUE(picture.Copy(terrain.ColorImage()));
        setAlpha(picture, [](int32_t, int32_t) { return uint8_t(255); });

        // The round played on: the terrain the file must be read back over.
        terrain.MarkSquareB(200, 30, 12);
        // Zero differs from the picture's 255 and from most of the saved values, so the alpha
        // found after a restore tells where it came from.
        setAlpha(terrain.ColorImage(), [](int32_t, int32_t) { return uint8_t(0); });
    }
};

TEST_F(RoundTerrainFileTest, AStoredRoundReadsBackByteForByte)
{
    ASSERT_TRUE(restoreRoundTerrain(terrain, asFile(file), picture, 2));
    EXPECT_EQ(pixelBytes(terrain.Mask()), savedMask);
    // The picture passed in has alpha 255 throughout, so the saved alpha can have come back only
    // from the plane in the file.
    EXPECT_EQ(pixelBytes(terrain.ColorImage()), savedColour);
}

TEST_F(RoundTerrainFileTest, AnAlphaPlaneThatDoesNotFitLeavesThePicturesAlpha)
{
    // Keeps the mask part intact and replaces all that follows it, so whatever goes wrong is down
    // to the plane.
    const auto withPlane = [&](const Bytes& plane) {
        Bytes damaged(file.begin(), file.begin() + std::ptrdiff_t(planeAt));
        damaged.insert(damaged.end(), plane.begin(), plane.end());
        return damaged;
    };
    // The plane must unpack to exactly 320 * 40 = 12800 bytes: valid streams of 12801 and of 12480
    // bytes are turned down like the broken ones. The length of four ff bytes is -1 when read as a
    // signed number.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"the form without a plane", withPlane({})},
        {"a plane cut short", Bytes(file.begin(), file.end() - 3)},
        {"a length word cut short", withPlane({1, 0})},
        {"a length past the file's end", withPlane({0xff, 0xff, 0xff, 0xff, 0x78, 0x9c})},
        {"a zero length", withPlane({0, 0, 0, 0})},
        {"a plane of one byte too many", withPlane(stream(Bytes(kWidth * kHeight + 1, 9)))},
        {"a plane of one row too few", withPlane(stream(Bytes(kWidth * (kHeight - 1), 9)))},
        {"a plane that is no zlib stream", withPlane({4, 0, 0, 0, 1, 2, 3, 4})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that passed leaves alpha 255 behind. Without this reset, the next one would pass
        // even if the restore wrote no alpha.
        setAlpha(terrain.ColorImage(), [](int32_t, int32_t) { return uint8_t(0); });
        ASSERT_TRUE(restoreRoundTerrain(terrain, asFile(c.file), picture, 2));
        EXPECT_EQ(pixelBytes(terrain.Mask()), savedMask);
        EXPECT_EQ(alphaOf(terrain.ColorImage()), alphaOf(picture));
    }
}

TEST_F(RoundTerrainFileTest, AMaskThatDoesNotFitRefusesTheRoundAndKeepsTheTerrain)
{
    Bytes pastTheFile = file;
    // Claims as many bytes as the whole file has, though the length word itself takes up four of
    // them.
    cp_storeInt(int32_t(file.size()), pastTheFile.data());
    Bytes pastTheTerrain = file;
    cp_storeInt(kWidth * kHeight + 1, pastTheTerrain.data());
    Image otherSize;
    ASSERT_TRUE(otherSize.Create(kWidth - 1, kHeight, &picture.format));
    // Only the last case changes the picture, and it keeps the file intact, so its refusal is due
    // to the picture's width of 319. The mask of another size is a valid stream, but unpacks to
    // 321 * 40 = 12840 bytes instead of 12800.
    const struct {
        const char* name;
        Bytes file;
        const Image& picture;
    } cases[] = {
        {"an empty file", {}, picture},
        {"a length word cut short", {1, 0, 0}, picture},
        {"a zero length", {0, 0, 0, 0}, picture},
        {"a length past the file's end", pastTheFile, picture},
        {"a length past the terrain's mask", pastTheTerrain, picture},
        {"a mask cut short", Bytes(file.begin(), file.begin() + std::ptrdiff_t(planeAt / 2)), picture},
        {"a mask of another size", stream(Bytes(size_t(kWidth + 1) * kHeight, 128)), picture},
        {"a picture of another size", file, otherSize},
    };
    // Taken once, before the loop: every refusal is measured against the same played-on terrain,
    // so damage done by one case would also show in those after it.
    const Bytes mask = pixelBytes(terrain.Mask()), colour = pixelBytes(terrain.ColorImage());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(restoreRoundTerrain(terrain, asFile(c.file), c.picture, 2));
        EXPECT_EQ(pixelBytes(terrain.Mask()), mask);
        EXPECT_EQ(pixelBytes(terrain.ColorImage()), colour);
    }
}

} // namespace
