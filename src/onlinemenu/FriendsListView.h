// The online menu's friends screen: the logged-in player's friends, a field in which a friend
// is added by user name or e-mail address, and the removal of the selected friend. The scene
// loads the list (from its cache or the backend) and refreshes the view whenever it changes.
// Game thread only.
#pragma once

#include "OnlineMenuView.h"
#include "friendsCache.h"

#include "scene/ViewAnimator.h"
#include "scene/ViewButton.h"
#include "scene/ViewTextList.h"
#include "text/views/TextEntryField.h"

#include <memory>
#include <string>

class Image;

class FriendsListView : public OnlineAccountView {
public:
    void Init(OnlineAccountController* controller) override;
    void Terminate() override;
    void Draw() override;
    void Resize() override;
    void Update(double dt) override;
    // Takes the scene's list again.
    void Refresh() override;

    // Puts a name into the contact field (the opponent of a finished match).
    void offerContact(const std::string& name);

    // For the tests.
    TextEntryField& contactField() { return contact; }
    int currentRow() const { return list.CurrentRow(); }
    int rowCount() const { return list.GetCount(); }
    const char* rowText(int row) const { return list.GetRowText(row); }
    void setTyping(bool on) { typing = on; }

private:
    OnlineAccountController* controller = nullptr;
    std::shared_ptr<FriendList> friends;
    size_t lastCount = 0;
    bool typing = false;
    ViewTextList list;
    TextEntryField contact;
    ViewButton backButton;
    ViewButton removeButton;
    ViewButton addButton;
    Image* headerIcon = nullptr;
    Image* arrow = nullptr;
};
