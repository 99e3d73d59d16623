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
    // A page fault costs far more than clearing its memory: in 2 MB pieces a large buffer is
    // made ready in a few faults instead of one per 4 KB. Where the system keeps no large
    // pages the advice is ignored and the memory is the same.
    if (bytes >= kLargePageBytes)
        madvise(address, bytes, MADV_HUGEPAGE);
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
