/*
 * Loads, saves and converts picture files and checks the pixels, the formats and the refusals. The
 * fixtures are 5 x 3 pictures, each paired with a raw .rgba file that serves as the reference. The
 * first tests go through the loading methods of Image, which pick files by name; the later ones
 * hand altered or hand-built bytes straight to decodeBMP and decodeTGA, so a single header field
 * can be wrong at a time. Error messages are captured, both to keep them out of the test output
 * and to tell why a file was refused.
 */
#include "TestImages.h"

#include "graphics/images/Image.h"
#include "graphics/images/imageCodecs.h"
#include "graphics/images/pixelConvert.h"
#include "support/TempFolders.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The image's pixel as 8-bit red, green, blue, alpha; palette images through the palette.
std::array<int, 4> rgbaAt(const Image& image, const uint8_t* palette, int x, int y)
{
    // Rows are pitch bytes apart, which can be more than width times pixel size because of
    // padding.
    const uint8_t* p = image.pixels + size_t(y) * size_t(image.pitch) + size_t(x) * size_t(image.format.bitsPerPixel / 8);
    if (image.format.bitsPerPixel == 8 && palette) {
        // Palette entries take 4 bytes, with red first. The fourth is ignored and the pixel
        // reported as opaque.
        const uint8_t* e = palette + size_t(*p) * 4;
        return {e[0], e[1], e[2], 255};
    }
    uint32_t v = 0;
    // Copies just the 1 to 4 bytes of the pixel into the low end of v, which relies on a
    // little-endian host. Reading 4 bytes outright could run past the end of the last row.
    std::memcpy(&v, p, size_t(image.format.bitsPerPixel / 8));
    auto channel = [&](int32_t mask, int32_t shift, int32_t bits) {
        // A channel the format lacks answers -1, which no real channel value can equal. The masks
        // are signed, and 0xff000000 is negative, so the shift is done unsigned: otherwise an
        // alpha of 255 would come out as -1.
        return bits == 0 ? -1 : int((uint32_t(v) & uint32_t(mask)) >> shift);
    };
    const PixelFormat& f = image.format;
    return {channel(f.redMask, f.redShift, f.redBits), channel(f.greenMask, f.greenShift, f.greenBits),
            channel(f.blueMask, f.blueShift, f.blueBits), channel(f.alphaMask, f.alphaShift, f.alphaBits)};
}

// ImageMagick's 8-bit reading brought to the field's own precision.
int toBits(int value, int bits)
{
    // Adding 127, half of 255, rounds to the nearest step. For 5 bits, 128 gives (128 x 31 + 127)
    // / 255 = 16 and 255 gives 31; for 8 bits the value is unchanged.
    return int((value * ((1 << bits) - 1) + 127) / 255);
}

// One fixture and the depth it must load at. alphaCompared is set for formats with an alpha
// channel; bits32.bmp is 32 bits deep but has no alpha mask, so its fourth byte is not checked.
struct FileCase {
    const char* file;
    int bits;
    bool alphaCompared;
};

TEST(ImageFiles, ReadBmpTgaAndPngPixelForPixelLikeImageMagick)
{
    const FileCase cases[] = {
        {"bits1.bmp", 8, false},          {"bits4.bmp", 8, false},          {"bits8.bmp", 8, false},
        {"core8.bmp", 8, false},          {"bits16.bmp", 16, false},        {"fields565.bmp", 16, false},
        {"bits24.bmp", 24, false},        {"bits32.bmp", 32, false},        {"plain16_bottom.tga", 16, false},
        {"plain24_bottom.tga", 24, false}, {"plain32_bottom.tga", 32, true}, {"plain32_top.tga", 32, true},
        {"runs24_bottom.tga", 24, false}, {"runs32_top.tga", 32, true},     {"rgba.png", 32, true},
        {"rgb.png", 32, true},            {"grey.png", 8, false},
        // Palettes without a count: 2 entries for 1 bit, 16 for 4 bits.
        {"bits1_nocount.bmp", 8, false},  {"bits4_nocount.bmp", 8, false},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.file);
        Image image;
        // Room for 256 entries of 4 bytes. It is left uninitialised, so below it is read for BMP
        // files alone.
        uint8_t palette[1024];
        const bool bmp = std::strstr(c.file, ".bmp") != nullptr;
        ASSERT_TRUE(image.Load(imageFixture(c.file).c_str(), palette));
        EXPECT_EQ(image.format.bitsPerPixel, c.bits);
        ASSERT_EQ(image.width, 5);
        ASSERT_EQ(image.height, 3);
        EXPECT_STREQ(image.fileName, imageFixture(c.file).c_str());
        // Raw pixels without a header: 4 bytes each, top row first.
        const std::vector<uint8_t> reference = readBytes(imageFixture(std::string(c.file) + ".rgba"));
        ASSERT_EQ(reference.size(), 5u * 3u * 4u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const uint8_t* r = &reference[size_t(y * 5 + x) * 4];
                std::array<int, 4> got = rgbaAt(image, bmp ? palette : nullptr, x, y);
                // A grey PNG loads as an 8-bit format whose one channel is alpha. The reference
                // holds the grey level as a colour, so red is compared with alpha and the other
                // channels are skipped.
                if (image.format.bitsPerPixel == 8 && !bmp) { // grey PNG: the value is alpha
                    EXPECT_EQ(got[3], r[0]) << x << ", " << y;
                    continue;
                }
                const PixelFormat& f = image.format;
                // A palette BMP has no colour masks, so its format reports 0 bits per channel, but
                // the values read through the palette have 8. Without this choice the reference
                // would be scaled down to 0.
                const int rb = bmp && f.bitsPerPixel == 8 ? 8 : f.redBits;
                const int gb = bmp && f.bitsPerPixel == 8 ? 8 : f.greenBits;
                const int bb = bmp && f.bitsPerPixel == 8 ? 8 : f.blueBits;
                EXPECT_EQ(got[0], toBits(r[0], rb)) << x << ", " << y;
                EXPECT_EQ(got[1], toBits(r[1], gb)) << x << ", " << y;
                EXPECT_EQ(got[2], toBits(r[2], bb)) << x << ", " << y;
                if (c.alphaCompared) {
                    EXPECT_EQ(got[3], r[3]) << x << ", " << y;
                }
            }
    }
}

TEST(ImageFiles, LoadersProduceTheTabledFormats)
{
    // Red sits in the high bits in BMP and Targa formats but in the low byte in PNG ones. The two
    // 8-bit formats differ as well: the BMP holds palette indices and has no masks, while the grey
    // PNG has an alpha mask of 255.
    struct Case {
        const char* file;
        PixelFormat format;
    } cases[] = {
        {"bits8.bmp", PixelFormat::Make(8, 0, 0, 0, 0)},
        {"bits16.bmp", PixelFormat::Make(16, 0x7c00, 0x3e0, 0x1f, 0)},
        {"fields565.bmp", PixelFormat::Make(16, 0xf800, 0x7e0, 0x1f, 0)},
        {"bits24.bmp", PixelFormat::Make(24, 0xff0000, 0xff00, 0xff, 0)},
        {"bits32.bmp", PixelFormat::Make(32, 0xff0000, 0xff00, 0xff, 0)},
        {"plain16_bottom.tga", PixelFormat::Make(16, 0x7c00, 0x3e0, 0x1f, 0)},
        {"plain24_bottom.tga", PixelFormat::Make(24, 0xff0000, 0xff00, 0xff, 0)},
        {"runs32_top.tga", PixelFormat::Make(32, 0xff0000, 0xff00, 0xff, 0xff000000)},
        {"rgba.png", PixelFormat::Make(32, 0xff, 0xff00, 0xff0000, 0xff000000)},
        {"grey.png", PixelFormat::Make(8, 0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        Image image;
        ASSERT_TRUE(image.Load(imageFixture(c.file).c_str())) << c.file;
        EXPECT_TRUE(PixelFormat::Equals(image.format, c.format)) << c.file;
    }
    // A 32-bit PNG brings its alpha as an owned mask child.
    Image png;
    ASSERT_TRUE(png.LoadPNG(imageFixture("rgba.png").c_str()));
    ASSERT_NE(png.alphaImage, nullptr);
    EXPECT_TRUE(png.ownsAlphaImage);
    // Pixel 1 of the top row has alpha 70 in the fixture. The mask has one byte per pixel, so its
    // index is the column.
    EXPECT_EQ(png.alphaImage->pixels[1], (1 * 60 + 10) & 255);
}

TEST(ImageFiles, BmpRowsArePaddedAndTheExtensionIsComparedInLowerCase)
{
    TempFolders folders;
    // picture.BMP: a 24-bit file 3 pixels wide has 9 bytes and 3 of padding per row.
    std::vector<uint8_t> file = readBytes(imageFixture("bits24.bmp"));
    writeBytes(folders.Temp("picture.BMP"), file);
    Image image;
    ASSERT_TRUE(image.LoadBMP(folders.Temp("picture.BMP").c_str()));
    EXPECT_EQ(image.pitch, 16); // 5 x 3 = 15 bytes, rounded up
    Image other;
    EXPECT_FALSE(other.LoadBMP(imageFixture("bits24.bmp.rgba").c_str()));
    // A borrowed image is never loaded into.
    Image borrowed;
    // With the flag set both loaders must fail before they allocate: pixels is still null at the
    // end.
    borrowed.borrowed = 1;
    EXPECT_FALSE(borrowed.LoadBMP(imageFixture("bits24.bmp").c_str()));
    EXPECT_FALSE(borrowed.LoadPNG(imageFixture("rgba.png").c_str()));
    EXPECT_EQ(borrowed.pixels, nullptr);
}

TEST(ImageFiles, SaveBmpWritesTheExactFile)
{
    TempFolders folders;
    Image image;
    const PixelFormat eight = PixelFormat::Make(8, 0, 0, 0, 0);
    ASSERT_TRUE(image.Create(3, 2, &eight));
    const uint8_t indices[6] = {1, 2, 3, 4, 5, 6};
    // Copied row by row because the image's pitch may be larger than the 3 bytes of a row.
    for (int y = 0; y < 2; ++y)
        std::memcpy(image.pixels + y * image.pitch, indices + y * 3, 3);
    ASSERT_TRUE(image.SaveBMP(folders.Temp("out.bmp").c_str()));
    const std::vector<uint8_t> file = readBytes(folders.Temp("out.bmp"));
    // 14 bytes of file header, 40 of info header, 1024 of palette and two rows of 3 bytes padded
    // to 4: 1086, or 0x43e.
    ASSERT_EQ(file.size(), 1086u);
    // The size 0x43e comes first, then the pixel offset 0x436 = 54 + 1024. Further on, the 8 after
    // the zero compression field is the size of the padded rows, and 0, 1, 0, 0 is a colour count
    // of 256.
    std::vector<uint8_t> expected = {'B', 'M', 0x3e, 0x04, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0,
                                     2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0xc4, 0x0e, 0, 0, 0xc4, 0x0e, 0,
                                     0, 0, 1, 0, 0, 0, 0, 0, 0};
    // SaveBMP is given no palette and writes a grey ramp, in which entry i is i, i, i, 0.
    for (int i = 0; i < 256; ++i)
        expected.insert(expected.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    expected.insert(expected.end(), {4, 5, 6, 0, 1, 2, 3, 0}); // bottom row first, one byte of padding
    EXPECT_EQ(file, expected);

    // A deeper image goes out in the BMP channel layout and reads back the same.
    Image rgba;
    ASSERT_TRUE(rgba.Load(imageFixture("rgb.png").c_str()));
    ASSERT_TRUE(rgba.SaveBMP(folders.Temp("rgb.bmp").c_str()));
    Image back;
    // Asking for the PNG's own format turns the channels back from the BMP order. The comparison
    // includes the alpha bytes, which works out because rgb.png is opaque.
    ASSERT_TRUE(back.LoadBMPFormatted(folders.Temp("rgb.bmp").c_str(), rgba.format));
    EXPECT_EQ(std::memcmp(back.pixels, rgba.pixels, size_t(rgba.dataSize)), 0);
}

TEST(ImageFiles, FormattedLoadsConvertAndMakeBmpOpaque)
{
    const PixelFormat rgba = PixelFormat::Make(32, 0xff, 0xff00, 0xff0000, 0xff000000);
    Image image;
    ASSERT_TRUE(image.LoadBMPFormatted(imageFixture("bits24.bmp").c_str(), rgba));
    // Checks the top row. The file has no alpha, so the conversion has to supply 255; a 0 there
    // would make the picture fully transparent.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(image.pixels[i * 4 + 3], 255);
    Image palette;
    ASSERT_TRUE(palette.LoadFormatted(imageFixture("bits8.bmp").c_str(), rgba));
    EXPECT_EQ(palette.format.bitsPerPixel, 32);
    // An 8-bit target cannot be made: every loader is tried, then the failure is reported.
    Image png;
    // Both streams are captured and joined, so the check does not depend on which of them the
    // message goes to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(png.LoadFormatted(imageFixture("rgba.png").c_str(), PixelFormat::Make(8, 0, 0, 0, 0)));
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Unable to load " + imageFixture("rgba.png") + " at engine/src/image:1790"), std::string::npos);
    // Loading again from the file it came from.
    ASSERT_TRUE(image.ReformatFromImageFile(PixelFormat::Make(16, 0xf800, 0x7e0, 0x1f, 0)));
    EXPECT_EQ(image.format.bitsPerPixel, 16);
}

// Hostile files: each is refused with the image left as it was, and nothing is allocated from
// the header before the file proves it holds that much.
TEST(ImageFiles, BrokenBmpAndTgaFilesAreRefused)
{
    const std::vector<uint8_t> bmp = readBytes(imageFixture("bits8.bmp"));
    const std::vector<uint8_t> tga = readBytes(imageFixture("runs24_bottom.tga"));
    auto patched = [](std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with) {
        // The bytes come in as a copy, so the fixture stays whole for the next case. Nothing is
        // checked here: at plus the length of the patch must lie within the file.
        std::copy(with.begin(), with.end(), bytes.begin() + long(at));
        return bytes;
    };
    auto cut = [](std::vector<uint8_t> bytes, size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    // Patches name a header offset. In a BMP 10 is the pixel offset, 14 the info header size, 18
    // the width, 22 the height, 28 the depth and 30 the compression; in a Targa 0 is the id
    // length, 2 the type, 5 the colour map length and 12 the size. The negative height is -3, a
    // top-down picture of the same three rows. A row of 5 indices takes 8 bytes, so a file short
    // of just 3 bytes, as many as one row's padding, is refused too.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool isBmp;
    } cases[] = {
        {"not BM", patched(bmp, 0, {'X'}), true},
        {"huge width", patched(bmp, 18, {0xff, 0xff, 0xff, 0x7f}), true},
        {"huge height", patched(bmp, 22, {0xff, 0xff, 0, 0}), true},
        {"negative height", patched(bmp, 22, {0xfd, 0xff, 0xff, 0xff}), true},
        {"depth 7", patched(bmp, 28, {7, 0}), true},
        {"run-length compression", patched(bmp, 30, {1, 0, 0, 0}), true},
        {"data offset past the end", patched(bmp, 10, {0xff, 0xff, 0xff, 0}), true},
        {"info header size 1 GB", patched(bmp, 14, {0, 0, 0, 0x40}), true},
        {"truncated rows", cut(bmp, bmp.size() - 3), true},
        {"truncated header", cut(bmp, 20), true},
        {"tga type 1", patched(tga, 2, {1}), false},
        {"tga depth 8", patched(tga, 16, {8}), false},
        {"tga truncated runs", cut(tga, tga.size() - 2), false},
        {"tga huge size", patched(tga, 12, {0xff, 0xff, 0xff, 0xff}), false},
        {"tga id past the end", patched(tga, 0, {0xff}), false},
        {"tga colour map past the end", patched(tga, 5, {0xff, 0xff, 32}), false},
        {"tga header only", cut(tga, 18), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        const PixelFormat keep = PixelFormat::Make(16, 0x7c00, 0x3e0, 0x1f, 0);
        // The image already holds a picture, so a decoder that frees or resizes it before the file
        // has passed its checks is caught by the pointer and width comparisons below.
        ASSERT_TRUE(image.Create(2, 2, &keep));
        uint8_t* before = image.pixels;
        // Each capture has to be ended by its GetCaptured call before the next case, because
        // googletest allows one capture of a stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = c.isBmp ? decodeBMP(c.bytes.data(), c.bytes.size(), c.what, image, nullptr)
                                : decodeTGA(c.bytes.data(), c.bytes.size(), c.what, image);
        testing::internal::GetCapturedStdout();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        EXPECT_EQ(image.pixels, before);
        EXPECT_EQ(image.width, 2);
    }
}

TEST(ImageFiles, PicturesPastTheLargestSizeAreRefusedBeforeTheyAreDecoded)
{
    // Whole, valid files one pixel wider than any picture may be: a run-length Targa and a
    // 1-bit BMP, both far smaller than what they would make.
    const auto le = [](std::vector<uint8_t>& out, uint32_t n, int bytes) {
        // Appends the low bytes of n, lowest first, the byte order of both formats.
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(n >> (8 * i)));
    };
    // Type 10 is run-length coded true colour. The size, the depth of 16 bits and the descriptor
    // follow below.
    std::vector<uint8_t> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    le(tga, 16385, 2);
    le(tga, 1, 2);
    tga.insert(tga.end(), {16, 0});
    // 0xff is a run of 128 pixels, so 128 runs make 16384, and the closing 0x80, a run of one,
    // makes 16385. The data is complete, which leaves the size as the reason to refuse it.
    for (int i = 0; i < 128; ++i)
        tga.insert(tga.end(), {0xff, 0x1f, 0x00});
    tga.insert(tga.end(), {0x80, 0x1f, 0x00});

    // 16385 bits need 2049 bytes, which are padded to 2052.
    const uint32_t row = ((16385 + 7) / 8 + 3) & ~3u;
    std::vector<uint8_t> bmp = {'B', 'M'};
    le(bmp, 62 + row, 4);
    le(bmp, 0, 4);
    // Pixel data starts after 14 + 40 bytes of headers and two palette entries of 4 bytes.
    le(bmp, 62, 4);
    le(bmp, 40, 4);
    le(bmp, 16385, 4);
    le(bmp, 1, 4);
    le(bmp, 1, 2);
    le(bmp, 1, 2);
    // Zeros for the six remaining 4-byte fields of the info header, among them the compression and
    // the colour count.
    bmp.resize(bmp.size() + 24);
    le(bmp, 0, 4);
    le(bmp, 0xffffff, 4);
    bmp.resize(bmp.size() + row, 0x55);

    for (bool isBmp : {false, true}) {
        Image image;
        testing::internal::CaptureStderr();
        const bool ok = isBmp ? decodeBMP(bmp.data(), bmp.size(), "wide.bmp", image, nullptr)
                              : decodeTGA(tga.data(), tga.size(), "wide.tga", image);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok) << isBmp;
        EXPECT_EQ(image.pixels, nullptr) << isBmp;
        // The text matters as much as the failure: a slip in the bytes built above would also be
        // refused, but with another message.
        EXPECT_NE(log.find(": the picture is larger than any picture may be"), std::string::npos) << log;
    }
}

TEST(ImageFiles, PalettesReadNoMoreThanLiesBeforeThePixels)
{
    const std::vector<uint8_t> bmp = readBytes(imageFixture("bits4.bmp"));
    Image reference;
    ASSERT_TRUE(reference.Load(imageFixture("bits4.bmp").c_str()));
    // 1000 colours claimed: only the 16 entries before the pixel data are read.
    std::vector<uint8_t> claimed = bmp;
    // Bytes 46 and 47 are the low half of the colour count: 0x03e8 = 1000.
    claimed[46] = 0xe8, claimed[47] = 0x03;
    // No count, and a whole 256-entry palette's worth of bytes before the pixels: the file's
    // pixel data offset still holds.
    std::vector<uint8_t> uncounted = bmp;
    uncounted[46] = 0;
    // The 16 real entries end at 54 + 64 = 118. The 960 zeros put after them move the pixels to
    // 1078, and the offset at byte 10 is changed to match. A decoder that looked for the pixels
    // right behind the 16 entries would read these zeros.
    uncounted.insert(uncounted.begin() + 54 + 64, 1024 - 64, 0);
    const uint32_t offset = 54 + 1024;
    std::memcpy(&uncounted[10], &offset, 4);
    for (const auto* bytes : {&claimed, &uncounted}) {
        Image image;
        uint8_t palette[1024];
        ASSERT_TRUE(decodeBMP(bytes->data(), bytes->size(), "palette", image, palette));
        EXPECT_EQ(std::memcmp(image.pixels, reference.pixels, size_t(reference.dataSize)), 0);
    }
    // A palette that runs into the end of the file, its pixel offset inside the header.
    std::vector<uint8_t> cut(bmp.begin(), bmp.begin() + 54 + 32);
    const uint32_t early = 54;
    std::memcpy(&cut[10], &early, 4);
    // One padded row takes 4 bytes, which fit behind offset 54, so the check on the pixel data
    // passes and the palette is what fails. Changing the low bytes is enough, since the fixture is
    // 5 x 3.
    cut[18] = 1, cut[22] = 1; // 1 x 1 pixel, which the offset still holds
    Image image;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(decodeBMP(cut.data(), cut.size(), "cut", image, nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the palette is cut short"), std::string::npos);
}

} // namespace
