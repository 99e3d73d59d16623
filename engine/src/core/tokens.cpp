/*
 * Reads two kinds of text: blank-separated or delimited tokens, and XML-like tags. Token functions
 * end at a NUL or a limit, tag reading at an explicit end pointer. Both return the position where
 * they stopped, which the caller passes in again to continue; an empty token tells it that nothing
 * was left. An XmlTag can be reused, as its attribute array is kept between reads and freed by the
 * destructor.
 */
#include "tokens.h"

#include <cstdlib>
#include <cstring>

namespace {

// Consumption is counted against the limit through the caller's counter or a local one.
struct Cursor {
    const char* p;
    int limit;
    int* counter;

    // A negative limit means none. The counter is never reset here, so a caller that passes the
    // same one again spends a single budget over several calls.
    bool CanTake() const { return limit < 0 || *counter < limit; }
    char Peek(int ahead = 0) const { return p[ahead]; }
    void Take()
    {
        ++p;
        ++*counter;
    }
};

bool isBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool atComment(const Cursor& c)
{
    // Two slashes or two backslashes open a comment. The second character is read only after the
    // first has matched, so never past the terminator.
    return (c.Peek() == '/' && c.Peek(1) == '/') || (c.Peek() == '\\' && c.Peek(1) == '\\');
}

// Skips blanks and whole comment lines (with their line break).
void skipBlanksAndComments(Cursor& c)
{
    while (c.CanTake() && c.Peek()) {
        if (isBlank(c.Peek())) {
            c.Take();
        } else if (atComment(c)) {
            while (c.CanTake() && c.Peek() && c.Peek() != '\n' && c.Peek() != '\r')
                c.Take();
            // Of a "\r\n" pair this takes the first character; the second is skipped as a blank on
            // the next round.
            if (c.CanTake() && c.Peek())
                c.Take();
        } else {
            break;
        }
    }
}

struct Output {
    char* out;
    int size;
    int stored = 0;

    void Put(char ch)
    {
        // One place stays free for the terminator. Characters that do not fit are dropped but
        // still consumed, so a long token is cut rather than split in two. A null out just skips
        // the token.
        if (out && (size < 0 || stored < size - 1))
            out[stored++] = ch;
    }
    void End()
    {
        if (out && size != 0)
            out[stored] = '\0';
    }
};

} // namespace

const char* getNextToken(const char* text, char* out, int limit, int* counter, int size)
{
    int local = 0;
    Cursor c{text, limit, counter ? counter : &local};
    Output o{out, size};
    skipBlanksAndComments(c);
    // A comment ends a token even without a blank before it: "speed//fast" gives "speed", and the
    // next call skips the rest.
    while (c.CanTake() && c.Peek() && !isBlank(c.Peek()) && !atComment(c)) {
        o.Put(c.Peek());
        c.Take();
    }
    o.End();
    return c.p;
}

const char* getToken(const char* text, char* out, int limit, int* counter, int size)
{
    return getNextToken(text, out, limit, counter, size);
}

const char* getRestOfLine(const char* text, char* out, int limit, int* counter, int size)
{
    int local = 0;
    Cursor c{text, limit, counter ? counter : &local};
    Output o{out, size};
    skipBlanksAndComments(c);
    // Spaces belong to the result, but a tab ends it just as a line break does.
    while (c.CanTake() && c.Peek() && c.Peek() != '\t' && c.Peek() != '\n' && c.Peek() != '\r' && !atComment(c)) {
        o.Put(c.Peek());
        c.Take();
    }
    // A single trailing space is removed, such as the one before a comment. stored is above 0 only
    // when out is not null.
    if (o.stored > 0 && out[o.stored - 1] == ' ')
        --o.stored;
    o.End();
    // Passes over a comment that ended the text, up to the tab or line break, which is left for
    // the next call.
    while (c.CanTake() && c.Peek() && c.Peek() != '\t' && c.Peek() != '\n' && c.Peek() != '\r')
        c.Take();
    return c.p;
}

const char* getLine(const char* text, char* out, int limit, int* counter, int size)
{
    return getRestOfLine(text, out, limit, counter, size);
}

const char* getDelimitedToken(char delimiter, const char* text, char* out, int limit, int* counter, int size)
{
    int local = 0;
    Cursor c{text, limit, counter ? counter : &local};
    Output o{out, size};
    // Runs of the delimiter are skipped together, so empty fields are not reported: ",,a" gives
    // "a".
    while (c.CanTake() && c.Peek() == delimiter)
        c.Take();
    while (c.CanTake() && c.Peek() && c.Peek() != delimiter) {
        o.Put(c.Peek());
        c.Take();
    }
    o.End();
    return c.p;
}

const char* skipSpaces(const char* text, int limit)
{
    int n = 0;
    while (*text == ' ' && (limit < 0 || n < limit)) {
        ++text;
        ++n;
    }
    return text;
}

XmlTag::~XmlTag()
{
    std::free(attributes);
}

const char* XmlTag::Attribute(const char* attributeName) const
{
    // With duplicate names the first one wins. The returned pointer leads into the tag's array and
    // does not outlive the next read into that tag.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(attributes[i].name, attributeName) == 0)
            return attributes[i].value;
    return nullptr;
}

namespace {

// The tag's next attribute; null when there is no memory for more.
XmlTagAttribute* addAttribute(XmlTag* tag)
{
    if (tag->count == tag->capacity) {
        // Capacity doubles from 1. The old array is released only after the copy, so a failed
        // allocation leaves the attributes read so far intact.
        const int capacity = tag->capacity ? tag->capacity * 2 : 1;
        auto* grown = static_cast<XmlTagAttribute*>(std::calloc(size_t(capacity), sizeof(XmlTagAttribute)));
        if (!grown)
            return nullptr;
        if (tag->attributes)
            std::memcpy(grown, tag->attributes, size_t(tag->count) * sizeof(XmlTagAttribute));
        std::free(tag->attributes);
        tag->attributes = grown;
        tag->capacity = capacity;
    }
    // The returned pointer is good until the next call, which may move the array.
    XmlTagAttribute* a = &tag->attributes[tag->count++];
    a->name[0] = '\0';
    a->value[0] = '\0';
    return a;
}

// Copies characters until one of the stop characters (or end), keeping at most max - 1.
// A NUL byte inside the text is an ordinary character here: the scan is bounded by end, and
// stopping on it would leave the attribute loop without progress.
const char* copyUntil(const char* p, const char* end, const char* stops, char* out, size_t max)
{
    // The length leaves out the terminator of stops, so memchr does not treat a NUL in the text as
    // a stop.
    const size_t stopCount = std::strlen(stops);
    size_t n = 0;
    while (p < end && !std::memchr(stops, *p, stopCount)) {
        if (n < max - 1)
            out[n++] = *p;
        ++p;
    }
    out[n] = '\0';
    return p;
}

const char* skipBlanks(const char* p, const char* end)
{
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

} // namespace

const char* readXmlTag(const char* text, XmlTag* tag, const char* end)
{
    tag->name[0] = '\0';
    // Only the count is reset; the array and its capacity stay for reuse.
    tag->count = 0;
    tag->content = nullptr;
    tag->contentLength = 0;
    tag->closing = 0;
    tag->selfClosing = 0;

    const char* p = text;
    while (p < end && *p != '<')
        ++p;
    if (p >= end) {
        tag->content = end;
        return end;
    }
    ++p;
    if (p < end && *p == '!') {
        while (p < end && *p != '>')
            ++p;
        // Anything that opens with "<!" gets this name. The returned position is on the '>', which
        // the next call passes while looking for '<'.
        std::strcpy(tag->name, "!--");
        return p;
    }
    p = skipBlanks(p, end);
    p = copyUntil(p, end, "\t\n\r >", tag->name, sizeof tag->name);
    // The slash stays in the name, so "</a>" is stored as "/a".
    tag->closing = tag->name[0] == '/';
    p = skipBlanks(p, end);
    for (;;) {
        if (p >= end) {
            if (!tag->closing)
                tag->content = end;
            return end;
        }
        // The question mark covers the end of a declaration such as "<?xml ... ?>".
        if (*p == '>' || *p == '?') {
            if (*p == '?')
                ++p;
            if (p < end && *p == '>')
                ++p;
            break;
        }
        if (*p == '/') {
            tag->selfClosing = 1;
            ++p;
            if (p < end && *p == '?')
                ++p;
            if (p < end && *p == '>')
                ++p;
            break;
        }
        // An attribute past the memory there is is read and left out.
        XmlTagAttribute dropped;
        XmlTagAttribute* a = addAttribute(tag);
        // Parsing into the spare entry keeps the position moving, so the attributes are lost but
        // the tag's end is still found.
        if (!a)
            a = &dropped;
        p = copyUntil(p, end, "\t\n\r =", a->name, sizeof a->name);
        p = skipBlanks(p, end);
        if (p < end && *p == '=')
            ++p;
        p = skipBlanks(p, end);
        if (p < end && *p == '"')
            ++p;
        // Only a quote ends the value, so it may hold blanks, '=' and '>'.
        p = copyUntil(p, end, "\"", a->value, sizeof a->value);
        if (p < end && *p == '"')
            ++p;
        p = skipBlanks(p, end);
    }
    if (tag->closing || tag->selfClosing)
        return p;
    // The content is neither copied nor terminated: it points into text, which must outlive the
    // tag, and contentLength gives its size. In "<a>hi<b>" it is "hi" with length 2, and the
    // returned position is the '<' of the next tag.
    tag->content = p;
    const char* q = p;
    while (q < end && *q != '<')
        ++q;
    tag->contentLength = int(q - p);
    return q;
}
