/*
 * Makes a C string fit for a URL by replacing each byte that may not stand there with "%" and two
 * upper-case hex digits, so a space becomes %20. Its output passes through a second time
 * unchanged.
 */
#include "cp_http.h"

#include <cstring>

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// strchr also finds the terminating zero, hence the separate test for it.
bool mayStandInUrl(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr);
}

} // namespace

std::string escapedUTF8StringFromCString(const char* text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        // An escape already made stays one; a lone "%" is escaped itself.
        const bool escape = c == '%' && isHexDigit(p[1]) && isHexDigit(p[2]);
        if (mayStandInUrl(c) || escape) {
            out += c;
            continue;
        }
        // Unsigned, so bytes from 0x80 up do not give a negative table index.
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}
