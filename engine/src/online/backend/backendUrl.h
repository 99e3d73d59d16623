// What may enter a backend URL. Object ids come from the server's answers and from pushes;
// before one becomes part of a path or a query it must be a plain id, and every component is
// percent-encoded, so no answer can reach another endpoint or add a parameter.
#pragma once

#include <string>
#include <string_view>

// [A-Za-z0-9]{1,32}: the form of the backend's object ids.
bool isBackendId(std::string_view text);

// Every byte but the unreserved characters (letters, digits, - . _ ~) as %XX, upper-case digits.
std::string percentEncode(std::string_view text);
