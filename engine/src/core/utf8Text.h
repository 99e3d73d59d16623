// UTF-8 text as the fonts and text layout read it: decoded one code point at a time, with
// every malformed or cut-off sequence read as one U+FFFD, so no text can stop a frame.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// The code point at `text` (before `end`), advancing past it. A bad sequence gives U+FFFD and
// advances past its lead byte and the continuation bytes after it.
uint32_t decodeUtf8(const char*& text, const char* end);
// Calls visit(codePoint) for every code point of the zero-terminated text.
template <typename Visit>
void forEachCodePoint(const char* text, Visit visit)
{
    if (!text)
        return;
    const char* end = text;
    while (*end)
        ++end;
    while (text < end)
        visit(decodeUtf8(text, end));
}

// Appends the code point in UTF-8; surrogates and values beyond U+10FFFF append U+FFFD.
void appendUtf8(std::string& out, uint32_t codePoint);
