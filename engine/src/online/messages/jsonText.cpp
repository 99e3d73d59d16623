/*
 * Escapes strings byte by byte and joins them into the members of a JSON object; the caller
 * supplies both the opening and the closing brace.
 */
#include "jsonText.h"

std::string jsonQuoted(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                quoted += "\\u00";
                quoted += hex[byte >> 4];
                quoted += hex[byte & 15];
            } else {
                quoted += c;
            }
        }
    }
    quoted += '"';
    return quoted;
}

void appendJsonMember(std::string& object, std::string_view key, std::string_view value)
{
    if (object.size() > 1)
        object += ',';
    object += jsonQuoted(key);
    object += ':';
    object += jsonQuoted(value);
}
