// The range of every attribute of every element kind that takes a number or a free text: what
// a document or the game may set it to, and what a value past it sets instead (ZValueRange).
// Every attribute text passes its range once, where the object takes it (ZObject::SetAttribute),
// before the class reads it; scripts, which documents from outside never run, are bounded by
// their own limits. An attribute the table does not name takes only values of its own (a flag,
// a name, a colour, buttons) and needs none.
#pragma once

#include "ZAttributeCatalogue.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The range of the attribute `name` of the catalogue of `kind` ("OBJECT": the attributes every
// object has); FREE when the table has no row for it.
ZValueRange attributeRange(std::string_view kind, std::string_view name);

// A name no class declares: a custom attribute, a free text.
ZValueRange customAttributeRange();

// Every row as its kind and name, in the table's order.
std::vector<std::pair<std::string, std::string>> attributeRangeRows();
