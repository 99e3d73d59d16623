// Scanners over NUL-terminated text: whitespace tokens and rest-of-line values with line
// comments (keyword files), delimited tokens (command lines), and one XML-like tag at a time.
#pragma once

#include <cstdint>

// limit: characters that may be consumed, -1 for none; counter: optional running count of
// consumed characters; size: output buffer size, -1 for unbounded.
const char* getNextToken(const char* text, char* out, int limit = -1, int* counter = nullptr, int size = -1);
const char* getToken(const char* text, char* out, int limit = -1, int* counter = nullptr, int size = -1);
const char* getRestOfLine(const char* text, char* out, int limit = -1, int* counter = nullptr, int size = -1);
const char* getLine(const char* text, char* out, int limit = -1, int* counter = nullptr, int size = -1);
const char* getDelimitedToken(char delimiter, const char* text, char* out, int limit = -1, int* counter = nullptr,
                              int size = -1);
const char* skipSpaces(const char* text, int limit = -1);

struct XmlTagAttribute {
    char name[256];
    char value[2048];
};

struct XmlTag {
    XmlTagAttribute* attributes = nullptr;
    int count = 0;
    int capacity = 0;
    char name[256] = {};
    const char* content = nullptr;
    int contentLength = 0;
    uint8_t closing = 0;
    uint8_t selfClosing = 0;

    XmlTag() = default;
    XmlTag(const XmlTag&) = delete;
    XmlTag& operator=(const XmlTag&) = delete;
    ~XmlTag();
    // The value of the named attribute, or null.
    const char* Attribute(const char* attributeName) const;
};

const char* readXmlTag(const char* text, XmlTag* tag, const char* end);
