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
