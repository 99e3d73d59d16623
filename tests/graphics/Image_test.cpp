/*
 * Follows an Image through creation, copying, trimming, reformatting and release, and checks the
 * span table built from a mask. Much of it concerns ownership: pixels may be the image's own or
 * borrowed, an alpha child may be owned or merely pointed to, and palettes are pointers to objects
 * kept elsewhere. Small pictures are drawn from strings or filled with a pattern that stores x in
 * the lowest byte and y in the next, so a pixel's value tells where it came from. Tests of refused
 * calls also check what the image holds afterwards, which differs between Create and
 * SetAlphaImage.
 */
#include "graphics/images/Image.h"
#include "graphics/raster/MaskSpanTable.h"
#include "Surface.h"
#include "TestImages.h"
#include "support/TempFolders.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// The state shared by a new image and a freed one. Sprite and opaque-box fields hold -1 for "not
// set", since 0 is a valid index and coordinate, and the name is the text "None", not an empty
// string.
void expectReset(const Image& image)
{
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.dataSize, 0);
    EXPECT_TRUE(PixelFormat::Equals(image.format, kIndexed));
    EXPECT_TRUE(PixelFormat::Equals(image.storedFormat, kIndexed));
    EXPECT_STREQ(image.name, "None");
    EXPECT_EQ(image.spriteIndex, -1);
    EXPECT_EQ(image.spriteWidth, -1);
    EXPECT_EQ(image.opaqueX1, -1);
    EXPECT_EQ(image.opaqueWidth, -1);
    EXPECT_EQ(image.alphaImage, nullptr);
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.fileName, nullptr);
}

TEST(Image, FreshAndFreedImagesHoldTheResetValues)
{
    Image image;
    expectReset(image);
    Palette palette;
    Image child;
    ASSERT_TRUE(image.Create(4, 4, &kDisplay));
    // The palette lives on the stack, so Free may drop the pointer but must not delete it. The
    // alpha child below is different: it comes from new and the ownership flag is set, so Free has
    // to release it.
    image.palette = &palette;
    image.SetFileName("art/x.png");
    image.alphaImage = new Image;
    image.hasAlphaImage = image.ownsAlphaImage = 1;
    image.autoMaskImage = new Image;
    image.spriteIndex = 3;
    std::strcpy(image.name, "tank");
    image.Free();
    expectReset(image);
}

TEST(Image, CreateLaysRowsOnFourByteBoundaries)
{
    struct Case {
        int w, h;
        const PixelFormat& format;
        int pitch, dataSize;
    };
    // The pitch is the row's bytes rounded up to a multiple of 4: three 24-bit pixels take 9 bytes
    // and get 12, and five 16-bit pixels take 10 and get 12, or 24 for two rows. With height 0 the
    // pitch is still worked out (21 becomes 24), but there is no data and the pixel pointer is
    // null.
    const Case cases[] = {
        {3, 1, k24, 12, 12}, {1, 1, kIndexed, 4, 4}, {5, 2, k565, 12, 24}, {2, 3, kDisplay, 8, 24},
        {0, 0, kDisplay, 0, 0}, {0, 5, k24, 0, 0},  {7, 0, k24, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " @ " << c.format.bitsPerPixel);
        Image image;
        ASSERT_TRUE(image.Create(c.w, c.h, &c.format));
        EXPECT_EQ(image.pitch, c.pitch);
        EXPECT_EQ(image.dataSize, c.dataSize);
        EXPECT_EQ(image.pixels == nullptr, c.dataSize == 0);
        // The clip rectangle includes its last column and row, so it ends at width - 1 and height
        // - 1. For an empty side this gives -1, a rectangle holding nothing.
        EXPECT_EQ((std::vector<int>{image.clipX1, image.clipY1, image.clipX2, image.clipY2}),
                  (std::vector<int>{0, 0, c.w - 1, c.h - 1}));
        EXPECT_EQ(image.fullWidth, c.w);
        EXPECT_EQ(image.fullHeight, c.h);
        for (int i = 0; i < image.dataSize; ++i)
            ASSERT_EQ(image.pixels[i], 0);
    }
    Image plain;
    ASSERT_TRUE(plain.CreateDefault(2, 2));
    EXPECT_EQ(plain.format.bitsPerPixel, 8);
}

TEST(Image, AbsurdSizesAreRefusedWithALogLine)
{
    TempFolders folders;
    const PixelFormat k12 = PixelFormat::Make(12, 0xF00, 0xF0, 0xF, 0);
    struct Case {
        int w, h;
        const PixelFormat& format;
    };
    // Each case fails for its own reason. The largest int at 3 bytes a pixel overflows within a
    // single row, while 46341 x 46341 has modest rows but comes to 2147488281 bytes, just past the
    // 2147483647 a signed 32-bit size can hold. The last case is tiny and is refused for its
    // 12-bit depth.
    const Case cases[] = {
        {-1, 4, kDisplay},      {4, -1, kDisplay},
        {65536, 32768, kDisplay}, // 2^33 bytes
        {std::numeric_limits<int32_t>::max(), 1, k24},
        {46341, 46341, kIndexed}, // rows fit, the product does not
        {4, 4, k12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " @ " << c.format.bitsPerPixel);
        Image image;
        // Starting from a valid 8 x 8 image shows that a refused Create also gives up the old
        // picture. Leaving the old pixels beside a new size, or the reverse, would let later code
        // read outside the buffer.
        ASSERT_TRUE(image.Create(8, 8, &kDisplay));
        EXPECT_FALSE(image.Create(c.w, c.h, &c.format));
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.dataSize, 0);
    }
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("Image: Refused a 65536 x 32768 @ 32 BPP image"),
              std::string::npos);
}

TEST(Image, BorrowedImagesKeepEverythingThroughFreeAndCreate)
{
    std::vector<uint8_t> bank(64, 7);
    Image image;
    image.pixels = bank.data();
    image.width = image.height = 4;
    image.pitch = 16;
    image.format = kDisplay;
    // Marks the pixels as belonging to someone else, here the vector. Free then has to change
    // nothing at all, not even the name, and Create refuses because it would have to replace
    // memory that the image does not own.
    image.borrowed = 1;
    std::strcpy(image.name, "bank image");
    image.Free();
    EXPECT_FALSE(image.Create(10, 10, &kDisplay));
    EXPECT_EQ(image.pixels, bank.data());
    EXPECT_EQ(image.width, 4);
    EXPECT_STREQ(image.name, "bank image");
    EXPECT_EQ(bank[0], 7);
}

TEST(Image, CopyTakesPixelsGeometryAndPalettesOfOrigin)
{
    Palette origin, own, current;
    Image src, child, copy;
    fill32(src, 3, 2);
    src.fullWidth = 9;
    src.fullHeight = 8;
    src.xOffset = 4;
    src.yOffset = 5;
    src.handleX = 1;
    src.handleY = 2;
    src.sourcePalette = &origin;
    src.ownPalette = &own;
    src.palette = &current;
    fill8(child, {"###", "###"});
    ASSERT_TRUE(src.SetAlphaImage(&child));
    src.SetFileName("a.png");

    // The copy gets its own pixel buffer but shares the source and own palettes by pointer. The
    // current palette, alpha child and file name stay behind, so a caller that needs them must set
    // them on the copy.
    ASSERT_TRUE(copy.Copy(src));
    EXPECT_NE(copy.pixels, src.pixels);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixel32(copy, x, y), pixel32(src, x, y));
    EXPECT_EQ((std::vector<int>{copy.width, copy.height, copy.fullWidth, copy.fullHeight, copy.xOffset,
                                copy.yOffset, copy.handleX, copy.handleY}),
              (std::vector<int>{3, 2, 9, 8, 4, 5, 1, 2}));
    EXPECT_EQ(copy.sourcePalette, &origin);
    EXPECT_EQ(copy.ownPalette, &own);
    EXPECT_EQ(copy.palette, nullptr);
    EXPECT_EQ(copy.alphaImage, nullptr);
    EXPECT_EQ(copy.fileName, nullptr);
    // Copying an image onto itself must succeed and leave it intact. A copy that released its
    // destination first would destroy its own source.
    EXPECT_TRUE(copy.Copy(copy));
    EXPECT_EQ(pixel32(copy, 2, 1), 0xFF000102u);
}

TEST(Image, HandlesAndScaledCentres)
{
    Image image;
    ASSERT_TRUE(image.Create(5, 5));
    image.fullWidth = 7;
    image.xOffset = 4;
    image.yOffset = 1;
    // The handle is half the full size, rounded down: 7 / 2 = 3 across, and 5 / 2 = 2 down, where
    // the full height is still the created one. The draw position is offset minus handle, so 4 - 3
    // = 1 and 1 - 2 = -1.
    image.SetCenterHandle();
    EXPECT_EQ(image.handleX, 3);
    EXPECT_EQ(image.handleY, 2);
    EXPECT_EQ(image.GetDrawX(), 1);
    EXPECT_EQ(image.GetDrawY(), -1);

    struct Case {
        int side;
        bool useOffset;
        double scale;
        IntPoint expected;
    };
    // The centre is half the side times the scale, with halves going up: 2.5 gives 3 and -2.5
    // gives -2. An offset is scaled too, so side 4 at 0.5 with offsets 3 and 1 gives 2.5 and 1.5,
    // hence (3, 2). NaN gives 0 and a huge scale stops at the largest int, as a plain conversion
    // of either to int is undefined.
    const Case cases[] = {
        {5, false, 1, {3, 3}},   {4, false, 1, {2, 2}},  {5, false, 2, {5, 5}},     {4, true, 0.5, {3, 2}},
        {5, false, -1, {-2, -2}}, {5, false, NAN, {0, 0}}, {5, false, 1e30, {std::numeric_limits<int32_t>::max(),
                                                                            std::numeric_limits<int32_t>::max()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " at " << c.scale);
        Image sized;
        ASSERT_TRUE(sized.Create(c.side, c.side));
        sized.xOffset = 3;
        sized.yOffset = 1;
        const IntPoint p = sized.GetScaledCentre(c.useOffset, c.scale);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

TEST(Image, OpaqueBoundsFollowTheMask)
{
    Image image, empty, marked;
    ASSERT_TRUE(image.Create(6, 5));
    // Without a mask the whole picture counts as opaque. The corners are inclusive, so a width of
    // 6 ends at column 5.
    image.ComputeOpaqueBounds();
    EXPECT_EQ((std::vector<int>{image.opaqueX1, image.opaqueY1, image.opaqueX2, image.opaqueY2, image.opaqueWidth,
                                image.opaqueHeight}),
              (std::vector<int>{0, 0, 5, 4, 6, 5}));

    fill8(empty, {"......", "......", "......", "......", "......"});
    ASSERT_TRUE(image.SetAlphaImage(&empty));
    // A mask with nothing in it gives a 2 x 2 box at the origin instead of an empty one, so later
    // code still gets a box with a positive size.
    image.ComputeOpaqueBounds();
    EXPECT_EQ((std::vector<int>{image.opaqueX1, image.opaqueY1, image.opaqueX2, image.opaqueY2, image.opaqueWidth,
                                image.opaqueHeight}),
              (std::vector<int>{0, 0, 1, 1, 2, 2}));

    fill8(marked, {"......", "..+...", "......", "....1.", "......"});
    ASSERT_TRUE(image.SetAlphaImage(&marked));
    // Partly opaque values count as well as full ones. The marks at (2, 1) and (4, 3) span columns
    // 2 to 4 and rows 1 to 3, hence 3 x 3.
    image.ComputeOpaqueBounds();
    EXPECT_EQ((std::vector<int>{image.opaqueX1, image.opaqueY1, image.opaqueX2, image.opaqueY2, image.opaqueWidth,
                                image.opaqueHeight}),
              (std::vector<int>{2, 1, 4, 3, 3, 3}));
}

TEST(Image, TrimCropsToTheOpaqueBoxAndKeepsThePlaceInTheUntrimmedPicture)
{
    // A 32-bit image trims to its own alpha bytes.
    Image image;
    fill32(image, 6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            image.pixels[y * image.pitch + x * 4 + 3] = 0;
    // Alpha is the fourth byte of a pixel. With all others cleared, (2, 1) and (3, 3) are the two
    // that remain, so the box is columns 2 to 3 and rows 1 to 3, and even an alpha of 9 keeps its
    // pixel.
    image.pixels[1 * image.pitch + 2 * 4 + 3] = 9;
    image.pixels[3 * image.pitch + 3 * 4 + 3] = 200;
    image.xOffset = 1;
    image.yOffset = 2;
    image.fullWidth = 8;
    image.fullHeight = 9;
    image.handleX = image.handleY = 3;
    std::strcpy(image.name, "glyph");
    // Trimming adds the box corner to the offsets, 1 + 2 = 3 and 2 + 1 = 3, and leaves the full
    // size at 8 x 9, so the smaller picture can still be placed where it was. The handles return
    // to 0, the pitch shrinks to 8, and the clip and opaque boxes are restated in the new
    // coordinates.
    image.Trim();
    EXPECT_EQ((std::vector<int>{image.width, image.height, image.pitch, image.fullWidth, image.fullHeight,
                                image.xOffset, image.yOffset, image.handleX, image.handleY}),
              (std::vector<int>{2, 3, 8, 8, 9, 3, 3, 0, 0}));
    EXPECT_EQ(pixel32(image, 0, 0), 0x09000102u);
    EXPECT_EQ(pixel32(image, 1, 2), 0xC8000303u);
    EXPECT_EQ((std::vector<int>{image.clipX2, image.clipY2, image.opaqueX2, image.opaqueY2}),
              (std::vector<int>{1, 2, 1, 2}));
    EXPECT_STREQ(image.name, "glyph");

    // An 8-bit image trims to its alpha child, which is dropped.
    Image indexed, mask;
    fill8(indexed, {"123", "456", "789"});
    fill8(mask, {"...", ".#.", "..."});
    ASSERT_TRUE(indexed.SetAlphaImage(&mask));
    // The single mark at (1, 1) leaves one pixel, the 5 in the middle. The mask no longer matches
    // the cropped size, so it is detached; it lives on the stack and is not owned, so it must not
    // be deleted.
    indexed.Trim();
    EXPECT_EQ(indexed.width, 1);
    EXPECT_EQ(indexed.pixels[0], 5);
    EXPECT_EQ(indexed.alphaImage, nullptr);
    EXPECT_EQ(indexed.hasAlphaImage, 0);

    // An empty mask's 2 x 2 box is kept inside a 1 x 1 image.
    Image dot;
    fill32(dot, 1, 1);
    dot.pixels[3] = 0;
    dot.Trim();
    EXPECT_EQ(dot.width, 1);
    EXPECT_EQ(dot.height, 1);

    // Other images without a child are left as they are.
    Image deep;
    ASSERT_TRUE(deep.Create(3, 3, &k565));
    uint8_t* before = deep.pixels;
    deep.Trim();
    EXPECT_EQ(deep.pixels, before);
    EXPECT_EQ(deep.width, 3);
}

TEST(Image, ReformatConvertsThroughThePaletteThatApplies)
{
    Palette current = rampPalette(), origin;
    origin.colors[2] = {9, 8, 7, 0};
    Palette given;
    given.colors[2] = {1, 1, 1, 0};
    struct Case {
        const char* name;
        Palette* palette;
        Palette* sourcePalette;
        const Palette* argument;
        uint32_t pixel; // of index 2
    };
    // The palettes are tried in a fixed order: the argument, the current palette, the source
    // palette, then a grey ramp where index 2 becomes (2, 2, 2). Red lands in the lowest byte, so
    // {9, 8, 7} reads 0xFF070809, and alpha is full although the entry's fourth value is 0.
    const Case cases[] = {
        {"current palette", &current, &origin, nullptr, 0xFF060402},
        {"source palette", nullptr, &origin, nullptr, 0xFF070809},
        {"grey ramp", nullptr, nullptr, nullptr, 0xFF020202},
        {"the palette given wins", &current, &origin, &given, 0xFF010101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        fill8(image, {"2.", ".2"});
        image.palette = c.palette;
        image.sourcePalette = c.sourcePalette;
        // Spans are built beforehand to show that Reformat discards them: they describe 8-bit mask
        // bytes, which no longer exist after the conversion.
        image.BuildMaskSpans();
        ASSERT_TRUE(image.Reformat(kDisplay, c.argument));
        EXPECT_EQ(image.pitch, 8);
        EXPECT_EQ(image.dataSize, 16);
        EXPECT_TRUE(PixelFormat::Equals(image.format, kDisplay));
        EXPECT_EQ(pixel32(image, 0, 0), c.pixel);
        EXPECT_EQ(pixel32(image, 1, 1), c.pixel);
        EXPECT_EQ(image.maskSpans, nullptr);
    }

    Image deep;
    fill32(deep, 2, 1);
    const uint8_t* before = deep.pixels;
    // Going from deep colour to indexed is refused. Asking for the format already in use succeeds
    // without touching the buffer, which the unchanged pointer shows.
    EXPECT_FALSE(deep.Reformat(kIndexed));
    EXPECT_TRUE(deep.Reformat(kDisplay)); // already in it
    EXPECT_EQ(deep.pixels, before);
    ASSERT_TRUE(deep.Reformat(k565));
    EXPECT_EQ(deep.pitch, 4);
    uint16_t v;
    std::memcpy(&v, deep.pixels + 2, 2);
    EXPECT_EQ(v, 0x0000u); // 1 >> 3 in red
}

TEST(Image, ReformatOfABorrowedImageGivesItPixelsOfItsOwn)
{
    std::vector<uint8_t> bank = {5, 6, 0, 0};
    Image image;
    image.pixels = bank.data();
    image.width = 2;
    image.height = 1;
    image.pitch = 4;
    image.borrowed = 1;
    // The format was never set, so the 8-bit default applies, and without a palette index 6 turns
    // into grey 6. The wider pixels cannot go into the borrowed bytes: Reformat allocates a
    // buffer, clears the borrowed flag and leaves the source as it was.
    ASSERT_TRUE(image.Reformat(kDisplay));
    EXPECT_EQ(image.borrowed, 0);
    EXPECT_NE(image.pixels, bank.data());
    EXPECT_EQ(pixel32(image, 1, 0), 0xFF060606u);
    EXPECT_EQ(bank[0], 5);
}

TEST(Image, AlphaImagesAttachOnlyWhenTheyCoverTheImage)
{
    TempFolders folders;
    Image image, mask, small, deep, derived;
    ASSERT_TRUE(image.Create(3, 3));
    fill8(mask, {"....", "....", "....", "...."});
    fill8(small, {"...", "..."});
    ASSERT_TRUE(deep.Create(3, 3, &kDisplay));
    fill8(derived, {"...", "...", "..."});

    // The mask is 4 x 4 and the image 3 x 3, so an offset of 1 just fits (1 + 3 = 4), while 2
    // would need five columns. A mask must also be 8-bit and its offsets not negative.
    ASSERT_TRUE(image.SetAlphaImage(&mask, 1, 1));
    EXPECT_EQ(image.alphaImage, &mask);
    EXPECT_EQ(image.hasAlphaImage, 1);
    EXPECT_EQ(image.alphaOffsetX, 1);
    EXPECT_FALSE(image.SetAlphaImage(&mask, 2, 0)); // one column short
    EXPECT_FALSE(image.SetAlphaImage(&small));
    EXPECT_FALSE(image.SetAlphaImage(&deep));
    EXPECT_FALSE(image.SetAlphaImage(&mask, -1, 0));
    EXPECT_EQ(image.alphaImage, &mask); // refusals change nothing
    EXPECT_EQ(image.alphaOffsetX, 1);
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("does not cover the image"), std::string::npos);

    // Without a mask the default (a bank's derived mask) comes back, at offset 0.
    image.defaultAlphaImage = &derived;
    ASSERT_TRUE(image.SetAlphaImage(nullptr));
    EXPECT_EQ(image.alphaImage, &derived);
    EXPECT_EQ(image.alphaOffsetX, 0);
    EXPECT_EQ(image.hasAlphaImage, 1);
    image.defaultAlphaImage = nullptr;
    ASSERT_TRUE(image.SetAlphaImage(nullptr));
    EXPECT_EQ(image.hasAlphaImage, 0);

    // An owned child is released when another takes its place.
    image.alphaImage = new Image;
    image.hasAlphaImage = image.ownsAlphaImage = 1;
    // The ownership flag has to be cleared along with the swap. Were it left set, the image would
    // later delete this mask, which lives on the stack.
    ASSERT_TRUE(image.SetAlphaImage(&mask));
    EXPECT_EQ(image.ownsAlphaImage, 0);
}

// The words of a span table, and its alpha bytes where the test names them.
std::vector<uint32_t> words(const MaskSpanTable* table)
{
    // The table gives its size in bytes and counts its own header in it, so copying from the
    // table's start yields size / 4 words including the header.
    std::vector<uint32_t> out(table->size / 4);
    std::memcpy(out.data(), table, table->size);
    return out;
}

TEST(MaskSpanTable, RowsEndWithCompleteRecords)
{
    Image mask;
    fill8(mask, {"..+##", "#.11.", "....."});
    mask.pixels[1 * mask.pitch + 2] = 64;
    mask.pixels[1 * mask.pitch + 3] = 65;
    mask.BuildMaskSpans();
    ASSERT_NE(mask.maskSpans, nullptr);
    const uint32_t partial1 = 128, partial2 = 64 | 65 << 8;
    // A record is a skip count, a partial count, the partial alpha bytes padded to whole words,
    // and an opaque count; records repeat until they cover the row's width. "#.11." takes three:
    // one opaque, then skip 1 with two partial, then skip 1. With three header words and a closing
    // 0 this makes 21 words, or 84 bytes.
    EXPECT_EQ(words(mask.maskSpans), (std::vector<uint32_t>{
                                         84, 5, 3,                                 // size, width, height
                                         2, 1, partial1, 2,                        // ..+##
                                         0, 0, 1, 1, 2, partial2, 0, 1, 0, 0,      // #.11.
                                         5, 0, 0,                                  // .....
                                         0}));

    Image flat, narrow;
    ASSERT_TRUE(flat.Create(4, 0));
    flat.BuildMaskSpans();
    ASSERT_NE(flat.maskSpans, nullptr);
    EXPECT_EQ(words(flat.maskSpans), (std::vector<uint32_t>{16, 4, 0, 0}));
    ASSERT_TRUE(narrow.Create(0, 2));
    // A row of width 0 still writes one record of three zeros, so two rows give 3 + 6 + 1 = 10
    // words, 40 bytes. With no rows at all, only the header and the closing 0 are left.
    narrow.BuildMaskSpans();
    EXPECT_EQ(words(narrow.maskSpans), (std::vector<uint32_t>{40, 0, 2, 0, 0, 0, 0, 0, 0, 0}));

    Image deep;
    ASSERT_TRUE(deep.Create(2, 2, &kDisplay));
    deep.BuildMaskSpans();
    EXPECT_EQ(deep.maskSpans, nullptr);
}

} // namespace
