// Thin wrappers over zlib: gzip files, one-shot compression and byte reads from gzip files.
#pragma once

#include <cstdint>

typedef struct gzFile_s* gzFile;

gzFile cp_gzopen(const char* path, const char* mode);
int cp_gzclose(gzFile file);
// Bytes read; -1 (with a log line) when the data is corrupt.
int cp_gzread(void* buffer, unsigned length, gzFile file);
int cp_gzwrite(const void* buffer, unsigned length, gzFile file);
int8_t cp_gzreadByte(gzFile file);
// The length cp_gzread will most likely give for the whole file: a plain file's own size, a
// gzip file's length as its trailer records it (modulo 4 GiB, of the last member only); -1 when
// the file cannot be read. A hint for sizing a buffer, never a promise.
int64_t cp_gzcontentSize(const char* path);
int32_t cp_gzreadInt(gzFile file);

// Compressed length, or -1 when compression fails or the destination is too small.
int cp_compress(const void* src, int srcLen, void* dst, int dstCapacity);
// Inflated length; -1 when the destination is too small; -2 on any other error.
// Accepts zlib and gzip data.
int cp_uncompress(const void* src, int srcLen, void* dst, int dstCapacity);
