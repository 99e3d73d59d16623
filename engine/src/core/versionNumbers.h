// Comparison of two version-number lists such as {2, 7, 3}.
#pragma once

#include <vector>

// 1 when a is the later version, -1 when b is, 0 when equal. The shorter list is padded with
// zeros in place.
int compareVersionNumbers(std::vector<int>& a, std::vector<int>& b);
