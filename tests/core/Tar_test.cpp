/*
 * Unpacks tar archives and checks the files, the result and the log. Most archives are built in
 * memory: header and fileEntry make the blocks, gzip packs them, and untar hands the bytes to the
 * reader. One test uses the system's tar program instead. The rest cover damaged or cut archives,
 * entries that point outside the target folder, and limits on size and count.
 */
#include "core/formats/Tar.h"

#include "support/TempFolders.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

enum class Magic { Ustar, Gnu, None };

// One 512-byte header block as tar programs write it.
std::string header(const std::string& name, size_t size, char type, Magic magic = Magic::Ustar, int checksumError = 0)
{
    // Starts as all zeros, so a field is ended by a zero byte wherever the text is shorter than
    // its space. A name of 100 characters fills its field and has no such end.
    std::string block(512, '\0');
    std::memcpy(block.data(), name.data(), std::min<size_t>(name.size(), 100));
    std::snprintf(block.data() + 100, 8, "%07o", 0644);
    // Sizes are octal text: 600 becomes 00000001130.
    std::snprintf(block.data() + 124, 12, "%011zo", size);
    block[156] = type;
    // The literal is split because "\000" would be read as a single zero byte instead of a zero
    // followed by two digits.
    if (magic == Magic::Ustar)
        std::memcpy(block.data() + 257, "ustar\0" "00", 8);
    else if (magic == Magic::Gnu)
        std::memcpy(block.data() + 257, "ustar  \0", 8);
    // The checksum is taken as if its own eight bytes, 148 to 155, were spaces. The sum therefore
    // starts at 256 and the loop leaves those bytes out.
    unsigned sum = 8 * ' ';
    for (int i = 0; i < 512; ++i)
        if (i < 148 || i >= 156)
            sum += uint8_t(block[size_t(i)]);
    // Six octal digits and a zero byte, followed by the space set below. A checksumError other
    // than 0 makes the stored sum disagree with the block.
    std::snprintf(block.data() + 148, 8, "%06o", sum + checksumError);
    block[155] = ' ';
    return block;
}

std::string fileEntry(const std::string& name, const std::string& data, Magic magic = Magic::Ustar)
{
    // Data is padded to whole 512-byte blocks: 600 bytes leave 88 in the last block and need 424
    // more. The outer remainder turns 512 into 0 for data that is empty or fits exactly.
    return header(name, data.size(), '0', magic) + data + std::string((512 - data.size() % 512) % 512, '\0');
}

// Two zero blocks, the regular end of an archive.
const std::string END(1024, '\0');

std::string gzip(const std::string& data)
{
    z_stream s{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the worst case, so the single call with Z_FINISH can complete.
    std::string out(deflateBound(&s, uLong(data.size())), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

bool untar(const std::string& bytes, const std::string& folder, bool compressed = true)
{
    Tar::archive archive(bytes.data(), bytes.size(), compressed);
    return archive.untar(folder.c_str());
}

std::string patterned(size_t length, int salt)
{
    std::string s(length, '\0');
    // Byte i is (131 * i + salt) mod 256, so salt 1 gives 1, 132, 7 and so on. Tests can make the
    // expected bytes again from length and salt.
    for (size_t i = 0; i < length; ++i)
        s[i] = char((i * 131 + size_t(salt)) & 0xFF);
    return s;
}

class TarTest : public ::testing::Test {
protected:
    std::string Log() const { return readTextFile(folders.Save("log.txt")); }
    TempFolders folders;
};

} // namespace

TEST_F(TarTest, GnuTarArchivesUnpackToTheSameBytes)
{
    const std::string source = folders.Temp("source");
    // The sizes cover data with padding, data that fills its block exactly, many blocks, and none
    // at all.
    const struct {
        const char* name;
        std::string data;
    } files[] = {
        {"a/b.txt", patterned(600, 1)},  {"a/exact.bin", patterned(512, 2)}, {"a/deeper/c.bin", patterned(70000, 3)},
        {"empty.txt", ""},               {"top.txt", "hello\n"},
    };
    for (const auto& f : files)
        writeTextFile(source + "/" + f.name, f.data);

    for (const char* format : {"ustar", "gnu"}) {
        const std::string archiveFile = folders.Temp(std::string(format) + ".tar");
        const std::string command = std::string("tar --format=") + format + " -cf " + archiveFile + " -C " + source + " .";
        ASSERT_EQ(std::system(command.c_str()), 0) << format;
        const std::string plain = readTextFile(archiveFile);
        for (bool compressed : {true, false}) {
            // The trailing slash matters, since file names are appended directly to the target
            // below.
            const std::string target = folders.Temp(std::string("out-") + format + (compressed ? "-gz/" : "-raw/"));
            EXPECT_TRUE(untar(compressed ? gzip(plain) : plain, target, compressed)) << format;
            for (const auto& f : files)
                EXPECT_TRUE(readTextFile(target + f.name) == f.data) << format << " " << f.name;
            EXPECT_TRUE(fs::is_directory(target + "a/deeper"));
        }
    }
    EXPECT_EQ(Log().find("Tar:"), std::string::npos);
}

TEST_F(TarTest, WalksEntriesAndPadding)
{
    const std::string bytes = gzip(header("a/", 0, '5') + fileEntry("a/b.txt", patterned(600, 4)) +
                                   header("link", 0, '2') + fileEntry("a/exact", patterned(512, 5)) + END);
    Tar::archive archive(bytes.data(), bytes.size(), true);
    char name[Tar::ENTRY_NAME_SIZE];
    uint64_t size = 99;
    int kind = 0;
    ASSERT_TRUE(archive.next_entry(name, &size, &kind));
    EXPECT_STREQ(name, "a/");
    EXPECT_EQ(kind, Tar::ENTRY_DIRECTORY);
    ASSERT_TRUE(archive.next_entry(name, &size, &kind));
    EXPECT_STREQ(name, "a/b.txt");
    EXPECT_EQ(size, 600u);
    EXPECT_EQ(kind, Tar::ENTRY_FILE);
    // The data and its 424 bytes of padding are skipped, the link is passed over.
    ASSERT_TRUE(archive.next_entry(name, &size, &kind));
    EXPECT_STREQ(name, "a/exact");
    EXPECT_EQ(size, 512u);
    EXPECT_FALSE(archive.next_entry(name, &size, &kind));
    // next_entry returns false both at the regular end and on damage, so only the log shows that
    // this walk ended properly.
    EXPECT_EQ(Log().find("Tar: tar"), std::string::npos);
}

TEST_F(TarTest, DamagedHeadersEndTheWalk)
{
    // Cutting at 700 bytes keeps the header, all 4 data bytes and part of the padding, so missing
    // padding alone counts as truncation. With the padding whole but no end blocks, it is the next
    // header that is missing.
    const struct {
        std::string archive;
        const char* message;
    } cases[] = {
        {header("x", 0, '0', Magic::None) + END, "Tar: unsupported filetype.\n"},
        {header("x", 0, '0', Magic::Ustar, 1) + END, "Tar: invalid checksum, file is likely corrupt.\n"},
        {header("././@LongLink", 200, 'L', Magic::Gnu) + patterned(512, 0) + END, "Tar: unsupported filetype.\n"},
        {fileEntry("x", "data").substr(0, 700), "Tar: tar file is truncated.\n"},
        {fileEntry("x", "data"), "Tar: tar header is truncated.\n"},
        {std::string("not gzip at all"), "Tar: tar header is truncated.\n"},
    };
    for (const auto& c : cases) {
        // A log of its own for each case, as several share a message and could otherwise pass on
        // an earlier one's line.
        TempFolders own;
        // This text is passed on unpacked while untar still expects gzip.
        const bool raw = c.archive == "not gzip at all";
        EXPECT_FALSE(untar(raw ? c.archive : gzip(c.archive), own.Temp("out"))) << c.message;
        EXPECT_NE(readTextFile(own.Save("log.txt")).find(c.message), std::string::npos) << c.message;
    }
}

TEST_F(TarTest, EntriesThatLeaveTheFolderAreRefused)
{
    const std::string outside = folders.Temp("outside.txt");
    // Tries a parent path, an absolute path, a climb out through a subfolder, and a file beneath a
    // link entry. The last may not appear even inside the target, as an ordinary folder named
    // link.
    const std::string bytes =
        gzip(fileEntry("../outside.txt", "evil") + fileEntry(outside, "evil") + fileEntry("a/../../outside.txt", "evil") +
             header("link", 0, '2') + fileEntry("link/outside.txt", "evil") + header("hard", 0, '1') +
             fileEntry("good.txt", "fine") + END);
    const std::string target = folders.Temp("box/");
    // The result is false because entries were refused, yet the walk goes on: good.txt comes after
    // all of them and is still written.
    EXPECT_FALSE(untar(bytes, target));
    EXPECT_EQ(readTextFile(target + "good.txt"), "fine");
    EXPECT_FALSE(fileExists(outside));
    EXPECT_FALSE(fs::exists(target + "link"));
    EXPECT_FALSE(fs::exists(target + "hard"));
    size_t files = 0;
    // Searches from the folder above the target, so a file that landed beside box would be counted
    // too.
    for (const auto& entry : fs::recursive_directory_iterator(folders.Temp()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
    EXPECT_NE(Log().find("leaves its folder"), std::string::npos);
}

TEST_F(TarTest, TruncatedArchiveKeepsWhatWasReadAndFails)
{
    const std::string full = gzip(fileEntry("first.txt", "complete") + fileEntry("big.bin", patterned(200000, 6)) + END);
    // Cuts the compressed bytes, so the stream stops without its end somewhere inside big.bin.
    const std::string cut = full.substr(0, full.size() / 2);
    const std::string target = folders.Temp("out/");
    EXPECT_FALSE(untar(cut, target));
    EXPECT_EQ(readTextFile(target + "first.txt"), "complete");
    const std::string part = readTextFile(target + "big.bin");
    EXPECT_LT(part.size(), 200000u);
    // How much was unpacked before the cut is left open, but it has to be an unbroken beginning of
    // the real data.
    EXPECT_TRUE(part == patterned(200000, 6).substr(0, part.size()));
    EXPECT_NE(Log().find("Tar: tar file is truncated.\n"), std::string::npos);
}

TEST_F(TarTest, BytesThatArriveWithTheEndOfTheStreamAreKept)
{
    // No end blocks: the file's last bytes come with the end of the compressed stream.
    const std::string data = patterned(512, 7);
    const std::string target = folders.Temp("out/");
    // The result is still false, because no header or end block follows the data.
    EXPECT_FALSE(untar(gzip(header("last.bin", 512, '0') + data), target));
    EXPECT_TRUE(readTextFile(target + "last.bin") == data);
}

TEST_F(TarTest, NamesAndEmptyFiles)
{
    const std::string longName(100, 'n');
    const std::string target = folders.Temp("out/");
    EXPECT_TRUE(untar(gzip(fileEntry(longName, "x") + fileEntry("empty", "") + END), target));
    // The name fills all 100 bytes of its field; 99 of them are kept.
    EXPECT_EQ(readTextFile(target + longName.substr(0, 99)), "x");
    EXPECT_TRUE(fileExists(target + "empty"));
    EXPECT_EQ(readTextFile(target + "empty"), "");
    EXPECT_EQ(Log().find("Unable"), std::string::npos);
}

TEST_F(TarTest, LimitsStopAnArchiveBeforeItWritesTooMuch)
{
    // A header that declares 8 GiB with no data behind it: refused by its size alone.
    const std::string huge = gzip(fileEntry("small.txt", "ok") + header("huge.bin", size_t(8) << 30, '0') + END);
    const std::string many = gzip(fileEntry("a", "1") + fileEntry("b", "2") + fileEntry("c", "3") + END);
    const std::string fine = gzip(fileEntry("a", "1") + END);
    const std::string document = gzip(fileEntry("picture.svg", "<svg/>") + fileEntry("page.xml", "<PAGE/>") + END);
    // Documents at most six bytes long, anything else as long as the archive allows.
    const auto shortDocuments = [](const char* name) -> uint64_t {
        return std::string_view(name).ends_with(".xml") ? 6 : UINT64_MAX;
    };
    // Already set before unpacking starts, so the run has to stop without being raced by another
    // thread.
    std::atomic<bool> cancelled{true};
    const struct {
        const char* what;
        const std::string& bytes;
        // In order: total bytes, number of entries, cancel flag, and an optional limit by name.
        // Limits are inclusive: three one-byte files pass with {3, 3}, and page.xml with its 7
        // bytes passes at 7 but not at 6.
        Tar::limits limits;
        bool result;
        const char* message;
    } cases[] = {
        {"declared size", huge, {1 << 20, 100, nullptr}, false, "huge.bin is larger than the archive may unpack"},
        {"entries", many, {1 << 20, 2, nullptr}, false, "Tar: more than 2 entries"},
        {"within", many, {3, 3, nullptr}, true, nullptr},
        {"cancelled", fine, {1 << 20, 100, &cancelled}, false, "Tar: unpacking cancelled"},
        {"an entry's own size", document, {1 << 20, 100, nullptr, shortDocuments}, false,
         "Tar: page.xml is larger than a file of its kind may be"},
        {"an entry within its own size", document, {1 << 20, 100, nullptr, [](const char*) -> uint64_t { return 7; }},
         true, nullptr},
    };
    for (const auto& c : cases) {
        TempFolders own;
        const std::string target = own.Temp("out/");
        Tar::archive archive(c.bytes.data(), c.bytes.size(), true);
        archive.set_limits(c.limits);
        EXPECT_EQ(archive.untar(target.c_str()), c.result) << c.what;
        if (c.message) {
            EXPECT_NE(readTextFile(own.Save("log.txt")).find(c.message), std::string::npos) << c.what;
        }
        // The refusal comes before the file is created, so not even an empty one may be left.
        EXPECT_FALSE(fs::exists(target + "huge.bin")) << c.what;
    }
}
