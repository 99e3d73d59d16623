#include "platform/cp_png.h"

#include "support/TempFolders.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <png.h>

TEST(Png, SavedImagesLoadBackAsRgba)
{
    TempFolders folders;
    const int w = 3, h = 2;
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
    EXPECT_EQ(std::vector<uint8_t>({255, 0, 0, 255, 255, 255, 255, 255}), loaded);
}

TEST(Png, PalettesAndBrokenFilesAreRefused)
{
    TempFolders folders;
    const PixelFormat indexed = PixelFormat::Make(8, 0, 0, 0, 0);
    const uint8_t pixels[4] = {1, 2, 3, 4};
    EXPECT_FALSE(cp_savePNG(folders.Temp("x.png").c_str(), 2, 2, 2, indexed, pixels, nullptr));
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("cp_savePNG: palettes not supported"), std::string::npos);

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
        const uint8_t expected[4] = {rgb[size_t(i * 3)], rgb[size_t(i * 3 + 1)], rgb[size_t(i * 3 + 2)], 255};
        ASSERT_EQ(std::vector<uint8_t>(expected, expected + 4),
                  std::vector<uint8_t>(loaded.begin() + i * 4, loaded.begin() + i * 4 + 4))
            << "pixel " << i;
    }
}
