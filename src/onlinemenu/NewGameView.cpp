/*
 * Lets the player choose a tank colour and an opponent, and hands both to the menu's startNewGame.
 * Init begins with an empty friend list and the loading flag set; Refresh swaps in the menu's list
 * and fills the rows in the same order, so a row number is also a position in friends. Update
 * polls the buttons and starts the game. Colour numbers are the swatch index plus 2 wherever the
 * two meet.
 */
#include "NewGameView.h"

#include "OnlineMenu.h"
#include "onlineViewCommon.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "common/commonServices.h"
#include "common/sound/commonSound.h"
#include "core/formats/Preferences.h"
#include "game/view/gameViewArt.h"
#include "graphics/images/Image.h"
#include "menus/menuCommon.h"
#include "platform/cp_app.h"
#include "text/fonts/TTFont.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

constexpr int kPickListLeft = 135, kPickListTop = 232, kPickListRight = 485, kPickListBottom = 355;

// Swatches 0 to 3 stand in the left column and 4 to 7 in the right, each column using the same
// four heights: swatch 5 lies at 685, 264.
int swatchX(int i)
{
    return i < 4 ? 610 : 685;
}

int swatchY(int i)
{
    static const int kRows[4] = {207, 264, 321, 378};
    return kRows[i % 4];
}

} // namespace

void NewGameView::Resize()
{
    initBackButton(backButton);
}

void NewGameView::Init(OnlineMenu* owner)
{
    menu = owner;
    loading = true;
    // An empty list, not a null one, so the view has a valid list until Refresh brings the real
    // one.
    friends = std::make_shared<FriendList>();
    colour = localOnlineColour();
    name = menu->getUsername();
    headerIcon = viewArt("online_icon");
    tank = viewArt("menu_tank");
    swatchInside = viewArt("tankcolorinside");
    swatchChosen = viewArt("tankcolorbig");

    AFont& font = getGameFonts().font11;
    const double rowHeight = 1.5 * font.MaxCharacterHeight(false);
    list.Init(kPickListLeft, kPickListTop, kPickListRight, kPickListBottom, 1, 0, &getCommonNativeSheet(), rowHeight);
    list.SetFont(&font);
    list.SetBackground({0, 0, 0, 255}, {0, 0, 0, 255});
    list.SetEdgeFades({0, 0, 0, 255}, 30);
    list.SetHighlightBand({255, 255, 0, 50}, {255, 255, 0, 10}, int(rowHeight));
    list.SetTickSound(getCommonSound(COMMON_SOUND_TICK));
    list.SetRowCallback([this](int row, int x, int y) { drawFriendRow(row, x, y); });
    list.SetCount(0);

    initBackButton(backButton);
    initOnlineButton(randomButton, "randomopponent", 310, 137, 0, 0);
    initOnlineButton(inviteButton, "invitefriend", 310, 405, 0, 0);
    initOnlineButton(friendsButton, "friends", 460, 395, 0, 0);
    friendsButton.SetImageParams(0, 1, 1, 1, 1, 1, 0.9);
    for (int i = 0; i < kSwatches; ++i) {
        initOnlineButton(swatches[i], "tankcolorinside", swatchX(i), swatchY(i), 0, 0);
        double r, g, b;
        // Swatch 0 shows colour 2 and swatch 7 shows colour 9.
        tankColourOf(i + 2, r, g, b);
        swatches[i].SetImageParams(0, 1, 1, r, g, b, 1);
        swatches[i].SetPressedParams(0, 0, 0, 1, 1, 1, 1, 1, 0.5);
    }
}

void NewGameView::Terminate()
{
    friends.reset();
}

// A null list from the menu becomes an empty one, since the loop below dereferences it. The
// loading flag is cleared in either case, which takes the loading line off the screen.
void NewGameView::Refresh()
{
    friends = menu->getFriendsList();
    if (!friends)
        friends = std::make_shared<FriendList>();
    // The list widget counts in int, so the size is capped at INT_MAX, and the loop stops at the
    // same count.
    const int count = int(std::min<size_t>(friends->size(), INT_MAX));
    list.SetCount(count);
    int row = 0;
    for (const FriendRecord& record : *friends) {
        if (row >= count)
            break;
        list.SetRowText(row++, record.playerName.c_str());
    }
    loading = false;
}

void NewGameView::drawFriendRow(int row, int x, int y)
{
    AFont& font = getGameFonts().font13;
    setUpViewFont(font, 2);
    drawTextCentredOn(font, x, y, loading ? kLoadingFriends : list.GetRowText(row));
}

void NewGameView::Draw()
{
    cp_assertGameThread("NewGameView::Draw");
    const GameFonts fonts = getGameFonts();
    drawViewHeader("Play Online", headerIcon, 0.75, 400, 30);
    drawCaptionedBox(115, 215, 505, 455, 135, " Start Game with a Friend ");
    list.Draw();
    if (loading) {
        // The list has no rows yet: the loading line stands in its middle.
        AFont& font = fonts.font13;
        setUpViewFont(font, 2);
        // The middle of the pick list: 310 across and 293.5 down.
        drawTextCentredOn(font, (kPickListLeft + kPickListRight) / 2, (kPickListTop + kPickListBottom) / 2.0,
                          kLoadingFriends);
    }
    drawCaptionedBox(115, 80, 505, 190, 135, " Quickly Find a Game / Auto Match ");
    drawColorPicker();
    randomButton.Draw(0);
    inviteButton.Draw(0);
    backButton.Draw(0);
    friendsButton.Draw(0);
    AFont& small = fonts.font11;
    setUpViewFont(small, 2);
    drawTextCentredOn(small, 460, 395 + 30, "Friends");
}

void NewGameView::drawColorPicker()
{
    const GameFonts fonts = getGameFonts();
    drawCaptionedBox(535, 150, 760, 435, 555, " Pick Your Color ");
    double r, g, b;
    tankColourOf(colour, r, g, b);
    double tankWidth = 0;
    if (tank) {
        tank->Draw(558, 105, 0, 0.75, 0.75, r, g, b, 1);
        tankWidth = designWidthOf(tank) * 0.75;
    }
    AFont& text = fonts.font13;
    setUpViewFont(text, 0);
    char line[64];
    // The name is cut to 16 bytes before markNameSpaces sees it. The colour number goes in front
    // after a caret, so colour 2 makes the line begin with ^2.
    std::snprintf(line, sizeof line, "^%i%s", colour, markNameSpaces(name.substr(0, 16)).c_str());
    // Centred on the scaled tank. Without the image the width stays 0 and the line is centred on
    // 558 itself.
    drawTextCentredOn(text, int(558 + tankWidth / 2), 105, line);
    for (int i = 0; i < kSwatches; ++i)
        swatches[i].Draw(0);
    // Needs a colour from 2 to 9, because colour - 2 is used as the swatch index: colour 9 gives
    // index 7, at 685, 378.
    if (swatchChosen)
        swatchChosen->Draw(swatchX(colour - 2), swatchY(colour - 2), 0, 1, 1, 1, 1, 1, 1);
}

// One button can answer for the three, as setGameButtonsLocked brings them to the same state.
bool NewGameView::areGameButtonsLocked() const
{
    return isButtonLocked(randomButton);
}

void NewGameView::setGameButtonsLocked(bool locked)
{
    for (ViewButton* button : {&randomButton, &friendsButton, &inviteButton})
        if (isButtonLocked(*button) != locked)
            setButtonLocked(*button, locked);
}

void NewGameView::Update(double dt)
{
    cp_assertGameThread("NewGameView::Update");
    list.Update(dt);
    backButton.Update();
    randomButton.Update();
    inviteButton.Update();
    friendsButton.Update();
    // Read at each update and before the clicks, so the buttons follow the server's state without
    // waiting for a Refresh.
    setGameButtonsLocked(!menu->serverAvailable);

    for (int i = 0; i < kSwatches; ++i) {
        swatches[i].Update();
        if (swatches[i].WasClicked()) {
            playClick();
            colour = i + 2;
            // Stored at the click and not at the start of a game, so the choice remains if the
            // player simply goes back.
            getCommonEngineStore().SetInt(kOnlineColourKey, colour, true);
        }
    }
    if (backButton.WasClicked()) {
        playClick();
        menu->back();
        return;
    }
    if (inviteButton.WasClicked()) {
        playClick();
        const int row = list.CurrentRow();
        // With no friends or no valid row the click does nothing beyond its sound, and the screen
        // stays open.
        if (!friends || friends->empty() || row < 0 || size_t(row) >= friends->size())
            return;
        auto record = friends->begin();
        std::advance(record, row);
        // A copy, so the name stays valid even if the menu calls below replace or release the
        // friend list.
        const std::string opponent = record->playerName;
        menu->startNewGame(opponent, colour);
        // The game is started before the screen is left, and the return keeps the rest of Update
        // from running on a view that may be closed.
        menu->back();
        return;
    }
    if (randomButton.WasClicked()) {
        playClick();
        menu->startNewGame("", colour);
        menu->back();
        return;
    }
    if (friendsButton.WasClicked()) {
        playClick();
        menu->ViewFriendsSelected();
    }
}
