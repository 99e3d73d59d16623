/*
 * Rewrites INFO text line by line where a line's first word starts with '#', which the INFO reader
 * would take as a directive. One function empties such lines, the other quotes the word so that it
 * reads as a key. Both build a new string and swap it in, and both keep every line break, so line
 * numbers still match the source.
 */
#include "infoSettingsText.h"

#include <cctype>
#include <cstdint>

namespace {

// The blanks of the INFO reader: ASCII white space only.
bool infoSpace(char c)
{
    // The range test comes first so that no locale can class a byte above 127 as a blank.
    return uint8_t(c) < 128 && std::isspace(uint8_t(c));
}

} // namespace

// "a 1\n  #x y\nb 2" becomes "a 1\n\nb 2" and 1 is returned. A '#' later in a line does not count.
int dropInfoDirectives(std::string& text)
{
    int dropped = 0;
    std::string kept;
    kept.reserve(text.size());
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        size_t first = start;
        while (first < end && infoSpace(text[first]))
            ++first;
        if (first < end && text[first] == '#')
            ++dropped;
        else
            kept.append(text, start, end - start);
        if (end < text.size())
            kept += '\n';
        start = end + 1;
    }
    text.swap(kept);
    return dropped;
}

// Turns "  #key 5" into "  \"#key\" 5", leaving the indent and the value as they were. Only spaces
// are skipped before the '#'.
void quoteInfoDirectiveKeys(std::string& text)
{
    std::string quoted;
    quoted.reserve(text.size());
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        size_t key = start;
        while (key < end && text[key] == ' ')
            ++key;
        if (key < end && text[key] == '#') {
            // A bare key holds no blank, quote or brace: it ends at the first blank.
            size_t keyEnd = text.find(' ', key);
            // The blank found may belong to a later line, so it is cut back to this one: in
            // "#key\nb 2" it is at 6, but the key ends at 4.
            keyEnd = keyEnd == std::string::npos || keyEnd > end ? end : keyEnd;
            quoted.append(text, start, key - start);
            quoted += '"';
            quoted.append(text, key, keyEnd - key);
            quoted += '"';
            quoted.append(text, keyEnd, end - keyEnd);
        } else {
            quoted.append(text, start, end - start);
        }
        if (end < text.size())
            quoted += '\n';
        start = end + 1;
    }
    text.swap(quoted);
}
