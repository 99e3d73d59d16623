// What the online menu's account views may ask of the online menu: the session's texts, the
// match list and invite filter they show, the account and friend operations, and the moves
// between the account screens.
#pragma once

#include "friendsCache.h"

#include "online/internetmatch/InternetMatchMaker.h"

#include <cstdint>
#include <memory>
#include <string>

class OnlineAccountController {
public:
    virtual ~OnlineAccountController() = default;

    // The held online service's session; false or empty without a service.
    virtual bool isLoggedIn();
    virtual std::string getUsername();
    virtual std::string getEmail();
    // "facebook", "twitter", "apple" or empty.
    virtual std::string getSocialProvider();

    virtual bool isInviteFilterOn() = 0;
    // A fresh share of the shared match list, or null.
    virtual std::shared_ptr<InternetMatchList> getMatchList() = 0;

    // The account.
    virtual void CreateAccountSelected() = 0;
    virtual void createAccount(const std::string& email, const std::string& username, const std::string& password) = 0;
    virtual void changeUsername(const std::string& username) = 0;
    virtual void EditEmailSelected() = 0;
    virtual void changeEmail(const std::string& email) = 0;
    // Empty: the log-in form; "facebook", "twitter" or "apple": that sign-in; else nothing.
    virtual void LogInSelected(const std::string& provider) = 0;
    virtual void LogOutSelected() = 0;
    virtual void logIn(const std::string& nameOrEmail, const std::string& password) = 0;
    virtual void resetPassword(const std::string& email) = 0;
    virtual void DeleteAccountSelected() = 0;
    virtual bool isPushEnabled() = 0;
    virtual void setPushEnabled(bool on) = 0;

    // The friends.
    // Never null; a list replaced meanwhile stays valid for whoever holds a share.
    virtual std::shared_ptr<FriendList> getFriendsList() = 0;
    // Asks the player to confirm first.
    virtual void deleteFriend(const std::string& playerId) = 0;
    virtual void addFriend(const std::string& nameOrEmail) = 0;
    virtual void refreshFriends() = 0;
    // The cache for this user no older than the age in seconds, or null (a broken file is
    // logged; another user's or a too old one is not).
    std::shared_ptr<FriendList> loadFriendsCache(const std::string& path, uint64_t maxAge);
    bool saveFriendsCache(const std::string& path);

    virtual void ViewProfileSelected() = 0;
    virtual void ViewFriendsSelected() = 0;
    // Closes the top view; the last one leaves the online menu.
    virtual void back() = 0;
};
