#include "platform/files/cp_mappedFile.h"

#include "support/MemoryFolder.h"
#include "support/TempFolders.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kPage = 4096;

// Checks `bytes` of a mapping of the file from `offset` against what the file holds, then writes
// into each page of it; the number of the first failing check, 0 when all hold.
int touchMapping(const std::string& path, uint64_t offset, size_t bytes, const std::vector<uint8_t>& expected)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 10;
    uint8_t* mapped = reinterpret_cast<uint8_t*>(cp_mapFilePrivate(file, offset, bytes));
    std::fclose(file);
    if (!mapped)
        return 11;
    int fault = std::memcmp(mapped, expected.data() + offset, bytes) == 0 ? 0 : 12;
    for (size_t at = 0; at < bytes && !fault; at += kPage)
        mapped[at] ^= 0x5A;
    for (size_t at = 0; at < bytes && !fault; at += kPage)
        fault = mapped[at] == uint8_t(expected[offset + at] ^ 0x5A) ? 0 : 13;
    cp_unmapFile(mapped, bytes);
    return fault;
}

} // namespace

// A file system in memory gives the first touch of a hole a page of its own size, which a full
// one cannot: through a mapping that touch is a SIGBUS. Holes between data, one that runs to
// the file's end through a part page, and a file of holes alone read as zeros and take writes
// on a full one.
TEST(MappedFile, HolesOfAFullMemoryFileSystemReadAsZerosWithoutASignal)
{
    TempFolders folders;
    const std::string folder = folders.Temp("memory");
    std::filesystem::create_directories(folder);
    const int result = runOnMemoryFolder(folder, 64 * kPage, 60, [&] {
        // Pages 1 and 3 hold data; 0, 2 and the half page at the end are holes.
        std::vector<uint8_t> expected(4 * kPage + kPage / 2, 0);
        for (size_t at : {kPage, 3 * kPage})
            for (size_t i = 0; i < kPage; ++i)
                expected[at + i] = uint8_t(1 + i % 251);
        const std::string sparse = folder + "/sparse", empty = folder + "/empty";
        const int fd = ::open(sparse.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return 1;
        bool ok = ::ftruncate(fd, off_t(expected.size())) == 0;
        for (size_t at : {kPage, 3 * kPage})
            ok = ok && ::pwrite(fd, expected.data() + at, kPage, off_t(at)) == ssize_t(kPage);
        ::close(fd);
        const int emptyFd = ::open(empty.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ok = ok && emptyFd >= 0 && ::ftruncate(emptyFd, off_t(8 * kPage)) == 0;
        ::close(emptyFd);
        if (!ok || !fillFolder(folder))
            return 2;
        if (const int fault = touchMapping(sparse, 0, expected.size(), expected))
            return fault;
        if (const int fault = touchMapping(sparse, kPage, 2 * kPage, expected))
            return 20 + fault;
        return touchMapping(empty, 0, 8 * kPage, std::vector<uint8_t>(8 * kPage, 0)) ? 30 : 0;
    });
    if (result == kNoMemoryFolder)
        GTEST_SKIP() << "no private mount namespace for a memory file system on this machine";
    EXPECT_EQ(result, 0) << "-1: a signal; 2: setup; 1x: the whole file, 2x: a range, 30: holes alone";
}
