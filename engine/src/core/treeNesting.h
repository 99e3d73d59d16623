// The property-tree readers, writers and the tree itself recurse once per level of nesting,
// so a damaged or hostile file nested some ten thousand levels deep overflows the stack while
// it is read. Settings and data files nest a handful of levels; readers refuse deeper text
// before parsing it.
#pragma once

#include <cstddef>

constexpr int MAX_TREE_NESTING = 256;

enum class TreeSyntax { JSON, XML, INFO };

// True when the text nests deeper than MAX_TREE_NESTING. The count may come out deeper than
// the parser would see (brackets inside comments count), never shallower.
bool nestsTooDeeply(const char* text, size_t length, TreeSyntax syntax);
// Where the first opening deeper than MAX_TREE_NESTING stands, or NESTING_OK.
constexpr size_t NESTING_OK = size_t(-1);
size_t nestingOverflowOffset(const char* text, size_t length, TreeSyntax syntax);
