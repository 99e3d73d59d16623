/*
 * Checks that descrambling undoes scrambling, both in memory and through a file, and pins down the
 * two steps underneath: an XOR stream over all the bytes and a shuffle inside whole 16-byte
 * blocks. The in-memory tests use counting bytes, so that a byte moved within its block shows up
 * in the comparison. The CRC test at the end stands apart from these.
 */
#include "core/formats/crc32.h"
#include "core/formats/descramble.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <numeric>
#include <sstream>
#include <vector>

namespace {

// Starts at 7 and wraps past 255, so index 249 holds 0 again. Any 16 bytes in a row are all
// different, and swapping two of them cannot go unseen.
std::vector<uint8_t> counting(size_t length)
{
    std::vector<uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), uint8_t(7));
    return bytes;
}

} // namespace

TEST(Descramble, UndoesTheScramblingForEveryLength)
{
    // The lengths surround the block size: below 16 there is no whole block, 16 is exactly one, 17
    // leaves one byte over, and 1000 is 62 blocks and 8 bytes.
    for (size_t length : {0, 1, 15, 16, 17, 40, 1000}) {
        const std::vector<uint8_t> plain = counting(length);
        std::vector<uint8_t> bytes = plain;
        scrambleBuffer(bytes.data(), bytes.size());
        if (length > 0) {
            EXPECT_NE(bytes, plain) << length;
        }
        EXPECT_TRUE(descrambleBuffer(bytes.data(), bytes.size(), "any"));
        EXPECT_EQ(bytes, plain) << length;
    }
}

TEST(Descramble, OnlyWholeBlocksAreShuffled)
{
    // 15 bytes: the XOR stream alone.
    std::vector<uint8_t> shortBuffer = counting(15), xorOnly = counting(15);
    scrambleBuffer(shortBuffer.data(), shortBuffer.size());
    dataFileXorStream(xorOnly.data(), xorOnly.size());
    EXPECT_EQ(shortBuffer, xorOnly);

    // 40 bytes: the last 8 bytes are outside the two whole blocks.
    std::vector<uint8_t> longBuffer = counting(40), longXor = counting(40);
    scrambleBuffer(longBuffer.data(), longBuffer.size());
    dataFileXorStream(longXor.data(), longXor.size());
    EXPECT_TRUE(std::equal(longBuffer.begin() + 32, longBuffer.end(), longXor.begin() + 32));
    EXPECT_FALSE(std::equal(longBuffer.begin(), longBuffer.begin() + 32, longXor.begin()));
}

TEST(Descramble, ShuffleMasks)
{
    const std::vector<uint8_t> plain = counting(35);
    std::vector<uint8_t> bytes = plain;
    shuffleBlocks(bytes.data(), bytes.size(), 0);
    EXPECT_EQ(bytes, plain);

    // 0xFF swaps each byte of a block's first half with the one 8 places on. Of the 35 bytes, the
    // last 3 belong to no block and stay put.
    shuffleBlocks(bytes.data(), bytes.size(), 0xFF);
    for (size_t block = 0; block < 2; ++block)
        for (size_t k = 0; k < 8; ++k) {
            EXPECT_EQ(bytes[block * 16 + k], plain[block * 16 + k + 8]);
            EXPECT_EQ(bytes[block * 16 + k + 8], plain[block * 16 + k]);
        }
    EXPECT_TRUE(std::equal(bytes.begin() + 32, bytes.end(), plain.begin() + 32));

    shuffleBlocks(bytes.data(), bytes.size(), 0xFF);
    EXPECT_EQ(bytes, plain);
}

TEST(Descramble, SeededStreamIsItsOwnInverse)
{
    const std::vector<uint8_t> plain = counting(300);
    for (uint32_t seed : {1u, 12345u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> bytes = plain;
        xorStreamSeeded(bytes.data(), bytes.size(), seed);
        EXPECT_NE(bytes, plain);
        xorStreamSeeded(bytes.data(), bytes.size(), seed);
        EXPECT_EQ(bytes, plain);
    }
    std::vector<uint8_t> a = plain, b = plain;
    xorStreamSeeded(a.data(), a.size(), 1);
    xorStreamSeeded(b.data(), b.size(), 2);
    EXPECT_NE(a, b);
}

TEST(Descramble, ReadsAScrambledFile)
{
    TempFolders folders;
    std::string text = "<TRANSFORMER version=\"1\"/>\nmore than one block of text";
    std::string scrambled = text;
    scrambleBuffer(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size());
    writeTextFile(folders.Data("file.bin"), scrambled);

    std::ostringstream out;
    // Text already in the stream shows that the reader appends to it.
    out << "kept:";
    ASSERT_TRUE(readDescrambledFile(folders.Data("file.bin").c_str(), out));
    EXPECT_EQ(out.str(), "kept:" + text);

    std::ostringstream missing;
    missing << "unchanged";
    EXPECT_FALSE(readDescrambledFile(folders.Data("missing.bin").c_str(), missing));
    EXPECT_EQ(missing.str(), "unchanged");
}

TEST(Crc32, StandardCheckValueInOneOrTwoCalls)
{
    const char digits[] = "123456789";
    EXPECT_EQ(crc32(0, digits, 9), 0xCBF43926u);
    // The result of the first call is the starting value of the second, so data can be fed in
    // pieces.
    EXPECT_EQ(crc32(crc32(0, digits, 4), digits + 4, 5), 0xCBF43926u);
    EXPECT_EQ(crc32(0, digits, 0), 0u);
    // Null data gives 0 whatever the starting value and the length.
    EXPECT_EQ(crc32(0x1234, static_cast<const void*>(nullptr), 5), 0u);
}
