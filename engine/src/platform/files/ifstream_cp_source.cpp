/*
 * Feeds a file to Boost.Iostreams through a handle and end flag that all copies share, so one copy
 * reads on where another stopped.
 */
#include "ifstream_cp_source.h"

#include "platform/cp_assert.h"

ifstream_cp_source::SharedFile::~SharedFile()
{
    if (file)
        std::fclose(file);
}

ifstream_cp_source::ifstream_cp_source(const char* path, std::ios_base::openmode mode)
    : shared(std::make_shared<SharedFile>())
{
    CP_ASSERT((mode & std::ios_base::app) == 0);
    CP_ASSERT((mode & std::ios_base::ate) == 0);
    CP_ASSERT((mode & std::ios_base::out) == 0);
    CP_ASSERT((mode & std::ios_base::trunc) == 0);
    shared->file = std::fopen(path, (mode & std::ios_base::binary) ? "rb" : "r");
}

std::streamsize ifstream_cp_source::read(char* buffer, std::streamsize n)
{
    // A failed open shows up only here, as an end of data.
    if (!shared->file || shared->atEnd)
        return -1;
    const size_t got = std::fread(buffer, 1, size_t(n), shared->file);
    // With 100 bytes left and n at 4096, this call returns 100 and the next -1.
    if (std::streamsize(got) < n)
        shared->atEnd = true;
    return std::streamsize(got);
}
