// Base64 text of RFC 4648 (standard alphabet, "=" padding, no line breaks).
#pragma once

#include <cstddef>
#include <string>

std::string base64Encode(const void* bytes, size_t length);

// Decodes up to the first character outside the alphabet (the pad, a line break, anything
// else); what was decoded before it is the result. Invalid input is never an error.
std::string base64Decode(const char* text, size_t length);
std::string base64Decode(const std::string& text);
