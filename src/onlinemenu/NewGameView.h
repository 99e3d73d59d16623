// The online menu's new game screen: challenge a friend of the list or a random opponent, with
// the tank colour picked here (kept in "game.onlineColor"). The scene loads the friends and
// refreshes the view when they are ready. Game thread only.
#pragma once

#include "OnlineMenuView.h"
#include "friendsCache.h"

#include "scene/ViewAnimator.h"
#include "scene/ViewButton.h"
#include "scene/ViewTextList.h"

#include <memory>
#include <string>

class Image;

class NewGameView : public OnlineMenuView {
public:
    static constexpr int kSwatches = 8;

    void Init(OnlineMenu* menu) override;
    void Terminate() override;
    void Draw() override;
    void Resize() override;
    void Update(double dt) override;
    void Refresh() override;

    // For the tests.
    int chosenColour() const { return colour; }
    bool isLoading() const { return loading; }
    int currentRow() const { return list.CurrentRow(); }
    void selectRow(int row) { list.Select(row, false, 0); }
    bool areGameButtonsLocked() const;

private:
    void drawFriendRow(int row, int x, int y);
    void drawColorPicker();
    void setGameButtonsLocked(bool locked);

    OnlineMenu* menu = nullptr;
    bool loading = true;
    std::shared_ptr<FriendList> friends;
    int colour = 2;
    std::string name;
    ViewTextList list;
    ViewButton backButton;
    ViewButton randomButton;
    ViewButton inviteButton;
    ViewButton friendsButton;
    ViewButton swatches[kSwatches];
    Image* headerIcon = nullptr;
    Image* tank = nullptr;
    Image* swatchInside = nullptr;
    Image* swatchChosen = nullptr;
};
