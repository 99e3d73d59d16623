/*
 * Formats text byte by byte, without regard to locale: upper-casing changes the caller's string in
 * place, number grouping fills the caller's buffer, and percent-encoding returns a new string.
 */
#include "textFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

bool strToUpper(char* text)
{
    if (!text)
        return false;
    for (char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = char(*p - 32);
    return true;
}

char* formatThousands(int value, char* buffer, int size)
{
    if (size <= 0)
        return buffer;
    std::memset(buffer, 0, size_t(size));
    // The sign needs room for itself and the terminator.
    const bool signWritten = value < 0 && size >= 2;
    if (signWritten)
        buffer[0] = '-';
    char digits[32];
    // Widening before negating keeps the lowest int value from overflowing.
    const int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(magnitude));
    if (n < 1)
        return buffer;
    // This is the index of the last character: for 1234567 it is 6 + 0 + 2 = 8, so the buffer
    // needs 10 bytes. Digits are then written from right to left.
    int pos = (n - 1) + (signWritten ? 1 : 0) + (n - 1) / 3;
    if (pos >= size - 1)
        return buffer;
    int copied = 0;
    for (int i = n - 1; i >= 0; --i) {
        buffer[pos--] = digits[i];
        if (++copied % 3 == 0 && i > 0)
            buffer[pos--] = ',';
    }
    return buffer;
}

std::string urlEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // As an unsigned byte, c >> 4 stays within 0..15 for the table.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
