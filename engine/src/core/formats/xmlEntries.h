// The entry lists of the translator and GUI-mode files: one child element of the root per
// entry, its attributes in parallel lists, filtered by the entry's "id".
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <set>
#include <string>
#include <vector>

constexpr int XML_ENTRY_FIELDS = 5;

// The non-empty items of a filter of ids separated by spaces; empty: every id passes.
std::set<std::string> splitIdFilter(const char* filter);

// For every child element of `root` in file order whose "id" passes the filter, appends its
// attributes `names` to `lists` ("(none)" for a missing one). An element without any
// attribute is no entry and is passed over.
void readFilteredEntries(const boost::property_tree::ptree& root, const std::set<std::string>& ids,
                         const char* const (&names)[XML_ENTRY_FIELDS],
                         std::vector<std::string>* const (&lists)[XML_ENTRY_FIELDS]);

// The entry of one list, "" for an index out of range.
const char* entryAt(const std::vector<std::string>& list, int index);
