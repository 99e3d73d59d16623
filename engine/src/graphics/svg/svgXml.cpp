/*
 * Next moves one cursor forward through text the reader does not own, so that text must outlive
 * the reader; names and values are copied out. Nesting is not checked: matching end tags to start
 * tags is left to the caller. Attribute values pass through decodeXmlEntities as they are read,
 * and encodeXmlAttribute is the counterpart for writing one.
 */
#include "svgXml.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Looser than XML's own rule for names: digits, colons and the bytes of UTF-8 text all pass, even
// at the start.
bool isNameChar(char c)
{
    return !isSpace(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
}

void appendUtf8(std::string& out, uint32_t cp)
{
    // Zero, surrogates and values past the last code point are not valid characters in XML, so
    // U+FFFD takes their place.
    if (cp == 0 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        cp = 0xfffd;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | cp >> 6);
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | cp >> 12);
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | cp >> 18);
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

} // namespace

std::string decodeXmlEntities(const char* text, size_t length)
{
    std::string out;
    // No reference decodes to more bytes than it is written with, so this is room enough: &#0; is
    // four bytes and gives the three of U+FFFD.
    out.reserve(length);
    for (size_t i = 0; i < length;) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        // The 12 bytes include the ampersand and the semicolon, so a reference has at most ten
        // characters between them, and a lone ampersand does not search all the remaining text.
        const void* semi = std::memchr(text + i, ';', std::min<size_t>(length - i, 12));
        if (!semi) {
            out += text[i++];
            continue;
        }
        const size_t stop = size_t(static_cast<const char*>(semi) - text);
        const std::string entity(text + i + 1, stop - i - 1);
        static const struct {
            const char* name;
            char value;
        } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool known = false;
        for (const auto& n : kNamed)
            if (entity == n.name) {
                out += n.value;
                known = true;
            }
        if (!known && entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            uint32_t cp = 0;
            bool digits = false;
            for (size_t k = hex ? 2 : 1; k < entity.size(); ++k) {
                const char c = entity[k];
                int d = c >= '0' && c <= '9' ? c - '0'
                        : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
                // One bad digit spoils the whole reference, which then stays as written.
                if (d < 0) {
                    digits = false;
                    break;
                }
                digits = true;
                cp = cp * (hex ? 16 : 10) + uint32_t(d);
                // Held just past the last code point so that further digits cannot wrap 32 bits
                // round to a valid character; 0x110000 * 16 + 15 still fits.
                if (cp > 0x10ffff)
                    cp = 0x110000;
            }
            if (digits) {
                appendUtf8(out, cp);
                known = true;
            }
        }
        if (known)
            i = stop + 1;
        else
            out += text[i++];
    }
    return out;
}

void SvgXmlReader::skipSpaces()
{
    while (at < end && isSpace(*at))
        ++at;
}

bool SvgXmlReader::skipPast(const char* marker)
{
    const size_t n = std::strlen(marker);
    while (at + n <= end) {
        if (std::memcmp(at, marker, n) == 0) {
            at += n;
            return true;
        }
        ++at;
    }
    // With the cursor at the end, a further call of Next answers Done.
    at = end;
    return false;
}

bool SvgXmlReader::readName(std::string& out)
{
    const char* start = at;
    while (at < end && isNameChar(*at))
        ++at;
    out.assign(start, size_t(at - start));
    return !out.empty();
}

SvgXmlReader::Event SvgXmlReader::Next()
{
    for (;;) {
        while (at < end && *at != '<')
            ++at;
        if (at >= end)
            return Event::Done;
        ++at;
        if (at >= end)
            return Event::Error;
        if (*at == '?') {
            if (!skipPast("?>"))
                return Event::Error;
            continue;
        }
        if (*at == '!') {
            if (end - at >= 3 && at[1] == '-' && at[2] == '-') {
                if (!skipPast("-->"))
                    return Event::Error;
            } else if (end - at >= 8 && std::memcmp(at, "![CDATA[", 8) == 0) {
                if (!skipPast("]]>"))
                    return Event::Error;
            } else {
                // A declaration, with an internal subset in brackets.
                int brackets = 0;
                // Inside brackets a > belongs to a nested declaration: in <!DOCTYPE svg [<!ENTITY
                // a "b">]> only the last one ends the search.
                while (at < end && (*at != '>' || brackets > 0)) {
                    if (*at == '[')
                        ++brackets;
                    else if (*at == ']' && brackets > 0)
                        --brackets;
                    ++at;
                }
                if (at >= end)
                    return Event::Error;
                ++at;
            }
            continue;
        }
        if (*at == '/') {
            ++at;
            if (!readName(name))
                return Event::Error;
            if (!skipPast(">"))
                return Event::Error;
            return Event::End;
        }
        // A failed readName does not move the cursor, so in <<svg> the second < is still there to
        // open a tag.
        if (!readName(name))
            continue; // a stray '<' in text
        // Reset for start tags only: after an End event the attributes and selfClosing are still
        // those of the last start tag.
        attributes.clear();
        selfClosing = false;
        // Each turn either returns or moves the cursor by at least one character, so a malformed
        // tag cannot hold it here.
        for (;;) {
            skipSpaces();
            if (at >= end)
                return Event::Error;
            if (*at == '>') {
                ++at;
                return Event::Start;
            }
            if (*at == '/') {
                ++at;
                skipSpaces();
                if (at >= end || *at != '>')
                    return Event::Error;
                ++at;
                selfClosing = true;
                return Event::Start;
            }
            std::string key;
            if (!readName(key)) {
                ++at; // a character that cannot start a name
                continue;
            }
            skipSpaces();
            // An attribute without a value is kept with an empty one, and the character found here
            // is left for the next turn.
            if (at >= end || *at != '=') {
                attributes.emplace_back(std::move(key), std::string());
                continue;
            }
            ++at;
            skipSpaces();
            if (at >= end)
                return Event::Error;
            const char quote = *at;
            if (quote != '"' && quote != '\'') {
                const char* start = at;
                // Stopping at / lets <a b=1/> close itself, with b holding 1.
                while (at < end && !isSpace(*at) && *at != '>' && *at != '/')
                    ++at;
                attributes.emplace_back(std::move(key), decodeXmlEntities(start, size_t(at - start)));
                continue;
            }
            const char* start = ++at;
            // Between quotes >, / and the other kind of quote are plain text.
            while (at < end && *at != quote)
                ++at;
            if (at >= end)
                return Event::Error;
            attributes.emplace_back(std::move(key), decodeXmlEntities(start, size_t(at - start)));
            ++at;
        }
    }
}

// Apostrophes pass unchanged, so the result belongs between double quotes.
std::string encodeXmlAttribute(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}
