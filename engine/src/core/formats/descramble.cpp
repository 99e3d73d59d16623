/*
 * Scrambles and restores byte buffers in memory with a block shuffle and XOR streams. Data files
 * use the shuffle together with a fixed stream; xorStreamSeeded stands apart and depends on its
 * seed alone. Each step undoes itself, so restoring means running the same steps in reverse order.
 */
#include "descramble.h"

#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t DATA_FILE_XOR_START = 0xC1;

// The seeded stream: a small linear congruential generator on a 15-bit modulus.
constexpr uint32_t SEEDED_MULTIPLIER = 171;
constexpr uint32_t SEEDED_INCREMENT = 11;
constexpr uint32_t SEEDED_MODULUS = 30269;
constexpr uint32_t SEEDED_DIVISOR = 251;

} // namespace

void shuffleBlocks(uint8_t* buffer, size_t length, uint8_t mask)
{
    if (!buffer || length < 16 || mask == 0)
        return;
    std::vector<uint8_t> copy(buffer, buffer + length);
    const size_t blocks = length / 16;
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t* block = copy.data() + b * 16;
        // Mask 0x5A has bits 1, 3, 4 and 6 set, so bytes 1, 3, 4 and 6 change places with 9, 11,
        // 12 and 14.
        for (int k = 0; k < 8; ++k)
            if (mask & (1u << k))
                std::swap(block[k], block[k + 8]);
    }
    std::memcpy(buffer, copy.data(), length);
}

void dataFileXorStream(uint8_t* buffer, size_t length)
{
    if (!buffer)
        return;
    uint32_t key = DATA_FILE_XOR_START;
    for (size_t i = 0; i < length; ++i) {
        buffer[i] ^= uint8_t(key & 0xFF);
        // The key bytes run 0xC1, 0x82, 0x08; the next shift leaves a low byte of zero, which
        // would stay zero for good, so the key starts again.
        key = (key & 0xFF) << (key % 32);
        if ((key & 0xFF) == 0)
            key = DATA_FILE_XOR_START;
    }
}

bool descrambleBuffer(uint8_t* buffer, size_t length, const char*)
{
    shuffleBlocks(buffer, length, DATA_FILE_SHUFFLE_MASK);
    dataFileXorStream(buffer, length);
    return true;
}

void scrambleBuffer(uint8_t* buffer, size_t length)
{
    dataFileXorStream(buffer, length);
    shuffleBlocks(buffer, length, DATA_FILE_SHUFFLE_MASK);
}

bool readDescrambledFile(const char* fileName, std::ostream& out)
{
    if (!fileName)
        return false;
    FILE* file = cp_openRegularFile(cp_path(fileName).c_str(), SIZE_MAX);
    if (!file)
        return false;
    // The size comes from the file system: seeking to the end of a folder reports an
    // enormous position, which no buffer can take.
    std::vector<uint8_t> bytes(size_t(std::max<int64_t>(cp_getFileSize(file), 0)));
    // Keeps only the bytes really read, should the file be shorter than its reported size.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    descrambleBuffer(bytes.data(), bytes.size(), fileName);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return true;
}

void xorStreamSeeded(uint8_t* buffer, size_t length, uint32_t seed)
{
    if (!buffer)
        return;
    uint32_t state = seed;
    for (size_t i = 0; i < length; ++i) {
        // Seed 1 gives 182, then 182 * 171 + 11 = 31133, reduced to 864; the bytes are 182 and 864
        // % 251 = 111. Only the first product can wrap, for a large seed, and it does so
        // identically in both directions.
        state = (state * SEEDED_MULTIPLIER + SEEDED_INCREMENT) % SEEDED_MODULUS;
        buffer[i] ^= uint8_t((state % SEEDED_DIVISOR) & 0xFF);
    }
}
