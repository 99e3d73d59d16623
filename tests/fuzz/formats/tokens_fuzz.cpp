// The scanners of keyword files, command lines and tag files. The first two bytes of an input
// choose a limit and an output size; the rest is the text. Properties: every scan stays
// inside the text and its output buffer (sized exactly, so a write past it is caught), ends
// its output, counts no more than its limit, and a loop of scans always moves on.
#include "core/tokens.h"

#include "fuzz/fuzzing.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

using Scanner = const char* (*)(const char* text, char* out, int limit, int* counter, int size);

void scanAll(Scanner scan, const std::string& text, int limit, int size)
{
    const std::unique_ptr<char[]> out(new char[size_t(size)]);
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    for (const char* p = begin; p < end;) {
        int counter = 0;
        const char* next = scan(p, out.get(), limit, &counter, size);
        fuzzRequire(next >= p && next <= end, "a scan stays inside the text");
        fuzzRequire(std::memchr(out.get(), '\0', size_t(size)) != nullptr, "the output is ended");
        fuzzRequire(counter == next - p, "the counter counts what was consumed");
        fuzzRequire(limit < 0 || counter <= limit, "no more is consumed than the limit allows");
        // A scan that consumed nothing stops at a character it cannot take: step over it.
        p = next > p ? next : p + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int limit = data[0] == 0xFF ? -1 : data[0];
    const int outputSize = 1 + data[1] % 64;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    scanAll(getNextToken, text, limit, outputSize);
    scanAll(getRestOfLine, text, limit, outputSize);
    scanAll([](const char* t, char* out, int l, int* counter, int s) { return getDelimitedToken(',', t, out, l, counter, s); },
            text, limit, outputSize);

    const char* begin = text.c_str();
    const char* end = begin + text.size();
    const char* skipped = skipSpaces(begin, limit);
    fuzzRequire(skipped >= begin && skipped <= end, "skipping spaces stays inside the text");

    XmlTag tag;
    for (const char* p = begin; p < end;) {
        const char* next = readXmlTag(p, &tag, end);
        fuzzRequire(next >= p && next <= end, "a tag scan stays inside the text");
        fuzzRequire(std::memchr(tag.name, '\0', sizeof tag.name) != nullptr, "the tag name is ended");
        fuzzRequire(tag.count <= tag.capacity, "attributes fit their array");
        for (int i = 0; i < tag.count; ++i)
            fuzzRequire(std::memchr(tag.attributes[i].value, '\0', sizeof tag.attributes[i].value) != nullptr,
                        "attribute values are ended");
        if (tag.content)
            fuzzRequire(tag.content >= begin && tag.content + tag.contentLength <= end, "content lies inside the text");
        p = next > p ? next : p + 1;
    }
    return 0;
}
