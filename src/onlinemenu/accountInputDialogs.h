// The online menu's two small dialogs that ask for one text over the screen beneath: a new
// e-mail address (from the profile) and a user name other players will see (when the account
// has none a player may keep, such as a long one from a social sign-in). Game thread only.
#pragma once

#include "OnlineMenuView.h"

#include "scene/ViewButton.h"
#include "text/views/TextEntryField.h"

// What differs between the two dialogs.
struct AccountInputDialogLayout {
    int x0, y0, x1, y1;
    const char* prompt;
    int maxLength;
    int fieldBox[4];
    const char* refused;
    const char* acceptImage;
    int acceptInset;
    const char* cancelImage;
    int cancelInset;
    int buttonsTop; // the buttons stand midway between this and the dialog's bottom
    size_t shortest;
};

class AccountInputDialog : public OnlineAccountView {
public:
    void Init(OnlineAccountController* controller) override;
    void Terminate() override;
    void Draw() override;
    void Update(double dt) override;
    bool IsOpaque() const override { return false; }

    // For the tests.
    TextEntryField& field() { return entry; }
    int top() const { return y0; }
    int left() const { return x0; }
    int right() const { return x1; }

protected:
    explicit AccountInputDialog(const AccountInputDialogLayout& layout) : layout(layout) {}
    virtual void accept(const std::string& text) = 0;
    // True when the dialog was cancelled this update.
    virtual bool takeCancel(bool accepted) = 0;

    OnlineAccountController* controller = nullptr;
    ViewButton acceptButton;
    ViewButton cancelButton;

private:
    void slideBy(int d);
    void placeButtons();

    const AccountInputDialogLayout& layout;
    TextEntryField entry;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int fieldOffset = 0;
    bool moved = false;
};

class OnlineAccountEmailInputDialog : public AccountInputDialog {
public:
    OnlineAccountEmailInputDialog();

private:
    void accept(const std::string& text) override;
    bool takeCancel(bool accepted) override;
};

class OnlineAccountUsernameInputDialog : public AccountInputDialog {
public:
    OnlineAccountUsernameInputDialog();

private:
    void accept(const std::string& text) override;
    bool takeCancel(bool accepted) override;
};
