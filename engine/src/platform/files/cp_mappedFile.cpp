#include "cp_mappedFile.h"

#include "platform/cp_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Puts fresh zeroed memory over the holes of the file in the mapping of [offset, offset + bytes):
// a hole reads as zeros, but on a memory file system (tmpfs) the first touch of one takes a page
// of the file system's own size, and on a full one that touch ends the process with SIGBUS. A
// hole that covers part of a memory page only (a disk's smaller blocks) stays mapped: a disk
// fills it from memory, not from its free space. A file system that cannot tell its holes (EINVAL)
// is mapped as it is. False when the range starts past the file's end or a hole cannot be covered.
bool coverHoles(char* address, int fd, uint64_t offset, size_t bytes)
{
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    const uint64_t end = offset + bytes;
    // The stream's reads go on from where it stood.
    const off_t position = lseek(fd, 0, SEEK_CUR);
    bool ok = position >= 0;
    for (uint64_t at = offset; ok && at < end;) {
        const off_t hole = lseek(fd, off_t(at), SEEK_HOLE);
        if (hole < 0 || uint64_t(hole) >= end) {
            ok = hole >= 0 || errno == EINVAL;
            break;
        }
        const off_t data = lseek(fd, hole, SEEK_DATA);
        if (data < 0 && errno != ENXIO) {
            ok = false;
            break;
        }
        // A hole that runs past the range (or to the file's end) takes the mapping's last page too.
        const uint64_t holeEnd = data < 0 ? end : std::min(uint64_t(data), end);
        const uint64_t from = (uint64_t(hole) + page - 1) / page * page;
        const uint64_t to = holeEnd == end ? (end + page - 1) / page * page : holeEnd / page * page;
        if (from < to)
            ok = mmap(address + (from - offset), to - from, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED;
        at = holeEnd;
    }
    const int why = errno;
    if (position >= 0)
        lseek(fd, position, SEEK_SET);
    errno = why;
    return ok;
}

} // namespace

uint32_t* cp_mapFilePrivate(FILE* file, uint64_t offset, size_t bytes)
{
    if (!file || bytes == 0 || offset % kMappedFileAlignment != 0)
        return nullptr;
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, fileno(file), off_t(offset));
    if (address != MAP_FAILED && !coverHoles(static_cast<char*>(address), fileno(file), offset, bytes)) {
        const int why = errno;
        munmap(address, bytes);
        errno = why;
        address = MAP_FAILED;
    }
    if (address == MAP_FAILED) {
        cp_log("ERROR: unable to map %zu bytes of a file at %llu: %s\n", bytes, (unsigned long long)offset,
               std::strerror(errno));
        return nullptr;
    }
    return static_cast<uint32_t*>(address);
}

uint32_t* cp_mapZeroed(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        cp_log("ERROR: unable to map %zu bytes of memory: %s\n", bytes, std::strerror(errno));
        return nullptr;
    }
    // Not in large pages: memory written here and there (a sprite page holding a few glyphs)
    // would take 2 MB for each piece it touches.
    return static_cast<uint32_t*>(address);
}

void cp_unmapFile(void* address, size_t bytes)
{
    if (address)
        munmap(address, bytes);
}

void* cp_allocateLarge(size_t bytes)
{
    void* block = nullptr;
    if (bytes == 0 || posix_memalign(&block, kLargePageBytes, bytes) != 0)
        return nullptr;
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}
