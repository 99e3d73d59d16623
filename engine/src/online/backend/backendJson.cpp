#include "backendJson.h"

#include <boost/property_tree/json_parser.hpp>

#include <sstream>

boost::property_tree::ptree readJsonText(const std::string& text)
{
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
