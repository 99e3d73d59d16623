/*
 * Turns the text fields of a server answer into typed values, and judges versions and dates.
 * readServerStatus throws on a missing required field or a malformed value, so its caller gets a
 * complete status or none. isInviteFilterDateAhead instead answers false for a date it cannot
 * read.
 */
#include "serverAnswers.h"

#include "core/versionNumbers.h"
#include "online/internetmatch/SharedInternetMatchList.h"

#include <charconv>
#include <stdexcept>

namespace {

// The version the screens show (kGameVersion), as numbers, which the server's lowest accepted
// version is compared with.
constexpr int kGameVersionNumbers[3] = {2, 7, 3};

int wholeNumber(const std::string& text, const char* what)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars takes no plus sign, so one is skipped: "+5" gives 5, while "+" and "+-5"
    // throw. Spaces, trailing characters and overflow throw too.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last)
        throw std::runtime_error(std::string("\"") + text + "\" is no number (" + what + ")");
    return value;
}

bool flag(const std::string& text, const char* what)
{
    const int value = wholeNumber(text, what);
    if (value != 0 && value != 1)
        throw std::runtime_error(std::string("\"") + text + "\" is no 0 or 1 (" + what + ")");
    return value == 1;
}

const std::string& required(const std::map<std::string, std::string>& answer, const char* key)
{
    const auto found = answer.find(key);
    if (found == answer.end())
        throw std::runtime_error(std::string("no \"") + key + "\"");
    // Refers into the caller's map, so it is valid only while that entry lives.
    return found->second;
}

} // namespace

ServerStatusAnswer readServerStatus(const std::map<std::string, std::string>& answer)
{
    ServerStatusAnswer status;
    const std::string& version = required(answer, "ver");
    for (size_t start = 0;;) {
        const size_t dot = version.find('.', start);
        // "2.7.3" gives 2, 7, 3. An empty part, as in "2..3" or "2.", throws in wholeNumber. For
        // the last part dot is npos, and substr cuts the huge length at the end.
        status.lowestVersion.push_back(wholeNumber(version.substr(start, dot - start), "ver"));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    status.open = flag(required(answer, "open"), "open");
    const auto message = answer.find("errorMessage");
    status.closedMessage = message != answer.end()
                               ? message->second
                               : "The game server is temporarily undergoing maintainance, please try again later.";
    const auto terrain = answer.find("incTData");
    // A missing field means false, but one that is present must be 0 or 1.
    status.includeTerrainData = terrain != answer.end() && flag(terrain->second, "incTData");
    return status;
}

bool isGameTooOld(const std::vector<int>& lowestVersion)
{
    std::vector<int> own(std::begin(kGameVersionNumbers), std::end(kGameVersionNumbers));
    std::vector<int> lowest = lowestVersion;
    return compareVersionNumbers(own, lowest) < 0;
}

bool isInviteFilterDateAhead(const std::string& date, int64_t nowMilliseconds)
{
    int64_t until = 0;
    if (!parseBackendTime(date, until))
        return false;
    // The time is cut to its whole second and scaled to a millionth: 1500 becomes 1000000. A date
    // equal to that is no longer ahead.
    return (nowMilliseconds / 1000) * 1000000 < until;
}
