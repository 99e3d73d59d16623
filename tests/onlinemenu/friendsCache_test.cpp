// The friends cache file: which files are taken for which age, what a broken or hostile file
// gives, and that a written file reads back in order.
#include "onlinemenu/friendsCache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 2024-01-31 23:59:59 UTC.
constexpr int64_t kCacheNow = 1706745599;

// The friends argument goes in raw after the date, so it must be empty or start with a comma, as
// friendEntryText does. Nothing is escaped here; a caller who wants a JSON escape writes it out.
std::string friendsCacheText(const std::string& user, const std::string& updated, const std::string& friends)
{
    return "{\"username\": \"" + user + "\", \"friends\": {\"updatedAtISO\": \"" + updated + "\"" + friends + "}}";
}

// Each friend is one more member under the same key inside one object, so a reader that kept one
// value per key would lose friends.
std::string friendEntryText(const std::string& name, const std::string& id)
{
    return ", \"friend\": {\"playerName\": \"" + name + "\", \"playerID\": \"" + id + "\"}";
}

const std::string kCacheTwoFriends = friendEntryText("bob", "b1") + friendEntryText("carl", "c1");

// The age is kCacheNow less the written time, and an age equal to the limit is still taken:
// 22:59:59 is 3600 seconds old, 22:59:58 is 3601 and refused, 23:30:00 is 1799 and within 1800.
TEST(FriendsCache, TheAgeDecidesWhetherACacheIsTaken)
{
    struct Case {
        const char* updated;
        uint64_t maxAge;
        bool taken;
    };
    const Case cases[] = {
        {"20240131T225959", 3600, true},   // exactly an hour old: the new game screen takes it
        {"20240131T225958", 3600, false},  // a second older
        {"20240131T225959", 1800, false},  // the friends screen wants half an hour at most
        {"20240131T233000", 1800, true},
        {"not a date", 3600, false},       // an unreadable date is as old as can be
        {"not a date", kNoFriendsCacheAgeLimit, true},
        {"20240230T000000", 3600, false},  // no such day
        {"20240201T000000", 3600, false},  // in the future: older than any finite limit
        {"20240201T000000", kNoFriendsCacheAgeLimit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.updated) + " within " + std::to_string(c.maxAge));
        std::string error;
        const auto list = readFriendsCache(friendsCacheText("ann", c.updated, kCacheTwoFriends), "ann", kCacheNow, c.maxAge, error);
        EXPECT_EQ(list != nullptr, c.taken);
        EXPECT_EQ(error, "") << "an old cache is no fault";
    }
}

// A null list has two meanings, told apart by the error text: filled for a broken file, empty for
// a sound file of another user. No age limit is set, so age can't be the reason.
TEST(FriendsCache, BrokenFilesAreFaultsAndAnotherUsersFileIsNot)
{
    struct Case {
        std::string text;
        bool fault;
    };
    const Case cases[] = {
        {"", true},
        {"{\"username\": \"ann\", \"friends\": [}", true},
        {"{\"friends\": {}}", true},
        {"{\"username\": \"ann\"}", true},
        {std::string(kFriendsCacheMaxBytes + 1, ' '), true},
        {std::string(100000, '['), true},
        {friendsCacheText("Ann", "20240131T235959", kCacheTwoFriends), false}, // names are compared byte for byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        std::string error;
        EXPECT_EQ(readFriendsCache(c.text, "ann", kCacheNow, kNoFriendsCacheAgeLimit, error), nullptr);
        EXPECT_EQ(!error.empty(), c.fault) << error;
    }
}

// Of six entries three stay. Left out are the one without an id, the name one byte over the limit
// and the name whose escape decodes to a tab; they don't spoil the rest of the file.
TEST(FriendsCache, FriendsAreReadInOrderAndBrokenOnesLeftOut)
{
    const std::string longName(kFriendsCacheMaxFieldBytes + 1, 'x');
    const std::string friends = friendEntryText("bob", "b1") + ", \"friend\": {\"playerName\": \"nobody\"}" +
                                friendEntryText(longName, "l1") + friendEntryText("tab\\tname", "t1") + friendEntryText("bob", "b2") +
                                friendEntryText("carl", "c1");
    std::string error;
    const auto list = readFriendsCache(friendsCacheText("ann", "20240131T235959", friends), "ann", kCacheNow, 3600, error);
    ASSERT_NE(list, nullptr) << error;
    ASSERT_EQ(list->size(), 3u);
    auto record = list->begin();
    EXPECT_EQ(record->playerId, "b1");
    EXPECT_EQ((++record)->playerId, "b2") << "a repeated name is a friend of its own";
    EXPECT_EQ((++record)->playerName, "carl");

    // A file without friend members is still a valid cache and gives an empty list, not null.
    const auto empty = readFriendsCache(friendsCacheText("ann", "20240131T235959", ""), "ann", kCacheNow, 3600, error);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->empty());
}

// Five entries too many cut the list off at the bound; they don't make the file a fault.
TEST(FriendsCache, ManyFriendsStopAtTheBound)
{
    std::string friends;
    for (size_t i = 0; i < kFriendsCacheMaxFriends + 5; ++i)
        friends += friendEntryText("f" + std::to_string(i), "i" + std::to_string(i));
    std::string error;
    const auto list = readFriendsCache(friendsCacheText("ann", "20240131T235959", friends), "ann", kCacheNow, 3600, error);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), kFriendsCacheMaxFriends);
}

// The names cover what could be lost on the way: quotes, which the writer must escape, and a
// second bob, who must keep his own id and place.
TEST(FriendsCache, AWrittenCacheReadsBack)
{
    const FriendList friends = {{"b1", "bob"}, {"c1", "carl \"the\" tank"}, {"b2", "bob"}};
    const std::string text = writeFriendsCache(friends, "ann", kCacheNow);
    EXPECT_NE(text.find("\"updatedAtISO\": \"20240131T235959\""), std::string::npos) << text;
    std::string error;
    const auto list = readFriendsCache(text, "ann", kCacheNow + 10, 3600, error);
    ASSERT_NE(list, nullptr) << error;
    EXPECT_EQ(list->size(), 3u);
    auto record = list->begin();
    EXPECT_EQ(record->playerName, "bob");
    EXPECT_EQ((++record)->playerName, "carl \"the\" tank");
    EXPECT_EQ((++record)->playerId, "b2");

    const std::string none = writeFriendsCache({}, "ann", kCacheNow);
    const auto noFriends = readFriendsCache(none, "ann", kCacheNow, 3600, error);
    ASSERT_NE(noFriends, nullptr);
    EXPECT_TRUE(noFriends->empty());
}

// The year 2000 divides by 400 and so has a 29 February; 1900 does not and is refused. The other
// bad texts have a space for the T, month 13, hour 24 with minute 60, the T one place early, and a
// digit too many.
TEST(FriendsCache, TimesInTheBasicForm)
{
    EXPECT_EQ(formatIsoBasicTime(0), "19700101T000000");
    EXPECT_EQ(formatIsoBasicTime(kCacheNow), "20240131T235959");
    EXPECT_EQ(formatIsoBasicTime(earliestFriendsCacheTime()), "14000101T000000");
    int64_t seconds = 0;
    ASSERT_TRUE(parseIsoBasicTime("20000229T120000", seconds));
    EXPECT_EQ(formatIsoBasicTime(seconds), "20000229T120000");
    for (const char* bad : {"19000229T120000", "20240131 235959", "20241301T000000", "20240131T246000",
                            "2024013T1235959", "20240131T2359590"})
        EXPECT_FALSE(parseIsoBasicTime(bad, seconds)) << bad;
}

} // namespace
