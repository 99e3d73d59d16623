// Reading the backend's answers: JSON texts into property trees. For the backend client's
// files only (it brings the property tree's whole header).
#pragma once

#include <boost/property_tree/ptree.hpp>

#include <string>

// Throws the reader's error when the text is not one JSON value or nests deeper than any
// answer of the backend.
boost::property_tree::ptree readJsonText(const std::string& text);
// False, with the tree left empty, when the text is not one JSON value.
bool tryReadJsonText(const std::string& text, boost::property_tree::ptree& tree);
// An answer as the log shows it: at most a couple of hundred bytes, on one line, with its
// length when cut. A body is the server's (or whoever answered in its place) and may be a whole
// page.
std::string answerExcerpt(const std::string& body);

// No answer, a server busy or limiting its callers: worth another try.
bool isPassingFailure(int status);
// The server's refusal of a request, which it would give again: an error of the request with
// the server's own error record ("code" and "error"). Anything else (a page someone answered in
// the server's place, a redirect, a success of another kind than asked for) says nothing of
// the request, which is then tried again as after an outage.
bool isRefusal(int status, const std::string& body);
