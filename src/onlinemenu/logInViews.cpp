/*
 * Draws and runs the two screens a player sees before being logged in. In both, Init lays out the
 * buttons, Update refreshes them and then turns at most one click into an action, mostly a call on
 * the controller, and Draw repeats some of the layout's offsets, which therefore have to agree
 * with it. The log-in form also follows the on-screen keyboard: moved, hiding and hideFrames carry
 * that state from one update to the next, and placeForm puts the form in its raised or lowered
 * place.
 */
#include "logInViews.h"

#include "OnlineAccountController.h"
#include "onlineViewCommon.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "game/view/gameViewArt.h"
#include "graphics/images/Image.h"
#include "menus/menuCommon.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"
#include "platform/net/cp_serviceKeys.h"
#include "text/fonts/TTFont.h"

#include <cstring>

namespace {

// Left, top, right and bottom of the name field and the password field. The raised boxes stand 65
// units higher, the same 65 that placeForm puts in infoOffset, so the note beside the password
// moves with its field.
constexpr int kFormDown[2][4] = {{230, 150, 570, 195}, {230, 240, 570, 285}};
constexpr int kFormUp[2][4] = {{230, 85, 570, 130}, {230, 175, 570, 220}};
// The same string is measured for the button and drawn, so the two keep one width. Its ^f takes
// the colour that Draw sets for 'f'.
constexpr const char* kForgotText = "^fForgot Password?";

} // namespace

void LoggedOutView::Resize()
{
    // Only the back button is placed again; the others stand at the fixed coordinates given in
    // Init.
    initBackButton(buttons[BUTTON_BACK]);
}

void LoggedOutView::Init(OnlineAccountController* owner)
{
    controller = owner;
    headerIcon = viewArt("online_icon");
    apple = cp_socialLoginSupported("parse.apple");
    const bool facebook = cp_socialLoginSupported("parse.facebook");
    const bool twitter = cp_socialLoginSupported("parse.twitter");
    // Makes room for the Apple button at 425: with it the other account buttons move up by 30,
    // log-in from 175 to 145.
    const int up = apple ? 30 : 0;
    initBackButton(buttons[BUTTON_BACK]);
    initOnlineButton(buttons[BUTTON_LOG_IN], "login", 400, 175 - up, 0, 0);
    initOnlineButton(buttons[BUTTON_CREATE_ACCOUNT], "createaccount", 400, 261 - up, 0, 0);
    // Each of these two takes the middle, 400, when the other is not supported; together they
    // stand at 265 and 535.
    initOnlineButton(buttons[BUTTON_FACEBOOK], "login_facebook", twitter ? 265 : 400, 385 - up, 0, 0);
    initOnlineButton(buttons[BUTTON_TWITTER], "login_twitter", facebook ? 535 : 400, 385 - up, 0, 0);
    initOnlineButton(buttons[BUTTON_APPLE], "login_apple", 400, 425, 0, 0);
    // The enabled state is also the record of what the platform supports: anySocialShown reads it
    // back to decide whether "or" is drawn.
    buttons[BUTTON_FACEBOOK].SetEnabled(facebook ? 1 : 0);
    buttons[BUTTON_TWITTER].SetEnabled(twitter ? 1 : 0);
    buttons[BUTTON_APPLE].SetEnabled(apple ? 1 : 0);
}

bool LoggedOutView::anySocialShown() const
{
    return buttons[BUTTON_FACEBOOK].IsEnabled() || buttons[BUTTON_TWITTER].IsEnabled() ||
           buttons[BUTTON_APPLE].IsEnabled();
}

void LoggedOutView::Draw()
{
    cp_assertGameThread("LoggedOutView::Draw");
    const GameFonts fonts = getGameFonts();
    drawViewHeader("Play Online", headerIcon, 0.5, 420, 35);
    for (const ViewButton& button : buttons)
        button.Draw(0);

    // Must be the same shift as in Init, or the frame would no longer surround its buttons.
    const int up = apple ? 30 : 0;
    AFont& small = fonts.font11;
    setUpViewFont(small, 2);
    const double captionWidth = small.StringWidth("Quorvane Account");
    // The two bounds lie 15 units beyond the ends of the caption, which is centred on 200: a
    // caption 100 wide gives 135 and 265.
    drawTitledFrame(100, 120 - up, 700, 315 - up, 200 - captionWidth / 2 - 15, 200 + captionWidth / 2 + 15, 0);
    drawTextCentredOn(small, 200, 120 - up, "Quorvane Account");
    if (anySocialShown()) {
        AFont& middle = fonts.font13;
        setUpViewFont(middle, 2);
        drawTextCentredOn(middle, 400, 330 - up, "or");
    }
}

void LoggedOutView::Update(double)
{
    cp_assertGameThread("LoggedOutView::Update");
    for (ViewButton& button : buttons)
        button.Update();
    // In the order of the enum from BUTTON_FACEBOOK on, because the index below is a difference:
    // BUTTON_TWITTER is 4, and 4 - 3 = 1 picks "twitter".
    static const char* const kProviders[3] = {"facebook", "twitter", "apple"};
    for (int i = 0; i < BUTTONS; ++i) {
        if (!buttons[i].WasClicked())
            continue;
        playClick();
        switch (i) {
        case BUTTON_BACK:
            controller->back();
            break;
        case BUTTON_CREATE_ACCOUNT:
            controller->CreateAccountSelected();
            break;
        case BUTTON_LOG_IN:
            controller->LogInSelected("");
            // An empty provider name means logging in with a name and password; LogInView tests
            // for it to show the forgotten password's link.
            break;
        default:
            controller->LogInSelected(kProviders[i - BUTTON_FACEBOOK]);
            break;
        }
        // One click is handled per update; of two, the one earlier in the enum wins.
        return;
    }
}

void LogInView::Init(OnlineAccountController* owner)
{
    controller = owner;
    initBackButton(backButton);
    initOnlineField(fields[0], 320, 230, 150, 570, 195, kRefusedInLogIn, "enter username or email");
    initOnlineField(fields[1], 20, 230, 240, 570, 285, nullptr, "enter password");
    fields[1].SetPassword(true);

    // The link starts with an empty rectangle; placeButtons gives it the real one from the
    // measured text and so has to run after this.
    forgotButton.InitRect(nullptr, viewArt("halo"), &getCommonNativeSheet(), 0, 0, 0, 0, 0, 0);
    forgotButton.SetPressedParams(0, 0, 0, 1.25, 0.4, 1, 1, 1, 1);
    placeButtons();
    moved = hiding = false;
    hideFrames = 0;
    infoOffset = 0;
}

// Both Draw and Update ask this, so that the link takes no click while it is not drawn.
bool LogInView::forgotPasswordShown() const
{
    return controller->getSocialProvider().empty();
}

void LogInView::Resize()
{
    // The form stays up while a field is being typed in.
    placeForm(infoOffset < 0);
    placeButtons();
}

// The log-in button stands above the safe area's bottom, and the forgotten password's on its
// text, measured in the letters made for the screen's size, which are not all as wide in design
// units: a new size places both again.
void LogInView::placeButtons()
{
    initOnlineButton(logInButton, "login", 650, safeAreaBottom() - 62, 23, 0);
    AFont& small = getGameFonts().font11;
    setUpViewFont(small, 0);
    const double width = small.StringWidth(kForgotText);
    const double height = lineHeight(small);
    // The text starts at 230, 310. The touch area reaches 20 units past it on either side and 50
    // below: a text 100 wide and 20 high gives 210, 310 to 350, 380, with the centre at 280, 320.
    forgotButton.SetPlace(int(230 + width / 2), int(310 + height / 2), 210, 310, int(250 + width), int(360 + height));
}

// Moves the fields, the note's offset and the back button together, but leaves moved to Update,
// which must set it to match because Draw picks the label positions by it.
void LogInView::placeForm(bool up)
{
    const auto& boxes = up ? kFormUp : kFormDown;
    for (int i = 0; i < 2; ++i)
        fields[i].SetRect(boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3]);
    infoOffset = up ? -65 : 0;
    initOnlineButton(backButton, "backarrow", 48, up ? 187 : visibleDesignBottom() - 62, 23, 23);
}

void LogInView::Draw()
{
    cp_assertGameThread("LogInView::Draw");
    const GameFonts fonts = getGameFonts();
    AFont& title = fonts.font20;
    setUpViewFont(title, 2);
    drawTextCentredOn(title, 400, moved ? 25 : 35, "Login:");
    backButton.Draw(0);
    logInButton.Draw(0);
    const auto& boxes = moved ? kFormUp : kFormDown;
    static const char* const kLabels[2] = {"Username or Email Address:", "Password:"};
    for (int i = 0; i < 2; ++i) {
        fields[i].Draw();
        drawFieldLabel(boxes[i][0], boxes[i][1], kLabels[i]);
    }
    drawCaseSensitiveNote(582, 241 + infoOffset, 788, 286 + infoOffset);
    if (forgotPasswordShown()) {
        forgotButton.Draw(0);
        AFont& small = fonts.font11;
        setUpViewFont(small, 0);
        small.SetColorCodeColor('f', 0.55, 0.75, 1);
        small.Draw(230, 310, kForgotText);
    }
}

void LogInView::Update(double dt)
{
    cp_assertGameThread("LogInView::Update");
    backButton.Update();
    logInButton.Update();
    fields[0].Update(dt);
    fields[1].Update(dt);
    const bool forgotShown = forgotPasswordShown();
    if (forgotShown)
        forgotButton.Update();

    // Only one field may have the focus: the one that just gained it takes it from the other and
    // calls up the keyboard.
    for (int i = 0; i < 2; ++i) {
        if (fields[i].FocusGained()) {
            fields[1 - i].SetFocus(false);
            cp_showKeyboard(true);
            break;
        }
    }

    const int keyboard = cp_getKeyboardState();
    // Waits until the keyboard has a rectangle, then raises the form once; moved keeps later
    // updates from doing it again.
    if (keyboard == 1 && !isKeyboardRectEmpty() && !moved) {
        moved = true;
        hiding = false;
        hideFrames = 0;
        placeForm(true);
    } else if (hiding || keyboard == -1 || (moved && isKeyboardRectEmpty())) {
        // The keyboard is going: the form follows on the fifth update.
        hiding = true;
        // Counts 1 to 4 wait and 5 lowers the form. Once begun with the form up, the count runs on
        // even if the keyboard's state changes back.
        if (++hideFrames > 4) {
            hiding = false;
            hideFrames = 0;
            moved = false;
            placeForm(false);
            fields[0].SetFocus(false);
            fields[1].SetFocus(false);
            cp_showKeyboard(false);
        }
    }

    if (backButton.WasClicked()) {
        playClick();
        cp_showKeyboard(false);
        controller->back();
        return;
    }
    if (forgotShown && forgotButton.WasClicked()) {
        playClick();
        const std::string contact = fields[0].GetText();
        // The first field also takes a user name, but a reset needs the e-mail address, so a text
        // without '@' gets the message instead.
        if (contact.find('@') != std::string::npos)
            controller->resetPassword(contact);
        else
            cp_messageBox("Email Needed", "Please enter the email address you used when signing up for your account.",
                          false);
        return;
    }
    // Kept because the button and the Return key differ below: with an empty field both make the
    // click sound, but only the button brings the message.
    const bool clicked = logInButton.WasClicked();
    if (clicked || cp_inputGetKeyHit(CP_KEY_RETURN)) {
        playClick();
        if (*fields[0].GetText() && *fields[1].GetText())
            controller->logIn(fields[0].GetText(), fields[1].GetText());
        else if (clicked)
            cp_messageBox("Login", "Please enter your email address or username and password", false);
        return;
    }
    // Tab moves the focus to the other field, 1 - 0 = 1 or 1 - 1 = 0, and does nothing when
    // neither has it.
    if (cp_inputGetKeyHit(CP_KEY_TAB) && (fields[0].HasFocus() || fields[1].HasFocus())) {
        const int from = fields[0].HasFocus() ? 0 : 1;
        fields[from].SetFocus(false);
        fields[1 - from].SetFocus(true);
    }
}
