/*
 * Turns the attributes of XML elements into parallel lists, where one index across the lists
 * describes one entry. A filter string is split into a set of ids first, the set then decides
 * which elements are appended, and single values are read back by index.
 */
#include "xmlEntries.h"

#include <boost/property_tree/ptree.hpp>

#include <sstream>

namespace pt = boost::property_tree;

std::set<std::string> splitIdFilter(const char* filter)
{
    std::set<std::string> ids;
    std::istringstream in(filter ? filter : "");
    std::string id;
    while (std::getline(in, id, ' '))
        if (!id.empty())
            ids.insert(id);
    return ids;
}

void readFilteredEntries(const pt::ptree& root, const std::set<std::string>& ids,
                         const char* const (&names)[XML_ENTRY_FIELDS],
                         std::vector<std::string>* const (&lists)[XML_ENTRY_FIELDS])
{
    for (const auto& [tag, element] : root) {
        if (tag == "<xmlattr>")
            continue;
        const auto attributes = element.get_child_optional("<xmlattr>");
        if (!attributes)
            continue;
        // An element without an "id" is matched as "(none)", so a non-empty filter drops it unless
        // it names that word.
        const std::string id = attributes->get<std::string>("id", "(none)");
        if (!ids.empty() && !ids.count(id))
            continue;
        // Every list gets one value per entry, which keeps the indices aligned. The '\0' separator
        // makes ptree take a name such as "a.b" as one key, not a path of two.
        for (int i = 0; i < XML_ENTRY_FIELDS; ++i)
            lists[i]->push_back(attributes->get<std::string>(pt::ptree::path_type(names[i], '\0'), "(none)"));
    }
}

const char* entryAt(const std::vector<std::string>& list, int index)
{
    return index >= 0 && index < int(list.size()) ? list[size_t(index)].c_str() : "";
}
