// The online menu's screens for a player who is not logged in: the first screen, which offers
// logging in, creating an account and the social sign-ins the platform has, and the log-in
// form (user name or e-mail address and password, with the "Forgot Password?" link). Both
// talk to the scene only through its account controller. Game thread only.
#pragma once

#include "OnlineMenuView.h"

#include "scene/ViewButton.h"
#include "text/views/TextEntryField.h"

class Image;

class LoggedOutView : public OnlineAccountView {
public:
    enum Button { BUTTON_BACK, BUTTON_LOG_IN, BUTTON_CREATE_ACCOUNT, BUTTON_FACEBOOK, BUTTON_TWITTER, BUTTON_APPLE, BUTTONS };

    void Init(OnlineAccountController* controller) override;
    void Terminate() override {}
    void Draw() override;
    void Resize() override;
    void Update(double dt) override;

    // For the tests.
    const ViewButton& button(Button which) const { return buttons[which]; }
    bool appleShown() const { return apple; }

private:
    bool anySocialShown() const;

    OnlineAccountController* controller = nullptr;
    Image* headerIcon = nullptr;
    ViewButton buttons[BUTTONS];
    bool apple = false;
};

class LogInView : public OnlineAccountView {
public:
    void Init(OnlineAccountController* controller) override;
    void Terminate() override {}
    void Draw() override;
    void Resize() override;
    void Update(double dt) override;

    // For the tests.
    TextEntryField& nameField() { return fields[0]; }
    TextEntryField& passwordField() { return fields[1]; }
    bool isMoved() const { return moved; }

private:
    void placeForm(bool up);
    void placeButtons();
    bool forgotPasswordShown() const;

    OnlineAccountController* controller = nullptr;
    ViewButton backButton;
    ViewButton logInButton;
    ViewButton forgotButton;
    TextEntryField fields[2];
    bool moved = false;
    bool hiding = false;
    int hideFrames = 0;
    int infoOffset = 0;
};
