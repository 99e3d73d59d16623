/*
 * Turns the caller's header lines into fields to send and words status codes for the log. Each
 * line is split, its two halves are checked, and the result is merged by name into the list built
 * so far, so the list holds a name once.
 */
#include "httpHeaderLines.h"

#include <cstring>
#include <strings.h>

namespace {

bool isTokenCharacter(char c)
{
    // The ranges are spelled out so that the locale has no say. NUL is excluded first because
    // strchr would find the string's own terminator.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool isToken(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!isTokenCharacter(c))
            return false;
    return true;
}

bool breaksTheLine(const std::string& text)
{
    // The explicit length 3 matters: built from the literal alone, the string would stop before
    // the NUL.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

} // namespace

std::vector<HttpHeaderField> parseHeaderLines(const std::vector<std::string>* lines)
{
    std::vector<HttpHeaderField> fields;
    if (!lines)
        return fields;
    for (const std::string& line : *lines) {
        // "Accept:text" has no separator and is skipped; "Accept: " is kept with an empty value.
        const size_t separator = line.find(": ");
        if (separator == std::string::npos)
            continue;
        HttpHeaderField field{line.substr(0, separator), line.substr(separator + 2)};
        // The name needs no line-break test, since CR, LF and NUL are not token characters.
        if (!isToken(field.name) || breaksTheLine(field.value))
            continue;
        bool replaced = false;
        for (HttpHeaderField& earlier : fields)
            if (strcasecmp(earlier.name.c_str(), field.name.c_str()) == 0) {
                // Only the value changes: "accept: b" after "Accept: a" leaves "Accept" in its old
                // place with the value "b".
                earlier.value = field.value;
                replaced = true;
                break;
            }
        if (!replaced)
            fields.push_back(std::move(field));
    }
    return fields;
}

const char* httpStatusText(int code)
{
    struct Text {
        int code;
        const char* text;
    };
    static const Text kTexts[] = {
        {400, "bad request"},
        {401, "unauthorized"},
        {402, "payment required"},
        {403, "forbidden"},
        {404, "not found"},
        {405, "method not allowed"},
        {406, "unacceptable"},
        {407, "proxy authentication required"},
        {408, "request timed out"},
        {409, "conflict"},
        {410, "no longer exists"},
        {411, "length required"},
        {412, "precondition failed"},
        {413, "request too large"},
        {414, "requested URL too long"},
        {415, "unsupported media type"},
        {416, "requested range not satisfiable"},
        {417, "expectation failed"},
        {422, "unprocessable entity"},
        {429, "too many requests"},
        {500, "internal server error"},
        {501, "unimplemented"},
        {502, "bad gateway"},
        {503, "service unavailable"},
        {504, "gateway timed out"},
        {505, "HTTP version not supported"},
    };
    for (const Text& t : kTexts)
        if (t.code == code)
            return t.text;
    // Tested before 400, which would catch these codes too: 599 gives "server error", 418 "client
    // error", 302 an empty string.
    if (code >= 500)
        return "server error";
    if (code >= 400)
        return "client error";
    return "";
}
