/*
 * Shows the friends list beside a field for adding a contact. The controller owns the account
 * work: this view asks it to add or delete, and Refresh then fetches the list again and rebuilds
 * the rows. Row numbers match positions in the friend list, which is how a selected row is turned
 * back into a player id. With no friends the same list control shows help lines instead, so a row
 * number has to be checked against the friend list before it is used. The typing flag and the last
 * count together decide when a refresh empties the contact field.
 */
#include "FriendsListView.h"

#include "OnlineAccountController.h"
#include "onlineViewCommon.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "game/view/gameViewArt.h"
#include "graphics/images/Image.h"
#include "menus/menuCommon.h"
#include "platform/cp_app.h"
#include "platform/input/cp_input.h"
#include "text/fonts/TTFont.h"

#include <algorithm>
#include <climits>

namespace {

// The list is 223 units high, so at 30 units a row it shows seven whole rows and part of an
// eighth.
constexpr int kFriendsListLeft = 409, kFriendsListTop = 147, kFriendsListRight = 727, kFriendsListBottom = 370;
constexpr int kFriendRowHeight = 30;
constexpr const char* kHelpRows[] = {"<empty list>",
                                     "",
                                     "To play Kelvador online:",
                                     "1) Find people who want to play",
                                     "2) Get their Quorvane Account name",
                                     "3) Add them to your friends list",
                                     "4) Invite them to a new game",
                                     "",
                                     "Have fun!"};

} // namespace

void FriendsListView::Resize()
{
    initBackButton(backButton);
}

void FriendsListView::Init(OnlineAccountController* owner)
{
    controller = owner;
    headerIcon = viewArt("friends");
    arrow = viewArt("shop_rarrow");
    // An empty list stands in until the first Refresh, while the single row below shows the
    // loading text.
    friends = std::make_shared<FriendList>();
    lastCount = 0;
    typing = false;

    AFont& font = getGameFonts().font13;
    list.Init(kFriendsListLeft, kFriendsListTop, kFriendsListRight, kFriendsListBottom, 1, 0, &getCommonNativeSheet(),
              kFriendRowHeight);
    list.SetFont(&font);
    list.SetBackground({0, 0, 0, 255}, {0, 0, 0, 255});
    list.SetEdgeFades({0, 0, 0, 255}, 70);
    list.SetHighlightBand({255, 255, 0, 50}, {255, 255, 0, 10}, kFriendRowHeight);
    list.SetTickSound(getCommonSound(COMMON_SOUND_TICK));
    list.SetCount(1);
    list.SetRowText(0, kLoadingFriends);
    list.Select(0, true, 0);

    initOnlineField(contact, 320, 72, 186, 329, 227, nullptr, "enter contact");
    initBackButton(backButton);
    Image* remove = viewArt("removefriend");
    // The button is placed by its middle, so half the picture's size lines its right edge up with
    // the list's at 727 and its top with 380. A picture of 100 by 40 gives 677, 400; without a
    // picture the sizes count as 0.
    const int removeWidth = remove ? int(designWidthOf(remove)) : 0;
    const int removeHeight = remove ? int(designHeightOf(remove)) : 0;
    initOnlineButton(removeButton, "removefriend", 727 - removeWidth / 2, 380 + removeHeight / 2, 23, 0);
    initOnlineButton(addButton, "addfriend", 199, 307, 23, 0);
}

void FriendsListView::Terminate()
{
    friends.reset();
    contact.SetFocus(false);
}

void FriendsListView::offerContact(const std::string& name)
{
    contact.SetText(name.c_str());
}

void FriendsListView::Refresh()
{
    friends = controller->getFriendsList();
    // A null list is replaced by an empty one, so the code below can use friends without testing
    // it.
    if (!friends)
        friends = std::make_shared<FriendList>();
    if (!friends->empty()) {
        // The selection is read before SetCount and the new rows can disturb it.
        const int previous = list.CurrentRow();
        const int count = int(std::min<size_t>(friends->size(), INT_MAX));
        list.SetCount(count);
        // The list has grown and the player is not typing, so the entered contact is taken as
        // added: with 3 friends before and 4 now, the field is emptied. While typing is set, the
        // text is kept.
        if (!typing && friends->size() > lastCount)
            contact.ClearText();
        int target = std::max(previous, 0);
        int row = 0;
        for (const FriendRecord& record : *friends) {
            if (row >= count)
                break;
            list.SetRowText(row, record.playerName.c_str());
            // If the field still holds the name of a listed friend, that friend becomes the
            // selection. Clearing the text here also ends the search, as later rows then find the
            // field empty.
            if (contact.GetLength() > 0 && record.playerName == contact.GetText()) {
                contact.ClearText();
                target = row;
            }
            ++row;
        }
        // The old row is kept where it still exists: row 4 in a list that shrank to 3 friends
        // becomes row 2.
        list.Select(std::min(target, count - 1), false, 0.33);
    } else {
        const int rows = int(sizeof kHelpRows / sizeof kHelpRows[0]);
        list.SetCount(rows);
        for (int i = 0; i < rows; ++i)
            list.SetRowText(i, kHelpRows[i]);
        list.Select(0, true, 0);
    }
    // Stored last, because the growth test above needs the count from the previous refresh.
    lastCount = friends->size();
}

void FriendsListView::Draw()
{
    cp_assertGameThread("FriendsListView::Draw");
    const GameFonts fonts = getGameFonts();
    drawViewHeader("Friends", headerIcon, 1, 400, 30);
    AFont& name = fonts.font20;
    setUpViewFont(name, 0);
    // The name's line ends 12 units above the box top at 127: with a line height of 20 it starts
    // at 95.
    drawFittedUserName(name, 360, 409, int(127 - 12 - lineHeight(name)), markNameSpaces(controller->getUsername()),
                       localOnlineColour());

    drawCaptionedBox(388, 127, 748, 452, 408, " Is Currently Friends With: ");
    list.Draw();
    removeButton.Draw(0);
    addButton.Draw(0);

    drawCaptionedBox(60, 170, 341, 350, 80, " Add Contacts: ");
    contact.Draw();
    AFont& small = fonts.font11;
    setUpViewFont(small, 2);
    drawTextCentredOn(small, 200, 232 + 10, "Enter a username or email");
    drawTextCentredOn(small, 200, 250 + 10, "[Quorvane Account]");
    if (arrow)
        arrow->Draw(364, 260, 0, 0.6, 0.6, 1, 1, 1, 1);
    drawCaseSensitiveNote(100, 361, 308, 403);
    backButton.Draw(0);
}

void FriendsListView::Update(double dt)
{
    cp_assertGameThread("FriendsListView::Update");
    list.Update(dt);
    contact.Update(dt);
    removeButton.Update();
    addButton.Update();
    backButton.Update();

    // A keyboard that was put away takes the focus with it. (Without an on-screen keyboard the
    // state stays 0 while the player types on the machine's own.)
    const int keyboard = cp_getKeyboardState();
    // A fresh focus is tested before the hidden state. In the other order, a tap made while the
    // keyboard still reports -1 would lose its focus at once.
    if (contact.FocusGained()) {
        typing = true;
        cp_showKeyboard(true);
    } else if (keyboard == -1) {
        contact.SetFocus(false);
    }
    if (!contact.HasFocus() && keyboard == 1)
        cp_showKeyboard(false);

    if (backButton.WasClicked()) {
        playClick();
        controller->back();
        return;
    }
    if (removeButton.WasClicked()) {
        playClick();
        const int row = list.CurrentRow();
        // The help lines are rows too, so with an empty friend list a selected row passes the
        // first tests and is stopped by the size.
        if (friends && row >= 0 && size_t(row) < friends->size()) {
            auto record = friends->begin();
            std::advance(record, row);
            // The id is copied out of the record, so it stays valid even if the call changes the
            // list or refreshes this view.
            const std::string id = record->playerId;
            controller->deleteFriend(id);
        }
        return;
    }
    // With an empty field the click does nothing, not even a sound.
    if (addButton.WasClicked() && contact.GetLength() > 0) {
        playClick();
        contact.SetFocus(false);
        cp_showKeyboard(false);
        // Ends the typing state, so that the Refresh that brings a longer list may empty the
        // field.
        typing = false;
        controller->addFriend(contact.GetText());
    }
}
