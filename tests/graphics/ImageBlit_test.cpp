/*
 * Draws images a few pixels in size onto small surfaces and compares the result with pixels worked
 * out by hand. Each test fills an image, attaches a palette or mask where one is needed, calls one
 * of the drawing methods, then reads the surface back, as a picture of touched pixels, as single
 * values or as its whole storage. A null format goes with a surface of the image's own depth;
 * kDisplay, k565 or kIndexed names another one. Clip rectangles include their right and bottom
 * edges, so {0, 0, 7, 4} covers a surface of 8 x 5.
 */
#include "graphics/images/Image.h"
#include "graphics/raster/MaskSpanTable.h"
#include "Surface.h"
#include "TestImages.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// Has to differ from the colours the tests draw, because covered() takes a pixel of this value for
// one that was not touched.
constexpr uint32_t kBackground = 0x11223344;

Surface background32(int w, int h)
{
    Surface s(w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.set(x, y, kBackground);
    return s;
}

// The surface as rows of characters: '.' the background, 'o' anything else.
std::vector<std::string> covered(const Surface& s)
{
    std::vector<std::string> rows;
    for (int y = 0; y < s.height; ++y) {
        std::string row;
        // The comparison is with the full 32-bit value, so this suits surfaces from background32.
        // A pixel drawn in exactly the background colour would count as untouched.
        for (int x = 0; x < s.width; ++x)
            row += s.get(x, y) == kBackground ? '.' : 'o';
        rows.push_back(row);
    }
    return rows;
}

TEST(ImageBlit, CopiesLandAtOffsetMinusHandleInsideTheClip)
{
    Image image;
    fill32(image, 3, 2);
    image.xOffset = 2;
    image.handleX = 1;
    image.handleY = 1;
    Surface dst = background32(8, 5);
    // x is 1 + offset 2 - handle 1 = 2, and y is 2 + offset 0 - handle 1 = 1.
    image.BlitTo(dst.data(), dst.pitch, nullptr, {0, 0, 7, 4}, 1, 2); // lands at (2, 1)
    EXPECT_EQ(covered(dst), (std::vector<std::string>{"........", "..ooo...", "..ooo...", "........", "........"}));
    EXPECT_EQ(dst.get(2, 1), source32(0, 0));
    EXPECT_EQ(dst.get(4, 2), source32(2, 1));

    Surface clipped = background32(8, 5);
    // Unclipped, the image covers x 2..4 and y 1..2. The clip keeps x 3..4 and y 1, so the first
    // pixel drawn has to be source (1, 0): cutting the left edge must advance the source as well
    // as the destination.
    image.BlitTo(clipped.data(), clipped.pitch, nullptr, {3, 0, 7, 1}, 1, 2);
    EXPECT_EQ(covered(clipped), (std::vector<std::string>{"........", "...oo...", "........", "........", "........"}));
    EXPECT_EQ(clipped.get(3, 1), source32(1, 0));

    // The source rectangle of BlitToFormat is cut to the image; the position is taken as given.
    Surface part = background32(8, 5);
    // The source starts at column -1, row 1, and is 3 wide and 5 high. Column -1 would land on x 4
    // and is dropped, so column 0 lands on x 5 and column 1 on x 6. Of the rows, 1 alone exists
    // and lands on y 3. The offset and handle set above play no part here.
    image.BlitToFormat(part.data(), part.pitch, nullptr, 4, 3, -1, 1, 3, 5);
    EXPECT_EQ(covered(part), (std::vector<std::string>{"........", "........", "........", ".....oo.", "........"}));
    EXPECT_EQ(part.get(5, 3), source32(0, 1));
    EXPECT_TRUE(part.guardsIntact());
}

TEST(ImageBlit, PaletteImagesExpandAndIndexZeroIsTransparent)
{
    Palette palette = rampPalette();
    Image image;
    // A digit stands for its own value and '.' for 0. In the ramp, index i has i, 2i and 3i in its
    // low three bytes, so index 3 reads 0x090603.
    fill8(image, {"12", ".3"});
    image.palette = &palette;
    Surface copied = background32(2, 2), keyed = background32(2, 2);
    // The plain copy has no transparent index: the 0 at (0, 1) is looked up like the others and
    // overwrites the background.
    image.BlitTo(copied.data(), copied.pitch, &kDisplay, {0, 0, 1, 1}, 0, 0);
    EXPECT_EQ(copied.get(0, 1), 0u); // index 0's entry
    EXPECT_EQ(copied.get(1, 1), 0x090603u);
    image.BlitTo32(keyed.data(), keyed.pitch, &kDisplay, {0, 0, 1, 1}, 0, 0);
    EXPECT_EQ(keyed.get(0, 1), kBackground);
    EXPECT_EQ(keyed.get(0, 0), 0x030201u);

    // The surface starts out filled with 9, a value the image does not contain, so the 9 still
    // there at (0, 1) proves that index 0 was skipped, not written.
    Surface bytes(2, 2, 8, 9);
    image.BlitTransparent(bytes.data(), bytes.pitch, nullptr, 0, 0);
    EXPECT_EQ((std::vector<uint32_t>{bytes.get(0, 0), bytes.get(1, 0), bytes.get(0, 1), bytes.get(1, 1)}),
              (std::vector<uint32_t>{1, 2, 9, 3}));
}

TEST(ImageBlit, TransparentCopiesFollowTheMaskWithOrWithoutSpans)
{
    Image image, mask;
    fill32(image, 4, 3);
    // '#' is 255 and '+' is 128. The single 1 in the last row checks that the transparent copy
    // asks whether a mask value is zero and does not compare it with a threshold.
    fill8(mask, {".#+.", "##..", "..1#"});
    ASSERT_TRUE(image.SetAlphaImage(&mask));
    const std::vector<std::string> expected = {".oo.", "oo..", "..oo"};

    Surface byMask = background32(4, 3);
    image.BlitTo32(byMask.data(), byMask.pitch, nullptr, {0, 0, 3, 2}, 0, 0);
    EXPECT_EQ(covered(byMask), expected);
    EXPECT_EQ(byMask.get(2, 0), source32(2, 0)); // translucent copied whole

    // The spans belong to the mask, not to the image that uses it, and are built from its pixels.
    // The surface drawn through them has to equal the one drawn from the mask bytes, byte for
    // byte.
    mask.BuildMaskSpans();
    Surface bySpans = background32(4, 3);
    image.BlitTransparent(bySpans.data(), bySpans.pitch, nullptr, 0, 0);
    EXPECT_EQ(bySpans.storage, byMask.storage);

    // Clipped: the spans cannot serve a part of the image; the mask does.
    Surface part = background32(4, 3);
    // The clip removes column 0, which shows in the middle row: "oo.." becomes ".o..".
    image.BlitTo32(part.data(), part.pitch, nullptr, {1, 0, 3, 2}, 0, 0);
    EXPECT_EQ(covered(part), (std::vector<std::string>{".oo.", ".o..", "..oo"}));

    // A mask placed at an offset inside a larger one.
    Image big;
    fill8(big, {".....", ".....", "..###", ".....", "....."});
    // Image pixel (0, 0) is matched with mask pixel (1, 2), so the top row reads ".###" out of
    // "..###". The other two rows fall on empty mask rows.
    ASSERT_TRUE(image.SetAlphaImage(&big, 1, 2));
    Surface shifted = background32(4, 3);
    image.BlitTo32(shifted.data(), shifted.pitch, nullptr, {0, 0, 3, 2}, 0, 0);
    EXPECT_EQ(covered(shifted), (std::vector<std::string>{".ooo", "....", "...."}));
}

TEST(ImageBlit, ColourFillsThroughTheMask)
{
    Image image, mask;
    fill8(image, {"1.2", "..3"});
    Surface bytes(3, 2, 8, 0);
    // An 8-bit image is its own mask: where its index is not zero the colour is written, whatever
    // the index. A byte surface takes the low byte of the colour, so 0x1F7 arrives as 0xF7.
    image.BlitTo16(bytes.data(), bytes.pitch, nullptr, {0, 0, 2, 1}, 0, 0, 0x1F7);
    EXPECT_EQ(maskRows(bytes), (std::vector<std::string>{"+.+", "..+"}));
    EXPECT_EQ(bytes.get(0, 0), 0xF7u);

    Surface deep(3, 2, 16, 0);
    // The same indices now act as a mask for 16-bit pixels, and the colour is written as given,
    // already in the 5-6-5 layout.
    image.BlitTo16(deep.data(), deep.pitch, &k565, {0, 0, 2, 1}, 0, 0, 0xF800);
    EXPECT_EQ(deep.get(2, 1), 0xF800u);
    EXPECT_EQ(deep.get(1, 1), 0u);

    Image picture;
    fill32(picture, 3, 2);
    Surface none = background32(3, 2);
    picture.BlitTo16(none.data(), none.pitch, nullptr, {0, 0, 2, 1}, 0, 0, 0xFF);
    EXPECT_EQ(covered(none), (std::vector<std::string>{"...", "..."})); // no mask, nothing
    fill8(mask, {"#..", ".+."});
    ASSERT_TRUE(picture.SetAlphaImage(&mask));
    mask.BuildMaskSpans();
    Surface filled = background32(3, 2);
    // The fill does not blend: under mask value 128 at (1, 1) the colour arrives whole, just as it
    // does under 255.
    picture.BlitTo16(filled.data(), filled.pitch, nullptr, {0, 0, 2, 1}, 0, 0, 0xFF);
    EXPECT_EQ(covered(filled), (std::vector<std::string>{"o..", ".o."}));
    EXPECT_EQ(filled.get(1, 1), 0xFFu);
}

TEST(ImageBlit, BlendsScaleTheMaskByTheGlobalAlpha)
{
    Image image, mask;
    ASSERT_TRUE(image.Create(2, 1, &kDisplay));
    const uint32_t red = 0xFF0000FF;
    std::memcpy(image.pixels, &red, 4);
    std::memcpy(image.pixels + 4, &red, 4);
    fill8(mask, {"+#"});
    ASSERT_TRUE(image.SetAlphaImage(&mask));

    // The expected pixels for one global alpha. first lies under mask value 128, second and
    // secondClipped under 255. The last two differ in the row with alpha 128 and spans, where the
    // unclipped blit weighs by 128 and the clipped one by 127.
    struct Case {
        int alpha;
        bool spans;
        uint32_t first, second, secondClipped;
    };
    // The destination is red 51, green 34, blue 17, alpha 128. A clipped blit cannot use the
    // spans, whose opaque runs blend with the global alpha itself.
    const Case cases[] = {
        {255, false, 0x00081199, 0xFF0000FF, 0xFF0000FF}, // mask 128 blends, mask 255 copies whole
        {255, true, 0x00081199, 0xFF0000FF, 0xFF0000FF},
        {128, false, 0x000C1966, 0x00081198, 0x00081198}, // 128 x 128 / 256 = 64; 255 x 128 / 256 = 127
        {128, true, 0x000C1966, 0x00081199, 0x00081198},  // opaque run: 128
        {0, false, 0x80112233, 0x80112233, 0x80112233},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << (c.spans ? " spans" : " mask"));
        // The mask is shared by all the cases, so spans left from the case before would turn a
        // "mask" case into a second "spans" case. The pointer is cleared after the release so that
        // it does not dangle.
        MaskSpanTable::Release(mask.maskSpans);
        mask.maskSpans = nullptr;
        if (c.spans)
            mask.BuildMaskSpans();
        Surface dst(2, 1, 32);
        dst.set(0, 0, 0x80112233);
        dst.set(1, 0, 0x80112233);
        // Worked for alpha 255 and mask 128: red is 51 + (255 - 51) x 128 / 256 = 153 = 0x99,
        // green 34 - 17 = 17, blue 8. The mask value is used unscaled here; 128 x 255 / 256 = 127
        // would give red 0x98. A blended pixel gets 0 in its alpha byte, while a weight of 0
        // leaves the destination whole, its 0x80 included.
        image.BlitBlended(dst.data(), dst.pitch, nullptr, 0, 0, c.alpha);
        EXPECT_EQ(dst.get(0, 0), c.first);
        EXPECT_EQ(dst.get(1, 0), c.second);
        Surface clipped(2, 1, 32);
        clipped.set(0, 0, 0x80112233);
        clipped.set(1, 0, 0x80112233);
        // The clip is the single pixel x = 1, so pixel 0 must keep its old value even though its
        // mask is not zero.
        image.BlitBlendedClipped(clipped.data(), clipped.pitch, nullptr, {1, 0, 1, 0}, 0, 0, c.alpha);
        EXPECT_EQ(clipped.get(0, 0), 0x80112233u);
        EXPECT_EQ(clipped.get(1, 0), c.secondClipped);
    }
}

TEST(ImageBlit, StampsAndMaskAdditionsOnByteBuffers)
{
    Image image;
    // Holds the values 0, 5 and 9: clear, the key, and a set value that is not the key. The three
    // stamps are told apart by which of these they write 7 on.
    fill8(image, {".59"});
    struct Case {
        const char* name;
        std::function<void(uint8_t*, int)> draw;
        std::vector<uint32_t> expected;
    };
    // One pixel wider than the image, so the last destination pixel also checks that nothing is
    // stamped past the image's right edge.
    const ClipRect all = {0, 0, 3, 0};
    const Case cases[] = {
        {"where clear", [&](uint8_t* d, int p) { image.StampWhereClear(d, p, nullptr, all, 0, 0, 7); }, {7, 1, 1, 1}},
        {"unless key", [&](uint8_t* d, int p) { image.StampUnlessKey(d, p, nullptr, all, 0, 0, 5, 7); }, {7, 1, 7, 1}},
        {"set not key", [&](uint8_t* d, int p) { image.StampSetNotKey(d, p, nullptr, all, 0, 0, 5, 7); },
         {1, 1, 7, 1}},
        {"clipped stamp", [&](uint8_t* d, int p) { image.StampUnlessKey(d, p, nullptr, {1, 0, 3, 0}, 1, 0, 5, 7); },
         {1, 7, 1, 7}},
        {"no alpha child: no add", [&](uint8_t* d, int p) { image.AddMask(d, p, nullptr, 0, 0); }, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface dst(4, 1, 8, 1);
        c.draw(dst.data(), dst.pitch);
        EXPECT_EQ((std::vector<uint32_t>{dst.get(0, 0), dst.get(1, 0), dst.get(2, 0), dst.get(3, 0)}), c.expected);
    }

    // AddMask reads the child; AddMaskClipped reads the image's own bytes at the alpha offsets.
    Image child, wide, wideChild;
    fill8(child, {"....", "..##", "+1.."});
    // The image is one row high and reads child row 2 from column 1: 1, 0, 0. The first byte
    // therefore becomes 200 + 1 and the others stay.
    ASSERT_TRUE(image.SetAlphaImage(&child, 1, 2));
    Surface added(3, 1, 8, 200);
    image.AddMask(added.data(), added.pitch, nullptr, 0, 0);
    EXPECT_EQ((std::vector<uint32_t>{added.get(0, 0), added.get(1, 0), added.get(2, 0)}),
              (std::vector<uint32_t>{201, 200, 200}));
    fill8(wide, {"123456"});
    // Seven zeros: offset 1 plus the image's width of 6. As the child is empty, whatever is added
    // in the next call can have come from the image's own bytes alone.
    fill8(wideChild, {"......."});
    ASSERT_TRUE(wide.SetAlphaImage(&wideChild, 1, 0));
    Surface own(6, 1, 8, 250);
    // With alpha offset 1, destination x takes the image's byte x + 1, so 250 grows by 2, 3, 4 and
    // 5 for x 0..3. Pixel 4 lies outside the clip and stays 250.
    wide.AddMaskClipped(own.data(), own.pitch, nullptr, {0, 0, 3, 0}, 0, 0);
    EXPECT_EQ((std::vector<uint32_t>{own.get(0, 0), own.get(1, 0), own.get(3, 0), own.get(4, 0)}),
              (std::vector<uint32_t>{252, 253, 255, 250}));
}

TEST(ImageBlit, TilesRepeatWithinAndAcrossFormats)
{
    Image image;
    fill32(image, 2, 2);
    Surface same(3, 2, 32);
    // The tile origin is (-1, 1), and each coordinate wraps to 0..1 even when negative: x -1 reads
    // column 1. At (2, 1) the source is x -1 + 2 = 1 and y 1 + 1 = 2, which wraps to row 0.
    image.TileTo(same.data(), same.pitch, nullptr, 0, 0, -1, 1, 3, 2);
    EXPECT_EQ(same.get(0, 0), source32(1, 1));
    EXPECT_EQ(same.get(1, 0), source32(0, 1));
    EXPECT_EQ(same.get(2, 1), source32(1, 0));

    Image colours;
    ASSERT_TRUE(colours.Create(2, 1, &kDisplay));
    const uint32_t white = 0x00FFFFFF, red = 0x800000FF;
    std::memcpy(colours.pixels, &white, 4);
    std::memcpy(colours.pixels + 4, &red, 4);
    Surface converted(3, 1, 16, 0xEE);
    // Starting at column 1 gives red, white, red. Their alpha bytes, 0x80 and 0, have no place in
    // 5-6-5 and do not affect the result. The 0xEE fill would show up in a pixel that was left
    // out.
    colours.TileTo(converted.data(), converted.pitch, &k565, 0, 0, 1, 0, 3, 1);
    EXPECT_EQ((std::vector<uint32_t>{converted.get(0, 0), converted.get(1, 0), converted.get(2, 0)}),
              (std::vector<uint32_t>{0xF800, 0xFFFF, 0xF800}));
    Palette palette = rampPalette();
    Image indexed;
    fill8(indexed, {"12"});
    indexed.palette = &palette;
    Surface tiled(3, 1, 32);
    indexed.TileTo(tiled.data(), tiled.pitch, &kDisplay, 0, 0, 1, 0, 3, 1);
    EXPECT_EQ((std::vector<uint32_t>{tiled.get(0, 0), tiled.get(1, 0), tiled.get(2, 0)}),
              (std::vector<uint32_t>{0x060402, 0x030201, 0x060402}));
}

TEST(ImageBlit, WhatCannotBeDrawnDrawsNothing)
{
    Image deep16, indexedNoPalette, picture, smallMask, empty, indexedSelf;
    ASSERT_TRUE(deep16.Create(2, 2, &k565));
    // Differs from the 0x3C that the surfaces are filled with, so a stray copy of these pixels
    // would be noticed.
    std::memset(deep16.pixels, 0x5A, size_t(deep16.dataSize));
    fill8(indexedNoPalette, {"12", "34"});
    fill32(picture, 2, 2);
    fill8(smallMask, {"#"});
    // A loader could set a mask that does not cover the image straight into the fields.
    picture.alphaImage = &smallMask;
    picture.hasAlphaImage = 1;
    ASSERT_TRUE(empty.Create(0, 0, &kDisplay));
    fill8(indexedSelf, {"12", "34"});
    ASSERT_TRUE(indexedSelf.SetAlphaImage(&indexedSelf, 0, 0));
    // The image is its own mask and two columns wide. At offset 1 its second column would read
    // column 2, which does not exist.
    indexedSelf.alphaOffsetX = 1; // own bytes read past the image

    // Covers the whole 4 x 4 surface, so where nothing is drawn, the clip is not the reason.
    const ClipRect clip = {0, 0, 3, 3};
    struct Case {
        const char* name;
        int bits;
        std::function<void(Surface&)> draw;
    };
    const Case cases[] = {
        {"16-bit image onto 32 bits", 32, [&](Surface& s) { deep16.BlitTo(s.data(), s.pitch, &kDisplay, clip, 0, 0); }},
        {"16-bit image without mask, transparent", 16,
         [&](Surface& s) { deep16.BlitTo32(s.data(), s.pitch, nullptr, clip, 0, 0); }},
        {"deep image onto bytes", 8, [&](Surface& s) { picture.BlitTo(s.data(), s.pitch, &kIndexed, clip, 0, 0); }},
        {"8-bit image without palette", 32,
         [&](Surface& s) { indexedNoPalette.BlitTo(s.data(), s.pitch, &kDisplay, clip, 0, 0); }},
        {"8-bit image without palette, transparent", 32,
         [&](Surface& s) { indexedNoPalette.BlitTransparent(s.data(), s.pitch, &kDisplay, 0, 0); }},
        {"blend without mask", 16, [&](Surface& s) { deep16.BlitBlended(s.data(), s.pitch, nullptr, 0, 0, 255); }},
        {"blend onto bytes", 8,
         [&](Surface& s) { picture.BlitBlendedClipped(s.data(), s.pitch, &kIndexed, clip, 0, 0, 255); }},
        {"mask smaller than the image", 32,
         [&](Surface& s) { picture.BlitTo32(s.data(), s.pitch, nullptr, clip, 0, 0); }},
        {"mask smaller than the image, blended", 32,
         [&](Surface& s) { picture.BlitBlended(s.data(), s.pitch, nullptr, 0, 0, 200); }},
        {"mask smaller than the image, fill", 32,
         [&](Surface& s) { picture.BlitTo16(s.data(), s.pitch, nullptr, clip, 0, 0, 7); }},
        {"mask smaller than the image, add", 8,
         [&](Surface& s) { picture.AddMask(s.data(), s.pitch, &kIndexed, 0, 0); }},
        {"own bytes past the image", 8,
         [&](Surface& s) { indexedSelf.AddMaskClipped(s.data(), s.pitch, nullptr, clip, 0, 0); }},
        {"empty image", 32,
         [&](Surface& s) {
             empty.BlitTo(s.data(), s.pitch, nullptr, clip, 0, 0);
             empty.BlitTransparent(s.data(), s.pitch, nullptr, 0, 0);
             empty.BlitToFormat(s.data(), s.pitch, nullptr, 0, 0, 0, 0, 4, 4);
             empty.TileTo(s.data(), s.pitch, nullptr, 0, 0, 0, 0, 4, 4);
         }},
        {"position beyond the integer range", 32,
         [&](Surface& s) {
             Image far;
             fill32(far, 2, 2);
             // Adding the position 10 to this offset exceeds 32 bits. Wrapped round, the sum would
             // be a large negative position instead of one far to the right.
             far.xOffset = std::numeric_limits<int32_t>::max();
             far.BlitTo(s.data(), s.pitch, nullptr, clip, 10, 0);
             far.BlitTransparent(s.data(), s.pitch, nullptr, 10, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface dst(4, 4, c.bits, 0x3C);
        // The whole storage is compared, not just the pixels, so a write beside the visible area
        // is caught too.
        const std::vector<uint8_t> before = dst.storage;
        c.draw(dst);
        EXPECT_EQ(dst.storage, before);
    }
}

} // namespace
