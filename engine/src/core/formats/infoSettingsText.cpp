#include "infoSettingsText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

namespace {

// The blanks of the INFO reader: ASCII white space only.
bool infoSpace(char c)
{
    return uint8_t(c) < 128 && std::isspace(uint8_t(c));
}

// Rebuilds the text a line at a time: `rewrite` appends its form of each line, without the
// line feed, which stays where it was.
template <class Rewrite>
void rewriteLines(std::string& text, Rewrite rewrite)
{
    std::string out;
    out.reserve(text.size());
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        rewrite(std::string_view(text).substr(start, end - start), out);
        if (end < text.size())
            out += '\n';
        start = end + 1;
    }
    text.swap(out);
}

} // namespace

int dropInfoDirectives(std::string& text)
{
    int dropped = 0;
    rewriteLines(text, [&dropped](std::string_view line, std::string& out) {
        size_t first = 0;
        while (first < line.size() && infoSpace(line[first]))
            ++first;
        if (first < line.size() && line[first] == '#')
            ++dropped;
        else
            out += line;
    });
    return dropped;
}

void quoteInfoDirectiveKeys(std::string& text)
{
    rewriteLines(text, [](std::string_view line, std::string& out) {
        const size_t key = line.find_first_not_of(' ');
        if (key == std::string_view::npos || line[key] != '#') {
            out += line;
            return;
        }
        // A bare key holds no blank, quote or brace: it ends at the first blank.
        const size_t keyEnd = std::min(line.find(' ', key), line.size());
        out += line.substr(0, key);
        out += '"';
        out += line.substr(key, keyEnd - key);
        out += '"';
        out += line.substr(keyEnd);
    });
}
