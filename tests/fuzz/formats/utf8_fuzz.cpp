// UTF-8 text as the fonts and text layout decode it (names, translations, chat). Properties:
// every step moves forward and stays inside the text, every answer is a code point (bad
// sequences one U+FFFD each), what is decoded encodes to text that decodes to the same code
// points, and well-formed text encodes back to itself.
#include "core/utf8Text.h"

#include "fuzz/fuzzing.h"

#include <string>
#include <vector>

namespace {

std::vector<uint32_t> decodeAll(const std::string& text)
{
    std::vector<uint32_t> points;
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        const char* before = at;
        const uint32_t point = decodeUtf8(at, end);
        fuzzRequire(at > before && at <= end, "every step moves forward inside the text");
        fuzzRequire(point == kReplacementCharacter || at - before <= 4, "a code point takes one to four bytes");
        fuzzRequire(point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF), "answers are code points");
        points.push_back(point);
    }
    return points;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<uint32_t> points = decodeAll(text);
    std::string encoded;
    for (uint32_t point : points)
        appendUtf8(encoded, point);
    fuzzRequire(decodeAll(encoded) == points, "decoded text encodes to the same code points");

    // A written U+FFFD always decodes as itself (its lead byte is never skipped as a continuation
    // byte), so text with no replacement beyond those written is well formed.
    size_t written = 0;
    for (size_t at = 0; at + 2 < size; ++at)
        written += data[at] == 0xEF && data[at + 1] == 0xBF && data[at + 2] == 0xBD;
    size_t replaced = 0;
    for (uint32_t point : points)
        replaced += point == kReplacementCharacter;
    if (replaced == written)
        fuzzRequire(encoded == text, "well-formed text encodes back to itself");
    return 0;
}
