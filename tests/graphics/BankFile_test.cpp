#include "BankWriter.h"
#include "GlTestScreen.h"
#include "TestImages.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/banks/safeArea.h"
#include "core/formats/descramble.h"
#include "platform/display/cp_screen.h"
#include "support/MemoryFolder.h"
#include "support/TempFolders.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const PixelFormat& kEight = kIndexed;

// A w x h image of the format whose bytes count up from `seed`.
std::unique_ptr<Image> makeImage(int w, int h, const PixelFormat& format, int seed)
{
    auto image = std::make_unique<Image>();
    image->Create(w, h, &format);
    for (int i = 0; i < image->dataSize; ++i)
        image->pixels[i] = uint8_t(seed + i * 7);
    return image;
}

// The header's text as the bank reader sees it.
std::string headerText(const std::string& path)
{
    std::vector<uint8_t> bytes = readBytes(path);
    descrambleBuffer(bytes.data(), bytes.size(), path.c_str());
    return std::string(bytes.begin(), bytes.end());
}

void writeHeaderText(const std::string& path, const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    scrambleBuffer(bytes.data(), bytes.size());
    writeBytes(path, bytes);
}

class BankTest : public GlScreenTest {
protected:
    TempFolders folders;
    std::string bankPath;
    uint8_t palette[1024];

    void SetUp() override
    {
        GlScreenTest::SetUp();
        setSafeAreaFunction(nullptr);
        for (int i = 0; i < 256; ++i) {
            palette[i * 4] = uint8_t(i);
            palette[i * 4 + 1] = uint8_t(255 - i);
            palette[i * 4 + 2] = uint8_t(i * 3);
            palette[i * 4 + 3] = 0;
        }
        bankPath = folders.Data("art.bbk");
    }

    // ship (32-bit), ship again (8-bit), mask_ship, tile (16-bit), palette (8-bit), mask_
    void writeStandardBank(bool compress = false, const std::string& uuid = "")
    {
        BankWriter writer;
        writer.SetUUID(uuid);
        auto ship8 = makeImage(4, 2, kEight, 0);
        ship8->pixels[0] = 0;
        ASSERT_TRUE(writer.AddImage("ship", *makeImage(5, 3, kDisplay, 1), nullptr));
        ASSERT_TRUE(writer.AddImage("ship", *ship8, palette));
        ASSERT_TRUE(writer.AddImage("mask_ship", *makeImage(5, 3, PixelFormat::Make(8, 0, 0, 0, 255), 9), nullptr));
        ASSERT_TRUE(writer.AddImage("tile", *makeImage(3, 3, k565, 4), nullptr));
        ASSERT_TRUE(writer.AddImage("palette", *makeImage(2, 2, kEight, 3), palette));
        ASSERT_TRUE(writer.AddImage("mask_", *makeImage(1, 1, kEight, 3), palette));
        ASSERT_TRUE(writer.Write(bankPath, compress));
    }
};

TEST_F(BankTest, RawLoadsKeepStoredPixelsAndLinkMasksAndPalettes)
{
    writeStandardBank(true);
    BankFile bank;
    ASSERT_TRUE(bank.Load(bankPath.c_str(), false, &kDisplay));
    ASSERT_EQ(bank.GetImageCount(), 6);
    EXPECT_FALSE(bank.IsFormatted());
    // Two images named "ship": the name finds the later, the position both.
    Image* later = bank.GetImage("ship");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->format.bitsPerPixel, 8);
    EXPECT_EQ(bank.GetImageAt(0)->format.bitsPerPixel, 32);
    EXPECT_EQ(bank.GetImageAt(uint32_t(-1)), nullptr);
    EXPECT_EQ(bank.GetImage(nullptr), nullptr);
    EXPECT_EQ(bank.GetImage("Ship"), nullptr);
    // Stored pixels, borrowed from the bank's buffer.
    const auto reference = makeImage(5, 3, kDisplay, 1);
    EXPECT_EQ(std::memcmp(bank.GetImageAt(0)->pixels, reference->pixels, size_t(reference->dataSize)), 0);
    EXPECT_TRUE(bank.GetImageAt(0)->borrowed);
    // mask_ship masks both ships; "mask_" alone masks nothing and is its own alpha child.
    Image* mask = bank.GetImage("mask_ship");
    EXPECT_TRUE(mask->isMask);
    EXPECT_EQ(bank.GetImageAt(0)->alphaImage, mask);
    EXPECT_EQ(later->alphaImage, mask);
    EXPECT_EQ(later->defaultAlphaImage, mask);
    EXPECT_EQ(bank.GetImage("mask_")->alphaImage, bank.GetImage("mask_"));
    EXPECT_FALSE(bank.GetImage("mask_")->isMask);
    // 8-bit images take the palette at their number, converted for the target.
    ASSERT_NE(later->palette, nullptr);
    EXPECT_EQ(later->palette->colors[7].b, 21);
    EXPECT_EQ(later->palette->entries32[7], 7u | (248u << 8) | (21u << 16));
    uint8_t copy[1024];
    EXPECT_TRUE(bank.GetPalette("Palette", copy)); // looked up in lower case
    EXPECT_EQ(std::memcmp(copy, palette, 1024), 0);
    EXPECT_EQ(bank.GetPaletteCount(), 1);          // shared by identical palettes
    // A mask image is never put on a sheet.
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 64));
    EXPECT_FALSE(mask->AddToSpriteSheet(&sheet, false));
    EXPECT_TRUE(bank.GetImage("tile")->AddToSpriteSheet(&sheet, false));
}

TEST_F(BankTest, FormattedLoadsConvertAndCutAutomaticMasks)
{
    writeStandardBank();
    BankFile bank;
    ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
    EXPECT_TRUE(bank.IsFormatted());
    const Image* ship = bank.GetImageAt(0);
    EXPECT_TRUE(PixelFormat::Equals(ship->format, kDisplay));
    // The 32-bit image's mask holds its alpha bytes... until the mask_ image takes its place.
    ASSERT_NE(ship->autoMaskImage, nullptr);
    EXPECT_STREQ(ship->autoMaskImage->name, "autoMaskImage-ship");
    const auto reference = makeImage(5, 3, kDisplay, 1);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(ship->autoMaskImage->pixels[x], reference->pixels[x * 4 + 3]);
    EXPECT_EQ(ship->alphaImage, bank.GetImage("mask_ship"));
    // The 8-bit image: converted through its palette, mask 0 where the index is 0, 255 elsewhere.
    const Image* ship8 = bank.GetImage("ship");
    EXPECT_EQ(ship8->format.bitsPerPixel, 32);
    EXPECT_EQ(ship8->pixels[1 * 4], 7 * 1);
    EXPECT_EQ(ship8->autoMaskImage->pixels[0], 0);
    EXPECT_EQ(ship8->autoMaskImage->pixels[1], 255);
    // 16-bit: no mask of its own.
    EXPECT_EQ(bank.GetImage("tile")->autoMaskImage, nullptr);
    EXPECT_FALSE(bank.GetImage("tile")->hasAlphaImage);

    // To an 8-bit format: no automatic masks, and 8-bit images are their own alpha child.
    BankFile eight;
    ASSERT_FALSE(eight.Load(bankPath.c_str(), true, &kEight)); // 32- and 16-bit images cannot become 8-bit
    BankFile palettes;
    BankWriter writer;
    writer.AddImage("p", *makeImage(3, 2, kEight, 5), palette);
    const std::string eightPath = folders.Data("eight.bbk");
    writer.Write(eightPath, false);
    ASSERT_TRUE(palettes.Load(eightPath.c_str(), true, &kEight));
    EXPECT_EQ(palettes.GetImage("p")->autoMaskImage, nullptr);
    EXPECT_EQ(palettes.GetImage("p")->alphaImage, palettes.GetImage("p"));

    // Reformatting converts the pixels anew.
    ASSERT_TRUE(bank.Reformat(k565));
    EXPECT_EQ(bank.GetImageAt(0)->format.bitsPerPixel, 16);
    EXPECT_EQ(bank.GetImageAt(0)->pitch, 12);
}

// The formatted buffer is taken without clearing: the padding at the end of each row (a 5-pixel
// image in 24 or 16 bits, its 8-bit automatic mask) must still read zero when the memory the
// buffer reuses held something else.
TEST_F(BankTest, FormattedRowsPadWithZerosWhateverTheMemoryHeld)
{
    writeStandardBank();
    const struct {
        const PixelFormat& format;
        int rowBytes, pitch;
    } targets[] = {{k24, 15, 16}, {k565, 10, 12}};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.format.bitsPerPixel);
        {
            // Freed blocks of every small size, full of a pattern the allocator hands out again.
            std::vector<std::unique_ptr<uint8_t[]>> dirty;
            for (size_t size = 16; size <= 2048; size += 16)
                for (int copy = 0; copy < 7; ++copy) {
                    dirty.emplace_back(new uint8_t[size]);
                    std::memset(dirty.back().get(), 0xAB, size);
                }
        }
        BankFile bank;
        ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &target.format));
        const Image* ship = bank.GetImageAt(0);
        ASSERT_EQ(ship->pitch, target.pitch);
        ASSERT_NE(ship->autoMaskImage, nullptr);
        const Image* mask = ship->autoMaskImage;
        ASSERT_EQ(mask->pitch, 8);
        for (int row = 0; row < 3; ++row) {
            for (int at = target.rowBytes; at < target.pitch; ++at)
                EXPECT_EQ(ship->pixels[row * target.pitch + at], 0) << "row " << row;
            for (int at = 5; at < 8; ++at)
                EXPECT_EQ(mask->pixels[row * 8 + at], 0) << "mask row " << row;
        }
    }
}

// A bank stored in the display's own format is formatted without copying its pictures: they
// keep the stored bytes, their automatic masks the alpha bytes, and the mask_ image its own.
TEST_F(BankTest, PicturesStoredInTheTargetFormatAreTakenAsRead)
{
    BankWriter writer;
    ASSERT_TRUE(writer.AddImage("ship", *makeImage(5, 3, kDisplay, 1), nullptr));
    ASSERT_TRUE(writer.AddImage("mask_ship", *makeImage(5, 3, PixelFormat::Make(8, 0, 0, 0, 255), 9), nullptr));
    ASSERT_TRUE(writer.AddImage("tile", *makeImage(2, 2, kDisplay, 4), nullptr));
    ASSERT_TRUE(writer.Write(bankPath, true));
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "deferred" : "at once");
        BankFile bank;
        bank.SetDeferredFormat(deferred);
        ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
        ASSERT_TRUE(bank.ConvertDeferred());
        const struct {
            const char* name;
            int width, height, seed;
        } pictures[] = {{"ship", 5, 3, 1}, {"tile", 2, 2, 4}};
        for (const auto& picture : pictures) {
            SCOPED_TRACE(picture.name);
            const Image* image = bank.GetImage(picture.name);
            const auto reference = makeImage(picture.width, picture.height, kDisplay, picture.seed);
            ASSERT_EQ(image->pitch, picture.width * 4);
            ASSERT_NE(image->pixels, nullptr);
            EXPECT_EQ(std::memcmp(image->pixels, reference->pixels, size_t(reference->dataSize)), 0);
            const Image* mask = image->autoMaskImage;
            ASSERT_NE(mask, nullptr);
            // Deferred pictures only go onto sheets, which take their alpha from the pixels.
            if (deferred) {
                EXPECT_EQ(mask->pixels, nullptr);
                continue;
            }
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    EXPECT_EQ(mask->pixels[y * mask->pitch + x], reference->pixels[y * reference->pitch + x * 4 + 3]);
        }
        const Image* shipMask = bank.GetImage("mask_ship");
        const auto maskReference = makeImage(5, 3, PixelFormat::Make(8, 0, 0, 0, 255), 9);
        EXPECT_EQ(std::memcmp(shipMask->pixels, maskReference->pixels, size_t(maskReference->dataSize)), 0);
        EXPECT_EQ(bank.GetImage("ship")->alphaImage, shipMask);
        EXPECT_EQ(bank.GetImage("tile")->alphaImage, bank.GetImage("tile")->autoMaskImage);

        // Another format converts them into a buffer of their own, as before.
        ASSERT_TRUE(bank.Reformat(k565));
        EXPECT_EQ(bank.GetImage("ship")->pitch, 12);
        bank.FreeImageData();
        EXPECT_EQ(bank.GetImage("ship")->pixels, nullptr);
        EXPECT_EQ(bank.GetImage("ship")->autoMaskImage->pixels, nullptr);
    }
}

// A deferred formatted load gives what an immediate one gives, geometry and fingerprint at
// once and the pixels when the bank's pictures are first copied onto a sheet; a cached sheet
// never asks for them.
TEST_F(BankTest, DeferredFormattingConvertsOnlyWhenPicturesAreCopied)
{
    writeStandardBank(true);
    BankFile now;
    ASSERT_TRUE(now.Load(bankPath.c_str(), true, &kDisplay));
    BankFile later;
    later.SetDeferredFormat(true);
    ASSERT_TRUE(later.Load(bankPath.c_str(), true, &kDisplay));
    EXPECT_TRUE(later.IsFormatDeferred());
    EXPECT_EQ(later.GetCRC(), now.GetCRC());
    const auto sameImages = [&](bool pixels) {
        for (int i = 0; i < now.GetImageCount(); ++i) {
            const Image* a = now.GetImageAt(uint32_t(i));
            const Image* b = later.GetImageAt(uint32_t(i));
            SCOPED_TRACE(a->name);
            EXPECT_TRUE(PixelFormat::Equals(a->format, b->format));
            EXPECT_EQ(a->pitch, b->pitch);
            EXPECT_EQ(a->dataSize, b->dataSize);
            EXPECT_EQ(a->hasAlphaImage, b->hasAlphaImage);
            // The links point the same way: to the image itself, a mask_ image or its own mask.
            const auto link = [](const Image* image) {
                return image->alphaImage == image                       ? std::string("self")
                       : image->alphaImage == image->autoMaskImage      ? std::string("auto")
                       : image->alphaImage ? std::string(image->alphaImage->name) : std::string("none");
            };
            EXPECT_EQ(link(a), link(b));
            ASSERT_EQ(a->autoMaskImage == nullptr, b->autoMaskImage == nullptr);
            if (!pixels) {
                EXPECT_EQ(b->pixels, nullptr);
                continue;
            }
            ASSERT_NE(b->pixels, nullptr);
            EXPECT_EQ(std::memcmp(a->pixels, b->pixels, size_t(a->dataSize)), 0);
            // A picture stored with its alpha in the display's format gets no mask of it: the
            // sheets it goes to take that alpha from its pixels.
            const bool ownAlpha = a->storedFormat.bitsPerPixel == 32 && PixelFormat::Equals(a->storedFormat, kDisplay);
            if (a->autoMaskImage && ownAlpha) {
                EXPECT_EQ(b->autoMaskImage->pixels, nullptr);
            } else if (a->autoMaskImage) {
                EXPECT_EQ(std::memcmp(a->autoMaskImage->pixels, b->autoMaskImage->pixels,
                                      size_t(a->autoMaskImage->dataSize)), 0);
            }
        }
    };
    sameImages(false);

    // A layout-only pass (a cache holds the pages) leaves the pixels waiting...
    SpriteSheet cached;
    ASSERT_TRUE(cached.Create(kWidth, kHeight, 64));
    cached.BeginRecording("deferred");
    cached.RecordRestoreEntry(&later, false);
    cached.SetLayoutOnly(true);
    SpriteEncodeBank(&later, &cached, false);
    EXPECT_TRUE(later.IsFormatDeferred());
    // ...and a sheet that copies pictures converts them first.
    SpriteSheet built;
    ASSERT_TRUE(built.Create(kWidth, kHeight, 64));
    EXPECT_TRUE(SpriteEncodeBank(&later, &built, false));
    EXPECT_FALSE(later.IsFormatDeferred());
    sameImages(true);
    later.FreeImageData();
    EXPECT_EQ(later.GetImageAt(0)->pixels, nullptr);
    EXPECT_FALSE(later.IsFormatDeferred());

    // A sheet packed afresh (another screen size) gets the same pictures again, read from the
    // files into the very images that others point at; a bank that kept its pixels has none to
    // read again.
    const Image* first = later.GetImageAt(0);
    ASSERT_TRUE(later.DeferImageDataAgain());
    SpriteSheet again;
    ASSERT_TRUE(again.Create(kWidth, kHeight, 64));
    EXPECT_TRUE(SpriteEncodeBank(&later, &again, false));
    EXPECT_EQ(later.GetImageAt(0), first);
    EXPECT_EQ(first->sheet, &again);
    sameImages(true);
    EXPECT_FALSE(later.DeferImageDataAgain()) << "its pixels are there";
    EXPECT_FALSE(now.DeferImageDataAgain()) << "not a deferred bank";

    // What an immediate load refuses, a deferred one refuses at once too.
    BankFile eight;
    eight.SetDeferredFormat(true);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(eight.Load(bankPath.c_str(), true, &kEight));
    std::vector<uint8_t> data = readBytes(folders.Data("art.dat"));
    writeBytes(folders.Data("art.dat"), std::vector<uint8_t>(data.begin(), data.end() - 1));
    EXPECT_FALSE(eight.Load(bankPath.c_str(), true, &kDisplay));
    testing::internal::GetCapturedStderr();
}

// On a sheet a picture stored with its alpha keeps that alpha, one with a mask_ image takes the
// mask's, and an 8-bit one is clear where its index is 0: alike whether the bank was formatted
// at once or when the sheet asked.
TEST_F(BankTest, ASheetTakesEachPicturesAlphaFromItsPixelsOrItsMask)
{
    BankWriter writer;
    auto key = makeImage(4, 2, kEight, 0);
    ASSERT_TRUE(writer.AddImage("tile", *makeImage(3, 2, kDisplay, 4), nullptr));
    ASSERT_TRUE(writer.AddImage("ship", *makeImage(5, 3, kDisplay, 1), nullptr));
    ASSERT_TRUE(writer.AddImage("mask_ship", *makeImage(5, 3, PixelFormat::Make(8, 0, 0, 0, 255), 9), nullptr));
    ASSERT_TRUE(writer.AddImage("key", *key, palette));
    ASSERT_TRUE(writer.Write(bankPath, false));
    const auto tile = makeImage(3, 2, kDisplay, 4);
    const auto ship = makeImage(5, 3, kDisplay, 1);
    const auto shipMask = makeImage(5, 3, PixelFormat::Make(8, 0, 0, 0, 255), 9);
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "deferred" : "at once");
        BankFile bank;
        bank.SetDeferredFormat(deferred);
        ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
        SpriteSheet sheet;
        ASSERT_TRUE(sheet.Create(kWidth, kHeight, 64));
        ASSERT_TRUE(SpriteEncodeBank(&bank, &sheet, false));
        // The sprite's pixel (x, y) as the page holds it.
        const auto onPage = [&](const char* name, int x, int y) {
            const SpritePiece& piece = sheet.GetSprite(bank.GetImage(name)->spriteIndex)->pieces[0];
            return sheet.GetPage(piece.page).pixels[size_t(piece.y1 + y) * size_t(sheet.GetPageSize()) + size_t(piece.x1 + x)];
        };
        const auto word = [](const Image& image, int x, int y) {
            uint32_t value = 0;
            std::memcpy(&value, image.pixels + y * image.pitch + x * 4, 4);
            return value;
        };
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(onPage("tile", x, y), word(*tile, x, y)) << x << "," << y;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(onPage("ship", x, y),
                          (word(*ship, x, y) & 0x00FFFFFFu) | uint32_t(shipMask->pixels[y * shipMask->pitch + x]) << 24)
                    << x << "," << y;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(onPage("key", x, y) >> 24, key->pixels[y * key->pitch + x] ? 255u : 0u) << x << "," << y;
    }
}

TEST_F(BankTest, TheFingerprintCacheTellsWhetherTheBankChanged)
{
    writeStandardBank();
    const std::string crcFile =
        folders.Temp("cache" + bankPath + "_" + std::to_string(cp_getScreenWidth()) + "x" +
                     std::to_string(cp_getScreenHeight()) + "_crc");
    {
        BankFile bank;
        ASSERT_TRUE(bank.Load(bankPath.c_str(), false, nullptr));
        EXPECT_TRUE(bank.HasChanged()); // no cache yet
        EXPECT_NE(bank.GetCRC(), 0);
        EXPECT_EQ(readTextFile(crcFile), "<BBK_CRC value=\"" + std::to_string(bank.GetCRC()) + "\"/>\n");
    }
    BankFile bank;
    ASSERT_TRUE(bank.Load(bankPath.c_str(), false, nullptr));
    EXPECT_FALSE(bank.HasChanged());
    // A changed header is a change once; the cache is rewritten at every load.
    std::string text = headerText(bankPath);
    text.replace(text.find("xOffset=\"0\""), 11, "xOffset=\"1\"");
    writeHeaderText(bankPath, text);
    ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
    EXPECT_TRUE(bank.HasChanged());
    ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
    EXPECT_FALSE(bank.HasChanged());

    // With a uuid the uuid is the fingerprint.
    writeStandardBank(false, "bank-1");
    ASSERT_TRUE(bank.Load(bankPath.c_str(), false, nullptr));
    EXPECT_TRUE(bank.HasChanged());
    EXPECT_TRUE(fileExists(crcFile.substr(0, crcFile.size() - 4) + "_id"));
    ASSERT_TRUE(bank.Load(bankPath.c_str(), false, nullptr));
    EXPECT_FALSE(bank.HasChanged());
}

TEST_F(BankTest, TheBuiltNativeBankHoldsTheGamePaletteAndItsArt)
{
    const std::string path = std::string(BUILT_DATA) + "/native_art.bbk";
    BankFile bank;
    ASSERT_TRUE(bank.Load(path.c_str(), false, &kDisplay));
    uint8_t colours[1024];
    ASSERT_TRUE(bank.GetPalette("palette", colours));
    EXPECT_EQ(colours[215 * 4], 255); // the last colour of the 6 x 6 x 6 cube is white
    EXPECT_EQ(colours[255 * 4 + 1], 255);
    ASSERT_TRUE(bank.Load(path.c_str(), true, &kDisplay));
    const Image* badge = bank.GetImage("badge1");
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(badge->autoMaskImage, nullptr);
    EXPECT_EQ(badge->autoMaskImage->pixels[0], 0);                          // a transparent corner
    EXPECT_EQ(badge->autoMaskImage->pixels[24 * badge->autoMaskImage->pitch + 24], 255); // an opaque middle
}

TEST_F(BankTest, BrokenBanksAreRefusedWithoutCrashing)
{
    writeStandardBank();
    const std::string good = headerText(bankPath);
    const std::vector<uint8_t> data = readBytes(folders.Data("art.dat"));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string header;
        size_t dataBytes;
    } cases[] = {
        {"no datafile", replaced("datafile=", "dataphile="), data.size()},
        {"empty header", "", data.size()},
        {"data cut short", good, data.size() - 1},
        {"pitch below the width", replaced("pitch=\"20\"", "pitch=\"2\""), data.size()},
        {"huge width", replaced("width=\"5\"", "width=\"99999999999\""), data.size()},
        {"huge height", replaced("height=\"3\"", "height=\"2000000\""), data.size()},
        {"depth 12", replaced("bpp=\"32\"", "bpp=\"12\""), data.size()},
        {"negative size", replaced("dataSize=\"60\"", "dataSize=\"-60\""), data.size()},
        {"size beyond the rows", replaced("dataSize=\"60\"", "dataSize=\"64\""), data.size()},
        {"missing data file", replaced("art.dat", "nothing.dat"), data.size()},
        {"data file outside", replaced("art.dat", "../../../../etc/passwd"), data.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeHeaderText(bankPath, c.header);
        writeBytes(folders.Data("art.dat"), std::vector<uint8_t>(data.begin(), data.begin() + long(c.dataBytes)));
        testing::internal::CaptureStderr();
        BankFile bank;
        EXPECT_FALSE(bank.Load(bankPath.c_str(), false, nullptr));
        EXPECT_FALSE(bank.Load(bankPath.c_str(), true, &kDisplay));
        testing::internal::GetCapturedStderr();
    }
    // A corrupt gzip header is a failed load, not the end of the process.
    writeBytes(bankPath, {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 1, 2, 3, 4, 5, 6});
    BankFile bank;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bank.Load(bankPath.c_str(), false, nullptr));
    testing::internal::GetCapturedStderr();
    // Palettes with more colours than a table holds keep 256.
    writeBytes(folders.Data("art.dat"), data);
    std::string many = good;
    many.replace(many.find("colorsUsed=\"256\""), 16, "colorsUsed=\"9999\"");
    writeHeaderText(bankPath, many);
    EXPECT_TRUE(bank.Load(bankPath.c_str(), false, nullptr));
}

// The reader sizes its buffer by what the file says it holds: a plain file's size, a gzip
// trailer's length. Files where that is wrong or missing still read whole, and the limit holds.
TEST_F(BankTest, GzipReadsTakeWholeFilesWithinTheLimit)
{
    std::vector<uint8_t> big(200000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 31 + i / 977);
    const auto gzipped = [](const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> out(bytes.size() + 1024);
        z_stream zs{};
        deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        zs.next_in = const_cast<Bytef*>(bytes.data());
        zs.avail_in = uInt(bytes.size());
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
        deflate(&zs, Z_FINISH);
        out.resize(zs.total_out);
        deflateEnd(&zs);
        return out;
    };
    const std::vector<uint8_t> small(big.begin(), big.begin() + 10);
    std::vector<uint8_t> twoMembers = gzipped(big);
    const std::vector<uint8_t> second = gzipped(small);
    twoMembers.insert(twoMembers.end(), second.begin(), second.end());
    std::vector<uint8_t> both = big;
    both.insert(both.end(), small.begin(), small.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        size_t limit;
        bool read;
        std::vector<uint8_t> content;
    } cases[] = {
        {"plain", big, big.size(), true, big},
        {"gzip", gzipped(big), big.size(), true, big},
        {"two gzip members: the trailer names the last one only", twoMembers, both.size(), true, both},
        {"empty", {}, 10, true, {}},
        {"plain beyond the limit", big, big.size() - 1, false, {}},
        {"gzip beyond the limit", gzipped(big), big.size() - 1, false, {}},
    };
    const std::string path = folders.Data("read.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path, c.file);
        ByteBuffer out;
        testing::internal::CaptureStderr();
        EXPECT_EQ(readGzipFile(path.c_str(), out, c.limit), c.read);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(std::equal(out.begin(), out.end(), c.content.begin(), c.content.end()));
    }
}

TEST_F(BankTest, SpriteEncodeBankPlacesTheLargestFirst)
{
    BankWriter writer;
    writer.AddImage("a", *makeImage(10, 10, kDisplay, 1), nullptr);
    writer.AddImage("b", *makeImage(20, 5, kDisplay, 2), nullptr);
    writer.AddImage("c", *makeImage(30, 30, kDisplay, 3), nullptr);
    ASSERT_TRUE(writer.Write(bankPath, false));
    BankFile bank;
    ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 64));
    EXPECT_TRUE(SpriteEncodeBank(&bank, &sheet, false));
    EXPECT_EQ(bank.GetImage("c")->spriteIndex, 0);
    EXPECT_EQ(bank.GetImage("b")->spriteIndex, 1);
    EXPECT_EQ(bank.GetImage("a")->spriteIndex, 2);
    EXPECT_EQ(bank.GetImage("c")->spriteWidth, 30);
}

// One colour in every pixel, opaque.
std::unique_ptr<Image> solidImage(int w, int h, uint8_t red)
{
    auto image = std::make_unique<Image>();
    image->Create(w, h, &kDisplay);
    for (int i = 0; i < image->dataSize; i += 4) {
        image->pixels[i] = red;
        image->pixels[i + 1] = 10;
        image->pixels[i + 2] = 20;
        image->pixels[i + 3] = 255;
    }
    return image;
}

std::unique_ptr<Image> opaqueMask(int w, int h)
{
    auto mask = std::make_unique<Image>();
    const PixelFormat alpha = PixelFormat::Make(8, 0, 0, 0, 255);
    mask->Create(w, h, &alpha);
    std::memset(mask->pixels, 255, size_t(mask->dataSize));
    return mask;
}

// A new screen size loads the bank of another scale of the same pictures into the same bank
// (the larger icons from 1920 pixels up) and packs a new sheet from it. Screens, weapons and
// the interface keep pictures of a bank by pointer: each kept pointer stays a live record. A
// name both banks hold shows the new picture in it, and one the new bank lacks is empty and
// draws nothing until a bank that has it is loaded again; freeing the bank keeps them too.
TEST_F(BankTest, PicturesKeptAcrossALoadOfAnotherScaleStayLiveRecords)
{
    const std::string small = folders.Data("small.bbk"), large = folders.Data("large.bbk");
    BankWriter smallBank, largeBank;
    ASSERT_TRUE(smallBank.AddImage("roller", *solidImage(4, 4, 100), nullptr));
    ASSERT_TRUE(smallBank.AddImage("shell", *solidImage(3, 3, 110), nullptr));
    ASSERT_TRUE(smallBank.AddImage("mask_shell", *opaqueMask(3, 3), nullptr));
    ASSERT_TRUE(smallBank.AddImage("gone", *solidImage(2, 2, 120), nullptr));
    ASSERT_TRUE(smallBank.Write(small, false));
    ASSERT_TRUE(largeBank.AddImage("shell", *solidImage(6, 6, 210), nullptr));
    ASSERT_TRUE(largeBank.AddImage("mask_shell", *opaqueMask(6, 6), nullptr));
    ASSERT_TRUE(largeBank.AddImage("new", *solidImage(5, 5, 230), nullptr));
    ASSERT_TRUE(largeBank.AddImage("roller", *solidImage(8, 8, 200), nullptr));
    ASSERT_TRUE(largeBank.Write(large, false));

    BankFile bank;
    SpriteSheet sheet;
    const auto loadAndPack = [&](const std::string& path) {
        ASSERT_TRUE(bank.Load(path.c_str(), true, &kDisplay));
        ASSERT_TRUE(sheet.Create(320, 480, 64));
        ASSERT_TRUE(SpriteEncodeBank(&bank, &sheet, false));
    };
    loadAndPack(small);
    std::vector<Image*> kept(bank.GetImages());
    ASSERT_EQ(kept.size(), 4u);
    loadAndPack(large);

    const struct {
        const char* name;
        int width; // 0: not in the new bank
        int red;
    } cases[] = {{"roller", 8, 200}, {"shell", 6, 210}, {"mask_shell", 6, -1}, {"gone", 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at =
            std::find_if(kept.begin(), kept.end(), [&](const Image* i) { return std::strcmp(i->name, c.name) == 0; });
        ASSERT_NE(at, kept.end());
        Image* image = *at;
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(bank.GetImage(c.name), c.width ? image : nullptr);
        if (c.red < 0) {
            EXPECT_EQ(image->sheet, nullptr);
            EXPECT_FALSE(image->Draw(100, 100, 0, 1, 1, 1, 1, 1, 1));
            continue;
        }
        cp_3d_clear(0, 0, 0, 1);
        ASSERT_TRUE(image->Draw(100, 100, 0, 1, 1, 1, 1, 1, 1));
        EXPECT_TRUE(nearRgba(readPixel(100, 100), {c.red, 10, 20, 255}, 1));
    }
    // The mask of the new bank masks the shell kept before.
    Image* shell = bank.GetImage("shell");
    EXPECT_EQ(shell->alphaImage, bank.GetImage("mask_shell"));

    // Back at the first size the picture that was gone fills its old record again.
    loadAndPack(small);
    EXPECT_EQ(bank.GetImages(), kept);
    EXPECT_EQ(bank.GetImage("gone")->width, 2);
    bank.Free();
    for (const Image* image : kept)
        EXPECT_EQ(image->pixels, nullptr) << image->name;
}

// Builds the sheet "art" from the bank the way start-up does.
bool buildSheet(SpriteSheet& sheet, BankFile& bank)
{
    if (!sheet.Create(320, 480, 64))
        return false;
    sheet.ComputeTransform(cp_getScreenWidth(), cp_getScreenHeight());
    sheet.BeginRecording("art");
    sheet.RecordRestoreEntry(&bank, false);
    return sheet.BuildFromBank();
}

// Makes a folder the working folder (where shipped files are looked for) for a scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder)
    {
        if (!getcwd(previous, sizeof previous))
            previous[0] = 0;
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~WorkingFolder()
    {
        if (previous[0]) {
            EXPECT_EQ(chdir(previous), 0);
        }
    }

private:
    char previous[4096];
};

std::vector<uint32_t> pageWords(const SpriteSheet& sheet)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        out.insert(out.end(), sheet.GetPage(i).pixels.get(),
                   sheet.GetPage(i).pixels.get() + size_t(sheet.GetPageSize()) * size_t(sheet.GetPageSize()));
    return out;
}

class SpriteCacheTest : public BankTest {
protected:
    void writeArtBank(int seed)
    {
        BankWriter writer;
        for (int i = 0; i < 6; ++i)
            writer.AddImage("img" + std::to_string(i), *makeImage(5 + i * 3, 4 + i, kDisplay, seed + i), nullptr);
        ASSERT_TRUE(writer.Write(bankPath, true));
    }
    // The art bank, loaded, and a sheet built from it (writing the cache).
    void buildReference(BankFile& bank, SpriteSheet& sheet)
    {
        writeArtBank(1);
        ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
        ASSERT_TRUE(buildSheet(sheet, bank));
    }
};

TEST_F(SpriteCacheTest, ASecondBuildReadsThePagesFromTheCache)
{
    BankFile bank;
    SpriteSheet first;
    buildReference(bank, first);
    EXPECT_FALSE(first.IsRecording());
    const std::string cache = first.GetCachePath();
    EXPECT_EQ(cache, folders.Temp("cache/art_64_320x480.spritecache"));
    ASSERT_TRUE(fileExists(cache));
    // The header: "spritecache", zero, "3", zero, and the empty version's zero; the pages
    // follow at the first 4096-byte boundary.
    const std::vector<uint8_t> written = readBytes(cache);
    ASSERT_EQ(written.size(), 4096u + size_t(first.GetPageCount()) * 64 * 64 * 4);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 15), std::string("spritecache\0" "3\0\0", 15));

    // Same bank: laid out again without pixels, pages from the file, which is read and not
    // written again (the same file); its time says when its size was last used.
    ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
    struct stat asWritten {};
    ASSERT_EQ(::stat(cache.c_str(), &asWritten), 0);
    std::filesystem::last_write_time(cache, std::filesystem::last_write_time(cache) - std::chrono::hours(1));
    const auto anHourAgo = std::filesystem::last_write_time(cache);
    SpriteSheet second;
    ASSERT_TRUE(buildSheet(second, bank));
    struct stat asRead {};
    ASSERT_EQ(::stat(cache.c_str(), &asRead), 0);
    EXPECT_EQ(asRead.st_ino, asWritten.st_ino);
    EXPECT_GT(std::filesystem::last_write_time(cache), anHourAgo);
    EXPECT_EQ(pageWords(second), pageWords(first));
    EXPECT_EQ(second.GetSpriteCount(), 6);
    // A sprite added to the pages read from the cache (as the fonts are) is the sheet's own:
    // the cache stays as it was written.
    const std::vector<uint32_t> added(4 * 3, 0xFF00FF00u);
    const int32_t sprite = second.AddSprite(added.data(), 4 * 4, 0, 0, 3, 2, false);
    ASSERT_GE(sprite, 0);
    const SpritePiece& piece = second.GetSprite(sprite)->pieces[0];
    EXPECT_EQ(second.GetPage(piece.page).pixels[size_t(piece.y1) * 64 + size_t(piece.x1)], 0xFF00FF00u);
    EXPECT_EQ(readBytes(cache), written);

    // The sheet that wrote the cache reads its pages from it too, as its own: a sprite it gains
    // stays out of the file.
    const std::vector<uint32_t> firstPages = pageWords(first);
    ASSERT_EQ(firstPages, std::vector<uint32_t>(reinterpret_cast<const uint32_t*>(written.data() + 4096),
                                                reinterpret_cast<const uint32_t*>(written.data() + written.size())));
    ASSERT_GE(first.AddSprite(added.data(), 4 * 4, 0, 0, 3, 2, false), 0);
    EXPECT_EQ(readBytes(cache), written);
    const std::vector<uint32_t> firstWithSprite = pageWords(first);

    // A changed bank builds again and writes a new cache; the sheets that read the old one keep
    // their pages.
    writeArtBank(50);
    ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
    SpriteSheet third;
    ASSERT_TRUE(buildSheet(third, bank));
    EXPECT_NE(pageWords(third), firstPages);
    EXPECT_EQ(pageWords(first), firstWithSprite);
    EXPECT_NE(readBytes(cache), written);
}

// A graphics reset takes every texture, those of pages that gave their pixels away too. A
// sheet read from the sprite cache maps such pages again, with the sprites it gained since,
// and makes their textures at first use; a page the cache no longer holds stays without a
// texture and says so.
TEST_F(SpriteCacheTest, PagesLostInAGraphicsResetComeBackFromTheCache)
{
    BankFile bank;
    SpriteSheet reference;
    buildReference(bank, reference);
    ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
    SpriteSheet sheet;
    ASSERT_TRUE(buildSheet(sheet, bank));
    // Gained after the cache was read, as the weapons' pictures and the fonts are.
    const std::vector<uint32_t> added(4 * 3, 0xFF00FF00u);
    ASSERT_GE(sheet.AddSprite(added.data(), 4 * 4, 0, 0, 3, 2, false), 0);
    const std::vector<uint32_t> pages = pageWords(sheet);
    ASSERT_TRUE(sheet.RecreateTextures(false));
    ASSERT_FALSE(sheet.GetPage(0).pixels);
    const int32_t before = sheet.GetPageTexture(0);
    ASSERT_TRUE(cp_3d_isLiveTexture(before));

    ASSERT_TRUE(cp_setVideoMode(0, 0, 32, 0));
    EXPECT_FALSE(cp_3d_isLiveTexture(before));
    EXPECT_TRUE(sheet.ConvertToDisplayFormat());
    EXPECT_EQ(pageWords(sheet), pages);
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        EXPECT_TRUE(cp_3d_isLiveTexture(sheet.GetPageTexture(i))) << i;
        EXPECT_FALSE(sheet.GetPage(i).pixels) << i;
    }
    // A second reset finds them again, the gained sprite with them.
    ASSERT_TRUE(cp_setVideoMode(0, 0, 32, 0));
    EXPECT_TRUE(sheet.ConvertToDisplayFormat());
    EXPECT_EQ(pageWords(sheet), pages);

    // A cache written again since (a changed bank) no longer holds the pages; nor does anything
    // hold those of a sheet that never had a cache.
    SpriteSheet plain;
    ASSERT_TRUE(plain.Create(320, 480, 64));
    ASSERT_GE(plain.AddSprite(added.data(), 4 * 4, 0, 0, 3, 2, false), 0);
    ASSERT_TRUE(plain.RecreateTextures(false));
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        ASSERT_GE(sheet.GetPageTexture(i), 0); // first use: the pixels go again
    writeArtBank(50);
    ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
    SpriteSheet rewriter;
    ASSERT_TRUE(buildSheet(rewriter, bank));
    ASSERT_TRUE(cp_setVideoMode(0, 0, 32, 0));
    const struct {
        SpriteSheet* sheet;
        const char* why;
    } lost[] = {{&sheet, "(the sprite cache was written again since)"}, {&plain, "(no sprite cache to read them from)"}};
    for (const auto& l : lost) {
        SCOPED_TRACE(l.why);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(l.sheet->ConvertToDisplayFormat());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("cannot be made again " + std::string(l.why)), std::string::npos) << log;
        EXPECT_EQ(l.sheet->GetPageTexture(0), -1);
    }
}

TEST_F(SpriteCacheTest, BadCacheFilesAreRebuiltNeverTrusted)
{
    BankFile bank;
    SpriteSheet reference;
    buildReference(bank, reference);
    const std::string cache = reference.GetCachePath();
    const std::vector<uint8_t> plain = readBytes(cache);
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> bytes = plain;
        std::copy(with.begin(), with.end(), bytes.begin() + long(at));
        return bytes;
    };
    std::vector<uint8_t> grown = plain;
    grown.resize(plain.size() + 4096);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"format version", patched(12, {'2'}), "WARNING: Detected sprite cache internal version mismatch"},
        {"app version", patched(14, {'x'}), "WARNING: Detected sprite cache app version mismatch"},
        {"page size", patched(15, {128}), "LoadSpriteSheet(): read failed, recreating cache."},
        {"page count", patched(19, {9}), "LoadSpriteSheet(): read failed, recreating cache."},
        {"cut in the header", std::vector<uint8_t>(plain.begin(), plain.begin() + 100),
         "LoadSpriteSheet(): read failed, recreating cache."},
        {"cut in a page", std::vector<uint8_t>(plain.begin(), plain.end() - 1),
         "LoadSpriteSheet(): read failed, recreating cache."},
        {"longer than its pages", grown, "LoadSpriteSheet(): read failed, recreating cache."},
        {"page pitch", patched(24, {2}), "LoadSpriteSheet(): read failed, recreating cache."},
        {"16-bit pages", patched(27, {16}), "LoadSpriteSheet(): TCF differs, recreating."},
        {"a gzip file", {0x1f, 0x8b, 8, 0}, "WARNING: Detected sprite cache internal version mismatch"},
        {"empty", {}, "WARNING: Detected sprite cache internal version mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(cache, c.bytes);
        ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
        testing::internal::CaptureStderr();
        SpriteSheet sheet;
        EXPECT_TRUE(buildSheet(sheet, bank));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(pageWords(sheet), pageWords(reference));
    }
}

// With the temporary folder on a full memory file system, a cache written there before, whose
// empty parts are holes, is read whole, never ended by a signal at a hole; and a cache that
// cannot be written there is left out with a line in the log, the sheet keeping its pages.
TEST_F(SpriteCacheTest, AFullMemoryFileSystemNeitherEndsAStartNorKeepsAHalfWrittenCache)
{
    BankFile bank;
    SpriteSheet reference;
    buildReference(bank, reference);
    const std::vector<uint32_t> pages = pageWords(reference);
    const std::string cache = reference.GetCachePath();
    const std::string folder = folders.Temp("cache");
    const int result = runOnMemoryFolder(folder, size_t(1) << 20, 60, [&] {
        BankFile again;
        if (!again.Load(bankPath.c_str(), true, &kDisplay))
            return 1;
        SpriteSheet writer;
        buildSheet(writer, again);
        struct stat info;
        if (::stat(cache.c_str(), &info) != 0 || uint64_t(info.st_blocks) * 512 >= uint64_t(info.st_size))
            return 2; // a cache of this memory file system, with holes
        if (!fillFolder(folder))
            return 3;
        SpriteSheet reader;
        if (!again.Load(bankPath.c_str(), true, &kDisplay) || !buildSheet(reader, again) || pageWords(reader) != pages)
            return 4;

        if (::unlink(cache.c_str()) != 0 || !fillFolder(folder))
            return 5;
        testing::internal::CaptureStderr();
        SpriteSheet unsaved;
        const bool saved = again.Load(bankPath.c_str(), true, &kDisplay) && buildSheet(unsaved, again);
        const std::string log = testing::internal::GetCapturedStderr();
        if (saved || log.find("WARNING: the sprite cache " + cache +
                              " cannot be written (No space left on device); its pages stay in memory") ==
                         std::string::npos)
            return 6;
        if (fileExists(cache) || fileExists(cache + ".tmp"))
            return 7;
        return pageWords(unsaved) == pages ? 0 : 8;
    });
    if (result == kNoMemoryFolder)
        GTEST_SKIP() << "no private mount namespace for a memory file system on this machine";
    EXPECT_EQ(result, 0) << "-1: a signal; 4: the cache read; 6-8: the cache that cannot be written";
}

TEST_F(SpriteCacheTest, AShippedCopyWinsAndIsNeverWrittenOver)
{
    BankFile bank;
    SpriteSheet built;
    buildReference(bank, built);
    WorkingFolder inData(folders.Data());
    // A broken shipped copy: the sheet is rebuilt and the cache written to the temporary folder.
    writeBytes("art_64_320x480.spritecache", {1, 2, 3});
    ASSERT_TRUE(bank.Load(bankPath.c_str(), true, &kDisplay));
    testing::internal::CaptureStderr();
    SpriteSheet sheet;
    EXPECT_TRUE(buildSheet(sheet, bank));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readBytes("art_64_320x480.spritecache"), std::vector<uint8_t>({1, 2, 3}));
    EXPECT_EQ(pageWords(sheet), pageWords(built));
}

// A restore file written from a built sheet, in the layout the reader takes.
void writeRestoreFile(const std::string& path, const SpriteSheet& sheet)
{
    std::vector<uint8_t> out;
    auto put = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    };
    put(sheet.GetPageSize());
    put(sheet.GetDesignWidth());
    put(sheet.GetDesignHeight());
    put(cp_getScreenWidth());
    put(cp_getScreenHeight());
    put(0);
    put(1);
    put(sheet.GetSpriteCount());
    for (int i = 0; i < sheet.GetSpriteCount(); ++i) {
        const SpriteEntry* e = sheet.GetSprite(i);
        for (int32_t v : {int32_t(e->valid), int32_t(e->scaled), e->width, e->height, e->sourceWidth, e->sourceHeight,
                          e->pieceWidth, e->pieceHeight, e->pieceCount})
            put(v);
        for (const SpritePiece& p : e->pieces)
            for (int32_t v : {p.page, p.x1, p.y1, p.x2, p.y2, int32_t(p.offsetX), int32_t(p.offsetY)})
                put(v);
    }
    put(sheet.GetPageCount());
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        std::vector<const PackNode*> stack{&sheet.GetPage(i).root};
        while (!stack.empty()) {
            const PackNode* n = stack.back();
            stack.pop_back();
            for (int32_t v : {n->x1, n->y1, n->x2, n->y2})
                put(v);
            out.push_back(n->used);
            out.push_back(n->first != nullptr);
            out.push_back(n->second != nullptr);
            if (n->second)
                stack.push_back(n->second);
            if (n->first)
                stack.push_back(n->first);
        }
        const uint8_t* px = reinterpret_cast<const uint8_t*>(sheet.GetPage(i).pixels.get());
        out.insert(out.end(), px, px + size_t(sheet.GetPageSize()) * size_t(sheet.GetPageSize()) * 4);
    }
    writeBytes(path, out);
}

TEST_F(SpriteCacheTest, RestoredSheetsLinkTheBankImagesInPackingOrder)
{
    BankFile bank;
    SpriteSheet built;
    buildReference(bank, built);
    WorkingFolder inData(folders.Data());
    writeRestoreFile("icons-320x480.bin", built); // no ".bin.gz": the plain file is taken

    BankFile again;
    ASSERT_TRUE(again.Load(bankPath.c_str(), true, &kDisplay));
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 64));
    sheet.BeginRecording("icons");
    sheet.RecordRestoreEntry(&again, false);
    ASSERT_TRUE(RestoreState(&sheet, "icons", true));
    EXPECT_EQ(pageWords(sheet), pageWords(built));
    for (int i = 0; i < 6; ++i) {
        const std::string name = "img" + std::to_string(i);
        EXPECT_EQ(again.GetImage(name.c_str())->spriteIndex, bank.GetImage(name.c_str())->spriteIndex) << name;
    }
    // Without keeping pixels the pages become textures at once.
    SpriteSheet uploaded;
    ASSERT_TRUE(uploaded.Create(320, 480, 64));
    ASSERT_TRUE(RestoreState(&uploaded, "icons", false));
    EXPECT_EQ(uploaded.GetPage(0).pixels, nullptr);
    EXPECT_GE(uploaded.GetPage(0).texture, 0);

    // Damaged restore files are refused and leave the sheet empty for a build.
    const std::vector<uint8_t> good = readBytes("icons-320x480.bin");
    auto patched = [&](size_t at, int32_t v) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[at], &v, 4);
        return bytes;
    };
    // The first page's tree follows the sprite table and the page count.
    size_t tree = 28 + 4 + 4;
    for (int i = 0; i < built.GetSpriteCount(); ++i)
        tree += 36 + 28 * size_t(built.GetSprite(i)->pieceCount);
    ASSERT_NE(built.GetPage(0).root.second, nullptr);
    std::vector<uint8_t> oneChild = good;
    oneChild[tree + 18] = 0; // the root keeps its first child only: packing there would drop it
    const std::vector<std::vector<uint8_t>> damaged = {
        std::vector<uint8_t>(good.begin(), good.begin() + 40), patched(0, 1000), patched(28, 1 << 30),
        patched(28 + 4 + 36, 5000),    // a piece on page 5000
        patched(28 + 4 + 36 + 4, -7),  // a piece outside its page
        patched(28 + 4 + 32, 1 << 20), // pieces past the file
        oneChild,
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        writeBytes("icons-320x480.bin", damaged[i]);
        SpriteSheet broken;
        ASSERT_TRUE(broken.Create(320, 480, 64));
        broken.BeginRecording("icons");
        broken.RecordRestoreEntry(&again, false);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(RestoreState(&broken, "icons", true)) << i;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(broken.GetSpriteCount(), 0) << i;
        EXPECT_TRUE(broken.BuildFromBank()) << i;
        EXPECT_EQ(pageWords(broken), pageWords(built)) << i;
    }
    EXPECT_FALSE(RestoreState(&sheet, "nothing", true));
}

} // namespace
