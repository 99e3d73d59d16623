/*
 * Draws the lobby's two invitation boxes over a dimmed screen and turns taps on their buttons into
 * calls of the actions their owner has set. The boxes decide nothing about the match themselves:
 * they play the button sound, run the action if there is one, and leave joining, refusing and
 * closing to it. Both draw from a shared match, which onMatchUpdate replaces when a copy with the
 * same id arrives.
 */
#include "LANInviteBoxes.h"

#include "art/GameFonts.h"
#include "common/sound/commonSound.h"
#include "game/match/gameApi.h"
#include "game/view/gameViewArt.h"
#include "graphics/gles/cp_3d.h"
#include "platform/display/cp_screen.h"
#include "graphics/images/Image.h"
#include "online/lan/LocalMatchMaker.h"
#include "onlinemenu/onlineViewCommon.h"
#include "text/fonts/TTFont.h"

namespace {

constexpr double kInvitePanelGrey = 50 / 255.0, kInvitePanelAlpha = 240 / 255.0;
// The middle of the row of buttons at the foot of a box.
constexpr int kBoxButtonY = 314;

void playInviteButtonSound()
{
    playSfx(getCommonSound(COMMON_SOUND_BUTTON));
}

void initBoxButton(ViewButton& button, const char* image, int x, int y)
{
    initViewButton(button, viewArt(image), x, y, 23, 48);
}

// The screen dimmed and the box's panel, outlined in white.
void drawPanel()
{
    // The dimming is measured in the screen's own pixels to cover all of it, while the panel uses
    // design coordinates. The panel runs from 175 to 625, so its middle is 400, the x at which the
    // lines of text are placed.
    cp_3d_fillRect(0, 0, cp_getScreenWidth() - 1, cp_getScreenHeight() - 1, 0, 0, 0, 125 / 255.0);
    fillDesignRect(175, 120, 625, 363, kInvitePanelGrey, kInvitePanelGrey, kInvitePanelGrey, kInvitePanelAlpha);
    drawTitledFrame(175, 120, 625, 363, 175, 175, 0);
}

// A one-line note under the panel on a panel of its own.
void drawNote(const std::string& note)
{
    AFont& font = getGameFonts().font11;
    font.ResetDrawState();
    font.SetJustification(2);
    // The text is drawn twice. The first Draw gives the rectangle the note takes up, from which
    // the panel is sized with a margin of 10 on each side; that panel then covers the text, so it
    // has to be drawn again on top.
    const ClipRect r = font.Draw(400, 383, note.c_str());
    fillDesignRect(r.x1 - 10, r.y1 - 10, r.x2 + 10, r.y2 + 10, kInvitePanelGrey, kInvitePanelGrey, kInvitePanelGrey, kInvitePanelAlpha);
    drawTitledFrame(r.x1 - 10, r.y1 - 10, r.x2 + 10, r.y2 + 10, r.x1 - 10, r.x1 - 10, 0);
    font.Draw(400, 383, note.c_str());
}

void drawLines(const char* first, const char* middle, const char* last)
{
    AFont& font = getGameFonts().font13;
    font.ResetDrawState();
    font.SetJustification(2);
    font.Draw(400, 207, first);
    font.Draw(400, 229, middle);
    font.Draw(400, 251, last);
}

} // namespace

LANInviteReceivedBox::LANInviteReceivedBox() : picture(viewArt("invitereceived"))
{
    // The two plates are drawn the same size, so they stand on one line.
    initBoxButton(acceptButton, "acceptbutton", 527, kBoxButtonY);
    initBoxButton(rejectButton, "rejectbutton", 265, kBoxButtonY);
}

// Handles at most one answer per update: if both buttons were clicked, accepting wins. The action
// comes last in each branch because it may close this very box, after which its members must not
// be touched.
void LANInviteReceivedBox::Update(double)
{
    acceptButton.Update();
    rejectButton.Update();
    if (acceptButton.WasClicked()) {
        // Accepted once: the button stays on screen but takes no further taps.
        acceptButton.SetPassive(1);
        playInviteButtonSound();
        if (acceptAction)
            acceptAction();
    } else if (rejectButton.WasClicked()) {
        playInviteButtonSound();
        if (rejectAction)
            rejectAction();
    }
}

void LANInviteReceivedBox::Draw()
{
    drawPanel();
    if (picture)
        picture->Draw(272, 162, 0, 1, 1, 1, 1, 1, 1);
    AFont& title = getGameFonts().font20;
    title.ResetDrawState();
    title.SetJustification(0);
    // The number appears from 2 upwards; with 0 or 1 the title stands alone.
    if (boxNumber >= 2)
        title.Drawf(313, 150, "%s (%i)", "Invite Received", boxNumber);
    else
        title.Drawf(313, 150, "%s", "Invite Received");
    // Without a match or a player in it, the name line is blank and the note is left out, since
    // front() needs a non-empty list.
    const bool named = match && !match->players.empty();
    drawLines("New game invitation from:", named ? match->players.front().c_str() : "", "Start new game?");
    acceptButton.Draw(0);
    rejectButton.Draw(0);
    // The name is cut to its first 16 bytes here, while the line in the panel shows it whole.
    if (named)
        drawNote(match->players.front().substr(0, 16) + "'s weapons and settings will be used.");
}

// Takes over a newer copy of the same match. An update without a match, or with another id,
// changes nothing, and neither does one that comes before the box has a match of its own.
void LANInviteReceivedBox::onMatchUpdate(const std::shared_ptr<MatchUpdate>& update)
{
    if (match && update && update->match && update->match->matchId == match->matchId)
        match = update->match;
}

LANInviteSendingBox::LANInviteSendingBox() : picture(viewArt("sendinginvite"))
{
    initBoxButton(cancelButton, "cancelbutton", 527, kBoxButtonY);
}

// As in the other box, the action may close this one, so nothing follows it.
void LANInviteSendingBox::Update(double)
{
    cancelButton.Update();
    if (cancelButton.WasClicked()) {
        playInviteButtonSound();
        if (cancelAction)
            cancelAction();
    }
}

void LANInviteSendingBox::Draw()
{
    drawPanel();
    if (picture)
        picture->Draw(270, 162, 0, 1, 1, 1, 1, 1, 1);
    AFont& title = getGameFonts().font20;
    title.ResetDrawState();
    title.SetJustification(2);
    title.Drawf(400, 150, "%s", "Sending Invite...");
    // The match decides whether the name and the note are shown, but the name itself is
    // invitedName, as the players in the hosted match start with the host.
    const bool named = match && !match->players.empty();
    drawLines("Game invitation sent to:", named ? invitedName.c_str() : "", "Please stand by.");
    cancelButton.Draw(0);
    if (named)
        drawNote("Please Note: Your weapons and settings will be used.");
}

void LANInviteSendingBox::onMatchUpdate(const std::shared_ptr<MatchUpdate>& update)
{
    // Updates of other matches (another device's advertisement) leave the box's own alone.
    if (match && update && update->match && update->match->matchId == match->matchId)
        match = update->match;
}
