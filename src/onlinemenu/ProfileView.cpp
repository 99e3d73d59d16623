/*
 * Shows the account's details and turns clicks on its four buttons into calls on the account
 * controller, which does the actual work. Init stores the controller, places the buttons and
 * counts the filtered invitations; Draw and Update then run against that state. E-mail, name,
 * provider and filter setting are read from the controller at each Draw, while the invitation
 * count stays as Init found it. Init must come first, because the other steps use the controller
 * without checking it.
 */
#include "ProfileView.h"

#include "OnlineAccountController.h"
#include "onlineViewCommon.h"

#include "art/GameFonts.h"
#include "game/view/gameViewArt.h"
#include "graphics/images/Image.h"
#include "menus/menuCommon.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "text/fonts/TTFont.h"

#include <cstdio>

// With the filter on, a count of 1 gives "1 invite is hidden." and any other count the plural, as
// in "0 invites are hidden."
std::string ProfileView::inviteFilterLine(bool on, int hidden)
{
    if (!on)
        return "Invite Filter disabled. Match invites from all users are visible.";
    char text[200];
    std::snprintf(text, sizeof text,
                  "Invite Filter enabled. Only match invites from friends are visible. %d %s hidden.", hidden,
                  hidden == 1 ? "invite is" : "invites are");
    return text;
}

std::string ProfileView::signInLine(const std::string& provider)
{
    if (provider == "facebook")
        return "signed in via Facebook";
    if (provider == "twitter")
        return "signed in via Twitter";
    if (provider == "apple")
        return "signed in via Apple";
    // An unknown or empty provider gives an empty line, which Draw takes as a sign to leave the
    // line out.
    return "";
}

void ProfileView::Resize()
{
    initBackButton(backButton);
}

void ProfileView::Init(OnlineAccountController* owner)
{
    // Stored first, since shading the password button and counting the invitations both ask the
    // controller.
    controller = owner;
    headerIcon = viewArt("account_management");
    initBackButton(backButton);
    initOnlineButton(emailButton, "emailbutton", 200, 375, 0, 0);
    initOnlineButton(passwordButton, "passwordbutton", 400, 375, 0, 0);
    initOnlineButton(deleteButton, "deleteaccountbutton", 600, 375, 0, 0);
    shadePasswordButton();
    // Reset so that a repeated Init does not add to an old count. It stays 0 with the filter off
    // or without a match list.
    filteredInvites = 0;
    if (controller->isInviteFilterOn()) {
        if (const std::shared_ptr<InternetMatchList> matches = controller->getMatchList())
            for (const InternetMatch& match : *matches)
                filteredInvites += match.status == MATCH_INVITE_FILTERED ? 1 : 0;
    }
}

// Half brightness marks the button as unavailable without an e-mail address. It still takes
// clicks, and Update answers them with an explanation.
void ProfileView::shadePasswordButton()
{
    const double shade = controller->getEmail().empty() ? 0.5 : 1.0;
    passwordButton.SetImageParams(0, 1, 1, shade, shade, shade, 1);
}

void ProfileView::Refresh()
{
    shadePasswordButton();
}

void ProfileView::Draw()
{
    cp_assertGameThread("ProfileView::Draw");
    const GameFonts fonts = getGameFonts();
    drawViewHeader("Account Management", headerIcon, 1, 400, 30);
    AFont& heading = fonts.font16;
    setUpViewFont(heading, 2);
    drawTextCentredOn(heading, 400, 100, "Quorvane Account:");

    AFont& text = fonts.font13;
    setUpViewFont(text, 2);
    const std::string email = controller->getEmail();
    const std::string name = markNameSpaces(controller->getUsername());
    char line[512];
    // snprintf cuts an overlong address to the buffer, so the line is shortened and never
    // overruns.
    std::snprintf(line, sizeof line, "email: %s", email.empty() ? "< Not Set >" : email.c_str());
    drawTextCentredOn(text, 400, 140, line);
    std::snprintf(line, sizeof line, "username: %s", name.c_str());
    drawTextCentredOn(text, 400, 170, line);
    const std::string via = signInLine(controller->getSocialProvider());
    if (!via.empty())
        drawTextCentredOn(text, 400, 200, via.c_str());
    drawTextCentredOn(text, 400, 230, inviteFilterLine(controller->isInviteFilterOn(), filteredInvites).c_str());

    backButton.Draw(0);
    emailButton.Draw(0);
    passwordButton.Draw(0);
    deleteButton.Draw(0);
}

// Every button is updated before any click is read. The else-if chain handles at most one click
// per call, and each controller call comes last in its branch, so nothing here touches the view
// after the controller has acted.
void ProfileView::Update(double)
{
    cp_assertGameThread("ProfileView::Update");
    backButton.Update();
    emailButton.Update();
    passwordButton.Update();
    deleteButton.Update();
    if (backButton.WasClicked()) {
        playClick();
        controller->back();
    } else if (emailButton.WasClicked()) {
        playClick();
        controller->EditEmailSelected();
    } else if (passwordButton.WasClicked()) {
        playClick();
        const std::string email = controller->getEmail();
        // A reset needs an address to go to, so without one the player is told to set it first.
        if (email.empty())
            cp_messageBox("Password Reset", "You must set an email address first.", true);
        else
            controller->resetPassword(email);
    } else if (deleteButton.WasClicked()) {
        playClick();
        controller->DeleteAccountSelected();
    }
}
