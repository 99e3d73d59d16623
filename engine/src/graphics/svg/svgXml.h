// A small pull reader of XML text, enough for SVG documents: start and end tags with their
// attributes (entity references decoded), and everything else skipped (text, comments,
// processing instructions, document types, CDATA). No recursion; never reads past the end.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class SvgXmlReader {
public:
    enum class Event { Start, End, Done, Error };

    SvgXmlReader(const char* text, size_t length) : at(text), end(text + length) {}

    // The next tag. Start: Name() and Attributes() hold it, SelfClosing() tells whether an end
    // follows at once. Done at the end of the text; Error on a tag that is cut off.
    Event Next();
    const std::string& Name() const { return name; }
    const std::vector<std::pair<std::string, std::string>>& Attributes() const { return attributes; }
    bool SelfClosing() const { return selfClosing; }

private:
    bool skipPast(const char* marker);
    bool readName(std::string& out);
    void skipSpaces();

    const char* at;
    const char* end;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool selfClosing = false;
};

// Decodes the five named entities and numeric character references (as UTF-8).
std::string decodeXmlEntities(const char* text, size_t length);
// The text as an attribute value may hold it: &, <, > and " become their named entities.
std::string encodeXmlAttribute(const std::string& text);
