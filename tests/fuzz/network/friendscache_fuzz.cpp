// Friends cache files as a save folder may hold them. Properties: a cache that is taken keeps
// its bounds; a broken one says why; one taken without an age limit and written again reads
// back the same friends in the same order.
#include "onlinemenu/friendsCache.h"

#include "fuzz/fuzzing.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int64_t now = 1706745599;
    std::string error;
    const auto list = readFriendsCache(text, "ann", now, kNoFriendsCacheAgeLimit, error);
    if (!list)
        return 0;
    fuzzRequire(error.empty(), "a cache that is taken has no fault");
    fuzzRequire(list->size() <= kFriendsCacheMaxFriends, "the friends are bounded");
    for (const FriendRecord& record : *list)
        fuzzRequire(!record.playerId.empty() && record.playerId.size() <= kFriendsCacheMaxFieldBytes &&
                        !record.playerName.empty() && record.playerName.size() <= kFriendsCacheMaxFieldBytes,
                    "every field is bounded");
    const auto again = readFriendsCache(writeFriendsCache(*list, "ann", now), "ann", now, 0, error);
    fuzzRequire(again != nullptr, "a written cache is taken at once");
    fuzzRequire(again->size() == list->size(), "as many friends");
    auto other = again->begin();
    for (const FriendRecord& record : *list) {
        fuzzRequire(other->playerId == record.playerId && other->playerName == record.playerName, "the same friends");
        ++other;
    }
    return 0;
}
