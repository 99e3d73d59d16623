/*
 * Converts between bytes and base64 text, three bytes to four characters. Both directions gather a
 * group in one integer and shift the pieces out of it; the decoding table is built from the
 * encoding alphabet at compile time, so the two cannot disagree.
 */
#include "base64.h"

#include <array>

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six-bit value of each character, -1 for characters that end the text.
constexpr std::array<int8_t, 256> makeValues()
{
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[uint8_t(ALPHABET[i])] = int8_t(i);
    return values;
}

constexpr std::array<int8_t, 256> VALUES = makeValues();

} // namespace

std::string base64Encode(const void* bytes, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::string out;
    if (!p)
        return out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // "Man" becomes 0x4D616E, whose six-bit pieces 19, 22, 5 and 46 give "TWFu".
        const uint32_t group = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        out += ALPHABET[group >> 18];
        out += ALPHABET[(group >> 12) & 63];
        out += ALPHABET[(group >> 6) & 63];
        out += ALPHABET[group & 63];
    }
    const size_t rest = length - i;
    if (rest > 0) {
        // Missing bytes count as zero bits and show as padding: "Ma" gives "TWE=" and "M" gives
        // "TQ==".
        const uint32_t group = uint32_t(p[i]) << 16 | (rest == 2 ? uint32_t(p[i + 1]) << 8 : 0);
        out += ALPHABET[group >> 18];
        out += ALPHABET[(group >> 12) & 63];
        out += rest == 2 ? ALPHABET[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64Decode(const char* text, size_t length)
{
    std::string out;
    if (!text)
        return out;
    out.reserve(length / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        const int value = VALUES[uint8_t(text[i])];
        if (value < 0)
            break;
        group = group << 6 | uint32_t(value);
        if (++count == 4) {
            // The conversion to char keeps the low eight bits, so the higher ones need no mask.
            out += char(group >> 16);
            out += char(group >> 8);
            out += char(group);
            group = 0;
            count = 0;
        }
    }
    // Two leftover characters make one byte, three make two; the missing bits count as zero.
    if (count == 2) {
        // A single leftover character holds only six bits and yields nothing. For "TWE" the group
        // is 79236, and the shifts by 10 and 2 give 77 and 97, "Ma".
        out += char(group >> 4);
    } else if (count == 3) {
        out += char(group >> 10);
        out += char(group >> 2);
    }
    return out;
}

std::string base64Decode(const std::string& text)
{
    return base64Decode(text.data(), text.size());
}
