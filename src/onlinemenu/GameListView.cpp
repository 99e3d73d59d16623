/*
 * Turns the menu's shared match list into rows and sends clicks on them and on the buttons back to
 * the menu. Refresh copies the visible matches into rowMatches, selectMatch derives the enabled
 * match buttons from the selected one, and Update moves the controls before it looks at clicks,
 * first those that leave the screen, then those on the selected match. selectedMatch points into
 * rowMatches, so code that clears or refills the rows has to reset the pointer as well. Init comes
 * before the rest, which uses the menu pointer and the images it sets.
 */
#include "GameListView.h"

#include "OnlineMenu.h"
#include "onlineViewCommon.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "common/art/commonSpinner.h"
#include "common/sound/commonSound.h"
#include "game/questions/gameQuestions.h"
#include "game/view/gameViewArt.h"
#include "menus/menuCommon.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "text/fonts/TTFont.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kGameListLeft = 33, kGameListRight = 418, kGameListBottom = 353;
constexpr int kGameRowHeight = 60;
constexpr int kMatchButtonY = 145;
// Counted in the unit of Update's dt, which is subtracted from it.
constexpr double kRefreshCooldown = 3;

struct ButtonPlace {
    const char* image;
    int x, y;
};
// The order has to follow the ToolButton enum: Init pairs entry and button by index, and the click
// code then uses the enumerators.
constexpr ButtonPlace kToolPlaces[4] = {
    {"invitefilter_undef", 408, 410}, {"friends", 515, 410}, {"account_management", 620, 410}, {"logout", 728, 410}};
// Indexed like MatchButton. Several entries share a spot, such as forfeit, cancel, deletegame and
// acceptgame at x 611, so the buttons enabled together for one kind of match must not include two
// from the same spot.
constexpr ButtonPlace kMatchPlaces[MATCH_BUTTONS] = {
    {"playturn", 506, kMatchButtonY}, {"forfeit", 611, kMatchButtonY},    {"watch_replay", 506, kMatchButtonY},
    {"cancel", 611, kMatchButtonY},   {"deletegame", 611, kMatchButtonY}, {"tankcolor", 506, kMatchButtonY},
    {"acceptgame", 611, kMatchButtonY}, {"nothanks", 716, kMatchButtonY}};

} // namespace

void GameListView::Resize()
{
    initBackButton(backButton);
    placeRefresh();
}

// The refresh control ends its label at the list's right edge, over the list's top. The label
// is measured in the letters made for the screen's size, which are not all as wide in design
// units, so a new size places the control again.
void GameListView::placeRefresh()
{
    Image* sync = viewArt("sync");
    AFont& small = getGameFonts().font11;
    const double labelWidth = small.StringWidth("Refresh");
    const double iconWidth = designWidthOf(sync), iconHeight = designHeightOf(sync);
    // A label 60 wide puts the icon's centre at 418 - 60 - 15 = 343. An icon 30 high is then
    // centred at 96, which makes its lower edge meet the box's bottom at 111.
    const int iconX = int(418 - labelWidth - 15);
    const int iconY = int(111 - iconHeight / 2);
    refreshBox[0] = iconX - iconWidth / 2;
    refreshBox[1] = iconY - iconHeight / 2;
    refreshBox[2] = 419;
    refreshBox[3] = 111;
    // The rectangle given to the button reaches 22 units higher than refreshBox, so it takes
    // clicks a little above the icon too.
    refreshButton.SetPlace(iconX, iconY, int(refreshBox[0]), int(refreshBox[1] - 22), int(refreshBox[2]),
                           int(refreshBox[3]));
    // The shift leads from the icon's centre to the middle of icon and label together. With the
    // label 60 and the icon 30 wide, the box runs from 328 to 419 and the shift is 30.
    refreshButton.SetPressedParams(int((refreshBox[0] + refreshBox[2]) / 2 - iconX), 0, 0, 0.75, 0.25, 1, 1, 1, 1);
}

void GameListView::Init(OnlineMenu* owner)
{
    menu = owner;
    headerIcon = viewArt("online_icon");
    headerAnimator.Reset();
    headerAnimator.SetValue(11, 1);
    initBackButton(backButton);
    for (int i = 0; i < TOOL_BUTTONS; ++i) {
        initOnlineButton(toolButtons[i], kToolPlaces[i].image, kToolPlaces[i].x, kToolPlaces[i].y, 23, 0);
        // The toolbar and the new game button start locked; Refresh unlocks them once the menu
        // reports the server as available.
        setButtonLocked(toolButtons[i], true);
    }
    initOnlineButton(newGameButton, "newgame", 229, 397, 0, 0);
    setButtonLocked(newGameButton, true);
    for (int i = 0; i < MATCH_BUTTONS; ++i) {
        initOnlineButton(matchButtons[i], kMatchPlaces[i].image, kMatchPlaces[i].x, kMatchPlaces[i].y, 23, 46);
        matchButtons[i].SetEnabled(0);
    }

    // The zeros are no real place: placeRefresh sets it right after, and it needs the button
    // initialised first.
    refreshButton.InitRect(viewArt("sync"), viewArt("halo"), &getCommonNativeSheet(), 0, 0, 0, 0, 0, 0);
    placeRefresh();
    refreshCooldown = 0;

    list.Init(kGameListLeft, kGameListTop, kGameListRight, kGameListBottom, 1, 0, &getCommonNativeSheet(),
              kGameRowHeight);
    list.SetFont(&getGameFonts().font11);
    list.SetBackground({0, 0, 0, 255}, {0, 0, 0, 255});
    list.SetEdgeFades({0, 0, 0, 255}, 70);
    list.SetHighlightBand({255, 255, 0, 50}, {255, 255, 0, 10}, kGameRowHeight);
    list.SetTickSound(getCommonSound(COMMON_SOUND_TICK));
    // The callback keeps a bare pointer to this view. The list is a member, so the two go away
    // together, but the view must not be copied or moved while the list is in use.
    list.SetRowCallback([this](int row, int x, int y) { drawRow(row, x, y); });
    // One row stands even without matches. It has no entry in rowMatches, which is why code that
    // takes a row number from the list checks it against the vector's size.
    list.SetCount(1);
    list.Select(0, true, 0);

    leftSelection = viewArt("leftselection");
    rightSelection = viewArt("rightselection");
    tankColourInside = viewArt("tankcolorinside");
    offscreenArrow = viewArt("offscreen_arrow");
    for (int i = 0; i < DETAIL_KINDS; ++i)
        statusIcons[i] = viewArt(matchDetailIcon(MatchDetailKind(i)));

    glowAnimator.Reset();
    glowAnimator.SetValue(11, 0);
    glowAnimator.SetTarget(11, ViewAnimator::kSineIn, 0.5);
    glowAnimator.Start(1);
    // The flag tells what the next leg does, not the running one: the glow now climbs to 0.5 and
    // falls afterwards.
    glowFading = true;
    arrowAnimator.Reset();
    arrowAnimator.SetValue(11, 0.2);
    arrowAnimator.SetTarget(11, ViewAnimator::kSineInOut, 0.8);
    arrowAnimator.Start(0.25);
    arrowRising = false;

    // pendingSelectionId is left alone here, so a match asked for earlier can still be selected by
    // the coming Refresh.
    rowMatches.clear();
    selectedMatch = nullptr;
    detailKind = DETAIL_UNKNOWN;
    hiddenInviteCount = 0;
    inviteFilterOn = false;
}

void GameListView::Terminate()
{
    hideCommonSpinner();
}

std::string GameListView::localName() const
{
    return menu->getUsername();
}

// The shared pointer keeps the service alive while the name is looked up; without a service a
// general word takes the name's place.
std::string GameListView::opponentName(const InternetMatch& match) const
{
    const std::shared_ptr<OnlineService> held = OnlineServiceManager::instance().getService();
    return markNameSpaces(held ? held->getPlayerName(match.opponentId) : std::string("Opponent"));
}

void GameListView::showInviteFilter(bool on)
{
    toolButtons[TOOL_INVITE_FILTER].SetImage(viewArt(on ? "invitefilter_on" : "invitefilter_off"));
}

// Notes which match to keep before the rows go, rebuilds them, then looks that match up by id. A
// pending id wins over the match on the current row. If the id is not found, the old row number is
// clamped: row 5 in a list that shrank to 3 rows becomes row 2.
void GameListView::Refresh()
{
    const std::shared_ptr<InternetMatchList> shared = menu->getMatchList();
    const int previousRow = list.CurrentRow();
    std::string keep = pendingSelectionId;
    if (keep.empty() && previousRow >= 0 && previousRow < int(rowMatches.size()))
        keep = rowMatches[size_t(previousRow)].id;

    inviteFilterOn = menu->isInviteFilterOn();
    showInviteFilter(inviteFilterOn);
    menu->setInviteFilter(inviteFilterOn);

    // Reset along with the rows, since the pointer would otherwise refer to an element that
    // clear() destroys.
    selectedMatch = nullptr;
    rowMatches.clear();
    hiddenInviteCount = 0;
    if (shared) {
        for (const InternetMatch& record : *shared) {
            if (record.getLocalBool("hidden", false))
                continue;
            // Only matches in which the local player is player 1 are held back and counted; a
            // match with the same status and the local player second still gets its row.
            if (inviteFilterOn && record.status == MATCH_INVITE_FILTERED && record.localIsPlayer1) {
                ++hiddenInviteCount;
                continue;
            }
            rowMatches.push_back(record);
        }
    }

    // At least 1, so that the upper bound of the clamps below never drops under 0.
    const int count = std::max(1, int(rowMatches.size()));
    list.SetCount(count);
    int target = std::clamp(previousRow, 0, count - 1);
    for (int i = 0; i < int(rowMatches.size()); ++i) {
        const InternetMatch& match = rowMatches[size_t(i)];
        const std::string first = match.localIsPlayer1 ? localName() : opponentName(match);
        const std::string second = match.localIsPlayer1 ? opponentName(match) : localName();
        char text[256];
        // Long names are cut so that the text fits 255 bytes and its terminator.
        std::snprintf(text, sizeof text, "%s vs %s", first.c_str(), second.c_str());
        list.SetRowText(i, text);
        if (!keep.empty() && match.id == keep)
            target = i;
    }
    // The list is first put on the clamped old row with a time of 0, and only a different target
    // gets the second call with 0.33, so the movement starts from where the player was.
    list.Select(std::clamp(previousRow, 0, count - 1), true, 0);
    const int last = count - 1;
    if (std::min(target, last) != list.CurrentRow())
        list.Select(std::min(target, last), true, 0.33);
    // Dropped whether or not the match was found: a pending id lasts for one rebuild.
    pendingSelectionId.clear();

    const int row = list.CurrentRow();
    // Forced, because selectedMatch is already null here. With no rows left, an unforced call
    // would see null equal to null and return, leaving the buttons of the old match enabled.
    selectMatch(row >= 0 && row < int(rowMatches.size()) ? &rowMatches[size_t(row)] : nullptr, true);

    if (menu->serverAvailable) {
        setServerButtonsLocked(false);
    } else {
        list.SetCount(1);
        setServerButtonsLocked(true);
    }
}

// Touches only buttons whose state differs, so repeated calls with the same value change nothing.
// The tool buttons are listed by hand; a new one has to be added here too.
void GameListView::setServerButtonsLocked(bool locked)
{
    for (ViewButton* button : {&newGameButton, &toolButtons[0], &toolButtons[1], &toolButtons[2], &toolButtons[3]})
        if (isButtonLocked(*button) != locked)
            setButtonLocked(*button, locked);
}

void GameListView::selectMatchById(const std::string& id)
{
    if (id.empty())
        return;
    for (int i = 0; i < int(rowMatches.size()); ++i) {
        if (rowMatches[size_t(i)].id == id) {
            // Only the list moves here. The details and the match buttons follow in Update, which
            // passes the list's current row to selectMatch.
            list.Select(i, false, 0.33);
            return;
        }
    }
    pendingSelectionId = id;
}

// Compares addresses, not ids, so Update can call it each time at no cost while the selection
// stands. After a rebuild another match may sit at the same address, and the caller then has to
// force it.
void GameListView::selectMatch(const InternetMatch* match, bool forced)
{
    if (match == selectedMatch && !forced)
        return;
    selectedMatch = match;
    for (ViewButton& button : matchButtons)
        button.SetEnabled(0);
    detailKind = DETAIL_UNKNOWN;
    if (!match)
        return;
    detailKind = matchDetailKind(*match);
    // Bit i of the mask stands for matchButtons[i]: a mask of 18, which is 2 + 16, enables buttons
    // 1 and 4.
    const unsigned shown = matchButtonsOf(detailKind);
    for (int i = 0; i < MATCH_BUTTONS; ++i)
        if (shown & (1u << i))
            matchButtons[i].SetEnabled(1);
}

// Empties the view at once and leaves the placeholder row until Refresh fills the rows again. The
// button stays passive until Update has counted the cooldown down.
void GameListView::startRefresh()
{
    refreshCooldown = kRefreshCooldown;
    menu->refreshMatchList();
    selectedMatch = nullptr;
    rowMatches.clear();
    list.SetCount(1);
    refreshButton.SetPassive(1);
}

void GameListView::updateAnimations(double dt)
{
    glowAnimator.Update(dt);
    if (!glowAnimator.IsRunning()) {
        // The glow swings between 0 and 0.5, and each finished leg starts the opposite one.
        glowAnimator.SetTarget(11, glowFading ? ViewAnimator::kSineOut : ViewAnimator::kSineIn, glowFading ? 0 : 0.5);
        glowAnimator.Start(1);
        glowFading = !glowFading;
    }
    // Advances by a fixed step per call, whatever dt is, unlike the glow above.
    arrowAnimator.Update(kMenuStep);
    if (arrowAnimator.GetProgress() >= 1 || !arrowAnimator.IsRunning()) {
        arrowRising = !arrowRising;
        // With arrowRising true the value runs from 0.8 down to 0.2, with false from 0.2 up to
        // 0.8. The start value is set anew for each leg.
        arrowAnimator.SetValue(11, arrowRising ? 0.8 : 0.2);
        arrowAnimator.SetTarget(11, ViewAnimator::kSineInOut, arrowRising ? 0.2 : 0.8);
        arrowAnimator.Start(0.25);
    }
}

// Handles at most one button per call and returns true if one was clicked, even when the player
// declines the logout question. Update then ends without looking at the match buttons.
bool GameListView::takeToolbarClick()
{
    if (toolButtons[TOOL_INVITE_FILTER].WasClicked()) {
        playClick();
        inviteFilterOn = !menu->isInviteFilterOn();
        showInviteFilter(inviteFilterOn);
        menu->setInviteFilter(inviteFilterOn);
    } else if (toolButtons[TOOL_FRIENDS].WasClicked()) {
        playClick();
        menu->ViewFriendsSelected();
    } else if (toolButtons[TOOL_ACCOUNT].WasClicked()) {
        playClick();
        menu->ViewProfileSelected();
    } else if (toolButtons[TOOL_LOGOUT].WasClicked()) {
        playClick();
        if (askGameQuestion(GameQuestion::Logout))
            menu->LogOutSelected();
    } else {
        return false;
    }
    return true;
}

// The match must not be a reference into rowMatches, as the menu calls may lead to a rebuild while
// it is still being used.
void GameListView::takeMatchClick(const InternetMatch& match)
{
    if (matchButtons[BUTTON_TANK_COLOUR].WasClicked()) {
        playClick();
        cycleLocalOnlineColour();
    } else if (matchButtons[BUTTON_PLAY_TURN].WasClicked() || matchButtons[BUTTON_WATCH_REPLAY].WasClicked() ||
               matchButtons[BUTTON_ACCEPT].WasClicked()) {
        playClick();
        // Playing, watching and accepting share this call; the view makes no difference between
        // them. The colour is read at the click, so earlier changes with the colour button count.
        menu->PlayGameSelected(match, localOnlineColour());
    } else if (matchButtons[BUTTON_NO_THANKS].WasClicked()) {
        playClick();
        if (askGameQuestion(GameQuestion::RejectInvitation))
            menu->RejectInviteSelected(match);
    } else if (matchButtons[BUTTON_FORFEIT].WasClicked()) {
        playClick();
        if (askGameQuestion(GameQuestion::Forfeit)) {
            // Shown only after the player confirms, and before the request goes out. Terminate
            // hides it if the view closes first.
            showCommonSpinner(-1, -1);
            menu->ForfeitGameSelcted(match);
        }
    } else if (matchButtons[BUTTON_CANCEL_INVITE].WasClicked()) {
        playClick();
        if (askGameQuestion(GameQuestion::CancelInvite))
            menu->CancelInviteSelected(match);
    } else if (matchButtons[BUTTON_DELETE].WasClicked()) {
        playClick();
        if (askGameQuestion(GameQuestion::DeleteMatch))
            menu->DeleteMatchSelected(match);
    }
}

void GameListView::Update(double dt)
{
    cp_assertGameThread("GameListView::Update");
    refreshCooldown -= dt;
    // The cooldown is held at 0 rather than running negative. With a dt of 0.5, a cooldown of 3
    // ends on the sixth update.
    if (refreshCooldown <= 0) {
        refreshCooldown = 0;
        refreshButton.SetPassive(0);
    }
    backButton.Update();
    for (ViewButton& button : toolButtons)
        button.Update();
    newGameButton.Update();
    list.Update(dt);
    for (ViewButton& button : matchButtons)
        button.Update();
    refreshButton.Update();
    updateAnimations(dt);

    // The returns after leaving the screen keep a match action from following in the same update.
    if (backButton.WasClicked()) {
        playClick();
        menu->back();
        return;
    }
    if (newGameButton.WasClicked()) {
        playClick();
        menu->NewGameSelected();
        return;
    }
    if (refreshButton.WasClicked()) {
        // A click during the cooldown is swallowed without a sound.
        if (refreshCooldown <= 0) {
            playClick();
            startRefresh();
        }
    } else if (takeToolbarClick()) {
        return;
    }

    const int row = list.CurrentRow();
    if (rowMatches.empty() || row < 0 || row >= int(rowMatches.size())) {
        selectMatch(nullptr, false);
        return;
    }
    // A copy: an action may rebuild the rows.
    const InternetMatch match = rowMatches[size_t(row)];
    takeMatchClick(match);
    // The row is read again because the action may have changed the list. The address is taken
    // from rowMatches, not from the local copy, which ends with this call.
    const int now = list.CurrentRow();
    if (now >= 0 && now < int(rowMatches.size()))
        selectMatch(&rowMatches[size_t(now)], false);
}
