// Sorts draw items by an integer key (a texture index), moving parallel arrays along, so that
// the items can be drawn in runs of one texture.
#pragma once

#include <cstdint>

// keys: count ints, or with keyRecords count 12-byte records whose first int is the key (the
// whole record moves). a and b: 48-byte elements (a triangle each); c: 12-byte elements. Any of
// a, b and c may be null. Not stable: equal keys end in the order this partitioning gives.
void sortByKey(int count, bool keyRecords, void* keys, void* a, void* b, void* c);
