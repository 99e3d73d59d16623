// Scrambled data files and seeded settings files: every routine undoes itself or its
// inverse on any bytes, reading a file gives what de-scrambling its bytes gives, and the CRC
// continues across pieces.
#include "core/formats/crc32.h"
#include "core/formats/descramble.h"

#include "fuzz/fuzzing.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// Each pair of calls must bring the buffer back to the input, and the next pair starts from that
// result. The order matters for the same reason: the file check at the end relies on the buffer
// holding the input once more.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> plain(data, data + size);
    // The mask and the seed come from the input's own first bytes, and stay 0 when it is too short
    // to supply them.
    const uint8_t mask = size > 0 ? data[0] : 0;
    uint32_t seed = 0;
    if (size >= sizeof seed)
        std::memcpy(&seed, data, sizeof seed);

    std::vector<uint8_t> bytes = plain;
    scrambleBuffer(bytes.data(), bytes.size());
    descrambleBuffer(bytes.data(), bytes.size(), "fuzz");
    fuzzRequire(bytes == plain, "de-scrambling undoes scrambling");

    shuffleBlocks(bytes.data(), bytes.size(), mask);
    shuffleBlocks(bytes.data(), bytes.size(), mask);
    fuzzRequire(bytes == plain, "the block shuffle is its own inverse");

    xorStreamSeeded(bytes.data(), bytes.size(), seed);
    xorStreamSeeded(bytes.data(), bytes.size(), seed);
    fuzzRequire(bytes == plain, "the seeded stream is its own inverse");

    const std::string path = fuzzFolders().Data("scrambled.dat");
    writeFuzzFile(path, data, size);
    std::ostringstream read;
    fuzzRequire(readDescrambledFile(path.c_str(), read), "an existing file can be read");
    descrambleBuffer(bytes.data(), bytes.size(), "fuzz");
    fuzzRequire(read.str() == std::string(bytes.begin(), bytes.end()), "reading a file de-scrambles its bytes");

    // An input of one byte gives an empty first piece, so the CRC of no bytes must leave the
    // starting value unchanged.
    const size_t half = size / 2;
    fuzzRequire(crc32(crc32(0, data, half), data + half, size - half) == crc32(0, data, size),
                "the CRC continues across pieces");
    return 0;
}
