/*
 * Puts zlib to work on gzip files and on blocks in memory. Opening takes a descriptor from the
 * regular-file opens of cp_file and hands it to gzdopen, after which the gzFile owns it until
 * cp_gzclose. Byte and integer reads go through cp_gzread, while the memory calls finish in one go
 * and keep no state.
 */
#include "cp_gzip.h"

#include "platform/cp_log.h"
#include "platform/files/cp_file.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

gzFile cp_gzopen(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    int fd = -1;
    if (std::strchr(mode, 'r')) {
        // Archives are named by content: one that is a pipe or a device is refused without waiting.
        FILE* file = cp_openRegularFile(path, SIZE_MAX);
        if (!file)
            return nullptr;
        // gzclose closes the descriptor given to gzdopen and fclose the stream's own, so zlib
        // needs a duplicate that outlives the stream.
        fd = ::dup(::fileno(file));
        std::fclose(file);
    } else {
        fd = cp_openForWriting(path, std::strchr(mode, 'a') ? O_APPEND : O_TRUNC);
    }
    gzFile opened = fd < 0 ? nullptr : gzdopen(fd, mode);
    if (!opened && fd >= 0)
        ::close(fd);
    return opened;
}

int cp_gzclose(gzFile file)
{
    return file ? gzclose(file) : Z_STREAM_ERROR;
}

int cp_gzread(void* buffer, unsigned length, gzFile file)
{
    if (!file)
        return -1;
    const int n = gzread(file, buffer, length);
    // A short count is normal at the end of the file; only gzerror tells that from damage.
    if (n < int(length)) {
        int error = Z_OK;
        const char* message = gzerror(file, &error);
        if (error != Z_OK) { // Z_BUF_ERROR: the file ends early
            cp_log("ERROR: gzip read failed: %s\n", message);
            return -1;
        }
    }
    return n;
}

int64_t cp_gzcontentSize(const char* path)
{
    FILE* file = path ? cp_openRegularFile(path, SIZE_MAX) : nullptr;
    if (!file)
        return -1;
    unsigned char head[2] = {0, 0}, tail[4] = {0, 0, 0, 0};
    int64_t size = -1;
    if (std::fread(head, 1, 2, file) == 2 && head[0] == 0x1f && head[1] == 0x8b) {
        // The last four bytes hold the length, lowest first: 10 27 00 00 gives 0x2710, 10000. A
        // file too short for the seek keeps -1.
        if (std::fseek(file, -4, SEEK_END) == 0 && std::fread(tail, 1, 4, file) == 4)
            size = int64_t(uint32_t(tail[0]) | uint32_t(tail[1]) << 8 | uint32_t(tail[2]) << 16 |
                           uint32_t(tail[3]) << 24);
    } else if (std::fseek(file, 0, SEEK_END) == 0) {
        // zlib passes a file without the gzip mark through unchanged, so its size is the length.
        size = std::ftell(file);
    }
    std::fclose(file);
    return size;
}

int cp_gzwrite(const void* buffer, unsigned length, gzFile file)
{
    return file ? gzwrite(file, buffer, length) : 0;
}

int8_t cp_gzreadByte(gzFile file)
{
    unsigned char b = 0;
    if (cp_gzread(&b, 1, file) != 1)
        b = 0;
    return int8_t(b);
}

int32_t cp_gzreadInt(gzFile file)
{
    unsigned char b[4] = {0, 0, 0, 0};
    int n = cp_gzread(b, 4, file);
    // Bytes not read count as zero: 05 01 and then the end gives 0x0105, 261; a failed read gives
    // 0.
    for (int i = n < 0 ? 0 : n; i < 4; ++i)
        b[i] = 0;
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

int cp_compress(const void* src, int srcLen, void* dst, int dstCapacity)
{
    if (srcLen < 0 || dstCapacity < 0)
        return -1;
    uLongf outLen = uLongf(dstCapacity);
    int rc = compress2(static_cast<Bytef*>(dst), &outLen, static_cast<const Bytef*>(src), uLong(srcLen),
                       Z_DEFAULT_COMPRESSION);
    return rc == Z_OK ? int(outLen) : -1;
}

int cp_uncompress(const void* src, int srcLen, void* dst, int dstCapacity)
{
    if (srcLen < 0 || dstCapacity < 0)
        return -2;
    z_stream zs = {};
    zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(src));
    zs.avail_in = uInt(srcLen);
    // zlib refuses a destination without an address even when nothing is to be written.
    Bytef nothing = 0;
    zs.next_out = dst ? static_cast<Bytef*>(dst) : &nothing;
    zs.avail_out = dst ? uInt(dstCapacity) : 0;
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return -2;
    int rc = inflate(&zs, Z_FINISH);
    // Z_BUF_ERROR covers both a full destination and input that stops early; room left over points
    // to the input. A null destination has no room, so only data that inflates to nothing
    // succeeds, with 0.
    int result;
    if (rc == Z_STREAM_END)
        result = int(zs.total_out);
    else if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_out == 0))
        result = zs.avail_out == 0 ? -1 : -2; // out of room, or the input ended early
    else
        result = -2;
    inflateEnd(&zs);
    return result;
}
