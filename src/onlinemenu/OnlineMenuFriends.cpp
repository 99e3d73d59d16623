// The online menu's friends: the process-wide list and its cache file, fetching it, adding a
// friend by user name or e-mail address, removing one after the player confirms, and the
// friends and new-game screens that show it.
#include "OnlineMenu.h"

#include "FriendsListView.h"
#include "NewGameView.h"

#include "common/art/commonSpinner.h"
#include "game/questions/gameQuestions.h"
#include "online/backend/ParseOnlineService.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"

#include <algorithm>

namespace {

// Age limits passed to loadFriendsCache. The friends screen tolerates half the age the new-game
// screen does, so it goes back to the service sooner.
constexpr uint64_t kNewGameCacheAge = 3600;
constexpr uint64_t kFriendsViewCacheAge = 1800;
// Compared as a whole string with the converted error text in handleFriendsAnswer. If the two
// wordings drift apart, the player gets an error box instead of a fresh list.
constexpr const char* kAlreadyFriends = "You are already friends.";

} // namespace

// The match is exact, including letter case, and the answer is false as long as no list has been
// loaded or fetched.
bool OnlineMenu::isFriend(const std::string& username)
{
    return friendsList && std::any_of(friendsList->begin(), friendsList->end(),
                                      [&](const FriendRecord& friendRecord) { return friendRecord.playerName == username; });
}

// Creates an empty list on first use, so callers may dereference the result without a check. A
// later fetch or cache load replaces the list object, so a pointer kept from here can go stale.
std::shared_ptr<FriendList> OnlineMenu::getFriendsList()
{
    if (!friendsList)
        friendsList = std::make_shared<FriendList>();
    return friendsList;
}

// Does nothing while an earlier fetch is unanswered. The spinner shown here is taken down by
// handleFriendsAnswer.
void OnlineMenu::refreshFriends()
{
    if (!service || friendsRequest.isPending())
        return;
    friendsRequest = service->postCommand(InternetMatchMaker::GET_FRIENDS);
    showCommonSpinner(-1, -1);
}

void OnlineMenu::addFriend(const std::string& nameOrEmail)
{
    cp_log("Add Friend: %s\n", nameOrEmail.c_str());
    if (!service)
        return;
    // The text travels as "username" even when the player typed an e-mail address. Keeping the
    // request lets handleFriendsAnswer recognise its answer.
    addFriendRequest = service->postCommandWithParam(InternetMatchMaker::ADD_FRIEND_BY_USERNAME, "username", nameOrEmail);
    showCommonSpinner(-1, -1);
}

void OnlineMenu::deleteFriend(const std::string& playerId)
{
    cp_log("Delete Friend: %s\n", playerId.c_str());
    if (!service)
        return;
    // The list may come from the cache, whose names the service has not heard yet.
    std::string name = service->getPlayerName(playerId);
    // A name found in the list overrides the service's, so the question shows the same name as the
    // screen.
    for (const FriendRecord& record : *getFriendsList())
        if (record.playerId == playerId)
            name = record.playerName;
    if (!askGameQuestion(GameQuestion::DeleteFriend, name))
        return;
    removeFriendRequest = service->postCommandWithParam(InternetMatchMaker::REMOVE_FRIEND, "friend", playerId);
    // The removal handler takes the record out of the list by this id, so it has to be kept until
    // the answer arrives.
    removeFriendPlayerId = playerId;
    showCommonSpinner(-1, -1);
}

void OnlineMenu::ViewFriendsSelected()
{
    cp_log("ViewFriendsSelected\n");
    // The view is pushed before the list is loaded so that refreshTop reaches the new screen and
    // not the one beneath it.
    pushAccountView(std::make_unique<FriendsListView>());
    if (std::shared_ptr<FriendList> cached = loadFriendsCache(friendsCachePath(), kFriendsViewCacheAge)) {
        friendsList = std::move(cached);
        refreshTop();
    } else {
        refreshFriends();
    }
}

void OnlineMenu::NewGameSelected()
{
    pushView(std::make_unique<NewGameView>());
    if (std::shared_ptr<FriendList> cached = loadFriendsCache(friendsCachePath(), kNewGameCacheAge)) {
        friendsList = std::move(cached);
        refreshTop();
    } else {
        refreshFriends();
    }
    // When the cache is too old, a list already in memory is still shown while the fetch runs.
    if (friendsList)
        refreshTop();
}

void OnlineMenu::handleFriendsAnswer(const InternetMatchCommandResult& result)
{
    const CommandId& id = result.commandId;
    if (addFriendRequest.redeem(id)) {
        // Hidden before refreshFriends, which shows the spinner again for the follow-up fetch.
        hideCommonSpinner();
        if (result.success) {
            refreshFriends();
        } else {
            const std::string converted = ParseOnlineService::userErrorMessage(result.message);
            // Already being friends means the local list is behind the service, so it is fetched
            // again and no error is shown.
            if (converted == kAlreadyFriends)
                refreshFriends();
            else
                cp_messageBox("Friends List", converted.c_str(), true);
        }
    } else if (removeFriendRequest.redeem(id)) {
        hideCommonSpinner();
        if (result.success) {
            FriendList& friends = *getFriendsList();
            // Erasing invalidates the iterator, so the loop must stop right after it.
            for (auto record = friends.begin(); record != friends.end(); ++record) {
                if (record->playerId == removeFriendPlayerId) {
                    friends.erase(record);
                    break;
                }
            }
            saveFriendsCache(friendsCachePath());
            refreshTop();
        } else {
            cp_messageBox("Friends List", ParseOnlineService::userErrorMessage(result.message).c_str(), true);
        }
    }
    if (!friendsRequest.redeem(id))
        return;
    if (result.success) {
        // A successful answer without a list leaves the present list and its cache file untouched.
        if (const InternetFriendList* answer = result.friends()) {
            auto list = std::make_shared<FriendList>();
            for (const InternetFriend& friendRecord : *answer)
                list->push_back(FriendRecord{friendRecord.id, friendRecord.username});
            // The list is swapped for a new object instead of being edited, so whoever still holds
            // the old one can finish with it.
            friendsList = std::move(list);
            saveFriendsCache(friendsCachePath());
            refreshTop();
        }
    } else {
        cp_messageBox("Friends List", result.message.c_str(), true);
    }
    hideCommonSpinner();
}
