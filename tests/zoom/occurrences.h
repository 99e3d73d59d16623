// How often a part occurs in a text: the lines of a log that say one thing.
#pragma once

#include <cstddef>
#include <string>

inline size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
