/*
 * Reads the text line by line in two modes. Statements fill a table of colours indexed by the
 * character's byte; once the picture starts, each row looks its characters up there and appends
 * four bytes a pixel. The first bad line ends the parse with its number and the reason.
 */
#include "PixelArt.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

bool parseColour(const std::string& hex, uint8_t rgba[4])
{
    if (hex.size() != 6 && hex.size() != 8)
        return false;
    // Checked first because strtoul would accept a sign or stop quietly at a bad character.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    const unsigned long value = std::strtoul(hex.c_str(), nullptr, 16);
    // Six digits carry no alpha to skip: ffd34d gives ff, d3, 4d and alpha 255, while ffd34d80 is
    // shifted 8 bits further and keeps 80 as alpha.
    const int shift = hex.size() == 8 ? 8 : 0;
    rgba[0] = uint8_t(value >> (16 + shift));
    rgba[1] = uint8_t(value >> (8 + shift));
    rgba[2] = uint8_t(value >> shift);
    rgba[3] = hex.size() == 8 ? uint8_t(value) : 255;
    return true;
}

} // namespace

bool PixelArt::Parse(const std::string& text, std::string& error)
{
    uint8_t colours[256][4] = {};
    // Needed beside the table, as a colour defined as 00000000 looks the same as an unset entry.
    bool known[256] = {};
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool inPicture = false;
    width = height = 0;
    pixels.clear();
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (inPicture) {
            if (height == 0)
                width = int(line.size());
            // An empty line is refused too, even after the last row.
            if (line.empty() || int(line.size()) != width)
                return fail("every row must be " + std::to_string(width) + " pixels wide");
            for (char c : line) {
                const auto index = static_cast<unsigned char>(c);
                if (!known[index])
                    return fail(std::string("no colour \"") + c + "\"");
                pixels.insert(pixels.end(), colours[index], colours[index] + 4);
            }
            ++height;
            continue;
        }
        const size_t hash = line.find('#');
        // Only a # in the first column blanks the line, so "colour # ffd34d" still defines #.
        std::istringstream words(line.substr(0, hash == 0 ? 0 : line.size()));
        std::string keyword;
        if (!(words >> keyword))
            continue;
        if (keyword == "picture") {
            inPicture = true;
        } else if (keyword == "colour") {
            std::string name, hex, extra;
            if (!(words >> name >> hex) || name.size() != 1 || (words >> extra))
                return fail("a colour is one character and one value");
            const auto index = static_cast<unsigned char>(name[0]);
            if (!parseColour(hex, colours[index]))
                return fail("bad colour \"" + hex + "\"");
            known[index] = true;
        } else {
            return fail("unknown statement \"" + keyword + "\"");
        }
    }
    if (height == 0) {
        error = "no picture";
        return false;
    }
    return true;
}
