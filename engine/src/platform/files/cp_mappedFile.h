// Memory taken from the system in large pieces rather than cleared or copied: parts of a file
// mapped in place of a read (the pages come from the file cache as they are first touched, with
// no buffer to clear and no copy), fresh zeroed memory, and large buffers faulted in 2 MB pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The granularity of a mapping's offset into the file.
constexpr uint64_t kMappedFileAlignment = 4096;
// The piece in which the system faults in memory that asks for large pages.
constexpr size_t kLargePageBytes = size_t(2) << 20;

// Maps `bytes` of the open file from `offset` (a multiple of kMappedFileAlignment) as the
// process's private copy: it may be written, and writes never reach the file. The range must lie
// inside the file; its holes are fresh zeroed memory, so touching one never asks a full file
// system for a page. Null, with a log line, when it cannot be mapped.
uint32_t* cp_mapFilePrivate(FILE* file, uint64_t offset, size_t bytes);
// `bytes` of fresh memory that reads as zeros, with no pass to clear it: only the parts written
// take memory. Null, with a log line, when the system has none to give.
uint32_t* cp_mapZeroed(size_t bytes);
// Gives back a range cp_mapFilePrivate or cp_mapZeroed made, whole.
void cp_unmapFile(void* address, size_t bytes);

// A heap block of `bytes`, not cleared, that the system is asked to fault in 2 MB pieces: a
// buffer of megabytes filled 4 KB at a time costs a page fault each 4 KB, which is far more
// than writing the bytes. Null when there is no memory; given back with std::free.
void* cp_allocateLarge(size_t bytes);
