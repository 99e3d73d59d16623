/*
 * Runs the two text-entry dialogs, one for an e-mail address and one for a user name, on a shared
 * base that differs only by a layout record and two hooks. Init copies the layout's box and
 * focuses the field, Update reads the input, and accept or takeCancel passes the outcome to the
 * account controller. The box edges and fieldOffset move together when an on-screen keyboard
 * appears, so field, prompt and buttons keep their places relative to each other.
 */
#include "accountInputDialogs.h"

#include "OnlineAccountController.h"
#include "onlineViewCommon.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "game/view/gameViewArt.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/images/Image.h"
#include "menus/menuCommon.h"
#include "platform/cp_app.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"
#include "text/fonts/TTFont.h"

namespace {

// How far the dialog moves up, in design units, to make room for an on-screen keyboard.
constexpr int kSlide = 125;

// Both dialogs stand in the middle of the design screen, over whatever screen is beneath.
constexpr int kDialogCentre = 400;

// The e-mail field takes up to 320 characters and the user name 16. The last number is the
// shortest text accepted: 6 for an address, 2 for a name.
const AccountInputDialogLayout kEmailDialog = {
    175, 130, 625, 350, "Please enter a valid email address:", 320, {205, 190, 595, 230}, nullptr,
    "acceptbutton", 33, "cancelbutton", 33, 240, 6};
const AccountInputDialogLayout kUsernameDialog = {
    175, 130, 625, 370, "Please enter a username that will be visible to other players:", 16, {205, 190, 595, 240},
    nullptr, "login", 30, "backarrow", 30, 250, 2};

// An on-screen keyboard that edits and takes part of the screen; a desktop's keyboard never
// covers the dialog.
bool keyboardCovers()
{
    return cp_getKeyboardState() == 1 && !isKeyboardRectEmpty();
}

} // namespace

void AccountInputDialog::Init(OnlineAccountController* owner)
{
    controller = owner;
    x0 = layout.x0;
    y0 = layout.y0;
    x1 = layout.x1;
    y1 = layout.y1;
    fieldOffset = 0;
    moved = keyboardCovers();
    // Compares addresses, not contents, so it holds only while the dialog refers to the constant
    // itself and not to a copy.
    const bool email = &layout == &kEmailDialog;
    initOnlineField(entry, layout.maxLength, layout.fieldBox[0], layout.fieldBox[1], layout.fieldBox[2], layout.fieldBox[3],
                    email ? kRefusedInEmail : kRefusedInUsername, "");
    // Set before the field gets its focus, so that the opening focus already brings up the
    // keyboard.
    entry.SetFocusCallback([](bool focused) { cp_showKeyboard(focused); });
    entry.SetFocus(true);
    placeButtons();
}

void AccountInputDialog::placeButtons()
{
    // Midway between the box's bottom edge and the top of the button area: (350 + 240) / 2 = 295
    // for the e-mail dialog. After a slide of -125 both terms have moved, giving (225 + 115) / 2 =
    // 170, which is again 125 higher.
    const int y = (y1 + layout.buttonsTop + fieldOffset) / 2;
    Image* acceptImage = viewArt(layout.acceptImage);
    Image* cancelImage = viewArt(layout.cancelImage);
    // Half the image width is taken off so that the button's outer edge, not its middle, keeps the
    // inset. With an 80 wide image, accept stands at 625 - 33 - 40 = 552. A missing image counts
    // as width 0.
    const int acceptX = int(x1 - layout.acceptInset - (acceptImage ? designWidthOf(acceptImage) : 0) / 2);
    const int cancelX = int(x0 + layout.cancelInset + (cancelImage ? designWidthOf(cancelImage) : 0) / 2);
    initOnlineButton(acceptButton, layout.acceptImage, acceptX, y, 23, 23);
    initOnlineButton(cancelButton, layout.cancelImage, cancelX, y, 23, 23);
}

void AccountInputDialog::slideBy(int d)
{
    y0 += d;
    y1 += d;
    fieldOffset += d;
    // The field is placed from the layout plus the total offset, so repeated slides do not build
    // on an already moved rectangle.
    entry.SetRect(layout.fieldBox[0], layout.fieldBox[1] + fieldOffset, layout.fieldBox[2], layout.fieldBox[3] + fieldOffset);
    placeButtons();
}

void AccountInputDialog::Terminate()
{
    // Keeps no state, so a second call merely hides the keyboard again.
    cp_showKeyboard(false);
}

void AccountInputDialog::Draw()
{
    cp_assertGameThread("AccountInputDialog::Draw");
    const SpriteSheet& sheet = getCommonNativeSheet();
    // The larger white rectangle must be drawn first; the black one over it leaves a border 2
    // screen pixels wide.
    cp_3d_fillRect(int(sheet.ToScreenX(x0)) - 2, int(sheet.ToScreenY(y0)) - 2, int(sheet.ToScreenX(x1)) + 2,
                   int(sheet.ToScreenY(y1)) + 2, 1, 1, 1, 1);
    fillDesignRect(x0, y0, x1, y1, 0, 0, 0, 1);
    AFont& small = getGameFonts().font11;
    setUpViewFont(small, 2);
    drawTextCentredOn(small, kDialogCentre, 160 + fieldOffset, layout.prompt);
    entry.Draw();
    acceptButton.Draw(0);
    cancelButton.Draw(0);
}

void AccountInputDialog::Update(double dt)
{
    cp_assertGameThread("AccountInputDialog::Update");
    entry.Update(dt);
    acceptButton.Update();
    cancelButton.Update();
    bool accepted = false;
    if (cp_inputGetKeyHit(CP_KEY_RETURN) || acceptButton.WasClicked()) {
        accepted = true;
        playClick();
        entry.SetFocus(false);
        const std::string text = entry.GetText();
        // The length is counted in bytes. A text that is too short leaves the dialog open, with
        // the field out of focus.
        if (text.size() >= layout.shortest) {
            accept(text);
            // Returns at once, so the cancel and keyboard steps do not run after the controller
            // has taken the text.
            return;
        }
    }
    if (takeCancel(accepted))
        return;
    const int keyboard = cp_getKeyboardState();
    // The moved flag allows one slide for each appearance of the keyboard; without it the dialog
    // would climb by 125 on every update.
    if (keyboard == 1 && !moved && keyboardCovers()) {
        moved = true;
        slideBy(-kSlide);
    } else if (keyboard != 1 && moved) {
        slideBy(kSlide);
        entry.SetFocus(false);
        moved = false;
    }
}

OnlineAccountEmailInputDialog::OnlineAccountEmailInputDialog() : AccountInputDialog(kEmailDialog) {}

void OnlineAccountEmailInputDialog::accept(const std::string& text)
{
    controller->changeEmail(text);
}

// Ignores whether accept was tried in the same update, and takes Escape as well as the button.
bool OnlineAccountEmailInputDialog::takeCancel(bool)
{
    if (!cancelButton.WasClicked() && !cp_inputGetKeyHit(CP_KEY_ESCAPE))
        return false;
    controller->back();
    return true;
}

OnlineAccountUsernameInputDialog::OnlineAccountUsernameInputDialog() : AccountInputDialog(kUsernameDialog) {}

void OnlineAccountUsernameInputDialog::accept(const std::string& text)
{
    controller->changeUsername(text);
}

bool OnlineAccountUsernameInputDialog::takeCancel(bool accepted)
{
    // An accept attempt wins over a cancel in the same update, even if the name was too short.
    // That matters because cancelling here logs the player out instead of going back a screen.
    if (accepted || !cancelButton.WasClicked())
        return false;
    controller->LogOutSelected();
    return true;
}
