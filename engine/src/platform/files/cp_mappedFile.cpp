#include "cp_mappedFile.h"

#include "platform/cp_log.h"

#include <cerrno>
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

void cp_unmapFile(void* address, size_t bytes)
{
    if (address)
        munmap(address, bytes);
}
