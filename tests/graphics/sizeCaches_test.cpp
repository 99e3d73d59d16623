// The caches of every screen size together stay within one bound, the oldest size going first.
#include "BankWriter.h"
#include "GlTestScreen.h"
#include "TestImages.h"

#include "graphics/banks/BankFile.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/banks/safeArea.h"
#include "graphics/banks/sizeCaches.h"
#include "support/TempFolders.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The safe area the cache files are named after, as the test sets it on the 320 x 480 screen.
int g_cachedSizeWidth = 320, g_cachedSizeHeight = 480;

void cachedSizeSafeArea(int* left, int* top, int* right, int* bottom)
{
    *left = (320 - g_cachedSizeWidth) / 2;
    *right = 320 - *left;
    *top = 0;
    *bottom = g_cachedSizeHeight;
}

// Every file below the cache folder, as a disk counts it (whole 4 KiB blocks, one at least).
uint64_t cacheFolderBytes(const std::string& folder)
{
    uint64_t bytes = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            bytes += std::max<uint64_t>(1, (entry.file_size() + 4095) / 4096) * 4096;
    return bytes;
}

// Time passes between two sizes: every cache is made an hour older, so that the order of the
// sizes' uses never rests on the file system's clock ticking between them.
void ageCaches(const std::string& folder)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            fs::last_write_time(entry.path(), entry.last_write_time() - std::chrono::hours(1));
}

class SizeCacheBound : public GlScreenTest {
protected:
    TempFolders folders;
    BankFile bank;
    SpriteSheet sheet;
    char previousFolder[4096] = {};

    void SetUp() override
    {
        GlScreenTest::SetUp();
        setSafeAreaFunction(cachedSizeSafeArea);
        // The banks are named as the game names its own, relative to the resource folder.
        ASSERT_NE(getcwd(previousFolder, sizeof previousFolder), nullptr);
        fs::create_directories(folders.Data());
        ASSERT_EQ(chdir(folders.Data().c_str()), 0);
        for (const char* uuid : {"", "bank-7"}) {
            BankWriter writer;
            writer.SetUUID(uuid);
            for (int i = 0; i < 4; ++i) {
                Image image;
                image.Create(6 + 4 * i, 5 + i, &kDisplay);
                for (int b = 0; b < image.dataSize; ++b)
                    image.pixels[b] = uint8_t(i * 31 + b * 7);
                ASSERT_TRUE(writer.AddImage("img" + std::to_string(i), image, nullptr));
            }
            ASSERT_TRUE(writer.Write(*uuid ? "tagged.bbk" : "art.bbk", false));
        }
    }

    void TearDown() override
    {
        unsetenv("KELVADOR_CACHE_BYTES");
        setSafeAreaFunction(nullptr);
        if (previousFolder[0]) {
            EXPECT_EQ(chdir(previousFolder), 0);
        }
        GlScreenTest::TearDown();
    }

    void takeSize(int width, int height)
    {
        g_cachedSizeWidth = width;
        g_cachedSizeHeight = height;
    }

    // The sheet "art" built from the bank as a start does, which writes and bounds the caches.
    void buildSheet(bool loadBank, const char* bankName)
    {
        if (loadBank) {
            ASSERT_TRUE(bank.Load(bankName, true, &kDisplay));
        }
        ASSERT_TRUE(sheet.Create(320, 480, 64));
        sheet.ComputeTransform(320, 480);
        sheet.BeginRecording("art");
        sheet.RecordRestoreEntry(&bank, false);
        ASSERT_TRUE(sheet.BuildFromBank());
    }

    std::vector<uint32_t> pages() const
    {
        std::vector<uint32_t> words;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            words.insert(words.end(), sheet.GetPage(i).pixels.get(),
                         sheet.GetPage(i).pixels.get() + size_t(sheet.GetPageSize()) * size_t(sheet.GetPageSize()));
        return words;
    }
};

// Each kind of cache made per size, by the writer the game makes it with: a row for every kind
// of the code's list. The sheet's pages at each size from a bank loaded once (as a resize makes
// them), and each kind of the banks' fingerprints from a bank loaded at each size (as a start
// does) with its sheet.
struct SizeCacheRow {
    SizeCacheKind kind;
    const char* bank;
    bool loadAtEachSize;
    const char* stem;
};
const SizeCacheRow kSizeCacheRows[] = {
    {SizeCacheKind::SpritePages, "art.bbk", false, "art_64"},
    {SizeCacheKind::BankUuid, "tagged.bbk", true, "tagged.bbk"},
    {SizeCacheKind::BankCrc, "art.bbk", true, "art.bbk"},
};
static_assert(std::size(kSizeCacheRows) == kSizeCacheKindCount, "a row for every kind of size cache");

} // namespace

// Eight sizes in turn, each made at its time: the folder keeps the newest sizes that fit in the
// bound, the oldest going first, with whatever a write cut short left of theirs; a size that
// comes back is made again as it was; one whose caches are read again counts as used then; and
// the current size stays whatever it takes. Files of no size are left alone.
TEST_F(SizeCacheBound, ManySizesInTurnKeepTheNewestWithinOneBound)
{
    const int widths[] = {300, 280, 260, 240, 220, 200, 180, 160};
    const std::string folder = folders.Temp("cache");
    for (const SizeCacheRow& row : kSizeCacheRows) {
        SCOPED_TRACE(sizeCacheSuffix(row.kind));
        const auto cache = [&](int width) {
            return folder + "/" + row.stem + "_" + std::to_string(width) + "x400" + sizeCacheSuffix(row.kind);
        };
        fs::remove_all(folder);
        unsetenv("KELVADOR_CACHE_BYTES");
        takeSize(widths[0], 400);
        // Loaded twice, the bank's fingerprint says that it did not change: a sheet of a size that
        // comes back while its cache is kept reads the cache, as a resize in a start that found
        // the fingerprint does.
        ASSERT_TRUE(bank.Load(row.bank, true, &kDisplay));
        buildSheet(true, row.bank);
        const std::vector<uint32_t> firstPages = pages();
        // Room for three sizes (the first one's caches are as large as any other's) and what a
        // write cut short left of the first.
        const uint64_t bound = 3 * cacheFolderBytes(folder) + 4096;
        setenv("KELVADOR_CACHE_BYTES", std::to_string(bound).c_str(), 1);
        const uint64_t sizeless = 2 * 4096;
        writeTextFile(folder + "/notes.txt", "no size\n");
        writeTextFile(folder + "/art_64.spritecache", "no size\n");
        writeTextFile(cache(widths[0]) + ".tmp", "cut short\n");
        for (size_t i = 1; i < std::size(widths); ++i) {
            SCOPED_TRACE(widths[i]);
            ageCaches(folder);
            takeSize(widths[i], 400);
            buildSheet(row.loadAtEachSize, row.bank);
            for (size_t k = 0; k <= i; ++k)
                EXPECT_EQ(fs::exists(cache(widths[k])), k + 3 > i) << widths[k];
            EXPECT_LE(cacheFolderBytes(folder) - sizeless, bound);
        }
        EXPECT_FALSE(fs::exists(cache(widths[0]) + ".tmp"));
        EXPECT_EQ(readTextFile(folder + "/notes.txt"), "no size\n");
        EXPECT_EQ(readTextFile(folder + "/art_64.spritecache"), "no size\n");

        // The first size again: made anew, as it was; the oldest kept size makes room.
        ageCaches(folder);
        takeSize(widths[0], 400);
        buildSheet(row.loadAtEachSize, row.bank);
        EXPECT_EQ(pages(), firstPages);
        EXPECT_TRUE(fs::exists(cache(widths[0])));
        EXPECT_FALSE(fs::exists(cache(widths[5])));
        // A kept size whose caches are read again is used now: the next new size takes the room
        // of the size used before it.
        ageCaches(folder);
        takeSize(widths[6], 400);
        buildSheet(row.loadAtEachSize, row.bank);
        ageCaches(folder);
        takeSize(widths[1], 400);
        buildSheet(row.loadAtEachSize, row.bank);
        for (const int kept : {widths[1], widths[6], widths[0]})
            EXPECT_TRUE(fs::exists(cache(kept))) << kept;
        EXPECT_FALSE(fs::exists(cache(widths[7])));

        // A bound smaller than one size's caches keeps the current size's alone.
        setenv("KELVADOR_CACHE_BYTES", "1", 1);
        takeSize(widths[2], 400);
        buildSheet(row.loadAtEachSize, row.bank);
        for (const int width : widths)
            EXPECT_EQ(fs::exists(cache(width)), width == widths[2]) << width;
    }
}
