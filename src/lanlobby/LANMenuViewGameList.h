// The lobby's player list, always at the bottom of its stack: the nearby players to invite, the
// local name and the local tank colour.
#pragma once

#include "LANMenuView.h"

#include "scene/ViewButton.h"
#include "scene/ViewTextList.h"
#include "text/views/TextEntryField.h"

#include <cstdint>

class Image;
struct ClipRect;

class LANMenuViewGameList : public LANMenuView {
public:
    static constexpr int kSwatches = 8;

    void init(LANMenu* lobby) override;
    void Terminate() override;
    void Draw() override;
    void Update(double dt) override;
    void Refresh() override;

    // For the tests.
    TextEntryField& getNameField() { return nameField; }
    ViewTextList& getPlayerList() { return playerList; }
    int getSelectedColor() const { return selectedColor; }
    int getPlayerCount() const { return playerCount; }

private:
    void handlePanelButtons(double dt);
    void commitName();
    void drawRow(int row, int x, int y);
    void drawPlayerPanel();
    void drawColorPanel();
    // A tab over the area: cut at its top-left corner by the bevel, open at the bottom.
    static void drawTab(const ClipRect& area, int bevel, uint32_t fill, uint32_t outline);

    ViewButton backButton;
    ViewButton inviteButton;
    ViewButton tabButton;
    ViewTextList playerList;
    TextEntryField nameField;
    ViewButton colorSwatches[kSwatches];
    Image* titleIcon = nullptr;
    Image* tankPreview = nullptr;
    Image* selectionMarker = nullptr;
    Image* tabIcon = nullptr;
    bool nameEdited = false;
    int selectedColor = 2;
    int playerCount = 0;
};
