#include "treeNesting.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

// Depth counting shared by the three syntaxes: an extra closing never makes the count go
// below zero, so it cannot hide openings that follow.
struct Depth {
    int current = 0;
    int deepest = 0;
    size_t overflowAt = NESTING_OK;
    // XML elements opened, the scan stopping at the first one past the limit.
    size_t elements = 0;
    size_t elementLimit = SIZE_MAX;

    // `at`: where the opening stands in the text.
    void open(size_t at)
    {
        if (++current > deepest)
            deepest = current;
        if (current > MAX_TREE_NESTING && overflowAt == NESTING_OK)
            overflowAt = at;
    }
    void close()
    {
        if (current > 0)
            --current;
    }
};

// The text as the readers see it: a character past the end reads as the terminating zero.
struct Text {
    const char* chars;
    size_t length;

    char at(size_t i) const { return i < length ? chars[i] : '\0'; }
    bool startsWith(size_t i, const char* prefix) const
    {
        const size_t n = std::strlen(prefix);
        return i + n <= length && std::memcmp(chars + i, prefix, n) == 0;
    }
    // Index just past the first `terminator` at or after `i`; `length` + 1 when there is none.
    size_t past(size_t i, const char* terminator) const
    {
        for (; i < length; ++i)
            if (startsWith(i, terminator))
                return i + std::strlen(terminator);
        return length + 1;
    }
};

// JSON strings end at an unescaped quote; everything outside them that is not a bracket is
// a word, a number or punctuation, none of which nests.
Depth jsonDepth(const Text& text)
{
    Depth depth;
    for (size_t i = 0; i < text.length; ++i) {
        const char c = text.chars[i];
        if (c == '"') {
            for (++i; i < text.length && text.chars[i] != '"'; ++i)
                if (text.chars[i] == '\\')
                    ++i;
        } else if (c == '{' || c == '[') {
            depth.open(i);
        } else if (c == '}' || c == ']') {
            depth.close();
        }
    }
    return depth;
}

// The INFO reader's blanks: ASCII white space only.
bool infoSpace(char c)
{
    return uint8_t(c) < 128 && std::isspace(uint8_t(c));
}

// The INFO reader takes a line at a time, up to its line feed or a zero byte. A word runs to
// a blank, a semicolon or the end of the line, braces included ("a{" is one key); a string
// runs from a quote to the next unescaped quote on the same line. Keys and braces alternate
// with data as the reader's three states say.
Depth infoDepth(const Text& text)
{
    enum State { KEY, DATA, CONTINUATION } state = KEY;
    Depth depth;
    bool hasKey = false; // a "{" opens the last key read; without one the reader stops

    for (size_t lineStart = 0; lineStart <= text.length;) {
        const char* begin = text.chars + lineStart;
        const size_t rest = text.length - lineStart;
        const char* feed = static_cast<const char*>(std::memchr(begin, '\n', rest));
        const size_t lineLength = feed ? size_t(feed - begin) : rest;
        lineStart += lineLength + 1;
        const char* nul = static_cast<const char*>(std::memchr(begin, '\0', lineLength));
        const Text line{begin, nul ? size_t(nul - begin) : lineLength};

        size_t i = 0;
        while (infoSpace(line.at(i)))
            ++i;
        if (line.at(i) == '#')
            continue;

        // Index past a quoted string at i, or 0 when it is not closed on this line.
        const auto string = [&line](size_t at) -> size_t {
            bool escaped = false;
            for (++at; at < line.length && (escaped || line.chars[at] != '"'); ++at)
                escaped = !escaped && line.chars[at] == '\\';
            return at < line.length ? at + 1 : 0;
        };
        // After a data string: a backslash asks for a continuation on the next line.
        const auto continues = [&line](size_t& at) {
            while (infoSpace(line.at(at)))
                ++at;
            return line.at(at) == '\\';
        };

        for (;;) {
            while (infoSpace(line.at(i)))
                ++i;
            const char c = line.at(i);
            if (c == '\0' || c == ';') {
                if (state == DATA)
                    state = KEY;
                break;
            }
            if (state == CONTINUATION) {
                if (c != '"' || !(i = string(i)))
                    return depth;
                if (continues(i)) {
                    ++i;
                    break;
                }
                state = KEY;
            } else if (c == '{') {
                if (state == KEY && !hasKey)
                    return depth;
                depth.open(size_t(begin - text.chars) + i);
                hasKey = false;
                state = KEY;
                ++i;
            } else if (c == '}') {
                if (depth.current == 0)
                    return depth;
                depth.close();
                hasKey = false;
                state = KEY;
                ++i;
            } else if (c == '"') {
                if (!(i = string(i)))
                    return depth;
                if (state == KEY) {
                    if (continues(i))
                        return depth;
                    hasKey = true;
                    state = DATA;
                } else if (continues(i)) {
                    ++i;
                    state = CONTINUATION;
                    break;
                } else {
                    state = KEY;
                }
            } else {
                while (line.at(i) != '\0' && line.at(i) != ';' && !infoSpace(line.at(i)))
                    ++i;
                hasKey = hasKey || state == KEY;
                state = state == KEY ? DATA : KEY;
            }
        }
    }
    return depth;
}

bool xmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool xmlNameCharacter(char c)
{
    return c != '\0' && !xmlSpace(c) && c != '/' && c != '>' && c != '?';
}

bool xmlAttributeNameCharacter(char c)
{
    return c != '\0' && !xmlSpace(c) && !std::strchr("/<>=?!", c);
}

size_t skipXmlSpace(const Text& text, size_t i)
{
    while (xmlSpace(text.at(i)))
        ++i;
    return i;
}

enum class XmlNode { ERROR, OTHER, OPENED, EMPTY };

// One node after its "<", as the XML reader takes it; `i` moves past it. A quote is part of
// an element or attribute name; only the value after "=" is quoted.
XmlNode scanXmlNode(const Text& text, size_t& i)
{
    if (text.at(i) == '?') {
        i = text.past(i + 1, "?>");
        return i > text.length ? XmlNode::ERROR : XmlNode::OTHER;
    }
    if (text.at(i) == '!') {
        if (text.startsWith(i, "!--")) {
            i = text.past(i + 3, "-->");
        } else if (text.startsWith(i, "![CDATA[")) {
            i = text.past(i + 8, "]]>");
        } else if (text.startsWith(i, "!DOCTYPE") && xmlSpace(text.at(i + 8))) {
            // Brackets nest inside a document type, and a ">" inside them does not end it.
            for (i += 9; text.at(i) != '>'; ++i) {
                if (text.at(i) == '\0')
                    return XmlNode::ERROR;
                if (text.at(i) == '[')
                    for (int brackets = 1; brackets > 0;) {
                        const char c = text.at(++i);
                        if (c == '\0')
                            return XmlNode::ERROR;
                        brackets += c == '[' ? 1 : c == ']' ? -1 : 0;
                    }
            }
            ++i;
        } else {
            i = text.past(i + 1, ">");
        }
        return i > text.length ? XmlNode::ERROR : XmlNode::OTHER;
    }

    const size_t name = i;
    while (xmlNameCharacter(text.at(i)))
        ++i;
    if (i == name)
        return XmlNode::ERROR;
    i = skipXmlSpace(text, i);
    while (xmlAttributeNameCharacter(text.at(i))) {
        while (xmlAttributeNameCharacter(text.at(i)))
            ++i;
        i = skipXmlSpace(text, i);
        if (text.at(i) != '=')
            return XmlNode::ERROR;
        i = skipXmlSpace(text, i + 1);
        const char quote = text.at(i);
        if (quote != '"' && quote != '\'')
            return XmlNode::ERROR;
        for (++i; text.at(i) != quote; ++i)
            if (text.at(i) == '\0')
                return XmlNode::ERROR;
        i = skipXmlSpace(text, i + 1);
    }
    if (text.at(i) == '>') {
        ++i;
        return XmlNode::OPENED;
    }
    if (text.at(i) == '/' && text.at(i + 1) == '>') {
        i += 2;
        return XmlNode::EMPTY;
    }
    return XmlNode::ERROR;
}

Depth xmlDepth(const Text& text, size_t elementLimit)
{
    Depth depth;
    depth.elementLimit = elementLimit;
    size_t i = text.startsWith(0, "\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        if (depth.current == 0) {
            i = skipXmlSpace(text, i);
            if (text.at(i) != '<')
                return depth;
        } else {
            while (text.at(i) != '<' && text.at(i) != '\0')
                ++i;
            if (text.at(i) == '\0')
                return depth;
            if (text.at(i + 1) == '/') {
                i += 2;
                while (xmlNameCharacter(text.at(i)))
                    ++i;
                i = skipXmlSpace(text, i);
                if (text.at(i) != '>')
                    return depth;
                ++i;
                depth.close();
                continue;
            }
        }
        const size_t node = i++;
        switch (scanXmlNode(text, i)) {
        case XmlNode::ERROR:
            return depth;
        case XmlNode::OPENED:
            depth.open(node);
            break;
        case XmlNode::EMPTY:
            depth.open(node);
            depth.close();
            break;
        case XmlNode::OTHER:
            continue;
        }
        if (++depth.elements > depth.elementLimit)
            return depth;
    }
}

Depth scan(const char* text, size_t length, TreeSyntax syntax, size_t elementLimit = SIZE_MAX)
{
    if (!text)
        return {};
    if (syntax == TreeSyntax::JSON)
        return jsonDepth(Text{text, length});
    // The INFO reader takes the text a line at a time, the XML reader up to its first zero.
    if (syntax == TreeSyntax::INFO)
        return infoDepth(Text{text, length});
    const void* nul = std::memchr(text, '\0', length);
    return xmlDepth(Text{text, nul ? size_t(static_cast<const char*>(nul) - text) : length}, elementLimit);
}

} // namespace

int treeNestingDepth(const char* text, size_t length, TreeSyntax syntax)
{
    return scan(text, length, syntax).deepest;
}

bool nestsTooDeeply(const char* text, size_t length, TreeSyntax syntax)
{
    return treeNestingDepth(text, length, syntax) > MAX_TREE_NESTING;
}

size_t nestingOverflowOffset(const char* text, size_t length, TreeSyntax syntax)
{
    return scan(text, length, syntax).overflowAt;
}

size_t xmlElementCount(const char* text, size_t length, size_t limit)
{
    return scan(text, length, TreeSyntax::XML, limit).elements;
}

XmlShape xmlShape(const char* text, size_t length, size_t limit)
{
    const Depth depth = scan(text, length, TreeSyntax::XML, limit);
    return {depth.overflowAt, depth.elements};
}
