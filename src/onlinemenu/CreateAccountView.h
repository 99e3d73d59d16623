// The online menu's form that creates a backend account: e-mail address, user name, password
// and its repetition. The passwords are checked here (equal, at least 6 characters); the
// backend judges the rest. Game thread only.
#pragma once

#include "OnlineMenuView.h"

#include "scene/ViewButton.h"
#include "text/views/TextEntryField.h"

class CreateAccountView : public OnlineAccountView {
public:
    enum Field { FIELD_EMAIL, FIELD_USERNAME, FIELD_PASSWORD, FIELD_VERIFY, FIELDS };

    void Init(OnlineAccountController* controller) override;
    void Terminate() override {}
    void Draw() override;
    void Resize() override;
    void Update(double dt) override;
    // Back from a message, or the account exists.
    void Refresh() override;

    // For the tests.
    TextEntryField& field(Field which) { return fields[which]; }
    bool isMoved() const { return moved; }

private:
    void placeForm(bool up);
    void placeButtons();

    OnlineAccountController* controller = nullptr;
    ViewButton backButton;
    ViewButton createButton;
    TextEntryField fields[FIELDS];
    bool moved = false;
    bool delayed = false;
};
