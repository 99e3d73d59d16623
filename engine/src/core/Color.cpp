/*
 * Converts a colour between fractions of 1, a packed 32-bit value and text. Output goes through
 * scaled, which multiplies a component by 255 or 100 and truncates; input divides by the same
 * numbers, and colour names are read and written through one table. Parse accepts components above
 * 1 and keeps them, so code that scales them must cope with results beyond a byte. It tries the
 * hex forms, then the rgb forms, then the names, and assigns the colour only after a form has
 * matched in full.
 */
#include "Color.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace {

// Components are whole numbers from 0 to 255; Parse divides them by 255 to get the fractions of a
// Color.
struct NamedColor {
    const char* name;
    int r, g, b;
};

// The extended colour keywords of CSS 3, sorted by red, green and blue.
const NamedColor NAMED_COLORS[] = {
    {"black", 0, 0, 0}, {"navy", 0, 0, 128}, {"darkblue", 0, 0, 139},
    {"mediumblue", 0, 0, 205}, {"blue", 0, 0, 255}, {"darkgreen", 0, 100, 0},
    {"green", 0, 128, 0}, {"teal", 0, 128, 128}, {"darkcyan", 0, 139, 139},
    {"deepskyblue", 0, 191, 255}, {"darkturquoise", 0, 206, 209}, {"mediumspringgreen", 0, 250, 154},
    {"lime", 0, 255, 0}, {"springgreen", 0, 255, 127}, {"cyan", 0, 255, 255},
    {"aqua", 0, 255, 255}, {"midnightblue", 25, 25, 112}, {"dodgerblue", 30, 144, 255},
    {"lightseagreen", 32, 178, 170}, {"forestgreen", 34, 139, 34}, {"seagreen", 46, 139, 87},
    {"darkslategray", 47, 79, 79}, {"darkslategrey", 47, 79, 79}, {"limegreen", 50, 205, 50},
    {"mediumseagreen", 60, 179, 113}, {"turquoise", 64, 224, 208}, {"royalblue", 65, 105, 225},
    {"steelblue", 70, 130, 180}, {"darkslateblue", 72, 61, 139}, {"mediumturquoise", 72, 209, 204},
    {"indigo", 75, 0, 130}, {"darkolivegreen", 85, 107, 47}, {"cadetblue", 95, 158, 160},
    {"cornflowerblue", 100, 149, 237}, {"mediumaquamarine", 102, 205, 170}, {"dimgrey", 105, 105, 105},
    {"dimgray", 105, 105, 105}, {"slateblue", 106, 90, 205}, {"olivedrab", 107, 142, 35},
    {"slategrey", 112, 128, 144}, {"slategray", 112, 128, 144}, {"lightslategray", 119, 136, 153},
    {"lightslategrey", 119, 136, 153}, {"mediumslateblue", 123, 104, 238}, {"lawngreen", 124, 252, 0},
    {"chartreuse", 127, 255, 0}, {"aquamarine", 127, 255, 212}, {"maroon", 128, 0, 0},
    {"purple", 128, 0, 128}, {"olive", 128, 128, 0}, {"gray", 128, 128, 128},
    {"grey", 128, 128, 128}, {"skyblue", 135, 206, 235}, {"lightskyblue", 135, 206, 250},
    {"blueviolet", 138, 43, 226}, {"darkred", 139, 0, 0}, {"darkmagenta", 139, 0, 139},
    {"saddlebrown", 139, 69, 19}, {"darkseagreen", 143, 188, 143}, {"lightgreen", 144, 238, 144},
    {"mediumpurple", 147, 112, 219}, {"darkviolet", 148, 0, 211}, {"palegreen", 152, 251, 152},
    {"darkorchid", 153, 50, 204}, {"yellowgreen", 154, 205, 50}, {"sienna", 160, 82, 45},
    {"brown", 165, 42, 42}, {"darkgray", 169, 169, 169}, {"darkgrey", 169, 169, 169},
    {"lightblue", 173, 216, 230}, {"greenyellow", 173, 255, 47}, {"paleturquoise", 175, 238, 238},
    {"lightsteelblue", 176, 196, 222}, {"powderblue", 176, 224, 230}, {"firebrick", 178, 34, 34},
    {"darkgoldenrod", 184, 134, 11}, {"mediumorchid", 186, 85, 211}, {"rosybrown", 188, 143, 143},
    {"darkkhaki", 189, 183, 107}, {"silver", 192, 192, 192}, {"mediumvioletred", 199, 21, 133},
    {"indianred", 205, 92, 92}, {"peru", 205, 133, 63}, {"chocolate", 210, 105, 30},
    {"tan", 210, 180, 140}, {"lightgray", 211, 211, 211}, {"lightgrey", 211, 211, 211},
    {"thistle", 216, 191, 216}, {"orchid", 218, 112, 214}, {"goldenrod", 218, 165, 32},
    {"palevioletred", 219, 112, 147}, {"crimson", 220, 20, 60}, {"gainsboro", 220, 220, 220},
    {"plum", 221, 160, 221}, {"burlywood", 222, 184, 135}, {"lightcyan", 224, 255, 255},
    {"lavender", 230, 230, 250}, {"darksalmon", 233, 150, 122}, {"violet", 238, 130, 238},
    {"palegoldenrod", 238, 232, 170}, {"lightcoral", 240, 128, 128}, {"khaki", 240, 230, 140},
    {"aliceblue", 240, 248, 255}, {"honeydew", 240, 255, 240}, {"azure", 240, 255, 255},
    {"sandybrown", 244, 164, 96}, {"wheat", 245, 222, 179}, {"beige", 245, 245, 220},
    {"whitesmoke", 245, 245, 245}, {"mintcream", 245, 255, 250}, {"ghostwhite", 248, 248, 255},
    {"salmon", 250, 128, 114}, {"antiquewhite", 250, 235, 215}, {"linen", 250, 240, 230},
    {"lightgoldenrodyellow", 250, 250, 210}, {"oldlace", 253, 245, 230}, {"red", 255, 0, 0},
    {"fuchsia", 255, 0, 255}, {"magenta", 255, 0, 255}, {"deeppink", 255, 20, 147},
    {"orangered", 255, 69, 0}, {"tomato", 255, 99, 71}, {"hotpink", 255, 105, 180},
    {"coral", 255, 127, 80}, {"darkorange", 255, 140, 0}, {"lightsalmon", 255, 160, 122},
    {"orange", 255, 165, 0}, {"lightpink", 255, 182, 193}, {"pink", 255, 192, 203},
    {"gold", 255, 215, 0}, {"peachpuff", 255, 218, 185}, {"navajowhite", 255, 222, 173},
    {"moccasin", 255, 228, 181}, {"bisque", 255, 228, 196}, {"mistyrose", 255, 228, 225},
    {"blanchedalmond", 255, 235, 205}, {"papayawhip", 255, 239, 213}, {"lavenderblush", 255, 240, 245},
    {"seashell", 255, 245, 238}, {"cornsilk", 255, 248, 220}, {"lemonchiffon", 255, 250, 205},
    {"floralwhite", 255, 250, 240}, {"snow", 255, 250, 250}, {"yellow", 255, 255, 0},
    {"lightyellow", 255, 255, 224}, {"ivory", 255, 255, 240}, {"white", 255, 255, 255},
};

// Truncated toward zero. Components are not limited, but a NaN, or a value past the range of
// an integer, has no integer form: those are held to 0 and to the nearest end of the range.
int scaled(double component, double scale)
{
    const double value = component * scale;
    // NaN is caught before the clamp, because its comparisons are all false and it would pass
    // through to the cast.
    if (std::isnan(value))
        return 0;
    // The clamp comes before the cast, since converting a double outside the range of int is
    // undefined. A component of 0.5 gives 127.5 and so 127; -0.5 gives -127.
    return int(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

// The high hex digit of the scaled component: 0.5 scales to 127, and 127 / 16 gives 7. The low
// digit is lost, so Parse, which doubles a short digit, reads that 7 back as 0x77, or 119.
unsigned hexDigit(double component)
{
    return unsigned(scaled(component, 255)) / 16;
}

// The rgb forms: "rgb" or "rgba", spaces, "(", three numbers (four after "rgba") that all
// have or all lack a "%" straight after their digits, separated by commas with spaces on
// either side, spaces and ")". Scanned by hand: a regular expression recurses once per
// character, and a long text would overflow the stack.
bool parseRgbForm(const std::string& text, double values[4], bool* hasAlpha, bool* percent)
{
    if (text.compare(0, 3, "rgb") != 0)
        return false;
    size_t i = 3;
    // False past the end of the text, so the tests below need no length check of their own.
    const auto at = [&text, &i](char c) { return i < text.size() && text[i] == c; };
    const auto skipSpaces = [&] {
        while (at(' '))
            ++i;
    };
    *hasAlpha = at('a');
    if (*hasAlpha)
        ++i;
    skipSpaces();
    if (!at('('))
        return false;
    ++i;
    const int count = *hasAlpha ? 4 : 3;
    for (int n = 0; n < count; ++n) {
        skipSpaces();
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        // A number is a plain run of digits: a sign fails here, and in "1.5" the run stops at the
        // point, which then fails the test for a comma.
        if (i == start)
            return false;
        // A double takes a run of digits of any length, where an integer could overflow.
        values[n] = std::strtod(text.substr(start, i - start).c_str(), nullptr);
        const bool percentSign = at('%');
        // The first number decides between percent and plain; each later one must agree, so
        // "rgb(10%, 20, 30%)" fails at its second number.
        if (n == 0)
            *percent = percentSign;
        else if (percentSign != *percent)
            return false;
        if (percentSign)
            ++i;
        skipSpaces();
        // The last number must be followed by ")" and the others by ",". So "rgb(1, 2, 3, 4)"
        // fails at its third comma, and "rgba(1, 2, 3)" at its bracket.
        if (!at(n + 1 < count ? ',' : ')'))
            return false;
        ++i;
    }
    // Nothing may follow the bracket, not even a space.
    return i == text.size();
}

// True for an empty text as well; findName then finds no entry, so Parse still fails. The ranges
// are spelled out to keep the test independent of the locale.
bool isLetters(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Two hex digits as a fraction: "80" is 128, which gives 128 / 255, about 0.502.
double hexPair(const std::string& digits)
{
    return double(std::strtoul(digits.c_str(), nullptr, 16)) / 255.0;
}

// Takes the name by value because it is lowered in place to match the table, whose names are all
// lower case. The unsigned char parameter matters, as tolower is undefined for negative values
// other than EOF.
const NamedColor* findName(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const NamedColor& entry : NAMED_COLORS)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// Finds the entry with the smallest sum of absolute differences in red, green and blue. For (250,
// 5, 5) red is at 5 + 5 + 5 = 15. Table order settles ties, because only a smaller distance
// replaces the best: (0, 255, 255) gives "cyan", not "aqua", and (128, 128, 128) gives "gray", not
// "grey".
const char* nearestName(int r, int g, int b)
{
    const NamedColor* best = &NAMED_COLORS[0];
    // A negative distance means that no entry has been compared yet, so the first one is taken
    // whatever its distance.
    int64_t bestDistance = -1;
    for (const NamedColor& entry : NAMED_COLORS) {
        // Widened before the subtraction, since components near the ends of the int range would
        // overflow it.
        const int64_t distance = std::llabs(int64_t(entry.r) - r) + std::llabs(int64_t(entry.g) - g) +
                                 std::llabs(int64_t(entry.b) - b);
        if (bestDistance < 0 || distance < bestDistance) {
            best = &entry;
            bestDistance = distance;
        }
    }
    return best->name;
}

} // namespace

// Opaque red, (1, 0, 0, 1), packs to 0xFF0000FF: alpha is in the top byte and red in the lowest.
uint32_t Color::ToPacked() const
{
    return uint32_t(scaled(r, 255)) | (uint32_t(scaled(g, 255)) & 0xFF) << 8 | (uint32_t(scaled(b, 255)) & 0xFF) << 16 |
           (uint32_t(scaled(a, 255)) & 0xFF) << 24;
}

void Color::FromPacked(uint32_t packed)
{
    r = double(packed & 0xFF) / 255.0;
    g = double((packed >> 8) & 0xFF) / 255.0;
    b = double((packed >> 16) & 0xFF) / 255.0;
    a = double((packed >> 24) & 0xFF) / 255.0;
}

// The results are not limited to a byte: a red of 2 gives 510.
int Color::GetRed() const { return scaled(r, 255); }
int Color::GetGreen() const { return scaled(g, 255); }
int Color::GetBlue() const { return scaled(b, 255); }
int Color::GetAlpha() const { return scaled(a, 255); }

std::string Color::ToString(int form) const
{
    // Large enough for the longest result, form 7 with four numbers of 11 characters: 5 + 4 * 12 +
    // 3 * 2 + 1 = 60 characters and the terminator.
    char text[64] = "";
    // Unsigned because %X expects it; forms 5, 6 and 9 cast back to int, which restores a negative
    // component.
    const unsigned R = unsigned(scaled(r, 255)), G = unsigned(scaled(g, 255)), B = unsigned(scaled(b, 255)),
                   A = unsigned(scaled(a, 255));
    switch (form) {
    case 1: std::snprintf(text, sizeof text, "#%.2X%.2X%.2X%.2X", R, G, B, A); break;
    case 2: std::snprintf(text, sizeof text, "#%.2X%.2X%.2X", R, G, B); break;
    case 3: std::snprintf(text, sizeof text, "#%.1X%.1X%.1X%.1X", hexDigit(r), hexDigit(g), hexDigit(b), hexDigit(a)); break;
    case 4: std::snprintf(text, sizeof text, "#%.1X%.1X%.1X", hexDigit(r), hexDigit(g), hexDigit(b)); break;
    case 5: std::snprintf(text, sizeof text, "rgba(%d, %d, %d, %d)", int(R), int(G), int(B), int(A)); break;
    case 6: std::snprintf(text, sizeof text, "rgb(%d, %d, %d)", int(R), int(G), int(B)); break;
    case 7:
        // Percentages are scaled from the component itself, not from its 0 to 255 value: 0.5 gives
        // 50%, while 127 / 255 would truncate to 49%.
        std::snprintf(text, sizeof text, "rgba(%d%%, %d%%, %d%%, %d%%)", scaled(r, 100), scaled(g, 100), scaled(b, 100),
                      scaled(a, 100));
        break;
    case 8: std::snprintf(text, sizeof text, "rgb(%d%%, %d%%, %d%%)", scaled(r, 100), scaled(g, 100), scaled(b, 100)); break;
    // Alpha plays no part in the name, so a transparent colour gets the same one as an opaque
    // colour.
    case 9: return nearestName(int(R), int(G), int(B));
    default: break;
    }
    return text;
}

bool Color::Parse(const std::string& text)
{
    // Built once, on the first call, as compiling a regular expression is costly. The four
    // patterns match texts of 9, 7, 5 and 4 characters, so at most one fits and their order does
    // not matter.
    static const std::regex hex8("^#([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})$");
    static const std::regex hex6("^#([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})$");
    static const std::regex hex4("^#([0-9a-fA-F])([0-9a-fA-F])([0-9a-fA-F])([0-9a-fA-F])$");
    static const std::regex hex3("^#([0-9a-fA-F])([0-9a-fA-F])([0-9a-fA-F])$");
    std::smatch m;
    bool hasAlpha = false, percent = false;
    // Forms without alpha get an alpha of 1. Short forms double each digit, so "#F80" reads the
    // same as "#FF8800".
    if (std::regex_match(text, m, hex8)) {
        *this = {hexPair(m[1]), hexPair(m[2]), hexPair(m[3]), hexPair(m[4])};
    } else if (std::regex_match(text, m, hex6)) {
        *this = {hexPair(m[1]), hexPair(m[2]), hexPair(m[3]), 1};
    } else if (std::regex_match(text, m, hex4)) {
        *this = {hexPair(m.str(1) + m.str(1)), hexPair(m.str(2) + m.str(2)), hexPair(m.str(3) + m.str(3)),
                 hexPair(m.str(4) + m.str(4))};
    } else if (std::regex_match(text, m, hex3)) {
        *this = {hexPair(m.str(1) + m.str(1)), hexPair(m.str(2) + m.str(2)), hexPair(m.str(3) + m.str(3)), 1};
    } else if (double v[4]; parseRgbForm(text, v, &hasAlpha, &percent)) {
        // Alpha uses the scale of the other components, unlike the 0 to 1 alpha of CSS: "rgba(255,
        // 0, 0, 128)" has an alpha of 128 / 255, and an alpha of 1 there is almost transparent.
        const double scale = percent ? 100 : 255;
        *this = {v[0] / scale, v[1] / scale, v[2] / scale, hasAlpha ? v[3] / scale : 1};
    } else if (isLetters(text)) {
        // An unknown word returns before the assignment, which keeps the old colour.
        const NamedColor* entry = findName(text);
        if (!entry)
            return false;
        *this = {entry->r / 255.0, entry->g / 255.0, entry->b / 255.0, 1};
    } else {
        return false;
    }
    return true;
}
