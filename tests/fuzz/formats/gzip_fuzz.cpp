// zlib and gzip data (bank files, downloads): inflating any bytes answers within the room
// given or with an error code, a gzip file is read in pieces that each fit their buffer, and
// whatever is compressed or written comes back byte for byte.
#include "platform/files/cp_gzip.h"

#include "fuzz/fuzzing.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int length = int(size);
    std::vector<uint8_t> room(65536);
    const int inflated = cp_uncompress(data, length, room.data(), int(room.size()));
    fuzzRequire(inflated >= -2 && inflated <= int(room.size()), "inflating answers within its room or an error");

    std::vector<uint8_t> packed(size + size / 100 + 64);
    const int packedLength = cp_compress(data, length, packed.data(), int(packed.size()));
    fuzzRequire(packedLength > 0, "compressing fits the documented bound");
    std::vector<uint8_t> back(size);
    fuzzRequire(cp_uncompress(packed.data(), packedLength, back.data(), length) == length, "the bytes inflate again");
    fuzzRequire(std::equal(back.begin(), back.end(), data), "and are the same bytes");
    if (size > 0)
        fuzzRequire(cp_uncompress(packed.data(), packedLength, back.data(), length - 1) == -1,
                    "a room one byte too small is reported");

    // The input as a gzip file, read in pieces; a bomb is read no further than 1 MiB.
    const std::string path = fuzzFolders().Temp("fuzz.gz");
    writeFuzzFile(path, data, size);
    if (gzFile file = cp_gzopen(path.c_str(), "rb")) {
        uint8_t piece[4096];
        for (int total = 0; total < (1 << 20);) {
            const int n = cp_gzread(piece, sizeof piece, file);
            fuzzRequire(n >= -1 && n <= int(sizeof piece), "a read fits its buffer");
            if (n <= 0)
                break;
            total += n;
        }
        cp_gzclose(file);
    }

    // The input written as a gzip file reads back, and so do its bytes and integers.
    const std::string written = fuzzFolders().Temp("written.gz");
    gzFile out = cp_gzopen(written.c_str(), "wb");
    fuzzRequire(out != nullptr, "a gzip file can be made");
    fuzzRequire(size == 0 || cp_gzwrite(data, unsigned(size), out) == length, "every byte is written");
    cp_gzclose(out);
    gzFile in = cp_gzopen(written.c_str(), "rb");
    std::vector<uint8_t> read(size + 1);
    fuzzRequire(cp_gzread(read.data(), unsigned(read.size()), in) == length, "every byte is read back");
    fuzzRequire(std::equal(data, data + size, read.begin()), "as it was written");
    fuzzRequire(cp_gzreadByte(in) == 0 && cp_gzreadInt(in) == 0, "reads past the end give 0");
    cp_gzclose(in);
    return 0;
}
