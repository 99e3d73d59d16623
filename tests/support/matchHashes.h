// The "match state hash: " lines that a log holds, one for every shot that ended, as their 16
// hex digits: what seeded matches compare between runs.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> matchHashes(const std::string& log)
{
    std::vector<std::string> hashes;
    const std::string mark = "match state hash: ";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        hashes.push_back(log.substr(at + mark.size(), 16));
    return hashes;
}
