// Parts of a file mapped into memory in place of a read: the pages come from the file cache as
// they are first touched, with no buffer to clear and no copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The granularity of a mapping's offset into the file.
constexpr uint64_t kMappedFileAlignment = 4096;

// Maps `bytes` of the open file from `offset` (a multiple of kMappedFileAlignment) as the
// process's private copy: it may be written, and writes never reach the file. The range must lie
// inside the file. Null, with a log line, when it cannot be mapped.
uint32_t* cp_mapFilePrivate(FILE* file, uint64_t offset, size_t bytes);
// `bytes` of fresh memory that reads as zeros, with no pass to clear it; a large buffer is
// faulted in 2 MB pieces where the system allows. Null, with a log line, when the system has
// none to give.
uint32_t* cp_mapZeroed(size_t bytes);
// Gives back a range cp_mapFilePrivate or cp_mapZeroed made, whole.
void cp_unmapFile(void* address, size_t bytes);
