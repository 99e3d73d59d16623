#include "backendJson.h"

#include <boost/property_tree/json_parser.hpp>

#include <algorithm>
#include <sstream>

namespace {

// The reader recurses once per level of nesting. The backend's answers nest a few levels
// (a list of matches, a match, a player's metadata); an answer past this limit is refused
// before the reader's recursion could outgrow the worker's stack.
constexpr int kMaxJsonNesting = 64;

// The deepest nesting of arrays and objects in the text, counted without recursion; brackets
// inside strings do not count. Stops counting once the limit is passed.
int jsonNesting(const std::string& text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            if (deepest > kMaxJsonNesting)
                return deepest;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

} // namespace

boost::property_tree::ptree readJsonText(const std::string& text)
{
    if (jsonNesting(text) > kMaxJsonNesting)
        throw boost::property_tree::json_parser_error("nested more than " + std::to_string(kMaxJsonNesting) +
                                                          " levels deep",
                                                      "", 0);
    std::istringstream in(text);
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

bool tryReadJsonText(const std::string& text, boost::property_tree::ptree& tree)
{
    try {
        tree = readJsonText(text);
        return true;
    } catch (const boost::property_tree::ptree_error&) {
        tree.clear();
        return false;
    }
}
