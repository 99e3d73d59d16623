#include "cp_mappedFile.h"

#include "platform/cp_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

uint32_t* cp_mapFilePrivate(FILE* file, uint64_t offset, size_t bytes)
{
    if (!file || bytes == 0 || offset % kMappedFileAlignment != 0)
        return nullptr;
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, fileno(file), off_t(offset));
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
