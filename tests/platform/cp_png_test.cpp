/*
 * Checks PNG saving and loading by round trips, by an interlaced file written with libpng, and by
 * files assembled byte by byte whose headers claim more than they hold. The assembled files are
 * built up from big-endian numbers to chunks to a whole file, with correct checksums, so that a
 * refusal comes from the size claimed or the data and not from a bad chunk. Loaded images are
 * compared as 32-bit RGBA, whatever the source format. The out-of-memory case runs in a child
 * process, since its limit cannot be undone.
 */
#include "platform/files/cp_png.h"

#include "support/TempFolders.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// PNG stores its numbers with the highest byte first: 65 becomes 00 00 00 41.
std::string bigEndian(uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string chunk(const std::string& type, const std::string& data)
{
    const std::string body = type + data;
    // The checksum covers the type and the data but not the length, and the length counts the data
    // alone. A chunk is therefore 12 bytes longer than its data.
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return bigEndian(uint32_t(data.size())) + body + bigEndian(crc);
}

// A PNG file whose header claims the size, with an image data chunk of the given bytes.
std::string claimedPng(uint32_t width, uint32_t height, const std::string& imageData)
{
    // The explicit length is needed because the literal holds zero bytes, at which a plain C
    // string would end.
    const std::string header = bigEndian(width) + bigEndian(height) + std::string("\x08\x06\0\0\0", 5); // 8-bit RGBA
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", imageData) +
           chunk("IEND", "");
}

// Loads the file with 64 MiB of address space to spare; exits 0 when the load failed
// cleanly, 1 when it succeeded (an escaping exception aborts instead).
[[noreturn]] void loadWithLittleMemory(const std::string& path)
{
    // The first number in statm is the size of the whole address space in pages, which is what
    // RLIMIT_AS limits.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
    // The hard limit is lowered too, so the process cannot raise it again; call this only in a
    // child process.
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    int w, h, pitch;
    PixelFormat format;
    std::vector<uint8_t> loaded;
    std::exit(cp_loadPNG(path.c_str(), w, h, pitch, format, loaded) ? 1 : 0);
}

} // namespace

TEST(Png, SavedImagesLoadBackAsRgba)
{
    TempFolders folders;
    const int w = 3, h = 2;
    // The masks put red in the lowest byte, so on a little-endian machine the bytes in memory run
    // red, green, blue, alpha.
    const PixelFormat rgba = PixelFormat::Make(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    const uint8_t pixels[w * h * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                       12, 34, 56, 255, 0, 0, 0, 255, 255, 255, 255, 255};
    const std::string path = folders.Temp("shot.png");
    ASSERT_TRUE(cp_savePNG(path.c_str(), w, h, w * 4, rgba, pixels, nullptr));

    int lw = 0, lh = 0, pitch = 0;
    PixelFormat format;
    std::vector<uint8_t> loaded;
    ASSERT_TRUE(cp_loadPNG(path.c_str(), lw, lh, pitch, format, loaded));
    EXPECT_EQ(lw, w);
    EXPECT_EQ(lh, h);
    EXPECT_EQ(pitch, w * 4);
    EXPECT_TRUE(PixelFormat::Equals(format, rgba));
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + sizeof pixels), loaded);
}

TEST(Png, SixteenBitSourcesSpreadTheirFields)
{
    TempFolders folders;
    const PixelFormat rgb565 = PixelFormat::Make(16, 0xF800, 0x07E0, 0x001F, 0);
    const uint16_t pixels[2] = {0xF800, 0xFFFF};
    const std::string path = folders.Temp("565.png");
    ASSERT_TRUE(cp_savePNG(path.c_str(), 2, 1, 4, rgb565, pixels, nullptr));
    int w, h, pitch;
    PixelFormat format;
    std::vector<uint8_t> loaded;
    ASSERT_TRUE(cp_loadPNG(path.c_str(), w, h, pitch, format, loaded));
    // The highest field value has to widen to 255: a plain shift would turn the 5-bit 31 into 248.
    // The format has no alpha mask, and the pixels load as opaque.
    EXPECT_EQ(std::vector<uint8_t>({255, 0, 0, 255, 255, 255, 255, 255}), loaded);
}

TEST(Png, PalettesAndBrokenFilesAreRefused)
{
    TempFolders folders;
    // Eight bits with no colour masks is what cp_savePNG takes for a palette image.
    const PixelFormat indexed = PixelFormat::Make(8, 0, 0, 0, 0);
    const uint8_t pixels[4] = {1, 2, 3, 4};
    EXPECT_FALSE(cp_savePNG(folders.Temp("x.png").c_str(), 2, 2, 2, indexed, pixels, nullptr));
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("cp_savePNG: palettes not supported"), std::string::npos);

    // The signature is right, but the header chunk announces 13 bytes and only 8 follow.
    writeTextFile(folders.Temp("broken.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDRgarbage", 24));
    int w, h, pitch;
    PixelFormat format;
    std::vector<uint8_t> loaded;
    EXPECT_FALSE(cp_loadPNG(folders.Temp("broken.png").c_str(), w, h, pitch, format, loaded));
    EXPECT_FALSE(cp_loadPNG(folders.Temp("missing.png").c_str(), w, h, pitch, format, loaded));
    EXPECT_TRUE(loaded.empty());
}

TEST(Png, InterlacedFilesLoadInRowOrder)
{
    // Written directly with libpng: an interlaced RGB image whose every pixel differs.
    TempFolders folders;
    const std::string path = folders.Temp("interlaced.png");
    const int w = 9, h = 7;
    // 9 x 7 x 3 is 189 bytes. Steps of 7 repeat only after 256 values, so no two bytes are equal
    // and a pixel in the wrong place shows.
    std::vector<uint8_t> rgb(size_t(w * h * 3));
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (int y = 0; y < h; ++y)
        rows.push_back(&rgb[size_t(y * w * 3)]);
    // png_write_image makes the interlacing passes itself, from pointers into rgb, which must not
    // be resized before this.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);

    int lw, lh, pitch;
    PixelFormat format;
    std::vector<uint8_t> loaded;
    ASSERT_TRUE(cp_loadPNG(path.c_str(), lw, lh, pitch, format, loaded));
    ASSERT_EQ(loaded.size(), size_t(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        // The source has no alpha, so the loader has to fill in 255. Pixel 1, for example, is 21,
        // 28, 35, 255.
        const uint8_t expected[4] = {rgb[size_t(i * 3)], rgb[size_t(i * 3 + 1)], rgb[size_t(i * 3 + 2)], 255};
        ASSERT_EQ(std::vector<uint8_t>(expected, expected + 4),
                  std::vector<uint8_t>(loaded.begin() + i * 4, loaded.begin() + i * 4 + 4))
            << "pixel " << i;
    }
}

TEST(Png, HeadersClaimingMoreThanTheFileHoldsAreRefusedBeforeAllocating)
{
    TempFolders folders;
    int w, h, pitch;
    PixelFormat format;
    std::vector<uint8_t> loaded;
    // 65 bytes that claim 8000 x 8000 pixels: once 256 MB zero-filled before the first row.
    const std::string empty = std::string("\x78\x9c\x03\0\0\0\0\x01", 8);
    const std::string tiny = claimedPng(8000, 8000, empty);
    // 8 for the signature, 25 for the header chunk, 20 for the data chunk and 12 for the empty end
    // chunk.
    ASSERT_EQ(tiny.size(), 65u);
    writeTextFile(folders.Temp("tiny.png"), tiny);
    EXPECT_FALSE(cp_loadPNG(folders.Temp("tiny.png").c_str(), w, h, pitch, format, loaded));
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("claims 8000x8000 pixels, more than its 65 bytes can hold"),
              std::string::npos);

    // Beyond the largest side, or the largest size, whatever the file holds.
    const struct {
        // The 16385 cases are one past the largest side, though such an image needs only 65,540
        // bytes. 16384 x 16384 keeps to the side limit, but at four bytes a pixel it comes to 1
        // GiB, over the size limit.
        uint32_t width, height;
    } oversized[] = {{32768, 32768}, {16385, 1}, {1, 16385}, {16384, 16384}};
    for (const auto& o : oversized) {
        writeTextFile(folders.Temp("big.png"), claimedPng(o.width, o.height, std::string(300000, '\0')));
        EXPECT_FALSE(cp_loadPNG(folders.Temp("big.png").c_str(), w, h, pitch, format, loaded)) << o.width;
    }
    EXPECT_TRUE(loaded.empty());
}

// ThreadSanitizer's operator new ends the process on a failed allocation instead of throwing
// std::bad_alloc, whatever allocator_may_return_null says (that option reaches malloc only), so
// the failure this case looks for cannot happen there.
[[maybe_unused]] constexpr const char* kNoBadAllocUnderThreadSanitizer =
    "ThreadSanitizer's operator new never throws std::bad_alloc";

// GCC defines the __SANITIZE_ macros, while Clang answers __has_feature. That question sits in a
// nested #if because a compiler without __has_feature could not parse it in the same condition as
// the defined() test.
TEST(Png, RunningOutOfMemoryIsAFailedLoad)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#elif defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << kNoBadAllocUnderThreadSanitizer;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#elif __has_feature(thread_sanitizer)
    GTEST_SKIP() << kNoBadAllocUnderThreadSanitizer;
#endif
#endif
    TempFolders folders;
    // 8192 x 8192 pixels need 256 MiB; 300 KB of data may hold them.
    writeTextFile(folders.Temp("large.png"), claimedPng(8192, 8192, std::string(300000, '\x55')));
    // Deflate can expand data about 1,032 times, so 300,000 bytes may hold some 309 million. That
    // is above the 268 million needed here, so the header's claim is plausible and the load gets
    // as far as allocating.
    const std::string path = folders.Temp("large.png");
    // The 64 MiB to spare cannot take the image, so the load must return false, which the child
    // turns into exit code 0. The limit ends with the child and does not reach later tests.
    EXPECT_EXIT(loadWithLittleMemory(path), ::testing::ExitedWithCode(0), "");
}
