// The text forms of the interface's documents: numbers as "%.17g" and their strict reading,
// flags, the writer's escaping, and white-space trimming.
#pragma once

#include <cstdint>
#include <string>

// "%.*g" at precision 17; "nan", "-nan", "inf", "-inf" for the special values.
std::string formatNumber(double value);
// A whole text that is a decimal number as the C locale reads it (optional sign, digits,
// fraction, exponent), or "nan", "inf", "infinity" in any letter case with an optional sign
// ("nan" may be followed by text in parentheses). Spaces, trailing characters, hexadecimal
// and the empty text fail, leaving *value as it was.
bool parseNumber(const std::string& text, double* value);
// "TRUE" in any letter case; every other text is false.
bool isTrueText(const std::string& text);
const char* flagText(bool on);

// A decimal integer with an optional sign, whole, within 32 bits.
bool parseInt(const std::string& text, int32_t* value);
bool parseUnsigned(const std::string& text, uint32_t* value);

// Space, tab, line ends, vertical tab and form feed removed at both ends.
std::string trimText(const std::string& text);

// For an attribute value in double quotes: &, <, ", line feed and carriage return become
// entities (the file's own lines end in CR LF).
std::string escapeAttribute(const std::string& text);
// For element text: &, <, line feed and carriage return become entities.
std::string escapeText(const std::string& text);
// For a CDATA section: every "]]>" is split across two sections.
std::string escapeCdata(const std::string& text);
