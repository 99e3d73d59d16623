// The property-tree readers, writers and the tree itself recurse once per level of nesting,
// so a damaged or hostile file nested some ten thousand levels deep overflows the stack while
// it is read or written. Settings and data files nest a handful of levels; readers refuse
// deeper text before parsing it. A tree of millions of small elements costs gigabytes before
// its reader can count them, so readers of XML from outside count its elements first, the
// same way.
#pragma once

#include <cstddef>

constexpr int MAX_TREE_NESTING = 256;

enum class TreeSyntax { JSON, XML, INFO };

// The deepest nesting the syntax's reader builds from the text: brackets of JSON, braces of
// INFO, elements of XML (an empty element counts as a level). The scan follows the reader's
// own rules for strings, words, comments and tags, and stops where the reader would stop
// with an error, so it never counts shallower than the tree the reader builds. INFO
// directive lines count as nothing: the settings store drops them before reading.
int treeNestingDepth(const char* text, size_t length, TreeSyntax syntax);

// True when the text nests deeper than MAX_TREE_NESTING.
bool nestsTooDeeply(const char* text, size_t length, TreeSyntax syntax);
// Where the first opening deeper than MAX_TREE_NESTING stands, or NESTING_OK.
constexpr size_t NESTING_OK = size_t(-1);
size_t nestingOverflowOffset(const char* text, size_t length, TreeSyntax syntax);

// The elements the XML reader builds from the text, an empty one included, counted as the
// depth is and up to `limit` + 1: the scan stops at the first element past the limit, so a
// text of millions of them costs no more to refuse than one just past it.
size_t xmlElementCount(const char* text, size_t length, size_t limit);

// Both in one scan: where the first opening too deep stands (NESTING_OK when none does before
// the scan stops), and the elements counted up to `limit` + 1.
struct XmlShape {
    size_t overflowAt = NESTING_OK;
    size_t elements = 0;
};
XmlShape xmlShape(const char* text, size_t length, size_t limit);
