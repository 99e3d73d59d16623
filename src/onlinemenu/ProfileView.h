// The online menu's "Account Management" screen: the account's user name, e-mail address,
// social sign-in and invite filter, with changing the e-mail address, asking for a password
// reset and the account-deletion page. Game thread only.
#pragma once

#include "OnlineMenuView.h"

#include "scene/ViewButton.h"

#include <string>

class Image;

class ProfileView : public OnlineAccountView {
public:
    void Init(OnlineAccountController* controller) override;
    void Terminate() override {}
    void Draw() override;
    void Resize() override;
    void Update(double dt) override;
    // The e-mail address may have changed.
    void Refresh() override;

    // The invite filter's line, by the filter and the count of invitations it holds back.
    static std::string inviteFilterLine(bool on, int hidden);
    // "signed in via ..." for a known provider, else empty.
    static std::string signInLine(const std::string& provider);

    // For the tests.
    int hiddenInvites() const { return filteredInvites; }

private:
    void shadePasswordButton();

    OnlineAccountController* controller = nullptr;
    Image* headerIcon = nullptr;
    ViewButton backButton;
    ViewButton emailButton;
    ViewButton passwordButton;
    ViewButton deleteButton;
    int filteredInvites = 0;
};
