/*
 * Both directions lean on utf8cpp. Decoding never throws and moves at least one byte forward, so
 * callers' loops end; encoding replaces an invalid code point before the unchecked append, which
 * does no checking itself.
 */
#include "utf8Text.h"

#include <utf8.h>

uint32_t decodeUtf8(const char*& text, const char* end)
{
    uint32_t codePoint = 0;
    const char* at = text;
    if (utf8::internal::validate_next(at, end, codePoint) == utf8::internal::UTF8_OK) {
        text = at;
        return codePoint;
    }
    // Example: E2 82 followed by 'A' skips both bytes, gives one U+FFFD and leaves `text` at 'A'.
    ++text;
    while (text < end && (static_cast<unsigned char>(*text) & 0xC0) == 0x80)
        ++text;
    return kReplacementCharacter;
}

void appendUtf8(std::string& out, uint32_t codePoint)
{
    if (!utf8::internal::is_code_point_valid(codePoint))
        codePoint = kReplacementCharacter;
    utf8::unchecked::append(codePoint, std::back_inserter(out));
}
