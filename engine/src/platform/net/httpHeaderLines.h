// The caller's side of HTTP header lines: what a "Name: value" line asks to send, and the
// standard text of a status code for the log.
#pragma once

#include <string>
#include <vector>

struct HttpHeaderField {
    std::string name;
    std::string value;
};

// Each line is split at its first ": " into name and value, so a value keeps every further
// ": ". A line without ": ", one whose name is not an HTTP token, and one holding a CR, LF or
// NUL (which would smuggle a header of its own onto the wire) are left out. A later line with
// the same name, in any case, replaces the value of the earlier one. Null gives none.
std::vector<HttpHeaderField> parseHeaderLines(const std::vector<std::string>* lines);

// The lower-case standard text of a status code ("not found"), else the class of the code
// ("client error", "server error").
const char* httpStatusText(int code);
