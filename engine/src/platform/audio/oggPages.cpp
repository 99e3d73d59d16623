/*
 * Walks the bytes page by page, without decoding any audio, and stops at the first fault with a
 * reason. Each page's own header gives its length, which leads to the next page. After the last
 * page, only that page's flags decide whether the stream is complete.
 */
#include "oggPages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The fixed part of a page header; its last byte, 26, counts the segment lengths that follow.
constexpr size_t kPageHeader = 27;
constexpr uint8_t kEndOfStream = 0x04;

// The page checksum: CRC-32 with the polynomial 0x04C11DB7, most significant bit first, no
// reflection, starting from 0.
const std::array<uint32_t, 256>& crcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            // Byte i enters at the top and is shifted out bit by bit, so entry 1 is the polynomial
            // itself.
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

uint32_t pageChecksum(const uint8_t* page, size_t size)
{
    const auto& table = crcTable();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        // The stored checksum itself counts as zeros.
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

bool fail(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool checkOggPages(const uint8_t* data, size_t size, std::string* reason)
{
    size_t pos = 0;
    int page = 0;
    uint8_t lastFlags = 0;
    while (pos < size) {
        const uint8_t* p = data + pos;
        const size_t left = size - pos;
        const std::string which = "page " + std::to_string(page + 1);
        // A tail shorter than four bytes is compared only as far as it goes, so a final "Og" is
        // reported as cut short, not as damaged.
        if (std::memcmp(p, "OggS", std::min<size_t>(left, 4)) != 0 || (left > 4 && p[4] != 0))
            return fail(reason, page == 0 ? "not an Ogg stream" : which + " is damaged");
        if (left < kPageHeader)
            return fail(reason, which + " is cut short");
        const size_t segments = p[26];
        if (left < kPageHeader + segments)
            return fail(reason, which + " is cut short");
        size_t body = 0;
        // Segment lengths of 255, 255 and 10 give a body of 520 bytes and a page of 27 + 3 + 520 =
        // 550.
        for (size_t i = 0; i < segments; ++i)
            body += p[kPageHeader + i];
        const size_t length = kPageHeader + segments + body;
        if (left < length)
            return fail(reason, which + " is cut short");
        const uint32_t stored = uint32_t(p[22]) | uint32_t(p[23]) << 8 | uint32_t(p[24]) << 16 |
                                uint32_t(p[25]) << 24;
        if (pageChecksum(p, length) != stored)
            return fail(reason, which + " is damaged");
        // Taken only once the checksum has matched, so the flags are those of an intact page.
        lastFlags = p[5];
        pos += length;
        ++page;
    }
    if (page == 0)
        return fail(reason, "the file is empty");
    if (!(lastFlags & kEndOfStream))
        return fail(reason, "the stream is cut short after page " + std::to_string(page));
    return true;
}
