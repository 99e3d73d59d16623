// The home screen of a logged-in player in the online menu: the list of the player's Internet
// matches and invitations, the details of the selected one with the buttons that act on it,
// the refresh control, the new game button and the toolbar (invite filter, friends, account,
// logout). Its drawing lives in GameListDraw.cpp. Game thread only.
#pragma once

#include "OnlineMenuView.h"
#include "matchDetails.h"

#include "online/internetmatch/InternetMatchMaker.h"
#include "scene/ViewAnimator.h"
#include "scene/ViewButton.h"
#include "scene/ViewTextList.h"

#include <string>
#include <vector>

class Image;

// The top of the list of matches on the menu sheet, where the view's list and its drawing meet.
constexpr int kGameListTop = 117;

class GameListView : public OnlineMenuView {
public:
    void Init(OnlineMenu* menu) override;
    void Terminate() override;
    void Draw() override;
    void Resize() override;
    void Update(double dt) override;
    // Rebuilds the rows from the shared match list, keeping the selected match where it can.
    void Refresh() override;

    // Scrolls to the match's row; a match not listed yet is selected at the next rebuild.
    void selectMatchById(const std::string& id);

    // For the tests.
    const std::vector<InternetMatch>& rows() const { return rowMatches; }
    const InternetMatch* selected() const { return selectedMatch; }
    MatchDetailKind selectedKind() const { return detailKind; }
    int hiddenInvites() const { return hiddenInviteCount; }
    bool isMatchButtonShown(MatchButton button) const { return matchButtons[button].IsEnabled(); }
    double cooldown() const { return refreshCooldown; }
    int currentRow() const { return list.CurrentRow(); }

private:
    enum ToolButton { TOOL_INVITE_FILTER, TOOL_FRIENDS, TOOL_ACCOUNT, TOOL_LOGOUT, TOOL_BUTTONS };

    void selectMatch(const InternetMatch* match, bool forced);
    void setServerButtonsLocked(bool locked);
    void showInviteFilter(bool on);
    void startRefresh();
    void placeRefresh();
    void updateAnimations(double dt);
    bool takeToolbarClick();
    void takeMatchClick(const InternetMatch& match);
    // The player names of a row: the first and the second player of the match.
    std::string localName() const;
    std::string opponentName(const InternetMatch& match) const;

    void drawHeader();
    void drawRefresh();
    void drawAccountBox();
    void drawRow(int row, int x, int y);
    void drawDetails();
    void drawDetailContent(const InternetMatch& match);
    void drawMatchButtons();

    OnlineMenu* menu = nullptr;
    Image* headerIcon = nullptr;
    ViewAnimator headerAnimator;
    ViewButton backButton;
    ViewButton toolButtons[TOOL_BUTTONS];
    ViewButton newGameButton;
    ViewButton matchButtons[MATCH_BUTTONS];
    ViewButton refreshButton;
    double refreshBox[4] = {};
    double refreshCooldown = 0;
    ViewTextList list;
    std::vector<InternetMatch> rowMatches;
    const InternetMatch* selectedMatch = nullptr;
    MatchDetailKind detailKind = DETAIL_UNKNOWN;
    std::string pendingSelectionId;
    int hiddenInviteCount = 0;
    bool inviteFilterOn = false;
    Image* leftSelection = nullptr;
    Image* rightSelection = nullptr;
    Image* tankColourInside = nullptr;
    Image* offscreenArrow = nullptr;
    Image* statusIcons[DETAIL_KINDS] = {};
    ViewAnimator glowAnimator;
    bool glowFading = false;
    ViewAnimator arrowAnimator;
    bool arrowRising = false;
};
