/*
 * Turns a friend list into JSON text and back, and converts between Unix seconds and the ISO basic
 * form with its own calendar arithmetic. Reading starts with checks on the raw text, its size and
 * nesting, then parses it, then compares the user, collects the friends and tests the age. A null
 * result covers both a broken text and one that does not apply; the error string alone tells them
 * apart. The caller passes in the text and the current time, so nothing here opens a file or reads
 * a clock.
 */
#include "friendsCache.h"

#include "online/backend/backendJson.h"

#include <boost/property_tree/json_parser.hpp>

#include <algorithm>
#include <cstdio>

#include <sstream>

namespace {

using boost::property_tree::ptree;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // The year is counted from March, so that a leap day comes last in it. January and February
    // then belong to the year before: 1970-01-01 is counted in 1969.
    year -= month <= 2 ? 1 : 0;
    // Division rounds toward zero, so a negative year is lowered by 399 first: year -1 gives era
    // -1, not 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // March is month 0 here, and 153 / 5 spreads the months of 31 and 30 days: January, month 10,
    // has (1530 + 2) / 5 = 306 days before it.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 is 1970-01-01 counted from 0000-03-01. For
    // that date era 4 and day 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of daysFromCivil; both must keep the same March-based years and constants, or a
// written time would read back as another date.
void civilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Leap days are taken out before dividing by 365. The last term keeps the final day of an era
    // in year 399: 146096 - 100 + 4 - 1 = 145999, where 146000 would give 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

bool isLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12; parseIsoBasicTime tests that earlier in the
// same condition.
int daysInMonth(int64_t year, int64_t month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Does not test the length: the caller must know that at + count lies within the text.
bool readDigits(const std::string& text, size_t at, size_t count, int64_t& value)
{
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// A field of a friend that may stand in the list: bounded and without control characters.
bool isCleanField(const std::string& text)
{
    if (text.empty() || text.size() > kFriendsCacheMaxFieldBytes)
        return false;
    // Without the cast, the bytes of a UTF-8 letter would be negative where char is signed and
    // count as control characters.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

// The deepest nesting of objects and arrays outside strings: the JSON reader descends by
// recursion, so a file of nothing but brackets must not reach it.
int nestingDepth(const std::string& text)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

int64_t earliestFriendsCacheTime()
{
    return daysFromCivil(1400, 1, 1) * 86400;
}

std::string formatIsoBasicTime(int64_t unixSeconds)
{
    int64_t days = unixSeconds / 86400, seconds = unixSeconds % 86400;
    // The remainder of a time before 1970 is negative and borrows a day: -1 becomes day -1 and
    // second 86399, written 19691231T235959.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    int64_t year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char text[128];
    std::snprintf(text, sizeof text, "%04lld%02lld%02lldT%02lld%02lld%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

bool parseIsoBasicTime(const std::string& text, int64_t& unixSeconds)
{
    if (text.size() != 15 || text[8] != 'T')
        return false;
    int64_t year, month, day, hour, minute, second;
    if (!readDigits(text, 0, 4, year) || !readDigits(text, 4, 2, month) || !readDigits(text, 6, 2, day) ||
        !readDigits(text, 9, 2, hour) || !readDigits(text, 11, 2, minute) || !readDigits(text, 13, 2, second))
        return false;
    // A leap second, 60, is refused. On every failure unixSeconds stays as it was.
    if (year < 1400 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    unixSeconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

std::shared_ptr<FriendList> readFriendsCache(const std::string& text, const std::string& username, int64_t nowSeconds,
                                             uint64_t maxAge, std::string& error)
{
    error.clear();
    if (text.size() > kFriendsCacheMaxBytes) {
        error = "the file is larger than " + std::to_string(kFriendsCacheMaxBytes) + " bytes";
        return nullptr;
    }
    if (nestingDepth(text) > kFriendsCacheMaxDepth) {
        error = "nested deeper than " + std::to_string(kFriendsCacheMaxDepth) + " levels";
        return nullptr;
    }
    ptree tree;
    try {
        tree = readJsonText(text);
    } catch (const std::exception& broken) {
        error = broken.what();
        return nullptr;
    }
    const boost::optional<std::string> owner = tree.get_optional<std::string>("username");
    const boost::optional<ptree&> friends = tree.get_child_optional("friends");
    if (!owner || !friends) {
        error = owner ? "No such node (friends)" : "No such node (username)";
        return nullptr;
    }
    if (*owner != username)
        return nullptr;

    int64_t updated = 0;
    // An absent or unreadable date is no error: the cache counts as written in 1400, so only a
    // limit of centuries, or none, accepts it.
    if (!parseIsoBasicTime(friends->get<std::string>("updatedAtISO", ""), updated))
        updated = earliestFriendsCacheTime();
    auto list = std::make_shared<FriendList>();
    // The date is a child of this node too and passes through the loop; having no playerName, it
    // is skipped.
    for (const auto& [key, child] : *friends) {
        // Only accepted friends count toward the limit, and the rest are dropped without an error.
        if (list->size() >= kFriendsCacheMaxFriends)
            break;
        const boost::optional<std::string> name = child.get_optional<std::string>("playerName");
        const boost::optional<std::string> id = child.get_optional<std::string>("playerID");
        if (!name || !id || !isCleanField(*name) || !isCleanField(*id))
            continue;
        list->push_back(FriendRecord{*id, *name});
    }
    // A date in the future gives a negative age, which as an unsigned number exceeds every
    // finite limit.
    const uint64_t age = static_cast<uint64_t>(nowSeconds - updated);
    if (age > maxAge)
        return nullptr;
    // The list may be empty, which differs from null: the cache applies but held no usable friend.
    return list;
}

std::string writeFriendsCache(const FriendList& friends, const std::string& username, int64_t nowSeconds)
{
    ptree tree;
    tree.put("username", username);
    // The returned reference is the node inside the tree, so what is put into it below lands in
    // the document.
    ptree& list = tree.put_child("friends", ptree());
    list.put("updatedAtISO", formatIsoBasicTime(nowSeconds));
    for (const FriendRecord& record : friends) {
        ptree entry;
        entry.put("playerName", record.playerName);
        entry.put("playerID", record.playerId);
        // All friends share one key, so they are added: put_child would replace the one before and
        // leave only the last.
        list.add_child("friend", entry);
    }
    std::ostringstream text;
    boost::property_tree::write_json(text, tree, true);
    return text.str();
}
