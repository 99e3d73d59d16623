/*
 * Runs the account form: four text fields, a create button and a back button. Each update passes
 * input to the fields, keeps the focus on one of them, follows the on-screen keyboard and then
 * handles clicks. While the keyboard covers part of the screen the form stands in a second, higher
 * layout, and the moved flag tells both the field boxes and the drawn labels which layout holds. A
 * create request leaves through the controller with a spinner showing, and Refresh takes the
 * spinner down and leaves the form once the player is logged in.
 */
#include "CreateAccountView.h"

#include "OnlineAccountController.h"
#include "onlineViewCommon.h"

#include "art/GameFonts.h"
#include "common/art/commonSpinner.h"
#include "menus/menuCommon.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"
#include "text/fonts/TTFont.h"

#include <cstring>

namespace {

constexpr size_t kShortestPassword = 6;

// The boxes down and up are left, top, right, bottom: down is the resting place, up the one used
// above the on-screen keyboard. The first row rises from 150 to 95, the second from 240 to 180.
struct FieldPlace {
    int maxLength;
    int down[4];
    int up[4];
    const char* refused;
    const char* placeholder;
    const char* label;
};
// The entries are indexed by CreateAccountView::Field, so their order must match that enum.
constexpr FieldPlace kPlaces[CreateAccountView::FIELDS] = {
    {320, {50, 150, 350, 195}, {50, 95, 350, 140}, nullptr, "enter email", "Email Address:"},
    {16, {50, 240, 350, 285}, {50, 180, 350, 225}, nullptr, "create username", "Username:"},
    {20, {450, 150, 750, 195}, {450, 95, 750, 140}, nullptr, "create password", "Password:"},
    {20, {450, 240, 750, 285}, {450, 180, 750, 225}, nullptr, "re-enter password", "Verify Password:"},
};

} // namespace

void CreateAccountView::Resize()
{
    placeButtons();
}

// The buttons stand above the bottom of the screen's visible part and of its safe area, which
// follow the screen's shape.
void CreateAccountView::placeButtons()
{
    initBackButton(backButton);
    initOnlineButton(createButton, "createaccount", 550, safeAreaBottom() - 62, 23, 0);
}

void CreateAccountView::Init(OnlineAccountController* owner)
{
    controller = owner;
    placeButtons();
    const char* refused[FIELDS] = {kRefusedInEmail, kRefusedInUsername, nullptr, nullptr};
    for (int i = 0; i < FIELDS; ++i) {
        const FieldPlace& place = kPlaces[i];
        initOnlineField(fields[i], place.maxLength, place.down[0], place.down[1], place.down[2], place.down[3],
                        refused[i], place.placeholder);
    }
    fields[FIELD_PASSWORD].SetPassword(true);
    fields[FIELD_VERIFY].SetPassword(true);
    // The fields have just been placed in their down boxes, so moved must start false; otherwise
    // Draw would put the labels at the up positions.
    moved = delayed = false;
}

// Moves the boxes only. The caller sets moved to the same value, since Draw reads that flag to
// place the title and labels.
void CreateAccountView::placeForm(bool up)
{
    for (int i = 0; i < FIELDS; ++i) {
        const int* box = up ? kPlaces[i].up : kPlaces[i].down;
        fields[i].SetRect(box[0], box[1], box[2], box[3]);
    }
}

void CreateAccountView::Draw()
{
    cp_assertGameThread("CreateAccountView::Draw");
    AFont& title = getGameFonts().font20;
    setUpViewFont(title, 2);
    drawTextCentredOn(title, 400, moved ? 40 : 50, "Create Account:");
    backButton.Draw(0);
    for (int i = 0; i < FIELDS; ++i) {
        fields[i].Draw();
        const int* box = moved ? kPlaces[i].up : kPlaces[i].down;
        drawFieldLabel(box[0], box[1], kPlaces[i].label);
    }
    drawCaseSensitiveNote(297, 315, 503, 360);
    createButton.Draw(0);
}

void CreateAccountView::Update(double dt)
{
    cp_assertGameThread("CreateAccountView::Update");
    backButton.Update();
    createButton.Update();
    for (int i = 0; i < FIELDS; ++i) {
        fields[i].Update(dt);
        if (fields[i].FocusGained()) {
            // Clearing the other fields keeps a single focus, so typed text does not go into two
            // fields.
            for (int other = 0; other < FIELDS; ++other)
                if (other != i)
                    fields[other].SetFocus(false);
            cp_showKeyboard(true);
        }
    }

    const int keyboard = cp_getKeyboardState();
    bool anyFocus = false;
    for (const TextEntryField& field : fields)
        anyFocus = anyFocus || field.HasFocus();
    // The form waits for a keyboard rectangle as well as the shown state, and moves up once per
    // showing.
    if (keyboard == 1 && !isKeyboardRectEmpty() && !moved) {
        moved = true;
        delayed = false;
        placeForm(true);
    } else if (keyboard == -1 || (moved && isKeyboardRectEmpty())) {
        // The first update that gets here only sets delayed; the next one that does puts the form
        // down and drops the focus. A single passing report of a hidden keyboard therefore does
        // not make the form jump.
        if (!delayed) {
            delayed = true;
        } else {
            delayed = false;
            moved = false;
            placeForm(false);
            for (TextEntryField& field : fields)
                field.SetFocus(false);
            cp_showKeyboard(false);
        }
    } else if (!anyFocus) {
        if (keyboard == 1)
            cp_showKeyboard(false);
    } else if (cp_inputGetKeyHit(CP_KEY_TAB)) {
        for (int i = 0; i < FIELDS; ++i) {
            if (fields[i].HasFocus()) {
                fields[i].SetFocus(false);
                fields[(i + 1) % FIELDS].SetFocus(true);
                // Without this break the loop would meet the newly focused field and pass the
                // focus on again: Tab in field 0 would run through 1, 2 and 3 and end at 0.
                break;
            }
        }
    }

    if (createButton.WasClicked()) {
        playClick();
        const std::string password = fields[FIELD_PASSWORD].GetText();
        // The mismatch is tested before the length, so two different short passwords get the
        // mismatch message.
        if (password != fields[FIELD_VERIFY].GetText()) {
            cp_messageBox("Create Account", "Your passwords did not match.", true);
        } else if (password.size() < kShortestPassword) {
            cp_messageBox("Create Account", "Your password must be at least 6 characters long.", true);
        } else {
            // The spinner stays up after this call returns; Refresh hides it.
            showCommonSpinner(-1, -1);
            controller->createAccount(fields[FIELD_EMAIL].GetText(), fields[FIELD_USERNAME].GetText(), password);
        }
        return;
    }
    if (backButton.WasClicked()) {
        playClick();
        controller->back();
    }
}

// When the attempt did not log the player in, the form stays open with its text, ready for another
// try.
void CreateAccountView::Refresh()
{
    hideCommonSpinner();
    if (controller->isLoggedIn())
        controller->back();
}
