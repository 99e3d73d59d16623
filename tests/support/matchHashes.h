// The "match state hash: " lines that a log holds, one for every shot that ended, as their 16
// hex digits: what seeded matches compare between runs.
#pragma once

#include <cstdlib>
#include <map>
#include <set>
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

// The hashes logged for each round's shot (" (round N)" after the digits): a device that plays a
// round again, by replay, logs it once more.
inline std::map<int, std::set<std::string>> matchHashesByRound(const std::string& log)
{
    std::map<int, std::set<std::string>> rounds;
    const std::string mark = "match state hash: ", roundMark = " (round ";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const size_t digits = at + mark.size();
        if (log.compare(digits + 16, roundMark.size(), roundMark) == 0)
            rounds[std::atoi(log.c_str() + digits + 16 + roundMark.size())].insert(log.substr(digits, 16));
    }
    return rounds;
}
