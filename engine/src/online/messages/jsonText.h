// JSON texts that the match protocol and the network back ends build member by member, with
// every string value escaped, so that a name or an id from outside cannot change the document.
#pragma once

#include <string>
#include <string_view>

// The text as a JSON string, quotes included: '"', '\' and control characters are escaped;
// other bytes (UTF-8 included) pass as they are.
std::string jsonQuoted(std::string_view text);

// Appends "key":"value" to an object being built, with a comma before every member but the
// first (the object's text starts as "{").
void appendJsonMember(std::string& object, std::string_view key, std::string_view value);
