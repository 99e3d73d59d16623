#include "zmlText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// digits [. digits] [(e|E) [sign] digits], with at least one digit before the exponent.
bool isDecimal(const char* p)
{
    bool digits = false;
    while (isDigit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (!isDigit(*p))
            return false;
        while (isDigit(*p))
            ++p;
    }
    return *p == '\0';
}

// "nan", "nan(...)", "inf" or "infinity", any letter case.
bool isSpecial(const char* p)
{
    if (strncasecmp(p, "nan", 3) == 0) {
        p += 3;
        if (*p == '\0')
            return true;
        if (*p != '(')
            return false;
        const char* close = p + 1;
        while (*close && *close != ')')
            ++close;
        return *close == ')' && close[1] == '\0';
    }
    return strcasecmp(p, "inf") == 0 || strcasecmp(p, "infinity") == 0;
}

template <class T>
bool parseInteger(const std::string& text, T* value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    T v{};
    auto result = std::from_chars(begin, end, v);
    if (begin == end || result.ec != std::errc() || result.ptr != end)
        return false;
    *value = v;
    return true;
}

} // namespace

std::string formatNumber(double value)
{
    // The same text as "%.17g", without printf's cost: scripts print attributes in loops.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    return std::string(text, result.ptr);
}

bool parseNumber(const std::string& text, double* value)
{
    if (text.empty() || text.find('\0') != std::string::npos)
        return false;
    const char* p = text.c_str();
    const char* body = (*p == '+' || *p == '-') ? p + 1 : p;
    if (!isDecimal(body) && !isSpecial(body))
        return false;
    *value = std::strtod(p, nullptr);
    return true;
}

bool isTrueText(const std::string& text)
{
    return strcasecmp(text.c_str(), "TRUE") == 0;
}

const char* flagText(bool on)
{
    return on ? "TRUE" : "FALSE";
}

bool parseInt(const std::string& text, int32_t* value)
{
    return parseInteger(text, value);
}

bool parseUnsigned(const std::string& text, uint32_t* value)
{
    return parseInteger(text, value);
}

std::string trimText(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

namespace {

// &, <, line breaks and, for attributes, " as entities.
std::string escape(const std::string& text, bool quotes)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '"' && quotes)
            out += "&quot;";
        // A written file ends its lines with CR LF; a line break inside a value goes as a
        // character reference, so it reads back as it was, not as a line end of the file.
        else if (c == '\n')
            out += "&#10;";
        else if (c == '\r')
            out += "&#13;";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string escapeAttribute(const std::string& text)
{
    return escape(text, true);
}

std::string escapeText(const std::string& text)
{
    return escape(text, false);
}

std::string escapeCdata(const std::string& text)
{
    std::string out;
    size_t from = 0;
    for (size_t at = text.find("]]>"); at != std::string::npos; at = text.find("]]>", from)) {
        out.append(text, from, at + 2 - from);
        out += "]]><![CDATA[";
        from = at + 2;
    }
    out.append(text, from, std::string::npos);
    return out;
}
