// The player's friends as the online menu keeps them, and their cache file in the save folder
// ("friends_list.cfg"): JSON with the user it was written for, the UTC time of writing in the
// ISO basic form (20240131T235959) and one "friend" object per friend, in list order. The
// file is outside input: it is read whole only up to a size limit, every field is bounded and
// a friend that breaks a bound is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

struct FriendRecord {
    std::string playerId;   // the backend's user id
    std::string playerName;
};
using FriendList = std::list<FriendRecord>;

// The largest age: a cache of any date is taken.
constexpr uint64_t kNoFriendsCacheAgeLimit = UINT64_MAX;
constexpr size_t kFriendsCacheMaxBytes = size_t(1) << 20;
constexpr size_t kFriendsCacheMaxFriends = 2000;
constexpr size_t kFriendsCacheMaxFieldBytes = 256;
constexpr int kFriendsCacheMaxDepth = 16;

// 1400-01-01 00:00:00 UTC, the time of a date that cannot be read.
int64_t earliestFriendsCacheTime();
std::string formatIsoBasicTime(int64_t unixSeconds);
// False unless the text is exactly a valid date and time in the basic form.
bool parseIsoBasicTime(const std::string& text, int64_t& unixSeconds);

// The friends of the text for that user, or null: for another user or a cache older than the
// largest age (a date in the future counts as older than any finite age) with the error left
// empty; for a text that is no cache with the error set.
std::shared_ptr<FriendList> readFriendsCache(const std::string& text, const std::string& username, int64_t nowSeconds,
                                             uint64_t maxAge, std::string& error);
std::string writeFriendsCache(const FriendList& friends, const std::string& username, int64_t nowSeconds);
