// The results of an Internet match offer the opponent as a friend only when the friends list
// the online menus hold has no one of exactly that name.
#include "offlineMenu.h"

#include "game/tanks/Player.h"
#include "game/view/GameViewCommon.h"
#include "onlinemenu/friendsCache.h"
#include "platform/cp_time.h"
#include "platform/files/cp_file.h"

#include <cstdio>

namespace {

class ResultsView : public GameViewCommon {
public:
    using GameViewCommon::BuildResultsButtons;
    bool OffersFriendship() const { return !alreadyFriend; }
};

void setPlayer(int index, const char* name, int32_t type)
{
    std::snprintf(playerRecord(index).name, sizeof playerRecord(index).name, "%s", name);
    playerRecord(index).type = type;
}

using ResultsFriend = OfflineOnlineMenu;

TEST_F(ResultsFriend, AnOpponentAlreadyAFriendIsNotOfferedAgain)
{
    service->setUsername("ann");
    const FriendList friends = {{"b1", "BOB"}, {"c1", "carl"}};
    const std::string cache = writeFriendsCache(friends, "ann", cp_getTimeMs() / 1000);
    ASSERT_TRUE(cp_writeFileAtomic(OnlineMenu::friendsCachePath().c_str(), cache.data(), cache.size()));
    menu.Terminate();
    menu.Init(); // the menus read their friends from the cache

    struct Case {
        const char* opponent;
        bool remoteFirst; // the opponent is player 0
        bool offered;
    };
    const Case cases[] = {
        {"BOB", false, false}, {"carl", true, false},
        {"bob", false, true},   // the same bytes, not the same letters
        {"BOBBY", false, true}, {"BO", false, true}, {"dave", true, true},
    };
    for (const Case& c : cases) {
        setPlayer(c.remoteFirst ? 1 : 0, "ann", PLAYER_LOCAL);
        setPlayer(c.remoteFirst ? 0 : 1, c.opponent, PLAYER_REMOTE);
        ResultsView view;
        view.BuildResultsButtons();
        EXPECT_EQ(view.OffersFriendship(), c.offered) << c.opponent;
    }

    menu.onLoggedOut(); // the list goes with the session
    setPlayer(0, "ann", PLAYER_LOCAL);
    setPlayer(1, "BOB", PLAYER_REMOTE);
    ResultsView view;
    view.BuildResultsButtons();
    EXPECT_TRUE(view.OffersFriendship());
}

} // namespace
