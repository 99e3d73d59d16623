#include "backendJson.h"

#include "core/formats/treeNesting.h"

#include <boost/property_tree/json_parser.hpp>

#include <sstream>

namespace {

// The reader recurses once per level of nesting. The backend's answers nest a few levels
// (a list of matches, a match, a player's metadata); an answer past this limit is refused
// before the reader's recursion could outgrow the worker's stack.
constexpr int kMaxJsonNesting = 64;
constexpr size_t kExcerptBytes = 200;

} // namespace

boost::property_tree::ptree readJsonText(const std::string& text)
{
    if (treeNestingDepth(text.data(), text.size(), TreeSyntax::JSON) > kMaxJsonNesting)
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

std::string answerExcerpt(const std::string& body)
{
    std::string excerpt = body.substr(0, kExcerptBytes);
    for (char& c : excerpt)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    if (body.size() > kExcerptBytes)
        excerpt += "... (" + std::to_string(body.size()) + " bytes)";
    return excerpt;
}

bool isPassingFailure(int status)
{
    return status == 0 || status == 408 || status == 429 || status >= 500;
}

bool isRefusal(int status, const std::string& body)
{
    if (status < 400 || status >= 500 || isPassingFailure(status))
        return false;
    boost::property_tree::ptree error;
    return tryReadJsonText(body, error) && error.get_optional<int>("code") &&
           !error.get<std::string>("error", "").empty();
}
