/*
 * Pads the shorter list, then the first differing number decides: {2, 10} beats {2, 9, 5}.
 */
#include "versionNumbers.h"

int compareVersionNumbers(std::vector<int>& a, std::vector<int>& b)
{
    while (a.size() < b.size())
        a.push_back(0);
    while (b.size() < a.size())
        b.push_back(0);
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return a[i] > b[i] ? 1 : -1;
    return 0;
}
