// What the online menu's account views may ask of the online menu: the session's texts, the
// match list and invite filter they show, and the moves between the account screens.
#pragma once

#include "online/match/InternetMatchMaker.h"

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
    virtual void LogOutSelected() = 0;
    virtual void ViewProfileSelected() = 0;
    virtual void ViewFriendsSelected() = 0;
    // Closes the top view; the last one leaves the online menu.
    virtual void back() = 0;
};
