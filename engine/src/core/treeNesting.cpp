#include "treeNesting.h"

#include <cstring>

namespace {

// Depth counting shared by the three syntaxes: an extra closing never makes the count go
// below zero, so it cannot hide openings that follow.
struct Depth {
    int current = 0;
    size_t overflowAt = NESTING_OK;

    void open(size_t at)
    {
        if (++current > MAX_TREE_NESTING && overflowAt == NESTING_OK)
            overflowAt = at;
    }
    void close()
    {
        if (current > 0)
            --current;
    }
};

// Index just past the quoted string that starts at `i`; an escaped quote does not end it.
// With `endAtLine` the string also ends at a line break.
size_t skipQuoted(const char* text, size_t length, size_t i, bool endAtLine)
{
    for (++i; i < length; ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"' || (endAtLine && text[i] == '\n'))
            return i + 1;
    }
    return length;
}

// Index just past the first `terminator` at or after `i`.
size_t skipPast(const char* text, size_t length, size_t i, const char* terminator)
{
    const size_t n = std::strlen(terminator);
    for (; i + n <= length; ++i)
        if (std::memcmp(text + i, terminator, n) == 0)
            return i + n;
    return length;
}

bool startsWith(const char* text, size_t length, size_t i, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return i + n <= length && std::memcmp(text + i, prefix, n) == 0;
}

size_t jsonOverflow(const char* text, size_t length)
{
    Depth depth;
    for (size_t i = 0; i < length;) {
        const char c = text[i];
        if (c == '"') {
            i = skipQuoted(text, length, i, false);
            continue;
        }
        if (c == '{' || c == '[')
            depth.open(i);
        else if (c == '}' || c == ']')
            depth.close();
        ++i;
    }
    return depth.overflowAt;
}

// A quote starts a string only at the start of a word (the reader takes a"b as one word);
// a semicolon outside a string comments out the rest of the line.
size_t infoOverflow(const char* text, size_t length)
{
    Depth depth;
    bool wordStart = true;
    for (size_t i = 0; i < length;) {
        const char c = text[i];
        if (c == '"' && wordStart) {
            i = skipQuoted(text, length, i, true);
            continue;
        }
        if (c == ';') {
            i = skipPast(text, length, i, "\n");
            wordStart = true;
            continue;
        }
        if (c == '{')
            depth.open(i);
        else if (c == '}')
            depth.close();
        wordStart = c == '{' || c == '}' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
        ++i;
    }
    return depth.overflowAt;
}

size_t xmlOverflow(const char* text, size_t length)
{
    Depth depth;
    for (size_t i = 0; i < length;) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (startsWith(text, length, i, "<!--")) {
            i = skipPast(text, length, i, "-->");
        } else if (startsWith(text, length, i, "<![CDATA[")) {
            i = skipPast(text, length, i, "]]>");
        } else if (startsWith(text, length, i, "<?")) {
            i = skipPast(text, length, i, "?>");
        } else if (startsWith(text, length, i, "<!")) {
            i = skipPast(text, length, i, ">");
        } else if (startsWith(text, length, i, "</")) {
            depth.close();
            i = skipPast(text, length, i, ">");
        } else {
            // An element: its attribute values may hold '>' and "/>" inside quotes.
            depth.open(i);
            for (++i; i < length && text[i] != '>';) {
                if (text[i] == '"' || text[i] == '\'') {
                    const char* end = static_cast<const char*>(std::memchr(text + i + 1, text[i], length - i - 1));
                    i = end ? size_t(end - text) + 1 : length;
                } else {
                    ++i;
                }
            }
            if (i < length && text[i - 1] == '/')
                depth.close();
            ++i;
        }
    }
    return depth.overflowAt;
}

} // namespace

size_t nestingOverflowOffset(const char* text, size_t length, TreeSyntax syntax)
{
    if (!text)
        return NESTING_OK;
    if (syntax == TreeSyntax::XML)
        return xmlOverflow(text, length);
    if (syntax == TreeSyntax::INFO)
        return infoOverflow(text, length);
    return jsonOverflow(text, length);
}

bool nestsTooDeeply(const char* text, size_t length, TreeSyntax syntax)
{
    return nestingOverflowOffset(text, length, syntax) != NESTING_OK;
}
